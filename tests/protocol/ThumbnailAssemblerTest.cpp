#include "protocol/FrameCutter.h"
#include "protocol/SenderParser.h"
#include "protocol/ThumbnailAssembler.h"

#include <gtest/gtest.h>

#include <functional>

#include "support/QtPrinters.h"

using namespace brenlow;

namespace {

using Step = ThumbnailAssembler::Step;

QString hexByte(int value) { return QString::number(value, 16).rightJustified(2, '0'); }

// Packet k of a slot's thumbnail as the device sends it: slot, number, frame
// count 2, period 20 and 128 data bytes that differ from packet to packet.
QString packetOf(const QString &slot, int k, const QString &frames = "02")
{
    QString data;
    for (int i = 0; i < 128; ++i)
        data += hexByte((k * 37 + i * 11 + slot.toInt(nullptr, 16)) & 0xff);
    return slot + hexByte(k) + frames + "14" + data;
}

QString frameOf(const QString &packet) { return *SenderParser::withChecksum("2e6977" + packet); }

QStringList packetsOf(const QString &slot)
{
    QStringList packets;
    for (int k = 0; k < ThumbnailAssembler::kPackets; ++k)
        packets << packetOf(slot, k);
    return packets;
}

// The frames of one copy, packet k replaced where `replaced` says.
QString copyOf(const QString &slot, const std::function<QString(int k, const QString &frame)> &replaced = {})
{
    QString text;
    for (int k = 0; k < ThumbnailAssembler::kPackets; ++k) {
        const QString frame = frameOf(packetOf(slot, k));
        text += replaced ? replaced(k, frame) : frame;
    }
    return text;
}

QString badChecksum(QString frame)
{
    frame[frame.size() - 1] = frame.back() == '0' ? '1' : '0';
    return frame;
}

// The reply path of the thumbnails without the application: the frame cutter,
// then the assembler for the thumbnail of slot 3. A broken copy counts as one
// request asked again; a whole one is kept.
struct Reader {
    FrameCutter cutter;
    ThumbnailAssembler thumbnails;
    QList<QStringList> whole;
    int askedAgain = 0;

    void feed(QStringView text)
    {
        cutter.append(text);
        for (auto cut = cutter.next(); cut.kind != FrameCutter::Kind::Incomplete; cut = cutter.next()) {
            if (cut.opcode != QLatin1String("77"))
                continue;
            const Step step = cut.kind == FrameCutter::Kind::Frame ? thumbnails.take(cut.payload, "03")
                                                                     : thumbnails.damaged("03");
            if (step == Step::Whole)
                whole << thumbnails.packets();
            else if (step == Step::Broken)
                ++askedAgain;
        }
    }
    // The request asked again by a resend while its answer was arriving.
    void resent()
    {
        cutter.dropUnfinished();
        thumbnails.askedAgain();
    }
};

} // namespace

