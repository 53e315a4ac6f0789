/*
 * Registers a factory for "/Sensing" that builds a new SensingPage on each call.
 */
#include "SensingRoutes.h"

#include "SensingPage.h"

#include "shell/Router.h"

namespace brenlow {

void installSensingRoutes(Router &router)
{
    router.setRoute(QStringLiteral("/Sensing"), [] { return new SensingPage; });
}

} // namespace brenlow
