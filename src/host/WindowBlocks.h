#pragma once

// The blocks and texts that travel with window messages. The host hands them
// out to the application side and keeps the set of live ones, so that a message
// is acted on only when its pointers are blocks of ours: any process can post a
// message to the window on Windows, and a foreign pointer is never read or freed.
// Qt-free: the Windows layer uses it too.

#include "HostApi.h"

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace brenlow::host {

class WindowBlocks {
public:
    // Where the memory comes from: the process heap in the running host; a
    // counting allocator in tests.
    struct Allocator {
        void *(*allocate)(std::size_t size);
        void (*release)(void *block);
    };

    static WindowBlocks &instance();

    WindowBlocks();
    ~WindowBlocks();
    WindowBlocks(const WindowBlocks &) = delete;
    WindowBlocks &operator=(const WindowBlocks &) = delete;

    // Null for a zero size or when the allocator fails.
    void *allocate(std::size_t size);
    // Frees a live block; false (and nothing freed) for any other pointer.
    bool release(void *block);
    // The size of a live block, 0 for any other pointer.
    std::size_t sizeOf(const void *block) const;
    std::size_t liveCount() const;

    // The position block of a window action, when `block` is live and large
    // enough; nothing otherwise.
    std::optional<BrenlowWindowPosBlock> positionOf(const void *block) const;
    // The title of a text block, when the block and its text are live and the
    // text ends with a NUL inside its allocation; nothing otherwise.
    std::optional<std::u16string> textOf(const void *block) const;
    // Frees a text block's text (when live) and then the block (when live).
    void releaseTextBlock(void *block);

    // Frees every live block and uses `allocator` from then on.
    void setAllocator(Allocator allocator);

private:
    void releaseAll();

    mutable std::mutex m_mutex;
    Allocator m_allocator;
    std::unordered_map<const void *, std::size_t> m_live;
};

} // namespace brenlow::host
