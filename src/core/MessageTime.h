#pragma once

#include <QString>

#include <algorithm>

namespace brenlow {

// The one rule for how long a timed message or notice shows: a moment to look
// up, then a pupil's reading pace for each character (counted in characters,
// so that it holds for scripts written without blanks between words), at
// least `floorMs` (a one-word confirmation stays a moment) and at most kCapMs
// (or `floorMs` where that is longer).
namespace MessageTime {
inline constexpr int kBriefMs = 1500;
// The shortest reading time of a lasting message (a wait that ended without
// its answer, a run's word), which stays until read.
inline constexpr int kLastingMs = 6000;
inline constexpr int kFirstLookMs = 1000;
inline constexpr int kPerCharacterMs = 70;
inline constexpr int kCapMs = 20000;

inline int readingMs(const QString &text, int floorMs = kBriefMs)
{
    const qint64 needed = kFirstLookMs + qint64(kPerCharacterMs) * text.trimmed().size();
    return int(std::max<qint64>(floorMs, std::min<qint64>(needed, std::max(kCapMs, floorMs))));
}
} // namespace MessageTime

} // namespace brenlow
