// Feeds arbitrary text, in arbitrary chunks, to the reply parser of a complete
// application core (device store, mode controllers, a connected fake link, virtual
// time): it must never crash or hang, and its buffer never grows past its bound.

#include "art/ArtController.h"
#include "coding/CodingController.h"
#include "composer/ComposerController.h"
#include "control/ControlController.h"
#include "core/ManualScheduler.h"
#include "core/MyApp.h"
#include "core/Navigation.h"
#include "core/Registry.h"
#include "datalogging/model/DataLoggingController.h"
#include "device/DeviceController.h"
#include "device/DeviceLink.h"
#include "device/UnitCascade.h"
#include "device/service/SerialNumberController.h"
#include "protocol/FrameCutter.h"
#include "protocol/ResponseParser.h"
#include "protocol/Strings.h"
#include "protocol/Talvane.h"
#include "sensing/SensingController.h"
#include "shell/settings/LandingController.h"
#include "shell/settings/Translations.h"

#include <cstdint>
#include <cstdlib>

using namespace brenlow;

namespace {

struct NullLink : DeviceLink {
    bool writeValue(const QString &, bool) override { return true; }
};

struct Core {
    Core()
    {
        Strings::readJsonToDataMap(QStringLiteral(BRENLOW_FUZZ_ASSETS_DIR));
        scheduler = &static_cast<ManualScheduler &>(Registry::put<Scheduler>(std::make_unique<ManualScheduler>()));
        Registry::create<Translations>(QStringLiteral(BRENLOW_FUZZ_ASSETS_DIR "/i18n"));
        Registry::create<Navigation>();
        auto &landing = Registry::create<LandingController>();
        device = &Registry::create<DeviceController>();
        Registry::create<SensingController>();
        Registry::create<DataLoggingController>();
        Registry::create<ControlController>();
        Registry::create<ArtController>();
        Registry::create<ComposerController>();
        Registry::create<SerialNumberController>();
        Registry::create<CodingController>();
        parser = &Registry::create<ResponseParser>();
        Registry::put(std::make_unique<DeviceLinks>(DeviceLinks{&link, &link}));
        installUnitCascade(landing);
    }
    Registry registry;
    NullLink link;
    ManualScheduler *scheduler = nullptr;
    DeviceController *device = nullptr;
    ResponseParser *parser = nullptr;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Core core;
    core.parser->clearBuffer();
    core.device->clearDevice();
    core.device->setDevice("usb", "usb", "USB");
    Talvane::resetDownloadingProps();
    Talvane::downloadComplete = false;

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
    for (int i = 0; i < 100 && core.scheduler->pendingCount() > 0; ++i)
        core.scheduler->advance(10000);
    core.device->stopResponseTimer();
    core.parser->clearBuffer();
    MyApp::clearAllEvents();
    return 0;
}
