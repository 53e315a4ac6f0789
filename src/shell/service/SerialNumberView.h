#pragma once

#include "shell/widgets/CoalescedCall.h"
#include "core/MyApp.h"
#include "shell/Page.h"

#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace brenlow {
class HeaderUsbBluetooth;
}

namespace brenlow {

// Programs a device's serial number and logs every number handed out, so no
// number goes out twice. Reached only by its route name. While the page is
// shown, status replies raise the serial-number event and leave the device
// settings alone.
class SerialNumberView : public Page {
    Q_OBJECT
public:
    explicit SerialNumberView(QWidget *parent = nullptr);
    ~SerialNumberView() override;

    HeaderUsbBluetooth *header() const { return m_header; }
    QLineEdit *detectedUnitField() const { return m_unit; }
    QLineEdit *hardwareSnField() const { return m_hardware; }
    QLineEdit *newSnField() const { return m_newSn; }
    QPushButton *loadLastButton() const { return m_loadLast; }
    QPushButton *readButton() const { return m_read; }
    QPushButton *flashButton() const { return m_flash; }
    // The one line telling that the log could not be read or written.
    QLabel *logErrorLine() const { return m_logError; }
    // A flash waits for the device's next serial number.
    bool isFlashPending() const;

    void flash();
    void loadLast();
    void read();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void rebuild();
    void scheduleRebuild();
    void updateBorders();
    void onSnNumber(const SnNumberArgs &args);
    void showLogError(const QString &error);
    QString documents() const;

    HeaderUsbBluetooth *m_header = nullptr;
    QLineEdit *m_unit = nullptr;
    QLineEdit *m_hardware = nullptr;
    QLineEdit *m_newSn = nullptr;
    QPushButton *m_loadLast = nullptr;
    QPushButton *m_read = nullptr;
    QPushButton *m_flash = nullptr;
    QLabel *m_logError = nullptr;
    Event<SnNumberArgs>::Subscription m_subscription;
    CoalescedCall m_rebuild{this, [this] { rebuild(); }};
};

} // namespace brenlow
