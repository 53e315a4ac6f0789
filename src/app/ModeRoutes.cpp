/*
 * Puts the pages of six modes on one router by passing it to each mode's own install function in
 * turn, keeping no reference to it here.
 */
#include "ModeRoutes.h"

#include "art/screens/ArtView.h"
#include "coding/screens/CodingView.h"
#include "composer/screens/ComposerView.h"
#include "control/screens/ControlPage.h"
#include "datalogging/screens/DataLoggingPage.h"
#include "sensing/screens/SensingRoutes.h"
#include "shell/Router.h"

namespace brenlow {

void installModeRoutes(Router &router)
{
    installSensingRoutes(router);
    installDataLoggingRoute(router);
    installComposerRoutes(router);
    installArtRoutes(router);
    installControlRoutes(router);
    installCodingRoutes(router);
}

} // namespace brenlow
