/*
 * Turns window requests into calls on functions that the running executable exports. Position,
 * size and title travel in a block taken from the host's allocator and posted as a message, while
 * repainting and maximizing post a message without a block. The minimum size and dragging bypass
 * the queue and go straight through the host's function tables.
 */
#include "WindowActions.h"

#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace brenlow::WindowActions {

namespace {

struct HostExports {
    BrenlowWindowApiFn api = nullptr;
    BrenlowWindowAllocFn allocate = nullptr;
    BrenlowWindowFreeFn release = nullptr;
    BrenlowWindowPostFn post = nullptr;

    // All three are needed together: a block that cannot be posted must be released by the
    // allocator's own counterpart. Callers check this before post(), which does not test the
    // pointers itself.
    bool messages() const { return allocate && release && post; }
};

void *findInExecutable(const char *name)
{
#if defined(_WIN32)
    return reinterpret_cast<void *>(GetProcAddress(GetModuleHandleW(nullptr), name));
#else
    // A null name yields a handle for the main program, so dlsym finds only names in its dynamic
    // symbol table or in libraries loaded globally with it. The handle is kept for the whole
    // process.
    static void *const executable = dlopen(nullptr, RTLD_LAZY);
    return executable ? dlsym(executable, name) : nullptr;
#endif
}

const HostExports &host()
{
    // Filled on the first call, thread-safely; a name not found then stays null for good.
    static const HostExports exports = [] {
        HostExports e;
        e.api = reinterpret_cast<BrenlowWindowApiFn>(findInExecutable(BRENLOW_WINDOW_API_SYMBOL));
        e.allocate = reinterpret_cast<BrenlowWindowAllocFn>(findInExecutable(BRENLOW_WINDOW_ALLOC_SYMBOL));
        e.release = reinterpret_cast<BrenlowWindowFreeFn>(findInExecutable(BRENLOW_WINDOW_FREE_SYMBOL));
        e.post = reinterpret_cast<BrenlowWindowPostFn>(findInExecutable(BRENLOW_WINDOW_POST_SYMBOL));
        return e;
    }();
    return exports;
}

// Posts a message whose block (when any) was allocated through the host. A block
// whose post fails is still ours, so it is freed here.
bool post(std::uint32_t message, std::uintptr_t first, void *block = nullptr)
{
    const auto &h = host();
    if (h.post(message, first, reinterpret_cast<std::intptr_t>(block)))
        return true;
    // The text is a separate allocation reachable only through the block, so it is released before
    // the block.
    if (block && message == WINDOW_ACTION_MESSAGE && first == WINDOW_ACTION_SET_TEXT)
        h.release(static_cast<BrenlowWindowTextBlock *>(block)->text);
    if (block)
        h.release(block);
    return false;
}

} // namespace

const BrenlowWindowApi *table()
{
    const auto &h = host();
    // Only the function's address is cached; the table itself is asked for on every call.
    return h.api ? h.api() : nullptr;
}

bool setPosition(int x, int y, int width, int height, int flags)
{
    const auto &h = host();
    if (!h.messages())
        return false;
    auto *block = static_cast<BrenlowWindowPosBlock *>(h.allocate(sizeof(BrenlowWindowPosBlock)));
    if (!block)
        return false;
    *block = BrenlowWindowPosBlock{x, y, width, height, flags};
    return post(WINDOW_ACTION_MESSAGE, WINDOW_ACTION_SET_POS, block);
}

bool setSize(int width, int height) { return setPosition(0, 0, width, height, WINDOW_POS_KEEP_POSITION); }

bool setMinimumSize(int width, int height)
{
    const BrenlowWindowApi *api = table();
    if (!api || !api->publicTable || !api->publicTable->setMinimumSize)
        return false;
    api->publicTable->setMinimumSize(width, height);
    return true;
}

bool setTitle(const QString &title)
{
    const auto &h = host();
    if (!h.messages())
        return false;
    auto *block = static_cast<BrenlowWindowTextBlock *>(h.allocate(sizeof(BrenlowWindowTextBlock)));
    if (!block)
        return false;
    // Sizes count UTF-16 units plus the terminator: "Abc" needs (3 + 1) * 2 = 8 bytes, of which
    // the copy below fills 6 and the terminator the last 2.
    const std::size_t bytes = (std::size_t(title.size()) + 1) * sizeof(char16_t);
    auto *text = static_cast<char16_t *>(h.allocate(bytes));
    if (!text) {
        // Nothing has been posted yet, so post() cannot clean up and the block is released here.
        h.release(block);
        return false;
    }
    std::memcpy(text, title.utf16(), bytes - sizeof(char16_t));
    text[title.size()] = u'\0';
    block->text = text;
    return post(WINDOW_ACTION_MESSAGE, WINDOW_ACTION_SET_TEXT, block);
}

// The messages() test comes first because post() would otherwise call a null pointer.
bool refresh() { return host().messages() && post(WINDOW_ACTION_MESSAGE, WINDOW_ACTION_REFRESH_CHILD); }

bool maximize() { return host().messages() && post(WINDOW_SYSCOMMAND_MESSAGE, WINDOW_SYSCOMMAND_MAXIMIZE); }

bool show()
{
    // The keep flags make the four zeros irrelevant. The repaint is queued only if the first post
    // succeeded, and true means both were queued, not that the window is already visible.
    return setPosition(0, 0, 0, 0, WINDOW_POS_SHOW | WINDOW_POS_KEEP_POSITION | WINDOW_POS_KEEP_SIZE) && refresh();
}

bool drag()
{
    const BrenlowWindowApi *api = table();
    // Each pointer is tested before it is followed; the result is the host function's own answer.
    return api && api->privateTable && api->privateTable->dragWindow && api->privateTable->dragWindow();
}

} // namespace brenlow::WindowActions
