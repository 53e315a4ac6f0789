#pragma once

#include <QObject>

namespace brenlow {

// The platform's request to reduce animations. Qt 6.4 exposes none: the
// application registers one that DesktopMotion feeds from the desktop's
// setting on Linux and that stays off elsewhere; tests register one and set it.
class PlatformMotion : public QObject {
    Q_OBJECT
public:
    bool reduceAnimations() const { return m_reduce; }
    void setReduceAnimations(bool reduce)
    {
        if (reduce == m_reduce)
            return;
        m_reduce = reduce;
        emit changed();
    }
    // The registered instance, or null (then the request is off).
    static PlatformMotion *find();

signals:
    void changed();

private:
    bool m_reduce = false;
};

} // namespace brenlow
