#pragma once

#include <QtGlobal>

#include <optional>

namespace brenlow {

// The art screen's exchanges with the device's animation memory: the upload of
// the current animation, the opening of the dialog of the device's animations
// (which starts the thumbnail reading when needed), and the status and memory
// map request. One per art screen; the waits it starts do not refer to it, so
// they end safely after the screen has gone.
class ArtDeviceTransfer {
public:
    static constexpr int kUploadPacketResponseTimerMs = 1000;
    static constexpr int kMemoryMapAfterUploadResponseTimerMs = 500;
    static constexpr int kRequestIntervalMs = 2000;

    // Uploads the animation (finish frames, table of colours, speed, and the
    // composer's melody) to the first free slot. Refuses, with a message and
    // nothing sent, more than 60 frames or 256 colours, and asks for the memory
    // map when there is no free slot. The status handling sends the packets one
    // by one as the device accepts them; at the end the new thumbnail joins the
    // list of the device's animations and the new map is asked for.
    void sendAnimationToDevice();

    // Asks for the status and the memory map when either is still missing, at
    // most once every 2 s, and only while a device is connected.
    void requestStatusAndMemoryIfNeeded();

    // Opens the dialog of the device's animations: with a message instead when no
    // map has arrived yet or the memory is empty; at once when every thumbnail
    // is already read; else after starting to read them, slot by slot.
    void openDownloadArtModal();

private:
    std::optional<qint64> m_lastRequestTime;
};

} // namespace brenlow
