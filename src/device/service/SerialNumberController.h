#pragma once

#include <QObject>

namespace brenlow {

// The state of the serial-number programming page.
class SerialNumberController : public QObject {
    Q_OBJECT
public:
    explicit SerialNumberController(QObject *parent = nullptr) : QObject(parent) {}
    static SerialNumberController *find();

    // The page is open.
    bool isSerialNumberView() const { return m_isSerialNumberView; }
    void setIsSerialNumberView(bool open);
    bool isPasswordShow() const { return m_isPasswordShow; }
    // Hides the password again (a new connection).
    void setIsPasswordShow();

signals:
    void changed();

private:
    bool m_isSerialNumberView = false;
    bool m_isPasswordShow = false;
};

} // namespace brenlow
