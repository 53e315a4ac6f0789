// The simulator's animation memory map and stored control rule, with the reply
// lengths the host cuts them by.

#include "AnimationMemorySubsystem.h"
#include "ControlCommands.h"
#include "ControlRulesSubsystem.h"
#include "DeviceSimulator.h"

#include "core/Hex.h"
#include "core/ManualScheduler.h"
#include "protocol/SenderParser.h"

#include <gtest/gtest.h>

using namespace brenlow;
using namespace brenlow::devsim;

namespace {

struct Device {
    ManualScheduler scheduler;
    QStringList replies;
    DeviceSimulator sim{scheduler, [this](const QByteArray &b) { replies << Hex::encode(b); }};

    // Returns what the device sends while receive() runs. The scheduler is not advanced here, so a
    // delayed reply would be missing from the result. Earlier replies are cleared first, which
    // keeps each answer by itself.
    QString ask(quint8 opcode, const QString &payload = QString())
    {
        replies.clear();
        sim.receive(Hex::decode(Command::frame(opcode, payload)).value());
        return replies.join(QString());
    }
};

TEST(MemoryAndRules, RepliesHaveTheLengthsTheHostCutsThemBy)
{
    Device d;
    const QString map = d.ask(Command::INFO_ANIMATIONS_MEMORY);
    // 68 characters are 34 bytes: header and opcode take three, the 30 slots one each, and the
    // checksum one.
    EXPECT_EQ(map.size(), 68);
    EXPECT_EQ(map, *SenderParser::withChecksum("2e6970" + QString(60, '0'))) << "30 free slots";

    // The length byte counts the whole frame. Header, opcode, the length byte itself and the
    // checksum make 5 when there are no rows.
    EXPECT_EQ(d.ask(Command::READ_SENSORS_CONDITIONS), *SenderParser::withChecksum("2e696305")) << "no rows";
    EXPECT_EQ(d.ask(Command::READ_OUTPUTS), *SenderParser::withChecksum("2e696405"));
    const QString time = d.ask(Command::READ_CONTROL_TIME);
    EXPECT_EQ(time.size(), 20);
    // Two times follow the opcode, each as hour, minute and a zero byte in binary: 08 00 is 08:00
    // and 11 1e is 17:30.
    EXPECT_EQ(time, *SenderParser::withChecksum("2e6965080000111e00"));
}

TEST(MemoryAndRules, StoredRowsAndUsedSlotsAreReported)
{
    Device d;
    auto memory = std::make_unique<AnimationMemorySubsystem>();
    memory->setSlot(0, 0x01);
    memory->setSlot(29, 0x1e);
    memory->setSlot(30, 0x05); // no such slot
    auto rules = std::make_unique<ControlRulesSubsystem>();
    rules->setConditions(QByteArray::fromHex("a11e00fa"));
    rules->setOutputs(QByteArray::fromHex("c2"));
    rules->setTime(9, 5, 23, 59);
    // The device takes ownership, and the pointers are empty afterwards, so the slots and rows are
    // filled in before the move. The added subsystems answer in place of what a fresh Device
    // reports by itself.
    d.sim.addSubsystem(std::move(memory));
    d.sim.addSubsystem(std::move(rules));

    // Slots 0 and 29 are the first and last of the 30 bytes, with 28 zero bytes between them. The
    // write to slot 30 leaves no trace.
    EXPECT_EQ(d.ask(Command::INFO_ANIMATIONS_MEMORY), *SenderParser::withChecksum("2e697001" + QString(56, '0') + "1e"));
    const QString conditions = d.ask(Command::READ_SENSORS_CONDITIONS);
    EXPECT_EQ(conditions, *SenderParser::withChecksum("2e696309a11e00fa"));
    EXPECT_EQ(conditions.size(), 2 * 9) << "the length byte counts the whole frame";
    EXPECT_EQ(d.ask(Command::READ_OUTPUTS), *SenderParser::withChecksum("2e696406c2"));
    EXPECT_EQ(d.ask(Command::READ_CONTROL_TIME), *SenderParser::withChecksum("2e6965090500173b00"));
}

TEST(MemoryAndRules, AWrittenRuleIsEchoedStoredReadBackAndRun)
{
    Device d;
    ControlCommands ctl(d.sim, nullptr, nullptr);
    // The leading 0e is the frame length, 14: three bytes of header and opcode, the length byte,
    // nine bytes of rows and the checksum. Write, echo and read reply can share this payload
    // because their frames have the same layout.
    const QString cs = *SenderParser::withChecksum("2e6966" "0ea133006400a2150226");
    EXPECT_EQ(d.ask(Command::WRITE_SENSORS_CONDITIONS, "0ea133006400a2150226"), cs);
    EXPECT_EQ(d.ask(Command::WRITE_OUTPUTS, "08d1a6c2"), *SenderParser::withChecksum("2e696708d1a6c2"));
    EXPECT_EQ(d.ask(Command::READ_SENSORS_CONDITIONS), *SenderParser::withChecksum("2e69630ea133006400a2150226"));
    EXPECT_EQ(d.ask(Command::READ_OUTPUTS), *SenderParser::withChecksum("2e696408d1a6c2"));
    EXPECT_EQ(ctl.execute("rule"), "ok 0ea133006400a2150226 08d1a6c2");

    // The checksum brings the byte sum to a multiple of 256: 2e + 69 + 6a + ff is 512 in decimal.
    EXPECT_EQ(d.ask(Command::START_CONTROL), "2e696aff");
    EXPECT_EQ(d.sim.state().mainMode, 0x02);
    EXPECT_EQ(d.ask(Command::STOP_CONTROL), "2e696bfe");
    EXPECT_EQ(d.sim.state().mainMode, 0x00);

    // The next echo differs in its last byte; the one after is true again.
    EXPECT_EQ(ctl.execute("badecho"), "ok");
    // The byte c2 comes back as its complement 3d under a valid checksum. A host can notice this
    // only by comparing the echo with what it wrote.
    EXPECT_EQ(d.ask(Command::WRITE_OUTPUTS, "08d1a6c2"), *SenderParser::withChecksum("2e696708d1a63d"));
    EXPECT_EQ(d.ask(Command::WRITE_OUTPUTS, "08d1a6c2"), *SenderParser::withChecksum("2e696708d1a6c2"));

    EXPECT_EQ(ctl.execute("ruletime 08:30 17:05"), "ok");
    EXPECT_EQ(d.ask(Command::READ_CONTROL_TIME), *SenderParser::withChecksum("2e6965081e00110500"));
    EXPECT_TRUE(ctl.execute("ruletime 25:00 17:05").startsWith("error"));

    // The next command makes the device send a frame that no host command asked for. ask() is
    // therefore not used, and the old replies are cleared by hand.
    d.replies.clear();
    EXPECT_EQ(ctl.execute("timereply 010203040506"), "ok");
    EXPECT_EQ(d.replies.join(QString()), *SenderParser::withChecksum("2e696d010203040506"));
    EXPECT_TRUE(ctl.execute("timereply 0102").startsWith("error"));
}

} // namespace

