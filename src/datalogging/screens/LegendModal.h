#pragma once

#include "ModalFrame.h"

#include "shell/widgets/CoalescedCall.h"
#include "shell/widgets/CustomPointedPopup2.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

class QScrollArea;
class QVBoxLayout;

namespace brenlow {


// The rows of the graph-settings dialog: per run sensor of the known kinds, the
// name area (tap: the line-active series), line or points, shown or hidden,
// and the colour swatch with its popup of six colours.
class LegendBox : public QWidget {
    Q_OBJECT
public:
    static const QStringList &swatchColours();
    // The real ids that get a row.
    static bool hasRow(qint64 realId);
    // The run's ids that get a row, in run order.
    static QList<qint64> rowIds();
    // The display name of the real sensor, " (n)" for a joined column.
    static QString rowLabel(qint64 id);

    explicit LegendBox(QWidget *parent = nullptr);
    ~LegendBox() override;

    static void _onActive(qint64 id);
    static void _onPoint(qint64 id);
    static void _onEnabled(qint64 id);
    static void _onColor(qint64 id, const QString &colour);

    // Opens the colour popup of a row, anchored to its swatch.
    void openColorPopup(qint64 id, QWidget *anchor);
    CustomPointedPopup2 *colorPopup() const { return m_popup; }
    QWidget *colorPopupContent() const { return m_popupContent; }

private:
    void _showSensorsData();

    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_rows = nullptr;
    QPointer<CustomPointedPopup2> m_popup;
    QPointer<QWidget> m_popupContent;
    CoalescedCall m_rebuild{this, [this] { _showSensorsData(); }};
};

// The graph-settings dialog: min(0.95 × width, 580) × min(0.9 × height, 600).
class LegendModal : public ModalFrame {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 580;
    static constexpr int kMaxHeight = 600;
    explicit LegendModal(QWidget *parent = nullptr);
    LegendBox *box() const { return m_box; }

private:
    LegendBox *m_box;
};

} // namespace brenlow
