#pragma once

#include "shell/widgets/CoalescedCall.h"
#include "shell/Page.h"

#include <QMap>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace brenlow {

// The developers' page: one button per device command, a typed frame, and
// prints of the device state to the log. Reached only by its route name.
class ManagementCommandView : public Page {
    Q_OBJECT
public:
    // arguments: "deviceId" (kept; nothing on the page uses it).
    explicit ManagementCommandView(const QMap<QString, QString> &arguments = {}, QWidget *parent = nullptr);

    const QString &deviceId() const { return m_deviceId; }
    QLineEdit *commandField() const { return m_field; }
    // The button with that English label; null when none.
    QPushButton *button(const QString &label) const;

private:
    void rebuild();
    void showFieldError(const QString &text);

    QString m_deviceId;
    QLineEdit *m_field = nullptr;
    QLabel *m_fieldError = nullptr;
    QLabel *m_snNumber = nullptr;
    CoalescedCall m_rebuild{this, [this] { rebuild(); }};
};

} // namespace brenlow
