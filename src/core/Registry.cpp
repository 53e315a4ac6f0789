/*
 * Each registry remembers the one active before it and puts it back when destroyed. Changes raise
 * s_generation, which makes the per-type caches in find() look up again.
 */
#include "Registry.h"

namespace brenlow {

Registry::Registry() : m_previous(s_active)
{
    s_active = this;
    ++s_generation;
}

Registry::~Registry()
{
    // Controllers go in reverse start order, while the registry can still find
    // the ones registered before them.
    while (!m_entries.empty()) {
        auto object = std::move(m_entries.back().object);
        // Raised before the reset, so a find() made by the dying controller's destructor skips the
        // cached pointer, meets the emptied entry and gets null.
        ++s_generation;
        object.reset();
        m_entries.pop_back();
    }
    if (s_active == this)
        s_active = m_previous;
    ++s_generation;
}

Registry &Registry::active()
{
    if (!s_active)
        throw std::logic_error("Registry: no registry is active");
    return *s_active;
}

void Registry::add(std::type_index type, Owned object, const char *name)
{
    // On a duplicate the throw destroys the new object, which the parameter already owns; the
    // first stays registered.
    if (lookup(type))
        throw std::logic_error(std::string("Registry: a second controller of type ") + name);
    m_entries.push_back(Entry{type, std::move(object)});
    ++s_generation;
}

std::vector<std::type_index> Registry::activeTypes()
{
    std::vector<std::type_index> types;
    if (s_active)
        for (const auto &entry : s_active->m_entries)
            types.push_back(entry.type);
    return types;
}

void *Registry::lookup(std::type_index type) const
{
    for (const auto &entry : m_entries)
        if (entry.type == type)
            return entry.object.get();
    return nullptr;
}

} // namespace brenlow
