/*
 * Answers questions about the animation slot map by passing the controller's present copy to the
 * AnimationMemory functions, and sends the request for one slot's thumbnail.
 */
#include "AnimationMemoryHelpers.h"

#include "DeviceController.h"
#include "SendPath.h"

#include "protocol/AnimationMemory.h"
#include "protocol/SenderParser.h"

namespace brenlow::Helpers {

namespace {
QString map() { return DeviceController::to().infoAnimationsMemory(); }
} // namespace

bool IsAnimationMemoryEmpty() { return AnimationMemory::isEmpty(map()); }
int getUsedAnimationMemoryLength() { return AnimationMemory::usedLength(map()); }
QString getFirstEmptySpaceInAnimationMemoryHex() { return AnimationMemory::firstEmptySlot(map()); }
QString getFirstUsedIndexSpaceInAnimationMemoryHex(int position)
{
    return AnimationMemory::firstUsedSlotFrom(map(), position);
}
QString animationMemoryUsedIndexAtHexIgnoreZero(int n) { return AnimationMemory::usedSlotAt(map(), n); }
QString getRadixStr(int slot) { return AnimationMemory::slotText(slot); }
QString getBitsFromString(int noteLength) { return AnimationMemory::noteLengthBits(noteLength); }

bool readAnimationThumbnailsFromDevice(const QString &slot, bool again)
{
    const auto frame = SenderParser::withChecksum(Command::prefix(Command::READ_ANIMATION_THUMBNAILS) + slot);
    if (!frame)
        return false;
    // Stored before the send, so the controller already holds this command when the frame goes
    // out; if no frame could be built, the earlier command stays.
    DeviceController::to().thumbnailCommand = *frame;
    // Both ways carry the same frame and wait; only the first request goes through writeValue.
    return again ? askAgain(*frame, kThumbnailResponseTimerMs) : writeValue(*frame, kThumbnailResponseTimerMs);
}

} // namespace brenlow::Helpers
