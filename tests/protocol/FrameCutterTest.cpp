#include "protocol/FrameCutter.h"
#include "protocol/SenderParser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "support/QtPrinters.h"

using namespace brenlow;

namespace {

// A reply frame with a valid checksum: "2e69" + opcode + body.
QString reply(const QString &opcodeAndBody)
{
    return *SenderParser::withChecksum("2e69" + opcodeAndBody);
}

QString status() { return reply("83" + QString(58, '0')); }              // 66 characters
QString sensorIds() { return reply("82" + QString("1e15") + QString(30, '0')); } // 42 characters
QString lenFrame(int len) { return reply("81" + QString::number(len, 16).rightJustified(2, '0') + QString(2 * len - 10, 'a')); }

QString describe(const FrameCutter::Cut &c)
{
    switch (c.kind) {
    case FrameCutter::Kind::Frame: return "frame " + c.opcode + ":" + QString::number(c.frame.size());
    case FrameCutter::Kind::Corrupt:
        return "corrupt " + c.opcode + ":" + QString::number(c.frame.size()) + (c.sentAgain ? " sent again" : "");
    default: return "incomplete";
    }
}

QStringList feed(FrameCutter &cutter, const QStringList &chunks)
{
    QStringList out;
    for (const auto &chunk : chunks) {
        cutter.append(QStringView(chunk));
        for (auto cut = cutter.next(); cut.kind != FrameCutter::Kind::Incomplete; cut = cutter.next())
            out << describe(cut);
    }
    return out;
}

QString badChecksum(QString frame)
{
    frame[frame.size() - 1] = frame.back() == '0' ? '1' : '0';
    return frame;
}

} // namespace

TEST(FrameCutter, ReplyLengthsPerOpcode)
{
    const std::pair<int, int> fixed[] = {{0x83, 66}, {0x82, 42}, {0x55, 36}, {0x54, 1534}, {0x6d, 20}, {0x70, 68},
                                         {0x72, 272}, {0x9b, 16}, {0x77, 272}, {0x65, 20}, {0x6a, 8}, {0x6b, 8},
                                         {0x10, 0}, {0x00, 0}, {0x35, 0}};
    for (auto [opcode, length] : fixed)
        EXPECT_EQ(FrameCutter::frameLength(quint8(opcode), -1), length) << std::hex << opcode;
    for (int opcode : {0x81, 0x84, 0x66, 0x67, 0x63, 0x64}) {
        EXPECT_EQ(FrameCutter::frameLength(quint8(opcode), 9), 18);
        EXPECT_EQ(FrameCutter::frameLength(quint8(opcode), 5), 10);
        EXPECT_EQ(FrameCutter::frameLength(quint8(opcode), 4), 0) << "a LEN below 5 starts no frame";
    }
    for (int opcode = 0; opcode < 256; ++opcode)
        for (int len : {-1, 255})
            EXPECT_LE(FrameCutter::frameLength(quint8(opcode), len), FrameCutter::kLongestFrameChars) << opcode;
}

TEST(FrameCutter, PayloadIsTheFrameWithoutHeaderOpcodeAndChecksum)
{
    FrameCutter cutter;
    const QString frame = lenFrame(9);
    cutter.append(QStringView(frame));
    const auto cut = cutter.next();
    ASSERT_EQ(cut.kind, FrameCutter::Kind::Frame);
    EXPECT_EQ(cut.opcode, "81");
    EXPECT_EQ(cut.payload, frame.mid(6, 18 - 8));
    EXPECT_TRUE(cut.payload.startsWith("09")) << "LEN frames keep their LEN byte in the payload";
    EXPECT_EQ(cutter.bufferedChars(), 0);
}

