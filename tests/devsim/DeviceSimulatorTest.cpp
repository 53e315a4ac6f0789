/*
 * Drives the simulated device in virtual time and checks the bytes it sends back. Rig joins the
 * parts: host() feeds a command frame to the device, control.execute() changes its state or arms
 * faults by text command, and take() returns and clears the hex collected so far. Delays, pauses
 * and the clock are tested by moving the scheduler with advance(), without real waiting. The final
 * test checks the raw sensor bands directly against host-side formulas. Offsets into replies count
 * hex characters, two per byte.
 */
#include "ControlCommands.h"
#include "DeviceSimulator.h"
#include "SensorSignals.h"

#include "core/Hex.h"
#include "core/ManualScheduler.h"
#include "protocol/SenderParser.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace brenlow;
using namespace brenlow::devsim;

namespace {

// The simulator in virtual time, with what it sends collected as hex text.
struct Rig {
    // Members are destroyed in reverse order, so the scheduler and chunks, which the device and
    // its callback use, must stand before the device.
    ManualScheduler scheduler;
    QStringList chunks;
    // The callback captures this, so a Rig must stay where it was built and not be copied or
    // moved. Each call adds one entry, which lets tests count the chunks as well as read the
    // joined text.
    DeviceSimulator device{scheduler, [this](const QByteArray &b) { chunks << Hex::encode(b); }};
    ControlCommands control{device, nullptr, nullptr};

