/*
 * Answers questions about a slot map held as text by comparing its character pairs with "00". The
 * searches walk the pairs from the front and return a slot number as text, or "-1" when nothing
 * fits. The emptiness test works on single characters instead, so an odd last character counts
 * there but not in the searches.
 */
#include "AnimationMemory.h"

#include <algorithm>

namespace brenlow::AnimationMemory {

namespace {
int slotCount(const QString &map) { return int(map.size() / 2); }
bool isFree(const QString &map, int slot) { return QStringView(map).mid(2 * slot, 2) == QLatin1String("00"); }
} // namespace

// An empty text and "-00" both count as empty. "001" does not, although usedLength gives 0 for it.
bool isEmpty(const QString &map)
{
    // An optional minus, then nothing but zeros.
    QStringView rest(map);
    if (rest.startsWith(u'-'))
        rest = rest.mid(1);
    return std::all_of(rest.begin(), rest.end(), [](QChar c) { return c == u'0'; });
}

int usedLength(const QString &map)
{
    int used = 0;
    for (int slot = 0; slot < slotCount(map); ++slot)
        used += isFree(map, slot) ? 0 : 1;
    return used;
}

QString firstEmptySlot(const QString &map)
{
    for (int slot = 0; slot < slotCount(map); ++slot)
        if (isFree(map, slot))
            return slotText(slot);
    return QStringLiteral("-1");
}

QString firstUsedSlotFrom(const QString &map, int p)
{
    // p counts characters, not slots: with "05000a" and p = 2 the pairs at 2 and 4 are tested,
    // giving slot "02". A negative p starts at 0.
    for (int pos = std::max(0, p); pos + 1 < map.size(); pos += 2)
        if (QStringView(map).mid(pos, 2) != QLatin1String("00"))
            return slotText(pos / 2);
    return QStringLiteral("-1");
}

QString usedSlotAt(const QString &map, int n)
{
    if (n <= 0)
        return QStringLiteral("-1");
    for (int slot = 0; slot < slotCount(map); ++slot) {
        // n drops only on used slots, because the free test short-circuits: in "05000a" the second
        // used slot is "02".
        if (!isFree(map, slot) && --n == 0)
            return slotText(slot);
    }
    return QStringLiteral("-1");
}

QString slotText(int slot) { return QString::number(slot, 16).rightJustified(2, QLatin1Char('0')); }

QString noteLengthBits(int length)
{
    switch (length) {
    case 2: return QStringLiteral("000");
    case 3: return QStringLiteral("001");
    case 4: return QStringLiteral("010");
    case 5: return QStringLiteral("011");
    case 6: return QStringLiteral("100");
    case 8: return QStringLiteral("101");
    case 12: return QStringLiteral("110");
    // Any unlisted length shares this code, so a code of "111" does not identify one length.
    default: return QStringLiteral("111");
    }
}

} // namespace brenlow::AnimationMemory
