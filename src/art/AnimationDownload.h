#pragma once

#include <QCoroTask>
#include <QString>

namespace brenlow {

class ArtController;

// Reads what the device sends from its animation memory: the packets of one
// animation or of the melody alone (reply 0x72), joined and decoded into the art
// and composer state, and the thumbnails of the stored animations (reply 0x77),
// one slot after the other. The device sends a download packet only when asked,
// so one packet is in flight at a time.
class AnimationDownload {
public:
    explicit AnimationDownload(ArtController &art) : m_art(art) {}

    // One packet: slot (or "80" for the melody alone), packet number, frame
    // count, period and 128 data bytes, as hex. Stores it unless it repeats one
    // already stored, then asks for the next, or decodes at the last packet.
    void readAnimationFromMemory(const QString &payload);
    // The 8 packets of one slot's thumbnail, in order: the slot's colour
    // table (6) and its first frame (2). Each is checked again (slot, number,
    // length); the thumbnail joins the list and the next used slot is read.
    void readAnimationThumbnailsFromMemory(const QStringList &packets);
    // The thumbnail of the slot being read could not be read whole after its
    // resends: its place says so, and the next used slot is read.
    void thumbnailNotRead();

    // The joined packet data of the download in progress, a "#" before every
    // even packet number but 0.
    const QString &downloadAccumulator() const { return m_accumulator; }
    void reset_download_ary() { m_accumulator.clear(); }

private:
    QCoro::Task<> decode(QString joined, QString type, int period);
    void endCancelledDownload();
    // After the thumbnail of `slot`: the next used slot's is asked for, or
    // the reading ends.
    void readNextThumbnail(int slot);

    ArtController &m_art;
    QString m_accumulator;
    // Highest packet number stored in the current download, -1 when none.
    int m_readCounter = -1;
};

} // namespace brenlow