TEST(FrameCutter, ChunkSequences)
{
    const QString st = status();
    const QString ids = sensorIds();
    const QString start = reply("6a");
    const QString sn = reply("9b" + QString("00112233"));
    const QString packet = reply("54" + QString(1526, '3'));
    struct Case {
        const char *label;
        QStringList chunks;
        QStringList expected;
    };
    const Case cases[] = {
        {"status split across two chunks", {st.left(30), st.mid(30)}, {"frame 83:66"}},
        {"two frames in one chunk, in order", {st + ids}, {"frame 83:66", "frame 82:42"}},
        {"garbage before a frame", {"0a0b" + st}, {"frame 83:66"}},
        {"chunk without a header is dropped", {"0a0b0c0d", st}, {"frame 83:66"}},
        {"LEN 9 frame cut after 18 characters", {lenFrame(9) + st}, {"frame 81:18", "frame 83:66"}},
        {"serial-number reply of 16 characters", {sn}, {"frame 9b:16"}},
        {"bare start reply is dispatched at once", {start}, {"frame 6a:8"}},
        {"bare stop reply then a status", {reply("6b") + st}, {"frame 6b:8", "frame 83:66"}},
        {"unknown opcode header skipped", {"2e6910" + st}, {"frame 83:66"}},
        {"LEN below 5 skipped", {"2e698104" + st}, {"frame 83:66"}},
        {"2e not followed by 69", {"2e6a2e" + st}, {"frame 83:66"}},
        {"2e half-way through a byte", {"a2e69f" + st}, {"frame 83:66"}},
        {"header split one character at a time",
         {st.mid(0, 1), st.mid(1, 1), st.mid(2, 1), st.mid(3, 1), st.mid(4)},
         {"frame 83:66"}},
        {"bad checksum is removed whole, the next frame survives", {badChecksum(st) + ids}, {"corrupt 83:66", "frame 82:42"}},
        {"a status cut short swallows nothing that follows it",
         {st.left(40) + ids + st},
         {"corrupt 83:40", "frame 82:42", "frame 83:66"}},
        {"a packet cut short gives way to the replies after it once its length has arrived",
         {packet.left(600), st, lenFrame(9), packet},
         {"corrupt 54:600", "frame 83:66", "frame 81:18", "frame 54:1534"}},
        {"a packet cut short before a whole one that arrives in parts",
         {packet.left(700) + packet.left(900), packet.mid(900)},
         {"corrupt 54:700 sent again", "frame 54:1534"}},
        {"a bad frame over a header that starts no good frame is removed whole",
         {badChecksum(reply("72" + QString(40, '0') + "2e6983" + QString(218, '0'))) + st},
         {"corrupt 72:272", "frame 83:66"}},
        {"non-hex inside a frame counts as corrupt", {st.left(20) + "zz" + st.mid(22)}, {"corrupt 83:66"}},
    };
    for (const auto &c : cases) {
        FrameCutter cutter;
        EXPECT_EQ(feed(cutter, c.chunks), c.expected) << c.label;
        EXPECT_EQ(cutter.next().kind, FrameCutter::Kind::Incomplete) << c.label;
    }
}

TEST(FrameCutter, NeverHoldsMoreThanItsBound)
{
    FrameCutter cutter;
    // A frame start that never completes, followed by endless data.
    const QString endless = "2e6954" + QString(4094, '1');
    for (int i = 0; i < 600; ++i) {
        cutter.append(QStringView(endless));
        ASSERT_LE(cutter.bufferedChars(), FrameCutter::kMaxBufferedChars);
        while (cutter.next().kind != FrameCutter::Kind::Incomplete) {
        }
    }
    // Still cuts a good frame after the flood.
    cutter.clear();
    const QString st = status();
    cutter.append(QStringView(st));
    EXPECT_EQ(cutter.next().kind, FrameCutter::Kind::Frame);
}

TEST(FrameCutter, ClearDropsEverythingBuffered)
{
    FrameCutter cutter;
    const QString st = status();
    cutter.append(QStringView(st.left(50)));
    EXPECT_EQ(cutter.next().kind, FrameCutter::Kind::Incomplete);
    cutter.clear();
    cutter.append(QStringView(st));
    EXPECT_EQ(describe(cutter.next()), "frame 83:66");
}

// Removing the frames of one opcode keeps every other frame, a corrupt one and
// an incomplete one at the end, in order, and the incomplete one completes.
TEST(FrameCutter, RemoveFramesKeepsEveryOtherFrameInOrder)
{
    FrameCutter cutter;
    const QString entry = reply("55" + QString(28, '1'));
    QString bad = status();
    bad[10] = bad[10] == '0' ? '1' : '0';
    const QString held = entry + status() + entry + bad + sensorIds() + lenFrame(6).left(7);
    cutter.append(QStringView(held));
    EXPECT_EQ(cutter.removeFrames(0x55), 2);
    EXPECT_EQ(cutter.corruptFrames(), 0u) << "counted when it is cut for good";
    EXPECT_EQ(feed(cutter, {lenFrame(6).mid(7)}),
              (QStringList{"frame 83:66", "corrupt 83:66", "frame 82:42", "frame 81:12"}));
}

