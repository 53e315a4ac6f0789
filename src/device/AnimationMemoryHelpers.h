#pragma once

#include <QString>

namespace brenlow::Helpers {

// Queries of the connected device's animation slot map (DeviceController's
// infoAnimationsMemory at the time of the call).
bool IsAnimationMemoryEmpty();
int getUsedAnimationMemoryLength();
QString getFirstEmptySpaceInAnimationMemoryHex();
QString getFirstUsedIndexSpaceInAnimationMemoryHex(int position);
QString animationMemoryUsedIndexAtHexIgnoreZero(int n);
QString getRadixStr(int slot);
QString getBitsFromString(int noteLength);

inline constexpr int kThumbnailResponseTimerMs = 1500;
// Asks for the thumbnail of one slot (two hex digits), in turn; `again`: the
// awaited thumbnail request asked again by the resend machinery (Helpers::askAgain).
bool readAnimationThumbnailsFromDevice(const QString &slot, bool again = false);

} // namespace brenlow::Helpers
