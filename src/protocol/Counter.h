#pragma once

#include <QCoroTask>

#include <cstdint>
#include <functional>
#include <vector>

namespace brenlow {

class Scheduler;

// An integer with a broadcast of every value it is given. The coding mode numbers
// its acknowledged writes with one (`codingCounter`) and waits for the device's
// acknowledgement to raise it.
class Counter {
public:
    using Listener = std::function<void(int)>;
    static constexpr int kAcknowledgementTimeoutMs = 1300;

    int value() const { return m_value; }
    // Sets the value and broadcasts it (also when it did not change).
    void changeCounter(int n);

    std::uint64_t listen(Listener listener);
    void unlisten(std::uint64_t id);

    // True as soon as the value `target` is broadcast; false when it has not been
    // within 1300 ms. Values broadcast before the call do not count.
    QCoro::Task<bool> waitForCounterChange(int target, Scheduler &scheduler);

private:
    int m_value = 0;
    std::uint64_t m_nextId = 1;
    std::vector<std::pair<std::uint64_t, Listener>> m_listeners;
};

} // namespace brenlow