// Thumbnails that the link repeats, damages or adds bytes to, each followed
// by a second copy (the answer to the request asked again), fed in chunks
// cut anywhere: a broken copy is asked for again once and never comes out;
// only whole copies do, each equal to the device's packets.
TEST(ThumbnailAssembler, OnlyWholeCopiesComeOutAndABrokenOneIsAskedAgainOnce)
{
    const QString clean = copyOf("03");
    const QString status = *SenderParser::withChecksum("2e6983" + QString(58, '0'));
    const struct {
        const char *label;
        QString text;
        int whole;
        int askedAgain;
    } cases[] = {
        {"a clean copy", clean, 1, 0},
        {"a status between its packets", copyOf("03", [&](int k, const QString &f) { return k == 4 ? status + f : f; }),
         1, 0},
        {"stray bytes between its packets", copyOf("03", [](int k, const QString &f) { return k == 2 ? "0a0b0c" + f : f; }),
         1, 0},
        {"one packet repeated, then a clean copy",
         copyOf("03", [](int k, const QString &f) { return k == 3 ? f + f : f; }) + clean, 1, 1},
        {"its first three packets each sent twice, then a clean copy",
         copyOf("03", [](int k, const QString &f) { return k < 3 ? f + f : f; }) + clean, 1, 1},
        {"one packet with a bad checksum, then a clean copy",
         copyOf("03", [](int k, const QString &f) { return k == 5 ? badChecksum(f) : f; }) + clean, 1, 1},
        {"its first three packets with bad checksums, then a clean copy",
         copyOf("03", [](int k, const QString &f) { return k < 3 ? badChecksum(f) : f; }) + clean, 1, 1},
        {"bytes inserted inside a packet, then a clean copy",
         copyOf("03", [](int k, const QString &f) { return k == 2 ? f.left(100) + "0a0b" + f.mid(100) : f; }) + clean,
         1, 1},
        {"one packet missing, then a clean copy",
         copyOf("03", [](int k, const QString &f) { return k == 4 ? QString() : f; }) + clean, 1, 1},
        {"packet 0 missing, then a clean copy",
         copyOf("03", [](int k, const QString &f) { return k == 0 ? QString() : f; }) + clean, 1, 1},
        // Packet 5 after 6 may as well start a copy whose first packets
        // were lost: that is asked for too.
        {"two packets swapped, then a clean copy",
         copyOf("03", [&](int k, const QString &f) {
             return k == 5 ? frameOf(packetOf("03", 6)) : k == 6 ? frameOf(packetOf("03", 5)) : f;
         }) + clean,
         1, 2},
        {"a packet of another animation inside it, then a clean copy",
         copyOf("03", [](int k, const QString &f) { return k == 4 ? frameOf(packetOf("03", 4, "05")) : f; }) + clean,
         1, 1},
        {"cut short inside its last packet, then a clean copy",
         copyOf("03", [](int k, const QString &f) { return k == 7 ? f.left(150) : f; }) + clean, 1, 1},
        {"a late copy of another slot, then its own", copyOf("01") + clean, 1, 0},
        {"packet 0 with a bad checksum in each of two copies, then a clean copy",
         copyOf("03", [](int k, const QString &f) { return k == 0 ? badChecksum(f) : f; }).repeated(2) + clean, 1, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        for (qsizetype split = 1; split < c.text.size(); split += 97) {
            Reader reader;
            reader.feed(QStringView(c.text).left(split));
            reader.feed(QStringView(c.text).mid(split));
            EXPECT_EQ(reader.whole, QList<QStringList>(c.whole, packetsOf("03"))) << "split at " << split;
            EXPECT_EQ(reader.askedAgain, c.askedAgain) << "split at " << split;
        }
    }
}

// A thumbnail whose request is asked again (by a resend) while its answer is
// arriving, at several points: the rest of that copy is passed over without a
// request of its own, and the second copy comes out whole; nothing joins the
// two.
TEST(ThumbnailAssembler, ACopyAskedForAgainPartwayGivesWayToTheNextOne)
{
    const QString copy = copyOf("03");
    for (const qsizetype givenUp : {300, 500, 544, 1200, 2170}) {
        SCOPED_TRACE(givenUp);
        Reader reader;
        reader.feed(QStringView(copy).left(givenUp));
        reader.resent();
        reader.feed(QStringView(copy).mid(givenUp));
        EXPECT_TRUE(reader.whole.isEmpty());
        reader.feed(copy);
        EXPECT_EQ(reader.whole, QList<QStringList>(1, packetsOf("03")));
        EXPECT_EQ(reader.askedAgain, 0);
        EXPECT_FALSE(reader.thumbnails.isReceiving());
    }
}

// Copies that keep coming broken: each is counted for the slot, so that its
// thumbnail can be given up after its resends; a whole copy, or another slot,
// counts afresh.
TEST(ThumbnailAssembler, BrokenCopiesAreCountedPerSlot)
{
    Reader reader;
    const QString damaged = copyOf("03", [](int, const QString &f) { return badChecksum(f); });
    for (int n = 1; n <= ThumbnailAssembler::kMaxAskedAgain + 1; ++n) {
        reader.feed(damaged);
        EXPECT_EQ(reader.thumbnails.brokenCopies(), n);
    }
    EXPECT_EQ(reader.askedAgain, ThumbnailAssembler::kMaxAskedAgain + 1);
    reader.feed(copyOf("03"));
    EXPECT_EQ(reader.whole.size(), 1);
    EXPECT_EQ(reader.thumbnails.brokenCopies(), 0);

    ThumbnailAssembler other;
    EXPECT_EQ(other.damaged("03"), Step::Broken);
    EXPECT_EQ(other.brokenCopies(), 1);
    EXPECT_EQ(other.take(packetOf("04", 0), "04"), Step::Partway);
    EXPECT_EQ(other.brokenCopies(), 0) << "counted for slot 4 afresh";
    EXPECT_EQ(other.take(packetOf("04", 1).left(100), "04"), Step::Broken) << "a packet that is not whole";
    EXPECT_EQ(other.brokenCopies(), 1);
}
