#pragma once

namespace brenlow {

class Router;

// The modes' pages on the router: sensing, data logging, control, coding, art
// and composer. The shell knows none of them; whoever builds the screens (the
// application, a screen test) hands this to the shell.
void installModeRoutes(Router &router);

} // namespace brenlow
