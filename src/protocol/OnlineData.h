#pragma once

#include "SampleReadings.h"

namespace brenlow {

// One sample row of a recording: one entry per column of the run, in column
// order, each with its value set. A row holds its entries as they were when it
// was stored, so a later change of a catalogue entry never reaches a stored row.
struct OnlineData {
    qint64 sampleNumber = 0;
    SampleReadings data;

    // {"sampleNumber": "<n>", "data": "[v1,v2,...]"}: two texts; only the values
    // are written (absent ones as null), the rest of each entry is restored from
    // the device half of the file.
    JsonObject toJson() const;

    bool operator==(const OnlineData &) const = default;
};

} // namespace brenlow
