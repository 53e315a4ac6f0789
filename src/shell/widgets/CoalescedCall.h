#pragma once

#include <QObject>
#include <QTimer>

#include <functional>
#include <utility>

namespace brenlow {

// Runs a function at most once per event-loop turn however often it is asked
// for: a screen rebuilds once after a burst of controller changes. The call is
// dropped when `context` (the screen that owns this) is destroyed first.
class CoalescedCall {
public:
    CoalescedCall(QObject *context, std::function<void()> call) : m_context(context), m_call(std::move(call)) {}

    void request()
    {
        if (m_pending)
            return;
        m_pending = true;
        QTimer::singleShot(0, m_context, [this] {
            m_pending = false;
            m_call();
        });
    }

    // Asked for and not run yet.
    bool pending() const { return m_pending; }

private:
    QObject *m_context;
    std::function<void()> m_call;
    bool m_pending = false;
};

} // namespace brenlow
