#include "WindowApi.h"

#include "HostWindow.h"

#include <QPointer>

namespace {

QPointer<HostWindow> g_window;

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
void setMaximizedFrameMargin(std::int32_t) {}
bool isDpiAware() { return true; }
bool dragWindow() { return false; }

const BrenlowWindowPublicTable kPublic{isConfigured, mainWindow, setCanBeShown, setMinimumSize,
                                       setMaximumSize, setMaximizedFrameMargin, isDpiAware};
const BrenlowWindowPrivateTable kPrivate{dragWindow};
const BrenlowWindowApi kApi{&kPublic, &kPrivate};

} // namespace

void setHostWindow(HostWindow *window) { g_window = window; }

const BrenlowWindowApi *brenlow_window_api() { return &kApi; }