    void host(quint8 opcode, const QString &payload = QString())
    {
        device.receive(Hex::decode(Command::frame(opcode, payload)).value());
    }
    QString sent() const { return chunks.join(QString()); }
    // Takes what was sent so far.
    QString take()
    {
        const QString all = sent();
        chunks.clear();
        return all;
    }
};

// A reply is 2e69, the opcode, an optional payload and one checksum byte. Eight characters is the
// shortest case, a frame without payload such as 2e 69 6a ff. The checksum is worked out over what
// precedes the last two characters and compared with them.
bool verifiedReply(const QString &frame, const QString &opcode)
{
    return frame.startsWith(QStringLiteral("2e69") + opcode) && frame.size() >= 8
        && SenderParser::checksumOfHex(frame.left(frame.size() - 2)) == frame.right(2);
}

TEST(DeviceSimulator, StatusReplyCarriesEveryConfiguredField)
{
    Rig rig;
    for (const char *command : {"set event 23", "set type fa", "set firmware 1203", "set mode 01", "set experiments 12",
                                "set mask 0005", "set rate 05", "set samples 03", "set serial 2024123456",
                                "set ack 01", "set slot 07", "set settings 7e77"})
        ASSERT_EQ(rig.control.execute(QString::fromLatin1(command)), "ok") << command;
    rig.host(Command::GET_STATUS);
    const QString frame = rig.take();
    // 66 characters are 33 bytes: two of header, the opcode, 29 of payload and the checksum. The
    // payload therefore starts at character 6 and is 58 characters long.
    ASSERT_EQ(frame.size(), 66);
    EXPECT_TRUE(verifiedReply(frame, "83")) << frame.toStdString();
    const QString p = frame.mid(6, 58);
    // Character positions of the payload, field by field.
    EXPECT_EQ(p.mid(0, 2), "23");
    EXPECT_EQ(p.mid(2, 2), "fa");
    EXPECT_EQ(p.mid(4, 4), "1203");
    EXPECT_EQ(p.mid(8, 2), "01");
    // The command takes decimal 12, and the reply carries it as the byte 0c.
    EXPECT_EQ(p.mid(10, 2), "0c");
    EXPECT_EQ(p.mid(12, 4), "0005");
    EXPECT_EQ(p.mid(16, 2), "05");
    EXPECT_EQ(p.mid(18, 2), "03");
    EXPECT_EQ(p.mid(20, 16), QString(16, QLatin1Char('0')));
    // The ten-digit serial 2024123456 travels without its leading 20, so four bytes hold the other
    // eight digits.
    EXPECT_EQ(p.mid(36, 8), "24123456");
    EXPECT_EQ(p.mid(44, 2), "01");
    EXPECT_EQ(p.mid(46, 2), "07");
    EXPECT_EQ(p.mid(54, 4), "7e77");
}

TEST(DeviceSimulator, SensorIdsArePaddedToSeventeenAndTheMaskDefaultsToEverySensor)
{
    Rig rig;
    ASSERT_EQ(rig.control.execute("set sensors 30,21,54"), "ok");
    rig.host(Command::GET_ALL_SENSORS_ID);
    const QString ids = rig.take();
    EXPECT_EQ(ids.size(), 42);
    EXPECT_TRUE(verifiedReply(ids, "82"));
    // Seventeen id bytes fill 34 characters: 30, 21 and 54 become 1e, 15 and 36, and fourteen zero
    // bytes follow.
    EXPECT_EQ(ids.mid(6, 34), "1e1536" + QString(28, QLatin1Char('0')));
    rig.host(Command::GET_STATUS);
    // The mask has one bit per sensor, so three sensors give binary 111, which is 0007. It sits 12
    // characters into the status payload.
    EXPECT_EQ(rig.take().mid(6 + 12, 4), "0007");
}

// Decoding of the Velmora device's sensors, written out independently of the
// simulator: raw reading -> value in the sensor's unit.
double decode(int id, unsigned raw)
{
    const double r = raw;
    // Signed sensors send two's complement. For example fe0c is 65036, minus 65536 gives -500, and
    // sensor 85 then reads -50.0.
    const double s = raw >= 0x8000 ? r - 65536 : r;
    switch (id) {
    case 30: case 51: return s / 10;
    case 85: return s / 10;
    case 54: case 24: return r;
    case 21: return r / 10;
    case 33: return r * 3.3 / 65535;
    case 82: case 83: return r / 1000;
    case 84: return r <= 10000 ? r / 10 : 0;
    case 23: return r * 3.3 / 65536;
    // Comparisons with NaN are false, so an id missing from this switch fails the range checks
    // instead of slipping through them.
    default: return NAN;
    }
}

TEST(DeviceSimulator, LiveValuesAreSmoothAndInsideEachSensorsRange)
{
    struct Range { int id; double min, max; };
    const Range ranges[] = {{30, -40, 125}, {51, -40, 125}, {54, 0, 60000}, {21, 40, 93}, {33, 0, 3.3}, {82, 0, 5.5},
                            {83, 0, 5.5}, {84, 0, 420}, {85, -1100, 1100}, {23, 0, 3.3}, {24, 0, 240}};
    Rig rig; // the default sensors are exactly these, in this order
    // NaN marks a sensor without an earlier value, which skips the step limit in the first round.
    std::vector<double> previous(std::size(ranges), NAN);
    for (int step = 0; step < 60; ++step) {
        rig.host(Command::GET_ALL_SENSORS_VALUES);
        const QString frame = rig.take();
        ASSERT_TRUE(verifiedReply(frame, "81")) << frame.toStdString();
        ASSERT_EQ(frame.mid(6, 2).toInt(nullptr, 16) * 2, frame.size()) << "the length byte counts the whole frame";
        for (std::size_t i = 0; i < std::size(ranges); ++i) {
            // The readings begin at character 8, after header, opcode and length byte, and take
            // four characters each. The order of ranges must therefore match the order of the
            // device's sensors.
            const double v = decode(ranges[i].id, frame.mid(8 + 4 * int(i), 4).toUInt(nullptr, 16));
            EXPECT_GE(v, ranges[i].min) << "sensor " << ranges[i].id;
            EXPECT_LE(v, ranges[i].max) << "sensor " << ranges[i].id;
            if (!std::isnan(previous[i])) { // half a second moves a value by a small part of its range
                // Sensor 84, for example, spans 0 to 420 and may move by at most 105 between two
                // samples.
                EXPECT_LE(std::abs(v - previous[i]), (ranges[i].max - ranges[i].min) / 4) << "sensor " << ranges[i].id;
            }
            previous[i] = v;
        }
        rig.scheduler.advance(500);
    }
    ASSERT_EQ(rig.control.execute("raw 85 fe0c"), "ok");
    rig.host(Command::GET_ALL_SENSORS_VALUES);
    // Sensor 85 is the ninth entry, index 8, so its reading starts at character 40.
    EXPECT_EQ(rig.take().mid(8 + 4 * 8, 4), "fe0c");
    EXPECT_TRUE(rig.control.execute("raw 85 0c").startsWith("error")) << "a reading has the sensor's width";
}

TEST(DeviceSimulator, SettingsCommandsChangeWhatLaterStatusRepliesSay)
{
    Rig rig;
    rig.host(Command::SET_DEVICE_SETTINGS, "7e77");
    const QString settingsAnswer = rig.take();
    EXPECT_TRUE(verifiedReply(settingsAnswer, "83")) << "0xDD is answered by a status reply";
    EXPECT_EQ(settingsAnswer.mid(6 + 54, 4), "7e77");

    rig.host(Command::SET_SN, "23070099");
    // The answer repeats the four serial bytes under opcode 9b; the status reply after it shows
    // that they were stored as well.
    EXPECT_EQ(rig.take(), *SenderParser::withChecksum("2e699b23070099"));
    rig.host(Command::GET_STATUS);
    EXPECT_EQ(rig.take().mid(6 + 36, 8), "23070099");

    // Moves time off zero before the clock is set. A clock that added the scheduler's total time
    // to the date would read 00:00:02 further down instead of 00:00:01.
    rig.scheduler.advance(1000);
    rig.host(Command::SET_DATE_TIME, "311224235958"); // 31 Dec 2024 23:59:58
    EXPECT_TRUE(verifiedReply(rig.take(), "83"));
    rig.scheduler.advance(3000);
    EXPECT_EQ(rig.device.state().clockAt(rig.scheduler.now()), QDateTime(QDate(2025, 1, 1), QTime(0, 0, 1), Qt::UTC));
    rig.host(Command::SET_DATE_TIME, "321224235958"); // no 32nd: the clock stays, the host still gets its frame
    EXPECT_TRUE(verifiedReply(rig.take(), "83"));
    EXPECT_EQ(rig.device.state().clockAt(rig.scheduler.now()), QDateTime(QDate(2025, 1, 1), QTime(0, 0, 1), Qt::UTC));

    // Gives the reset something to undo: the count must fall from 4 to 00, and the settings from
    // 7e77 back to 5109.
    ASSERT_EQ(rig.control.execute("set experiments 4"), "ok");
    rig.host(Command::RESET_FACTORY_DEFAULTS);
    const QString reset = rig.take();
    EXPECT_EQ(reset.left(8), "2e698398") << "status event 98 answers a factory reset";
    rig.host(Command::GET_STATUS);
    const QString status = rig.take();
    EXPECT_EQ(status.mid(6 + 10, 2), "00");
    EXPECT_EQ(status.mid(6 + 54, 4), "5109");
}

TEST(DeviceSimulator, OneShotFaultsHitOnlyTheNextReplies)
{
    Rig rig;
    // No virtual time passes in this test, and undisturbed status replies come out identical. Each
    // fault can therefore be checked by comparing with this one.
    rig.host(Command::GET_STATUS);
    const QString good = rig.take();

    ASSERT_EQ(rig.control.execute("drop 2"), "ok");
    rig.host(Command::GET_STATUS);
    rig.host(Command::GET_STATUS);
    EXPECT_EQ(rig.take(), "");

    ASSERT_EQ(rig.control.execute("corrupt"), "ok");
    rig.host(Command::GET_STATUS);
    const QString corrupt = rig.take();
    // 64 characters are the 32 bytes before the checksum, so the damage lies in the last byte
    // alone.
    EXPECT_EQ(corrupt.left(64), good.left(64));
    EXPECT_FALSE(verifiedReply(corrupt, "83"));

    ASSERT_EQ(rig.control.execute("truncate"), "ok");
    rig.host(Command::GET_STATUS);
    // 32 characters are the first 16 of the 33 bytes; the rest is not sent later either, as the
    // next checks show.
    EXPECT_EQ(rig.take(), good.left(32));

    ASSERT_EQ(rig.control.execute("garbage"), "ok");
    rig.host(Command::GET_STATUS);
    const QString withGarbage = rig.take();
    ASSERT_TRUE(withGarbage.endsWith(good));
    const QString garbage = withGarbage.chopped(good.size());
    EXPECT_GE(garbage.size(), 2);
    EXPECT_LE(garbage.size(), 32);
    // 2e begins a reply, so garbage holding that byte could be taken for the start of a frame.
    for (int i = 0; i < garbage.size(); i += 2)
        EXPECT_NE(garbage.mid(i, 2), "2e");

    ASSERT_EQ(rig.control.execute("twice"), "ok");
    rig.host(Command::GET_STATUS);
    EXPECT_EQ(rig.take(), good + good);

    rig.host(Command::GET_STATUS);
    EXPECT_EQ(rig.take(), good) << "every one-shot fault is used up";
    // One plain reply, two dropped, one each corrupted, truncated, preceded by garbage and
    // doubled, and the last plain one make eight. A dropped reply counts too, and a doubled one
    // counts once.
    EXPECT_EQ(rig.device.replyPath().repliesGiven(), 8);

    // Narrowed to one opcode: other replies pass whole and keep the count.
    ASSERT_EQ(rig.control.execute("only 82"), "ok");
    ASSERT_EQ(rig.control.execute("corrupt"), "ok");
    rig.host(Command::GET_STATUS);
    EXPECT_EQ(rig.take(), good);
    rig.host(Command::GET_ALL_SENSORS_ID);
    EXPECT_FALSE(verifiedReply(rig.take(), "82"));
    rig.host(Command::GET_ALL_SENSORS_ID);
    EXPECT_TRUE(verifiedReply(rig.take(), "82"));
}

TEST(DeviceSimulator, SplitRepliesKeepTheirOrderAcrossTime)
{
    Rig rig;
    ASSERT_EQ(rig.control.execute("split on 10"), "ok");
    rig.host(Command::GET_STATUS);
    // Asked for while the first reply is still going out, so its bytes have to queue behind the
    // remaining ones.
    rig.host(Command::GET_ALL_SENSORS_ID);
    EXPECT_EQ(rig.chunks.size(), 1) << "the first chunk goes at once, the rest one gap apart";
    rig.scheduler.advance(10000);
    const QString all = rig.sent();
    EXPECT_TRUE(verifiedReply(all.left(66), "83"));
    EXPECT_TRUE(verifiedReply(all.mid(66), "82"));
    // The replies have 33 and 21 bytes and go out in pieces of at most 8. The division 54 / 8
    // rounds down to 6, which makes this a lower bound.
    EXPECT_GE(rig.chunks.size(), (33 + 21) / 8);
    for (const QString &chunk : rig.chunks)
        EXPECT_LE(chunk.size(), 16);

    // Switched off while bytes still wait: they follow at once, still in order.
    rig.chunks.clear();
    rig.host(Command::GET_STATUS);
    ASSERT_EQ(rig.control.execute("split off"), "ok");
    rig.host(Command::GET_ALL_SENSORS_ID);
    // Ten milliseconds are a single gap, too short for a status reply of at least five pieces. Two
    // complete frames by now show that splitting has really ended.
    rig.scheduler.advance(10);
    EXPECT_TRUE(verifiedReply(rig.sent().left(66), "83"));
    EXPECT_TRUE(verifiedReply(rig.sent().mid(66), "82"));
}

// A pause stalls the link, halfway through a reply too: nothing goes out for
// its time, then the rest follows and the replies given meanwhile after it,
// in order; without split, all at once when it ends.
TEST(DeviceSimulator, APauseStallsTheLinkAndTheRepliesGoOnInOrder)
{
    for (const bool split : {true, false}) {
        SCOPED_TRACE(split ? "split" : "whole");
        Rig rig;
        if (split) {
            ASSERT_EQ(rig.control.execute("split on 10"), "ok");
        }
        rig.host(Command::GET_STATUS);
        // With split on, pieces leave at 0, 10, 20 and 30 ms, at most 32 of the 33 bytes, so the
        // pause falls inside the reply.
        rig.scheduler.advance(30);
        ASSERT_EQ(rig.control.execute("pause 500"), "ok");
        const qsizetype before = rig.sent().size();
        // Without split the whole reply is already out, so before is 66, the condition is false
        // and equals split.
        EXPECT_EQ(before > 0 && before < 66, split) << before;
        rig.host(Command::GET_ALL_SENSORS_ID);
        rig.scheduler.advance(499);
        EXPECT_EQ(rig.sent().size(), before);
        // One millisecond of the pause is left. The unsplit reply needs no more than that, while
        // the split pieces still need their gaps afterwards.
        rig.scheduler.advance(split ? 10000 : 1);
        EXPECT_TRUE(verifiedReply(rig.sent().left(66), "83"));
        EXPECT_TRUE(verifiedReply(rig.sent().mid(66), "82"));
    }
    Rig rig;
    for (const char *command : {"pause", "pause -1", "pause x", "pause 1 2"})
        EXPECT_TRUE(rig.control.execute(QString::fromLatin1(command)).startsWith("error ")) << command;
}

TEST(DeviceSimulator, SilentDeviceCountsCommandsAndAnswersNone)
{
    Rig rig;
    ASSERT_EQ(rig.control.execute("silent on"), "ok");
    for (int i = 0; i < 3; ++i)
        rig.host(Command::GET_ALL_SENSORS_ID);
    // These bytes add up to 257, where a valid frame gives a multiple of 256. The frame is counted
    // by "bad" and not under its opcode 10.
    rig.device.receive(QByteArray::fromHex("47141096")); // bad checksum
    EXPECT_EQ(rig.take(), "");
    EXPECT_EQ(rig.control.execute("count aa"), "ok 3");
    EXPECT_EQ(rig.control.execute("count 10"), "ok 0");
    EXPECT_EQ(rig.control.execute("bad"), "ok 1");
    ASSERT_EQ(rig.control.execute("clear"), "ok");
    rig.host(Command::GET_ALL_SENSORS_ID);
    EXPECT_TRUE(verifiedReply(rig.take(), "82"));
}

TEST(ControlCommands, RefusesWhatItCannotDo)
{
    Rig rig;
    // Among the limits tried here: eighteen ids exceed the seventeen places of the id reply, 300
    // does not fit in a byte, and 1023070001 has ten digits but not the leading 20 that the wire
    // format leaves out.
    for (const char *command : {"", "fly", "drop -1", "drop x", "split maybe", "silent", "set", "set type a",
                                "set firmware 1.06", "set serial 123", "set serial 1023070001", "set sensors 0",
                                "set sensors 300", "set mask 12345", "set nothing 1", "raw 0 0000", "raw 30 zz",
                                "count 1", "only", "only 1", "only zz 1", "set sensors 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18"})
        EXPECT_TRUE(rig.control.execute(QString::fromLatin1(command)).startsWith("error ")) << '"' << command << '"';
    // Type, firmware, serial and settings still have their initial values, so the refused "set"
    // commands left them alone.
    const QString state = rig.control.execute("state");
    EXPECT_TRUE(state.startsWith("ok event=00 type=a3 firmware=0106")) << state.toStdString();
    EXPECT_TRUE(state.contains("serial=2023070001 settings=5109")) << state.toStdString();
}

TEST(SensorSignals, EveryBandDecodesInsideItsRangeAtBothEnds)
{
    // The bands of the simple linear sensors, checked at their ends with the
    // host's formulas and the catalogue ranges; the light and temperature
    // bands within the narrower ranges that the live screens show by default,
    // so that no dial or column stands pinned at its end.
    struct Case { int id; double min, max; double (*decode)(double); };
    // The limits are in the sensor's unit. For sensor 12, -10 to 50 allows raw values from 2970 to
    // 8970; sensor 103 reads zero at raw 27306 and goes negative below it.
    const Case cases[] = {
        {1, 0, 12.5, [](double r) { return std::max(0.0, (r - 21845) * 458 * 150 / 1e6 / 100); }},
        {2, 0, 14, [](double r) { return r / 1000; }},
        {12, -10, 50, [](double r) { return r * 0.01 - 39.7; }},
        {20, 0, 1000, [](double r) { return r; }},
        {54, 0, 1000, [](double r) { return r; }},
        {30, 0, 50, [](double r) { return r / 10; }},
        {51, 0, 50, [](double r) { return r / 10; }},
        {25, 0, 4, [](double r) { return r / 1000; }},
        {27, 0, 5, [](double r) { return r / 1000; }},
        {49, 0, 5, [](double r) { return (r - 32768) * 1084 / 1e4 / 100; }},
        {64, 0, 5.5, [](double r) { return r / 1000; }},
        {103, -10, 10, [](double r) { return (r - 27306) * 415 / 1e4 / 100; }},
        {110, -30, 30, [](double r) { return (r - 27306) * 119 / 1e4 / 10; }},
        {114, 0, 200, [](double r) { return r; }},
    };
    for (const Case &c : cases) {
        int low = 0, high = 0;
        ASSERT_TRUE(SensorSignals::band(quint8(c.id), low, high)) << c.id;
        // Testing both ends is enough because no formula falls as raw grows. Sensor 1 is flat at
        // zero up to 21845 and rises from there, so values inside a band lie between the two
        // results.
        for (int raw : {low, high}) {
            EXPECT_GE(c.decode(raw), c.min) << "sensor " << c.id << " raw " << raw;
            EXPECT_LE(c.decode(raw), c.max) << "sensor " << c.id << " raw " << raw;
        }
    }
    // A reading is not two bytes wide for each sensor: this one takes twelve, so a payload's size
    // cannot be worked out from the number of sensors alone.
    EXPECT_EQ(SensorSignals::reading(7, 0, 0).size(), 12);
    EXPECT_EQ(SensorSignals::reading(200, 0, 0), QByteArray(2, '\0')) << "an id without a band reads zero";
}

} // namespace
