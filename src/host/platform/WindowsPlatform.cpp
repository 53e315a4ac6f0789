// The host's Windows steps: console, COM apartment, the command line as UTF-8,
// and the native half of the window messages. Qt-free, so that it builds with
// the Windows cross compiler on its own.

#include "Platform.h"

#include "../HostApi.h"
#include "../WindowBlocks.h"

#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include <cstdio>
#include <io.h>
#include <iostream>

namespace brenlow::host::platform {

namespace {

void logIgnored(const char *what)
{
    std::fprintf(stderr, "velmora: window message ignored: %s\n", what);
}

// Logical to physical pixels: the window's DPI when the system can tell it
// (Windows 10 and later), 96 otherwise.
double windowScale(HWND window)
{
    using GetDpiForWindowFn = UINT(WINAPI *)(HWND);
    // Looked up by name at run time, once, because older systems lack the function and a direct
    // import would keep the program from loading there.
    static const auto getDpiForWindow = reinterpret_cast<GetDpiForWindowFn>(
        reinterpret_cast<void *>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    const UINT dpi = getDpiForWindow ? getDpiForWindow(window) : 96;
    // A DPI of 144 gives 1.5. The system reports 0 for an invalid window handle, which counts as
    // unscaled.
    return dpi ? dpi / 96.0 : 1.0;
}

void reopenOnConsole(FILE *stream, int descriptor)
{
    if (!std::freopen("CONOUT$", "w", stream))
        _dup2(_fileno(stdout), descriptor);
}

} // namespace

void openDebugConsole()
{
    // Fails when the process already has a console; the streams then stay as they are.
    if (!AllocConsole())
        return;
    // The order matters: if stderr cannot be reopened, it falls back to a duplicate of the
    // descriptor of stdout.
    reopenOnConsole(stdout, 1);
    reopenOnConsole(stderr, 2);
    std::ios::sync_with_stdio();
}

void prepareConsole()
{
    if (!AttachConsole(ATTACH_PARENT_PROCESS) && IsDebuggerPresent())
        openDebugConsole();
}

void initApartment() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
void uninitApartment() { CoUninitialize(); }

std::string argumentToUtf8(const wchar_t *argument)
{
    if (!argument)
        return {};
    // The first call only measures. Length -1 means NUL-terminated, so the size includes the NUL:
    // "é" gives 3, two bytes and the NUL. The flag makes a lone surrogate fail instead of being
    // replaced.
    const int size = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, argument, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        return {};
    std::string text(std::size_t(size), '\0');
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, argument, -1, text.data(), size, nullptr, nullptr) <= 0)
        return {};
    text.resize(std::size_t(size) - 1); // the NUL
    return text;
}

std::vector<std::string> collectArguments(int, char **)
{
    std::vector<std::string> arguments;
    int count = 0;
    wchar_t **wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide)
        return arguments;
    for (int i = 1; i < count; ++i)
        arguments.push_back(argumentToUtf8(wide[i]));
    // The pointer array and its strings are one allocation, so a single call frees them, after the
    // texts have been copied.
    LocalFree(wide);
    return arguments;
}

void *allocateBlock(std::size_t size) { return HeapAlloc(GetProcessHeap(), 0, size); }
void freeBlock(void *block) { HeapFree(GetProcessHeap(), 0, block); }

bool postNativeWindowMessage(void *window, std::uint32_t message, std::uintptr_t first, std::intptr_t second)
{
    // The null check matters because PostMessageW with a null window posts to the calling thread's
    // queue instead. On failure nothing is freed here, so blocks named by the message stay live.
    return window && PostMessageW(static_cast<HWND>(window), message, first, second) != 0;
}

// The first parameter selects the action and the second carries the block address, if the action
// needs one. Ignored and unknown actions return true as well, since the message number alone
// decides whether the message belongs here.
bool handleNativeWindowAction(void *nativeWindow, std::uint32_t message, std::uintptr_t first, std::intptr_t second,
                              bool canShow)
{
    if (message != WINDOW_ACTION_MESSAGE)
        return false;
    auto *window = static_cast<HWND>(nativeWindow);
    auto &blocks = WindowBlocks::instance();
    void *block = reinterpret_cast<void *>(second);
    switch (first) {
    case WINDOW_ACTION_SET_POS: {
        const auto position = blocks.positionOf(block);
        if (!position) {
            logIgnored("position block not ours");
            return true;
        }
        const double scale = windowScale(window);
        // SWP_NOZORDER is forced because the null insert-after handle passed below equals HWND_TOP
        // and would otherwise raise the window.
        UINT flags = UINT(position->flags) | SWP_NOZORDER;
        if (!canShow)
            flags &= ~UINT(SWP_SHOWWINDOW);
        // Logical values are scaled and then truncated: at 120 DPI the scale is 1.25, so 101
        // becomes 126.
        SetWindowPos(window, nullptr, int(position->x * scale), int(position->y * scale),
                     int(position->width * scale), int(position->height * scale), flags);
        blocks.release(block);
        return true;
    }
    case WINDOW_ACTION_SET_TEXT: {
        const auto text = blocks.textOf(block);
        if (!text) {
            logIgnored("text block not ours");
            // textOf also fails for a live block whose text is unknown or has no NUL inside its
            // allocation. Such a block is still in the store and is freed here; size 0 means there
            // is nothing to free.
            if (blocks.sizeOf(block))
                blocks.releaseTextBlock(block);
            return true;
        }
        // wchar_t is 16 bits wide on Windows, so the UTF-16 units copy one to one and surrogate
        // pairs survive.
        const std::wstring wide(text->begin(), text->end());
        SetWindowTextW(window, wide.c_str());
        blocks.releaseTextBlock(block);
        return true;
    }
    case WINDOW_ACTION_REFRESH_CHILD: {
        HWND child = GetWindow(window, GW_CHILD);
        RECT client{};
        if (!child || !GetClientRect(window, &client))
            return true;
        const int width = client.right - client.left;
        const int height = client.bottom - client.top;
        const UINT flags = SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE;
        // Setting an unchanged size would not make the child handle a resize, so it grows by one
        // pixel each way and returns: 800 by 600 becomes 801 by 601, then 800 by 600 again.
        SetWindowPos(child, nullptr, 0, 0, width + 1, height + 1, flags);
        SetWindowPos(child, nullptr, 0, 0, width, height, flags);
        return true;
    }
    default:
        return true;
    }
}

void dragNativeWindow(void *window)
{
    // While a window holds the mouse capture from the button press, the system's move loop cannot
    // take over the mouse, so the capture must go first.
    ReleaseCapture();
    SendMessageW(static_cast<HWND>(window), WM_SYSCOMMAND, WINDOW_SYSCOMMAND_MOVE_CAPTION, 0);
}

void maximizeNativeWindow(void *window)
{
    SendMessageW(static_cast<HWND>(window), WM_SYSCOMMAND, WINDOW_SYSCOMMAND_MAXIMIZE, 0);
}

} // namespace brenlow::host::platform
