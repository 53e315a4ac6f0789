#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace brenlow {

// The empty event argument.
struct EventArgs {
    virtual ~EventArgs() = default;
};

// A broadcast event with an ordered list of handlers.
//
// raise() walks the list by index and re-reads its size before every call, so a
// handler that empties the list ends the broadcast, and a handler subscribed
// during a raise is called in that same raise. Handlers are copied before they
// run, so a handler may clear or extend the list it sits in.
template<typename Args = EventArgs>
class Event {
public:
    using Handler = std::function<void(const Args &)>;

    // Identifies one subscription, so that it alone can be removed.
    struct Subscription {
        std::uint64_t id = 0;
        bool isValid() const { return id != 0; }
    };

    Event() = default;
    explicit Event(QString name) : m_name(std::move(name)) {}

    Subscription subscribe(Handler handler)
    {
        const Subscription s{m_nextId++};
        m_handlers.push_back(Entry{s.id, std::move(handler)});
        return s;
    }

    // True when at least one handler was listening.
    bool raise(const Args &args = Args()) 
    {
        if (m_handlers.empty())
            return false;
        for (std::size_t i = 0; i < m_handlers.size(); ++i) {
            Handler handler = m_handlers[i].handler;
            handler(args);
        }
        return true;
    }

    void clear() { m_handlers.clear(); }

    // Removes just that handler; false when it is no longer subscribed.
    bool remove(Subscription subscription)
    {
        for (auto it = m_handlers.begin(); it != m_handlers.end(); ++it) {
            if (it->id == subscription.id) {
                m_handlers.erase(it);
                return true;
            }
        }
        return false;
    }

    bool isSubscribed(Subscription subscription) const
    {
        for (const auto &entry : m_handlers)
            if (entry.id == subscription.id)
                return true;
        return false;
    }

    std::size_t handlerCount() const { return m_handlers.size(); }
    bool isEmpty() const { return m_handlers.empty(); }
    const QString &name() const { return m_name; }

private:
    struct Entry {
        std::uint64_t id;
        Handler handler;
    };
    QString m_name;
    std::uint64_t m_nextId = 1;
    std::vector<Entry> m_handlers;
};

} // namespace brenlow
