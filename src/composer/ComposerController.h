#pragma once

#include <QObject>

namespace brenlow {

// The state of the melody composer.
class ComposerController : public QObject {
    Q_OBJECT
public:
    explicit ComposerController(QObject *parent = nullptr) : QObject(parent) {}
    static ComposerController &to();

    // A melody upload is under way.
    bool isOnUpload() const { return m_isOnUpload; }
    void setIsOnUpload(bool on);
    int presentUpload() const { return m_presentUpload; }
    void setPresentUpload(int percent);

signals:
    void changed();

private:
    bool m_isOnUpload = false;
    int m_presentUpload = 0;
};

} // namespace brenlow