TEST(MemoryAndRules, TheMelodySlotKeepsAMelodySentAlone)
{
    Device d;
    const QString empty = d.ask(Command::READ_ANIMATION_FROM_VELMORA, "80");
    // Slot 80 lies outside the 30-slot map but can still be read. An empty one gives the head
    // bytes 80 00 00 00 and then 128 bytes of ff.
    EXPECT_EQ(empty, *SenderParser::withChecksum("2e69728000000" "0" + QString(256, 'f')));

    const QString block = "01" "41" + QString(252, 'f');
    // A melody fits in one packet, four head bytes and a block of 128, so it is stored without the
    // series of packets that an animation needs.
    const QString status = d.ask(Command::SEND_ANIMATION_TO_VELMORA, "80000000" + block);
    ASSERT_EQ(status.size(), 2 * (3 + 29 + 1));
    EXPECT_EQ(status.mid(6, 2), "71") << "event";
    EXPECT_EQ(status.mid(6 + 44, 2), "01") << "upload acknowledged";

    EXPECT_EQ(d.ask(Command::READ_ANIMATION_FROM_VELMORA, "80"),
              *SenderParser::withChecksum("2e697280000000" + block));
}

namespace {

// The 2n + 7 upload payloads of an animation of n frames to a slot: colour
// packets, frame packets and the sound packet, each data byte its packet number.
QStringList animationPayloads(int slot, int frames)
{
    QStringList payloads;
    // Packet numbers run from 0 to 2n + 6. Packet 8 of a one-frame animation for slot 2 is 02 08
    // 01 14 followed by 128 bytes of 08.
    for (int b = 0; b < 2 * frames + 7; ++b)
        payloads << QString::asprintf("%02x%02x%02x14", slot, b, frames) + QString::asprintf("%02x", b).repeated(128);
    return payloads;
}

// The reply frames in a run of replies, as (opcode, payload) pairs.
QList<std::pair<QString, QString>> framesIn(const QString &replies)
{
    QList<std::pair<QString, QString>> frames;
    for (qsizetype at = 0; at + 8 <= replies.size();) {
        const QString opcode = replies.mid(at + 4, 2);
        // The length follows from the opcode: 33 bytes for a status, 34 for the map, and 136 for a
        // data packet, which is 3 + 4 + 128 + 1. A reply of any other length would shift the cuts
        // after it.
        const int length = opcode == "83" ? 33 : opcode == "70" ? 34 : 136;
        // Subtracting 8 leaves out the six characters of header and opcode in front and the two of
        // the checksum behind.
        frames.append({opcode, replies.mid(at + 6, 2 * length - 8)});
        at += 2 * length;
    }
    return frames;
}

} // namespace