// Generated streams of the device's replies (statuses, live values, samples,
// download packets and list entries with random bodies), a quarter of them cut
// short at a random place, fed in random chunks: every whole reply comes out
// as a frame, in order, and where replies were cut short (one, or several in a
// row, which may come out as one) corrupt frames come out in their place.
// Left out: a reply cut short whose announced length, filled with what
// follows, happens to carry a good checksum (one in 256): no cutter can tell
// it from a whole reply.
TEST(FrameCutter, RepliesCutShortSwallowNothingAfterThem)
{
    std::mt19937 random(2024);
    const auto hexText = [&](int chars) {
        QString text;
        for (int i = 0; i < chars; ++i)
            text += QLatin1Char("0123456789abcdef"[random() % 16]);
        return text;
    };
    const auto lenReply = [&](const QString &opcode) {
        const int len = 5 + int(random() % 12);
        return reply(opcode + QString::number(len, 16).rightJustified(2, '0') + hexText(2 * len - 10));
    };
    const auto anyReply = [&]() -> QString {
        switch (random() % 5) {
        case 0: return reply("83" + hexText(58));
        case 1: return reply("54" + hexText(1526));
        case 2: return reply("55" + hexText(28));
        case 3: return lenReply("84");
        default: return lenReply("81");
        }
    };
    // Frames as "frame <opcode>:<length>"; each run of corrupt ones as "corrupt".
    const auto collapsed = [](const QStringList &cuts) {
        QStringList out;
        for (const QString &cut : cuts)
            if (!cut.startsWith("corrupt") || out.isEmpty() || out.last() != "corrupt")
                out << (cut.startsWith("corrupt") ? QStringLiteral("corrupt") : cut);
        return out;
    };
    int streams = 0;
    for (int stream = 0; stream < 300; ++stream) {
        SCOPED_TRACE(stream);
        QString text;
        QStringList expected;
        QList<std::pair<qsizetype, int>> cuts; // where each reply cut short starts, its whole length
        for (int n = 0; n < 20; ++n) {
            const QString whole = anyReply();
            if (random() % 4 == 0) {
                // Cut after its header, before its checksum.
                cuts.append({text.size(), int(whole.size())});
                text += whole.left(8 + qsizetype(random() % (whole.size() - 9)) / 2 * 2);
                expected << "corrupt";
            } else {
                text += whole;
                expected << "frame " + whole.mid(4, 2) + ":" + QString::number(whole.size());
            }
        }
        // Whole replies last, past the longest reply's length: the ones cut
        // short before them are known damaged and give way to them.
        for (int n = 0; n * 66 < FrameCutter::kLongestFrameChars; ++n) {
            text += status();
            expected << "frame 83:66";
        }
        const bool lookWhole = std::any_of(cuts.begin(), cuts.end(), [&](const std::pair<qsizetype, int> &cut) {
            const QString span = text.mid(cut.first, cut.second);
            return span.size() == cut.second && *SenderParser::withChecksum(span.chopped(2)) == span;
        });
        if (lookWhole)
            continue;
        ++streams;
        QStringList chunks;
        for (qsizetype pos = 0; pos < text.size();) {
            const qsizetype n = 1 + qsizetype(random() % 300);
            chunks << text.mid(pos, n);
            pos += n;
        }
        FrameCutter cutter;
        EXPECT_EQ(collapsed(feed(cutter, chunks)), collapsed(expected));
    }
    EXPECT_GT(streams, 280);
}

