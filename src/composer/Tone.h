#pragma once

#include <QString>

namespace brenlow {

// One item of a melody; it starts where the previous item ends.
struct Tone {
    // 0 a rest; 6 to 21 the rows of the note grid (a tune read from the device can
    // also carry 5 and 23 to 36).
    int tone = 0;
    // Duration in sixteenths of a second.
    int length = 0;

    // {"tone":T,"length":L}, both plain integers.
    QString toJson() const
    {
        return QStringLiteral("{\"tone\":%1,\"length\":%2}").arg(tone).arg(length);
    }

    bool operator==(const Tone &) const = default;
};

} // namespace brenlow
