#pragma once

#include "CoreComposition.h"

namespace brenlow {

// Builds one run of the application into the active (fresh) registry and
// returns its scheduler: the core, with every mode at its place.
Scheduler &composeApplication(CompositionParts parts);

} // namespace brenlow
