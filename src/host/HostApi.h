#pragma once

// The interface between the velmora host executable and the application library.
// Plain C so that either side can be built on its own, Qt-free so that the
// Windows layer can include it.

#include <cstddef>
#include <cstdint>

class QWidget;

#if defined(_WIN32)
#define BRENLOW_HOST_EXPORT __declspec(dllexport)
#else
#define BRENLOW_HOST_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {

// The window-control table that the host exports for the application side.
struct BrenlowWindowPublicTable {
    bool (*isConfigured)();
    void *(*mainWindow)();
    void (*setCanBeShown)(std::uint8_t canBeShown);
    void (*setMinimumSize)(std::int32_t width, std::int32_t height);
    void (*setMaximumSize)(std::int32_t width, std::int32_t height);
    void (*setMaximizedFrameMargin)(std::int32_t margin);
    bool (*isDpiAware)();
};

struct BrenlowWindowPrivateTable {
    bool (*dragWindow)();
};

struct BrenlowWindowApi {
    const BrenlowWindowPublicTable *publicTable;
    const BrenlowWindowPrivateTable *privateTable;
};

// Exported by the host executable under this name; the application side finds
// it in the running executable.
#define BRENLOW_WINDOW_API_SYMBOL "brenlow_window_api"
typedef const BrenlowWindowApi *(*BrenlowWindowApiFn)();

// Window messages. The application side asks the host to act on its window by
// posting a message to the window's event queue; the host acts when the queue
// delivers it.
#define WINDOW_ACTION_MESSAGE 0x7FFEu
#define WINDOW_SYSCOMMAND_MESSAGE 0x0112u

// Actions of WINDOW_ACTION_MESSAGE (its first parameter).
#define WINDOW_ACTION_SET_POS 1u        // second parameter: a BrenlowWindowPosBlock
#define WINDOW_ACTION_SET_TEXT 2u       // second parameter: a BrenlowWindowTextBlock
#define WINDOW_ACTION_REFRESH_CHILD 3u  // second parameter: none

// Commands of WINDOW_SYSCOMMAND_MESSAGE (its first parameter).
#define WINDOW_SYSCOMMAND_MAXIMIZE 61488u
#define WINDOW_SYSCOMMAND_MOVE_CAPTION 61458u

// Flags of BrenlowWindowPosBlock.
#define WINDOW_POS_KEEP_SIZE 0x1
#define WINDOW_POS_KEEP_POSITION 0x2
#define WINDOW_POS_SHOW 0x40

// Logical pixels.
struct BrenlowWindowPosBlock {
    std::int32_t x;
    std::int32_t y;
    std::int32_t width;
    std::int32_t height;
    std::int32_t flags;
};

struct BrenlowWindowTextBlock {
    char16_t *text; // NUL-terminated UTF-16, allocated through the host as well
};

// Every block and text that travels with a message is allocated through the
// host's allocation function. A posted block belongs to the host, which frees it
// after acting on it; a block whose post failed stays with the application,
// which frees it through the host's free function. The host acts only on blocks
// that it handed out and that are still live.
#define BRENLOW_WINDOW_ALLOC_SYMBOL "brenlow_window_alloc"
#define BRENLOW_WINDOW_FREE_SYMBOL "brenlow_window_free"
#define BRENLOW_WINDOW_POST_SYMBOL "brenlow_window_post"
typedef void *(*BrenlowWindowAllocFn)(std::size_t size);
typedef void (*BrenlowWindowFreeFn)(void *block);
typedef bool (*BrenlowWindowPostFn)(std::uint32_t message, std::uintptr_t first, std::intptr_t second);

// Exported by the application library: starts the application with the
// command-line arguments (UTF-8, the program path not among them) and returns the
// root view that the host embeds, or null when the application cannot start. The
// view stays owned by the application, which destroys it in brenlow_app_stop.
#define BRENLOW_APP_MAIN_SYMBOL "brenlow_app_main"
#define BRENLOW_APP_STOP_SYMBOL "brenlow_app_stop"
typedef QWidget *(*BrenlowAppMainFn)(int argc, const char *const *argv);
typedef void (*BrenlowAppStopFn)();
}
