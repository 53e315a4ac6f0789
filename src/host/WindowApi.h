#pragma once

#include "HostApi.h"

class HostWindow;

// The host's half of the window-control kit: the table and the message
// functions it exports act on the window registered here.
void setHostWindow(HostWindow *window);

extern "C" {
BRENLOW_HOST_EXPORT const BrenlowWindowApi *brenlow_window_api();
BRENLOW_HOST_EXPORT void *brenlow_window_alloc(std::size_t size);
BRENLOW_HOST_EXPORT void brenlow_window_free(void *block);
BRENLOW_HOST_EXPORT bool brenlow_window_post(std::uint32_t message, std::uintptr_t first, std::intptr_t second);
}