// Healthy replies whose data happens to spell another reply (a status in a
// download packet, the control rules' start or stop answer in a sample's or a
// live value's readings, a sensor list in an animation packet), repeated as
// steady readings are, and the link cutting the text at every point, among
// them right where the spelled reply ends: each reply comes out whole and
// nothing its data spells comes out. The same behind a copy cut short (the
// device sent it again), cut where the spelled reply crosses that copy's
// length: the copy is damaged, the reply sent again answers.
TEST(FrameCutter, WhatAReplysDataSpellsNeverComesOut)
{
    struct Case {
        const char *label;
        QString before; // the reply up to the spelled one: header, opcode, LEN and data
        QString spelled;
        QString after;  // the data after it, without the checksum
    };
    const QString controlStart = reply("6a");
    const QString controlStop = reply("6b");
    const Case cases[] = {
        {"a status in a download packet", "2e6954" + QString(700, '3'), status(), QString(760, 'c')},
        {"the control start in a sample's readings", "2e69840d" "0005" "0007", controlStart, ""},
        {"the control stop in live values", "2e69810d" "0190", controlStop, "0190"},
        {"a sensor list in an animation packet", "2e6972" + QString(100, '0'), sensorIds(), QString(122, 'f')},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const QString whole = *SenderParser::withChecksum(c.before + c.spelled + c.after);
        const QString wholeCut = "frame " + whole.mid(4, 2) + ":" + QString::number(whole.size());
        ASSERT_EQ(FrameCutter::frameLength(quint8(whole.mid(4, 2).toUInt(nullptr, 16)), whole.mid(6, 2).toInt(nullptr, 16)),
                  whole.size());
        // The copy cut short ends inside the spelled reply of the one sent
        // again: its length runs 2 characters into it.
        const qsizetype copy = whole.size() - c.before.size() - 2;
        ASSERT_GE(copy, 8);
        const QString damaged = whole.left(copy) + whole.left(whole.size() - copy);
        ASSERT_NE(*SenderParser::withChecksum(damaged.chopped(2)), damaged) << "the copy's length reads as a whole reply";
        const struct {
            QString text;
            QStringList expected;
        } streams[] = {
            {whole + whole + whole, {wholeCut, wholeCut, wholeCut}},
            {whole.left(copy) + whole + whole,
             {"corrupt " + whole.mid(4, 2) + ":" + QString::number(copy) + " sent again", wholeCut, wholeCut}},
        };
        for (const auto &stream : streams) {
            for (qsizetype at = 1; at < stream.text.size(); ++at) {
                FrameCutter cutter;
                ASSERT_EQ(feed(cutter, {stream.text.left(at), stream.text.mid(at)}), stream.expected) << "cut at " << at;
                EXPECT_EQ(cutter.corruptFrames(), stream.expected.filter("corrupt").size());
            }
        }
    }
}

