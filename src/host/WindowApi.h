#pragma once

#include "HostApi.h"

class HostWindow;

// The host's half of the window-control kit: the table it exports acts on the
// window registered here.
void setHostWindow(HostWindow *window);

extern "C" __attribute__((visibility("default"))) const BrenlowWindowApi *brenlow_window_api();
