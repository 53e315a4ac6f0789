// A stand-in for velmora's entry point, cross-built for Windows with the host's
// Windows layer and resources (there is no Windows Qt to build the whole host
// with). It runs the platform steps in the host's order and exports the
// window-control table and the message functions as the host does.

#include "host/HostApi.h"
#include "host/WindowBlocks.h"
#include "host/platform/Platform.h"

#include <windows.h>

namespace platform = brenlow::host::platform;
using brenlow::host::WindowBlocks;

namespace {

bool isConfigured() { return true; }
void *mainWindow() { return nullptr; }
void setCanBeShown(std::uint8_t) {}
void setSize(std::int32_t, std::int32_t) {}
void setMargin(std::int32_t) {}
bool isDpiAware() { return true; }
bool dragWindow() { return false; }

const BrenlowWindowPublicTable kPublic{isConfigured, mainWindow, setCanBeShown, setSize, setSize, setMargin, isDpiAware};
const BrenlowWindowPrivateTable kPrivate{dragWindow};
const BrenlowWindowApi kApi{&kPublic, &kPrivate};

} // namespace

extern "C" {
BRENLOW_HOST_EXPORT const BrenlowWindowApi *brenlow_window_api() { return &kApi; }
BRENLOW_HOST_EXPORT void *brenlow_window_alloc(std::size_t size) { return WindowBlocks::instance().allocate(size); }
BRENLOW_HOST_EXPORT void brenlow_window_free(void *block) { WindowBlocks::instance().release(block); }
BRENLOW_HOST_EXPORT bool brenlow_window_post(std::uint32_t message, std::uintptr_t first, std::intptr_t second)
{
    return platform::postNativeWindowMessage(nullptr, message, first, second);
}
}

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    platform::prepareConsole();
    platform::initApartment();
    const auto arguments = platform::collectArguments(0, nullptr);
    // No window: an action is not handled natively without one, and a drag does nothing.
    platform::handleNativeWindowAction(nullptr, 0, 0, 0, true);
    platform::uninitApartment();
    return int(arguments.size() > 0xFF ? 0xFF : arguments.size());
}