// A reply still arriving when its request is asked again (or whose text
// stopped) goes; the replies that came behind it (a status, then a sample still
// arriving) come out, and the reply sent again is whole. Nothing goes while the
// head reply is whole, and a reply whose data spells frames (a status; the
// control rules' start in a thumbnail packet's data; a packet header in a
// packet's readings) gives none of them out, also when the rest of it comes
// after it was given up, split by the link right after what it spells. A
// thumbnail is 8 packets, each a frame with its own checksum: one given up
// partway (its whole packets already read) drops only the packet it was in,
// and every frame that comes out after it is one whole packet, never one
// joined from the rest of the first copy and the start of the second.
TEST(FrameCutter, AReplyAskedForAgainGoesAndWhatCameBehindItComesOut)
{
    const QString packet = reply("54" + QString(700, '3') + status() + QString(760, 'c'));
    // Readings that spell the header of a packet, which would run past the cut.
    const QString spellingPacket = reply("54" + QString(300, '3') + "2e6954" + QString(1220, '3'));
    const QString sample = lenFrame(7);
    // A thumbnail as the device sends it: slot 3, packets 0 to 7, one frame
    // of 20 ms, each packet a frame of its own.
    const auto thumbnailWith = [](const QString &inPacketOne) {
        QString packets;
        for (int k = 0; k < 8; ++k) {
            QString data(256, 'f');
            if (k == 1)
                data.replace(100, inPacketOne.size(), inPacketOne);
            packets += reply("77" + QString("03") + QString::number(k, 16).rightJustified(2, '0') + "0114" + data);
        }
        return packets;
    };
    const QString thumbnail = thumbnailWith("");
    ASSERT_EQ(thumbnail.size(), 8 * FrameCutter::frameLength(0x77, -1));
    const auto packetAt = [&](int k) { return thumbnail.mid(272 * k, 272); };
    const QStringList eightPackets(8, "frame 77:272");
    // Packet one's data spells the control rules' start.
    const QString controlStart = reply("6a");
    const QString spellingStart = thumbnailWith(controlStart);
    const qsizetype startEnd = spellingStart.indexOf(controlStart) + controlStart.size();
    ASSERT_GT(startEnd, 272 + 28);
    ASSERT_LT(startEnd, 2 * 272);
    const struct {
        const char *label;
        QString held;
        bool stopped; // given up as its text stopped, not as it was asked for again
        bool dropped;
        QStringList after; // what comes after it was given up
        QStringList expected;
    } cases[] = {
        {"nothing", "", false, false, {packet}, {"frame 54:1534"}},
        {"the packet cut short", packet.left(600), false, true, {packet}, {"frame 54:1534"}},
        {"the packet cut short, a status and a sample behind it", packet.left(600) + status() + sample.left(9), false,
         true, {sample.mid(9), packet}, {"frame 83:66", "frame 81:14", "frame 54:1534"}},
        {"the packet cut inside the status its data spells", packet.left(740), false, true, {packet},
         {"frame 54:1534"}},
        {"the packet cut after that status", packet.left(780), false, true, {packet}, {"frame 54:1534"}},
        {"the thumbnail given up inside its seventh packet, its rest and a second copy behind",
         packetAt(6).left(100), false, true, {packetAt(6).mid(100) + packetAt(7), thumbnail},
         QStringList{"frame 77:272"} + eightPackets},
        {"a whole status, then the packet cut short", status() + packet.left(600), false, false, {packet},
         {"frame 83:66", "corrupt 54:600 sent again", "frame 54:1534"}},
        {"the thumbnail cut short, a status behind it", packetAt(6).left(100) + status(), false, true,
         {thumbnail}, QStringList{"frame 83:66"} + eightPackets},
        {"the thumbnail cut short, a status behind it, and the text stopped", packetAt(6).left(100) + status(),
         true, true, {""}, {"frame 83:66"}},
        {"a packet that spells a packet header cut short, two statuses behind it",
         spellingPacket.left(600) + status() + status(), false, true, {spellingPacket},
         {"frame 83:66", "frame 83:66", "frame 54:1534"}},
        {"the rest of the thumbnail, split right after the control start it spells, then a status",
         spellingStart.mid(272, 28), false, true,
         {spellingStart.mid(300, startEnd - 300), spellingStart.mid(startEnd) + status()},
         QStringList(6, "frame 77:272") + QStringList{"frame 83:66"}},
        {"the same rest when the text had stopped", spellingStart.mid(272, 28), true, true,
         {spellingStart.mid(300, startEnd - 300), spellingStart.mid(startEnd) + status()},
         QStringList(6, "frame 77:272") + QStringList{"frame 83:66"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        FrameCutter cutter;
        // A whole status at the head waits in the buffer while a handler runs.
        cutter.append(QStringView(c.held));
        EXPECT_EQ(cutter.dropUnfinished(c.stopped), c.dropped);
        EXPECT_EQ(feed(cutter, c.after), c.expected);
    }

    // A thumbnail given up at several points (its whole packets read as they
    // came), the rest of it and a second copy behind, in chunks the link cuts
    // anywhere: every frame that comes out is one of its packets, whole, and
    // the second copy comes out whole.
    for (const qsizetype givenUp : {300, 500, 1200, 1630}) {
        SCOPED_TRACE(givenUp);
        for (qsizetype split = 1; split < 700; split += 37) {
            FrameCutter cutter;
            QStringList out;
            const auto take = [&] {
                for (auto cut = cutter.next(); cut.kind != FrameCutter::Kind::Incomplete; cut = cutter.next())
                    out << (cut.kind == FrameCutter::Kind::Frame && thumbnail.indexOf(cut.frame) % 272 == 0
                                ? "packet " + QString::number(thumbnail.indexOf(cut.frame) / 272)
                                : describe(cut));
            };
            cutter.append(QStringView(thumbnail.left(givenUp)));
            take();
            EXPECT_TRUE(cutter.dropUnfinished());
            const QString rest = thumbnail.mid(givenUp) + thumbnail;
            cutter.append(QStringView(rest.left(split)));
            take();
            cutter.append(QStringView(rest.mid(split)));
            take();
            QStringList expected;
            for (int k = 0; k < 8; ++k)
                if (272 * (k + 1) <= givenUp || 272 * k > givenUp)
                    expected << "packet " + QString::number(k);
            for (int k = 0; k < 8; ++k)
                expected << "packet " + QString::number(k);
            EXPECT_EQ(out, expected) << "split at " << split;
        }
    }
}
