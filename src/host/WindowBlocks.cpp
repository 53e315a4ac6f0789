/*
 * Hands out memory for window messages and keeps the address and size of each block in one map
 * until it is freed. Releasing and reading start with a lookup there, so an unknown address is
 * refused without being dereferenced. The lookups and changes share one mutex, which releaseAll
 * leaves to its caller.
 */
#include "WindowBlocks.h"

#include "platform/Platform.h"

namespace brenlow::host {

WindowBlocks &WindowBlocks::instance()
{
    static WindowBlocks blocks;
    return blocks;
}

WindowBlocks::WindowBlocks() : m_allocator{platform::allocateBlock, platform::freeBlock} {}

// Blocks still live at the end (posted to a window that went away, or never
// posted) are freed with the store, so nothing leaks.
WindowBlocks::~WindowBlocks() { releaseAll(); }

void *WindowBlocks::allocate(std::size_t size)
{
    if (size == 0)
        return nullptr;
    std::lock_guard lock(m_mutex);
    void *block = m_allocator.allocate(size);
    if (block)
        m_live.emplace(block, size);
    return block;
}

bool WindowBlocks::release(void *block)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_live.find(block);
    if (it == m_live.end())
        return false;
    m_live.erase(it);
    m_allocator.release(block);
    return true;
}

std::size_t WindowBlocks::sizeOf(const void *block) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_live.find(block);
    return it == m_live.end() ? 0 : it->second;
}

std::size_t WindowBlocks::liveCount() const
{
    std::lock_guard lock(m_mutex);
    return m_live.size();
}

std::optional<BrenlowWindowPosBlock> WindowBlocks::positionOf(const void *block) const
{
    if (sizeOf(block) < sizeof(BrenlowWindowPosBlock))
        return std::nullopt;
    return *static_cast<const BrenlowWindowPosBlock *>(block);
}

std::optional<std::u16string> WindowBlocks::textOf(const void *block) const
{
    if (sizeOf(block) < sizeof(BrenlowWindowTextBlock))
        return std::nullopt;
    const char16_t *text = static_cast<const BrenlowWindowTextBlock *>(block)->text;
    // The text must itself start a live block: a pointer into the middle of one has size 0 and
    // fails. An odd last byte is dropped, so 7 bytes give 3 units to search.
    const std::size_t units = sizeOf(text) / sizeof(char16_t);
    for (std::size_t i = 0; i < units; ++i) {
        if (text[i] == u'\0')
            return std::u16string(text, i);
    }
    return std::nullopt;
}

void WindowBlocks::releaseTextBlock(void *block)
{
    // The text goes first, because its pointer is stored in the block and is lost once the block
    // is freed.
    if (sizeOf(block) >= sizeof(BrenlowWindowTextBlock))
        release(static_cast<BrenlowWindowTextBlock *>(block)->text);
    release(block);
}

void WindowBlocks::setAllocator(Allocator allocator)
{
    std::lock_guard lock(m_mutex);
    // Old blocks must go back to the allocator they came from, so this precedes the switch.
    releaseAll();
    m_allocator = allocator;
}

// Takes no lock: setAllocator calls it with the non-recursive mutex already held.
void WindowBlocks::releaseAll()
{
    for (const auto &[block, size] : m_live)
        m_allocator.release(const_cast<void *>(block));
    m_live.clear();
}

} // namespace brenlow::host
