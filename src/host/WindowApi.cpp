#include "WindowApi.h"

#include "HostWindow.h"
#include "WindowBlocks.h"

#include <QPointer>

using brenlow::host::WindowBlocks;

namespace {

QPointer<HostWindow> g_window;

// Configured with no options before start-up: standard frame, showable at once.
bool isConfigured() { return true; }
void *mainWindow() { return g_window.data(); }
void setCanBeShown(std::uint8_t canBeShown)
{
    if (g_window)
        g_window->setCanBeShown(canBeShown != 0);
}
void setMinimumSize(std::int32_t width, std::int32_t height)
{
    if (g_window)
        g_window->setMinimumSizeLimit(width, height);
}
void setMaximumSize(std::int32_t width, std::int32_t height)
{
    if (g_window)
        g_window->setMaximumSizeLimit(width, height);
}
// Used only with a custom frame, which this host does not enable.
void setMaximizedFrameMargin(std::int32_t) {}
// Qt scales by each screen's DPI; the table deals in logical pixels.
bool isDpiAware() { return true; }
bool dragWindow()
{
    if (!g_window)
        return false;
    g_window->startDrag();
    return true;
}

const BrenlowWindowPublicTable kPublic{isConfigured, mainWindow, setCanBeShown, setMinimumSize,
                                       setMaximumSize, setMaximizedFrameMargin, isDpiAware};
const BrenlowWindowPrivateTable kPrivate{dragWindow};
const BrenlowWindowApi kApi{&kPublic, &kPrivate};

} // namespace

void setHostWindow(HostWindow *window) { g_window = window; }

const BrenlowWindowApi *brenlow_window_api() { return &kApi; }

void *brenlow_window_alloc(std::size_t size) { return WindowBlocks::instance().allocate(size); }

void brenlow_window_free(void *block) { WindowBlocks::instance().release(block); }

bool brenlow_window_post(std::uint32_t message, std::uintptr_t first, std::intptr_t second)
{
    return g_window && g_window->postMessage(message, first, second);
}
