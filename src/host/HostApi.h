#pragma once

// The interface between the velmora host executable and the application library.
// Plain C so that either side can be built on its own.

#include <cstdint>

class QWidget;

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

// Exported by the host executable under this name.
#define BRENLOW_WINDOW_API_SYMBOL "brenlow_window_api"
typedef const BrenlowWindowApi *(*BrenlowWindowApiFn)();

// Exported by the application library: starts the application with the
// command-line arguments (the program path not among them) and returns the root
// view that the host embeds, or null when the application cannot start. The view
// stays owned by the application, which destroys it in brenlow_app_stop.
#define BRENLOW_APP_MAIN_SYMBOL "brenlow_app_main"
#define BRENLOW_APP_STOP_SYMBOL "brenlow_app_stop"
typedef QWidget *(*BrenlowAppMainFn)(int argc, const char *const *argv, const BrenlowWindowApi *windowApi);
typedef void (*BrenlowAppStopFn)();
}
