#pragma once

#include "shell/widgets/CoalescedCall.h"
#include <QWidget>

class QScrollArea;
class QVBoxLayout;

namespace brenlow {

// The Bluetooth device list: a status line, a divider and the scan results,
// one row each. Opening it starts a search (nothing connected) or keeps only
// the connected device; closing it stops the scan and clears the failure text.
class DeviceListModal : public QWidget {
    Q_OBJECT
public:
    explicit DeviceListModal(QWidget *parent = nullptr);
    ~DeviceListModal() override;

    // A device counts as connected when an id is set and both sensor lists
    // are filled.
    static bool deviceConnected();
    // The row of a scan result was tapped.
    void tapRow(const QString &deviceId);
    // What the status line shows: "connected", "connecting" or "searching".
    QString statusKind() const;
    QString statusText() const;
    int rowCount() const;
    // The rows, in list order (the dividers between them left out).
    QList<QWidget *> rows() const;
    QScrollArea *scrollArea() const { return m_scroll; }

    static constexpr int kDeviceRowHeight = 44;
    static constexpr int kDeviceRowDividerHeight = 10;

public slots:
    void rebuild();

private:
    void scheduleRebuild();
    QVBoxLayout *m_list = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_status = nullptr;
    QMargins m_statusMargins;
    int m_statusSpacing = 0;
    CoalescedCall m_rebuild{this, [this] { rebuild(); }};
};

// The popup's content: a box 350 high holding the list at its end side.
class BleModal : public QWidget {
    Q_OBJECT
public:
    explicit BleModal(QWidget *parent = nullptr);
    DeviceListModal *list() const { return m_list; }

private:
    DeviceListModal *m_list;
};

} // namespace brenlow
