#pragma once

namespace brenlow {

class LandingController;

// A change of the temperature or distance unit rewrites what is already held in
// the old unit: the connected sensors, the sensing ranges and bar values, the
// control-rule bounds, the recorded samples, the series labels, the markers and
// the notes. Installs that cascade behind the settings controller's unit setters,
// and the re-labelling of those records after a change of language.
void installUnitCascade(LandingController &landing);

} // namespace brenlow
