// Feeds arbitrary text, in arbitrary chunks, to the reply parser of a complete
// application core (device store, mode controllers, a connected fake link, virtual
// time): it must never crash or hang, and its buffer never grows past its bound.

#include "FuzzCore.h"

#include "core/MyApp.h"
#include "device/DeviceController.h"
#include "protocol/FrameCutter.h"
#include "device/replies/ResponseParser.h"

#include <cstdint>
#include <cstdlib>

using namespace brenlow;

namespace {

struct Core : fuzz::FuzzCore {
    Core()
    {
        device = &Registry::get<DeviceController>();
        parser = &Registry::get<ResponseParser>();
    }
    DeviceController *device = nullptr;
    ResponseParser *parser = nullptr;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // A fresh application for every input: nothing carries over from the last one.
    Core core;
    core.device->setDevice("usb", "usb", "USB");

    size_t pos = 0;
    while (pos < size) {
        // The first byte of each step chooses the chunk size.
        const size_t chunk = size_t(data[pos] % 97) + 1;
        ++pos;
        const size_t n = std::min(chunk, size - pos);
        core.parser->pushBuffer(QString::fromLatin1(reinterpret_cast<const char *>(data + pos), qsizetype(n)));
        pos += n;
        if (core.parser->receiveBuffer().size() > FrameCutter::kMaxBufferedChars)
            std::abort();
    }
    // Let every waiting handler and timer run out.
    core.settle();
    core.device->stopResponseTimer();
    return 0;
}
