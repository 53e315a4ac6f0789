#pragma once

#include "protocol/Counter.h"

#include <QObject>

namespace brenlow {

// The state of the coding mode.
class CodingController : public QObject {
    Q_OBJECT
public:
    explicit CodingController(QObject *parent = nullptr) : QObject(parent) {}
    static CodingController &to();

    // Numbers the acknowledged coding writes over Bluetooth; lives for the whole run.
    static inline Counter codingCounter;

    // The device's Python shell is in use.
    bool isPythonMode() const { return m_isPythonMode; }
    // Restarts the numbering of coding writes when the flag changes.
    void setIsPythonMode(bool on);

    // Output of the device shell shown on the coding page: the last 1000 characters.
    const QString &terminalText() const { return m_terminalText; }
    void setTerminalText(const QString &text);
    const QString &terminalStatus() const { return m_terminalStatus; }
    void resetTerminalStatus();

    static constexpr qsizetype kTerminalLimit = 1000;

signals:
    void changed();
    void terminalTextChanged();
    // The stop walk of the device shell (acknowledged: over Bluetooth with new firmware).
    void stopWalkRequested(bool acknowledged);

private:
    bool m_isPythonMode = false;
    QString m_terminalText;
    QString m_terminalStatus;
};

} // namespace brenlow
