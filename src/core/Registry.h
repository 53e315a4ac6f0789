#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

namespace brenlow {

// Holds the long-lived controllers (and the scheduler), each registered once in
// start-up order and found by type. One registry is active at a time (the application's, or a
// test's fresh one); constructing a registry activates it.
class Registry {
public:
    Registry();
    ~Registry();
    Registry(const Registry &) = delete;
    Registry &operator=(const Registry &) = delete;

    // Takes ownership. A second registration of the same type is a programming error.
    template<typename T>
    static T &put(std::unique_ptr<T> controller)
    {
        T &ref = *controller;
        Owned owned(controller.release(), [](void *p) { delete static_cast<T *>(p); });
        active().add(std::type_index(typeid(T)), std::move(owned), typeid(T).name());
        return ref;
    }

    template<typename T, typename... Args>
    static T &create(Args &&...args)
    {
        return put(std::make_unique<T>(std::forward<Args>(args)...));
    }

    // Looking up a type that was never registered is a programming error.
    template<typename T>
    static T &get()
    {
        T *found = find<T>();
        if (!found)
            throw std::logic_error(std::string("Registry: no controller registered for ") + typeid(T).name());
        return *found;
    }

    // Null when the type is not registered (or no registry is active). Reply
    // handlers look controllers up per frame: the answer is kept per type
    // until any registry or registration changes.
    template<typename T>
    static T *find()
    {
        struct Cached {
            std::uint64_t generation = 0;
            void *object = nullptr;
        };
        thread_local Cached cached;
        if (cached.generation != s_generation) {
            Registry *registry = s_active;
            cached.object = registry ? registry->lookup(std::type_index(typeid(T))) : nullptr;
            cached.generation = s_generation;
        }
        return static_cast<T *>(cached.object);
    }

    static bool hasActive() { return s_active != nullptr; }
    std::size_t size() const { return m_entries.size(); }
    // The registered types, in registration order (empty when none is active).
    static std::vector<std::type_index> activeTypes();

private:
    using Owned = std::unique_ptr<void, void (*)(void *)>;
    struct Entry {
        std::type_index type;
        Owned object;
    };
    static Registry &active();
    void add(std::type_index type, Owned object, const char *name);
    void *lookup(std::type_index type) const;

    static inline Registry *s_active = nullptr;
    // Advanced on every change of what find() answers; never 0.
    static inline std::uint64_t s_generation = 1;
    Registry *m_previous = nullptr;
    std::vector<Entry> m_entries;
};

} // namespace brenlow
