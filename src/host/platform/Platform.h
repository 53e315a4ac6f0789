#pragma once

// The host's steps that differ between Windows and the other systems. Qt-free:
// WindowsPlatform.cpp and PosixPlatform.cpp implement it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace brenlow::host::platform {

// Windows: attach to the parent process's console; when there is none and a
// debugger is present, open a console of its own. Elsewhere: nothing.
void prepareConsole();
void openDebugConsole();

// Windows: COM for this thread as a single-threaded apartment. Elsewhere: nothing.
void initApartment();
void uninitApartment();

// The command-line arguments as UTF-8, the program path left out. Windows reads
// the process's command line and ignores argc/argv; elsewhere they are used.
// Must run before the UI toolkit removes the options it knows.
std::vector<std::string> collectArguments(int argc, char **argv);

// One argument as UTF-8; a missing text, or one that is not valid in the
// system's encoding (UTF-16 on Windows, UTF-8 elsewhere), gives an empty text.
#if defined(_WIN32)
std::string argumentToUtf8(const wchar_t *argument);
#else
std::string argumentToUtf8(const char *argument);
#endif

// The memory of window-message blocks: the process heap.
void *allocateBlock(std::size_t size);
void freeBlock(void *block);

#if defined(_WIN32)
// The native half of the window messages, on the host window's handle.
bool postNativeWindowMessage(void *window, std::uint32_t message, std::uintptr_t first, std::intptr_t second);
// Acts on a window action whose pointers are live blocks (WindowBlocks) and frees
// them; a foreign pointer is ignored. `canShow` false leaves the window hidden.
// True when the message was a window action.
bool handleNativeWindowAction(void *window, std::uint32_t message, std::uintptr_t first, std::intptr_t second,
                              bool canShow);
// Releases the mouse capture and asks the system to move the window by its caption.
void dragNativeWindow(void *window);
void maximizeNativeWindow(void *window);
#endif

} // namespace brenlow::host::platform
