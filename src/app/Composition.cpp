#include "Composition.h"

#include "art/ArtController.h"
#include "art/ArtReplyHooks.h"
#include "coding/CodingController.h"
#include "coding/CodingReplyHooks.h"
#include "composer/ComposerController.h"
#include "composer/ComposerReplyHooks.h"
#include "control/ControlController.h"
#include "control/ControlReplyHooks.h"
#include "core/Registry.h"
#include "settings/Translations.h"
#include "datalogging/DataLoggingReplyHooks.h"
#include "datalogging/model/DataLoggingController.h"
#include "sensing/SensingController.h"
#include "sensing/SensingReplyHooks.h"

namespace brenlow {

Scheduler &composeApplication(CompositionParts parts)
{
    // Each mode registers what the device layer asks of it (its reply hooks)
    // as soon as it exists.
    ModeSlots modes;
    modes.afterDevice = [] {
        installSensingReplyHooks(Registry::create<SensingController>());
        installDataLoggingReplyHooks(Registry::create<DataLoggingController>());
        installControlReplyHooks(Registry::create<ControlController>());
        installArtReplyHooks(Registry::create<ArtController>());
        installComposerReplyHooks(Registry::create<ComposerController>());
    };
    modes.afterSerialNumber = [] { installCodingReplyHooks(Registry::create<CodingController>()); };
    Scheduler &scheduler = composeCore(std::move(parts), modes);

    // The control rule holds names in the display language and follows it.
    auto &control = Registry::get<ControlController>();
    control.rememberLanguageTexts();
    QObject::connect(&Registry::get<Translations>(), &Translations::languageChanged, &control,
                     [&control](const QString &) { control.followLanguageChange(); });
    return scheduler;
}

} // namespace brenlow
