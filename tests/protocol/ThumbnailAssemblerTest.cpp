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
// then the assembler for the thumbnail of slot 3. A broken copy is asked for
// again while its asks last (counted), else given up; a whole one is kept.
struct Reader {
    FrameCutter cutter;
    ThumbnailAssembler thumbnails;
    QList<QStringList> whole;
    int askedAgain = 0;
    int givenUp = 0;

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
                ++(thumbnails.askAgain("03") ? askedAgain : givenUp);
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
        // One broken copy, one request: what follows the break is passed
        // over, out of order or not.
        {"two packets swapped, then a clean copy",
         copyOf("03", [&](int k, const QString &f) {
             return k == 5 ? frameOf(packetOf("03", 6)) : k == 6 ? frameOf(packetOf("03", 5)) : f;
         }) + clean,
         1, 1},
        {"packets 6, 2 and 3 after 1, then a clean copy",
         copyOf("03", [&](int k, const QString &f) {
             return k == 2 ? frameOf(packetOf("03", 6)) + frameOf(packetOf("03", 2)) : f;
         }) + clean,
         1, 1},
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
// arriving, at several points: the rest of that copy, if it comes, is passed
// over without a request of its own, and so is a next copy whose packet 0 is
// lost while that rest is awaited (its request's wait asks again once it
// stops); once the rest came, such a copy is one broken copy, asked for once.
// (Given up inside the last packet, that packet's rest is the frame cutter's
// to drop: the copy is not seen to end, and the next is passed over.) A whole
// copy comes out; nothing joins two.
TEST(ThumbnailAssembler, ACopyAskedForAgainPartwayGivesWayToTheNextOne)
{
    const QString copy = copyOf("03");
    const QString withoutFirst = copy.mid(copy.size() / 8);
    for (const qsizetype givenUp : {300, 500, 544, 1200, 2170}) {
        for (const bool restComes : {true, false}) {
            for (const bool firstLost : {false, true}) {
                SCOPED_TRACE(testing::Message() << "given up at " << givenUp << (restComes ? ", rest comes" : "")
                                                << (firstLost ? ", next copy without packet 0" : ""));
                const int asked = firstLost && restComes && givenUp < 7 * copy.size() / 8 ? 1 : 0;
                Reader reader;
                reader.feed(QStringView(copy).left(givenUp));
                reader.resent();
                if (restComes)
                    reader.feed(QStringView(copy).mid(givenUp));
                EXPECT_TRUE(reader.whole.isEmpty());
                if (firstLost) {
                    reader.feed(withoutFirst);
                    EXPECT_EQ(reader.askedAgain, asked);
                    EXPECT_TRUE(reader.whole.isEmpty());
                }
                reader.feed(copy);
                EXPECT_EQ(reader.whole, QList<QStringList>(1, packetsOf("03")));
                EXPECT_EQ(reader.askedAgain, asked);
                EXPECT_EQ(reader.givenUp, 0);
                EXPECT_FALSE(reader.thumbnails.isReceiving());
            }
        }
    }
}

// Asks are counted for the slot being read, whatever asked: kMaxAskedAgain
// of them, then it is given up; a whole copy, another slot, or a reading that
// ends counts afresh. The text being dropped (a cleared buffer) keeps the count.
TEST(ThumbnailAssembler, AsksAreCountedPerSlotAndBounded)
{
    Reader reader;
    const QString damaged = copyOf("03", [](int, const QString &f) { return badChecksum(f); });
    for (int n = 1; n <= ThumbnailAssembler::kMaxAskedAgain + 1; ++n)
        reader.feed(damaged);
    EXPECT_EQ(reader.askedAgain, ThumbnailAssembler::kMaxAskedAgain);
    EXPECT_EQ(reader.givenUp, 1);
    reader.feed(copyOf("03"));
    EXPECT_EQ(reader.whole.size(), 1);
    EXPECT_EQ(reader.thumbnails.askedAgainCount(), 0);

    ThumbnailAssembler other;
    for (int n = 0; n < ThumbnailAssembler::kMaxAskedAgain - 1; ++n)
        EXPECT_TRUE(other.askAgain("03")) << "a resend or a watchdog";
    other.reset();
    EXPECT_EQ(other.damaged("03"), Step::Broken);
    EXPECT_TRUE(other.askAgain("03"));
    EXPECT_FALSE(other.askAgain("03")) << "its asks are spent";
    EXPECT_EQ(other.askedAgainCount(), ThumbnailAssembler::kMaxAskedAgain);
    EXPECT_EQ(other.take(packetOf("04", 0), "04"), Step::Partway);
    EXPECT_EQ(other.askedAgainCount(), 0) << "counted for slot 4 afresh";
    EXPECT_EQ(other.take(packetOf("04", 1).left(100), "04"), Step::Broken) << "a packet that is not whole";
    EXPECT_TRUE(other.askAgain("04"));
    other.endReading();
    EXPECT_EQ(other.askedAgainCount(), 0);
    EXPECT_FALSE(other.isReceiving());
}
