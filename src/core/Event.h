#pragma once

#include <QString>

#include <algorithm>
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
// A broadcast calls each handler that was subscribed when it started and is
// still subscribed when its turn comes, in the order of subscription: a handler
// removed during the broadcast (by itself or by another) is not called, one
// subscribed during it waits for the next broadcast, and removing one never
// makes another be skipped. Handlers are copied before they run, so a handler
// may change the list it sits in.
//
// A wait removes only its own subscription: once() for a handler that runs at
// most once, remove() with its handle when the wait is given up.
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

    // A handler that is removed just before it runs: a one-time wait.
    Subscription once(Handler handler)
    {
        const Subscription s{m_nextId};
        return subscribe([this, s, handler = std::move(handler)](const Args &args) {
            remove(s);
            handler(args);
        });
    }

    // True when at least one handler was listening.
    bool raise(const Args &args = Args())
    {
        if (m_handlers.empty())
            return false;
        std::vector<std::uint64_t> ids;
        ids.reserve(m_handlers.size());
        for (const auto &entry : m_handlers)
            ids.push_back(entry.id);
        for (std::uint64_t id : ids) {
            const auto it = std::find_if(m_handlers.begin(), m_handlers.end(),
                                         [id](const Entry &entry) { return entry.id == id; });
            if (it == m_handlers.end())
                continue;
            Handler handler = it->handler;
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
