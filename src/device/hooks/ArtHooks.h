#pragma once

#include "core/Registry.h"

#include <QString>
#include <QStringList>

namespace brenlow {

struct DeviceStatus;

// What the device layer asks of the art mode: the state of an animation
// transfer, and where the animation memory's replies go. The art mode installs
// it when the application is built; a run without the art mode has none.
class ArtHooks {
public:
    virtual ~ArtHooks() = default;
    static ArtHooks *find() { return Registry::find<ArtHooks>(); }

    // Thumbnails are being read for the download dialog.
    virtual bool isDownloadMode() const = 0;
    // The user ended a thumbnail reading (or a download) whose end the
    // device has not confirmed yet (status event "48").
    virtual bool needTerminateDownload() const = 0;
    // One animation is being read packet by packet.
    virtual bool isOnDownloadingSingle() const = 0;
    // The slot whose thumbnails are asked for.
    virtual QString currentDownloadIndex() const = 0;
    // One packet of an animation or melody (0x72).
    virtual void takeDownloadPacket(const QString &payload) = 0;
    // The thumbnail of the slot being read: its 8 packets (0x77), each
    // checked, in order.
    virtual void takeThumbnail(const QStringList &packets) = 0;
    // The thumbnail of the slot being read came broken after its resends:
    // it is said unreadable and the reading goes on.
    virtual void thumbnailUnreadable() = 0;
    // Status event "48": the device ended a transfer.
    virtual void transferEnded() = 0;
    // A status reply during an upload: the next packet goes out, or the upload
    // ends (a refused packet marks it failed and the status's slot becomes "-1").
    virtual void takeUploadStatus(DeviceStatus &status) = 0;
    // The device's animation memory map was read (after the device store holds it).
    virtual void animationMemoryRead(const QString &map) = 0;
    // The Bluetooth connection went away.
    virtual void connectionLeft() = 0;
    // The device never answered an upload packet: the upload ends as refused.
    // `wentOut`: the link took the packet (only the answer is missing).
    virtual void uploadUnanswered(bool wentOut) = 0;
    // The device never answered a packet of the animation being read: that
    // download ends.
    virtual void downloadUnanswered() = 0;
    // The link went, over either transport: every animation transfer in
    // progress ends and its flags and progress clear. `uploadWentOut`: the
    // upload's packet in flight had gone to the link.
    virtual void linkLost(bool uploadWentOut) = 0;
};

} // namespace brenlow