TEST(AnimationMemory, UploadStoresTheSlotOnceItsLastPacketArrives)
{
    Device d;
    const QStringList payloads = animationPayloads(2, 1);
    for (int b = 0; b < payloads.size(); ++b) {
        const auto status = framesIn(d.ask(Command::SEND_ANIMATION_TO_VELMORA, payloads[b]));
        ASSERT_EQ(status.size(), 1) << b;
        EXPECT_EQ(status[0].first, "83");
        EXPECT_EQ(status[0].second.left(2), "71") << "event";
        EXPECT_EQ(status[0].second.mid(44, 4), "0102") << "acknowledged, slot 2";
        // One frame makes nine packets, 0 to 8, so packet 7 is the last but one. Asking for the
        // map here also shows that another command in between does not break off the upload.
        if (b == 7) {
            EXPECT_EQ(d.ask(Command::INFO_ANIMATIONS_MEMORY).mid(6, 6), "000000") << "not stored before the end";
        }
    }
    EXPECT_EQ(d.ask(Command::INFO_ANIMATIONS_MEMORY).mid(6, 6), "000001");

    // A refused packet: acknowledgement 0, nothing kept.
    ControlCommands control(d.sim, [] {}, [] {});
    ASSERT_EQ(control.execute("anim refuse"), "ok");
    const QStringList other = animationPayloads(4, 1);
    EXPECT_EQ(framesIn(d.ask(Command::SEND_ANIMATION_TO_VELMORA, other[0]))[0].second.mid(44, 4), "0004");
    // Packet 0 was refused, so packet 1 has nothing to continue.
    EXPECT_EQ(framesIn(d.ask(Command::SEND_ANIMATION_TO_VELMORA, other[1]))[0].second.mid(44, 4), "0004")
        << "a packet out of order is refused too";
    EXPECT_EQ(control.execute("anim map"), "ok " + QString("0000010000") + QString(50, '0'));
    EXPECT_TRUE(control.execute("anim sideways").startsWith("error"));
    // The sound block of a stored animation is its last packet's data; a free slot has none.
    EXPECT_EQ(control.execute("anim sound 2").toLower(), "ok " + QString("08").repeated(128));
    EXPECT_TRUE(control.execute("anim sound 4").startsWith("error"));
    EXPECT_TRUE(control.execute("anim sound two").startsWith("error"));
}

