#pragma once

#include <QString>

namespace brenlow::AnimationMemory {

// The device's animation slot map: two hex digits a slot, slot 0 first, "00" a
// free slot. Slot numbers are two lower-case hex digits; "-1" stands for none.
// An odd last character has no pair and is ignored.

bool isEmpty(const QString &map);
int usedLength(const QString &map);
QString firstEmptySlot(const QString &map);
// The first used slot whose pair starts at or after character position p.
QString firstUsedSlotFrom(const QString &map, int p);
// The n-th used slot, n from 1.
QString usedSlotAt(const QString &map, int n);
QString slotText(int slot);
// The 3-digit code of a melody note length.
QString noteLengthBits(int length);

} // namespace brenlow::AnimationMemory
