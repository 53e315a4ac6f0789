#pragma once

#include "core/Registry.h"

namespace brenlow {

struct UnitConversion;

// What the device layer asks of the sensing mode. The sensing mode installs it
// when the application is built; a run without it has none.
class SensingHooks {
public:
    virtual ~SensingHooks() = default;
    static SensingHooks *find() { return Registry::find<SensingHooks>(); }

    // The connection ended: the pages show the placeholder sensors.
    virtual void connectionEnded() = 0;
    // A changed temperature or distance unit: the gauge ranges and the bar values follow.
    virtual void convertUnits(const UnitConversion &conversion) = 0;
};

} // namespace brenlow
