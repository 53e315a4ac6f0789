/*
 * Looks up the registered output on each call; without one, a shared NoMidiOutput answers.
 */
#include "LandingController.h"
#include "MidiOutput.h"

#include "core/Registry.h"

namespace brenlow {

MidiOutput &LandingController::midiCommand() const
{
    if (auto *output = Registry::find<MidiOutput>())
        return *output;
    static NoMidiOutput none;
    return none;
}

} // namespace brenlow