TEST(AnimationMemory, DownloadPacketsThumbnailsDeleteAndReset)
{
    Device d;
    ControlCommands control(d.sim, [] {}, [] {});
    const QStringList payloads = animationPayloads(3, 2); // 11 packets
    for (const QString &p : payloads)
        d.ask(Command::SEND_ANIMATION_TO_VELMORA, p);

    // The packet number is the second payload byte. A frame other than a 72 packet gives -1, so a
    // stray status or map reply makes the comparison fail.
    auto packetNumbers = [](const QString &replies) {
        QList<int> numbers;
        for (const auto &[opcode, payload] : framesIn(replies))
            numbers << (opcode == "72" ? payload.mid(2, 2).toInt(nullptr, 16) : -1);
        return numbers;
    };
    const QString first = d.ask(Command::READ_ANIMATION_FROM_VELMORA, "03");
    // The download returns the uploaded payload unchanged, head bytes included.
    EXPECT_EQ(first, *SenderParser::withChecksum("2e6972" + payloads[0]));
    EXPECT_EQ(packetNumbers(d.ask(Command::SEND_NEXT_PKG_ANIMATION_FROM_VELMORA)), QList<int>({1}));
    EXPECT_EQ(packetNumbers(d.ask(Command::RESEND_NEXT_PKG_ANIMATION_FROM_VELMORA)), QList<int>({1}));
    // After the skip, packet 3 arrives where 2 is due. Packet 2 stays the expected one, so the
    // resend delivers it and the next request goes on with 3.
    ASSERT_EQ(control.execute("anim skip"), "ok");
    EXPECT_EQ(packetNumbers(d.ask(Command::SEND_NEXT_PKG_ANIMATION_FROM_VELMORA)), QList<int>({3}));
    EXPECT_EQ(packetNumbers(d.ask(Command::RESEND_NEXT_PKG_ANIMATION_FROM_VELMORA)), QList<int>({2}))
        << "the expected one again";
    ASSERT_EQ(control.execute("anim repeat"), "ok");
    EXPECT_EQ(packetNumbers(d.ask(Command::SEND_NEXT_PKG_ANIMATION_FROM_VELMORA)), QList<int>({3, 3}));
    // These seven requests fetch packets 4 to 10, the last of 2 * 2 + 7, so the request after them
    // finds nothing left.
    for (int b = 4; b <= 10; ++b)
        d.ask(Command::SEND_NEXT_PKG_ANIMATION_FROM_VELMORA);
    EXPECT_EQ(d.ask(Command::SEND_NEXT_PKG_ANIMATION_FROM_VELMORA), "") << "past the last packet";

    // The thumbnail: 8 chained frames of 136 bytes, colours and the first frame.
    const QString thumbnail = d.ask(Command::READ_ANIMATION_THUMBNAILS, "03");
    ASSERT_EQ(thumbnail.size(), 2 * 1088);
    // The eighth frame starts at byte 952 and carries packet 7 under opcode 77. The truncated
    // answer below ends just before it.
    EXPECT_EQ(thumbnail.mid(2 * 136 * 7, 2 * 136), *SenderParser::withChecksum("2e6977" + payloads[7]));
    ASSERT_EQ(control.execute("anim truncate"), "ok");
    EXPECT_EQ(d.ask(Command::READ_ANIMATION_THUMBNAILS, "03").size(), 2 * 136 * 7);
    EXPECT_EQ(d.ask(Command::READ_ANIMATION_THUMBNAILS, "04"), "") << "a free slot";

    // Delete answers with the map.
    d.ask(Command::SEND_ANIMATION_TO_VELMORA, animationPayloads(0, 0)[0]);
    for (const QString &p : animationPayloads(0, 0).mid(1))
        d.ask(Command::SEND_ANIMATION_TO_VELMORA, p);
    EXPECT_EQ(d.ask(Command::DELETE_ANIMATION, "03"), *SenderParser::withChecksum("2e697001" + QString(58, '0')));

    // A factory reset empties the memory and reports event 98.
    d.ask(Command::SEND_ANIMATION_TO_VELMORA, "80000000" + QString("41").repeated(128));
    const auto reset = framesIn(d.ask(Command::RESET_FACTORY_DEFAULTS));
    ASSERT_EQ(reset.size(), 1);
    EXPECT_EQ(reset[0].second.left(2), "98");
    EXPECT_EQ(d.ask(Command::INFO_ANIMATIONS_MEMORY), *SenderParser::withChecksum("2e6970" + QString(60, '0')));
    // The block starts at character 14, after six characters of header and opcode and eight of
    // head bytes.
    EXPECT_EQ(d.ask(Command::READ_ANIMATION_FROM_VELMORA, "80").mid(14, 256), QString(256, 'f'));
}
