// The web view's module: loaded by the application on the first visit of the
// coding page, so that the web engine and the loopback server are not loaded
// at start. Its other symbols (the registry, the controllers, the texts)
// resolve to the application library it is loaded beside.
#include "BlockEditorHost.h"

extern "C" __attribute__((visibility("default"))) brenlow::BlockEditor *brenlow_block_editor_create()
{
    return new brenlow::BlockEditorHost;
}
