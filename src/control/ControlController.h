#pragma once

#include <QObject>
#include <QList>
#include <QString>

#include <optional>

namespace brenlow {

// One if-row of the control rules.
struct IfObject {
    std::optional<qint64> chosenSensor;
    // Bounds as texts in display units.
    std::optional<QString> valueA;
    std::optional<QString> valueB;
    bool operator==(const IfObject &) const = default;
};

// The state of the control mode.
class ControlController : public QObject {
    Q_OBJECT
public:
    explicit ControlController(QObject *parent = nullptr) : QObject(parent) {}
    static ControlController &to();

    // Payloads (LEN included) of the last if-conditions and then-rows sent; the
    // echo handlers set them to "V" when the device's echo matched.
    static inline QString pendingConditionsEcho;
    static inline QString pendingOutputsEcho;

    const QList<IfObject> &ifItems() const { return m_ifItems; }
    QList<IfObject> &ifItemsRef() { return m_ifItems; }
    void setIfItems(const QList<IfObject> &items);
    void refreshIfItems() { emit ifItemsChanged(); }

    // Compared with a 0x6d reply; nothing sets it.
    const QString &timeEcho() const { return m_timeEcho; }

    // A short note at the top of the control page (title, text), for 1.5 s.
    void showMsg(const QString &title, const QString &text);

    // Read-back of the rules stored in the device (payloads with their LEN byte first).
    void getDataFromDevice_ifWidget(const QString &payload);
    void getDataFromDevice_thenWidget(const QString &payload);
    // Start hour, start minute, stop hour and stop minute as two-digit decimal texts.
    void getDataFromDevice_timer(const QString &payload);
    const QString &startHour() const { return m_startHour; }
    const QString &startMinute() const { return m_startMinute; }
    const QString &stopHour() const { return m_stopHour; }
    const QString &stopMinute() const { return m_stopMinute; }

signals:
    void changed();
    void ifItemsChanged();
    void messageRequested(const QString &title, const QString &text);
    void ifRowsReadBack(const QString &payload);
    void thenRowsReadBack(const QString &payload);

private:
    QList<IfObject> m_ifItems;
    QString m_timeEcho;
    QString m_startHour;
    QString m_startMinute;
    QString m_stopHour;
    QString m_stopMinute;
};

} // namespace brenlow
