#pragma once

namespace brenlow {

class Router;

// The live-sensing screen's route, "/Sensing".
void installSensingRoutes(Router &router);

} // namespace brenlow
