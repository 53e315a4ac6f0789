#include "ControlCommands.h"
#include "DeviceSimulator.h"
#include "RecordingSubsystem.h"
#include "StoredExperimentsSubsystem.h"

#include "core/Hex.h"
#include "core/ManualScheduler.h"
#include "protocol/SenderParser.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace brenlow;
using namespace brenlow::devsim;

namespace {

struct Reply {
    QString opcode;
    QString payload; // hex, without the length byte's special meaning
    bool checksumOk = false;
};

// The simulator in virtual time; what it sends is cut into reply frames.
struct Rig {
    ManualScheduler scheduler;
    QString sent;
    DeviceSimulator device{scheduler, [this](const QByteArray &b) { sent += Hex::encode(b); }};
    ControlCommands control{device, nullptr, nullptr};

    void host(quint8 opcode, const QString &payload = QString())
    {
        device.receive(Hex::decode(Command::frame(opcode, payload)).value());
    }
    void ok(const char *command) { ASSERT_TRUE(control.execute(QString::fromLatin1(command)).startsWith("ok")) << command; }

    // Takes every complete reply sent so far.
    std::vector<Reply> take()
    {
        std::vector<Reply> out;
        while (sent.size() >= 8) {
            const int opcode = sent.mid(4, 2).toInt(nullptr, 16);
            int length = 0;
            switch (opcode) {
            case 0x83: length = 66; break;
            case 0x55: length = 36; break;
            case 0x54: length = 1534; break;
            case 0x84: length = 2 * sent.mid(6, 2).toInt(nullptr, 16); break;
            default: ADD_FAILURE() << "unexpected reply " << sent.left(8).toStdString(); sent.clear(); return out;
            }
            const QString frame = sent.left(length);
            sent.remove(0, length);
            out.push_back({frame.mid(4, 2), frame.mid(6, length - 8),
                           SenderParser::checksumOfHex(frame.left(length - 2)) == frame.right(2)});
        }
        return out;
    }
};

// Status payload fields by character position.
QString mode(const Reply &r) { return r.payload.mid(8, 2); }
QString event(const Reply &r) { return r.payload.mid(0, 2); }

TEST(Recording, SetupKeepsTheWholeMaskAndIsAnsweredByStatus)
{
    Rig rig;
    rig.host(Command::SETUP_RECORDING, "00010005" "03" "00" + QString(18, QLatin1Char('0')));
    const auto replies = rig.take();
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].opcode, "83");
    EXPECT_EQ(replies[0].payload.mid(12, 8), "00050300") << "the status carries the mask's low 16 bits";
    EXPECT_EQ(*rig.device.state().sensorsMask, 0x00010005u);
    EXPECT_TRUE(rig.control.execute("state").contains("mask=00010005"));
    rig.ok("set mask 00020001");
    EXPECT_EQ(*rig.device.state().sensorsMask, 0x00020001u);
}

TEST(Recording, RunSendsSamplesAtTheRateUpToTheCountThenReportsIdle)
{
    Rig rig;
    // Sensors 30 and 54 (positions 0 and 2), every 100 ms, 10 samples.
    rig.host(Command::SETUP_RECORDING, "00000005" "03" "00" + QString(18, QLatin1Char('0')));
    rig.take();
    rig.host(Command::START_LOGGING);
    auto replies = rig.take();
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(mode(replies[0]), "01");
    rig.scheduler.advance(99);
    EXPECT_TRUE(rig.take().empty());
    rig.scheduler.advance(1);
    replies = rig.take();
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].opcode, "84");
    EXPECT_TRUE(replies[0].checksumOk);
    EXPECT_EQ(replies[0].payload.left(10), "0d" "0005" "0000") << "length, mask, sample number";
    EXPECT_EQ(replies[0].payload.size(), 18) << "two values of two bytes";
    rig.scheduler.advance(5000);
    replies = rig.take();
    ASSERT_EQ(replies.size(), 10u) << "nine more samples and the unasked status";
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(replies[std::size_t(i)].payload.mid(6, 4).toInt(nullptr, 16), i + 1);
    EXPECT_EQ(replies[9].opcode, "83");
    EXPECT_EQ(mode(replies[9]), "00");
    EXPECT_EQ(rig.device.state().mainMode, 0x00);
}

// A device plugged in mid-run: "set mode 01" or "record N" make it record its
// set-up's run without a word, samples numbered on from N; Stop ends it, and
// every run that ends with samples is kept in the memory.
TEST(Recording, ARunTakenUpGoesOnFromItsNumberAndIsKeptWhenItEnds)
{
    Rig rig;
    rig.ok("set mask 0005");
    rig.ok("set rate 03");
    rig.ok("record 40");
    EXPECT_TRUE(rig.take().empty()) << "nobody asked";
    EXPECT_EQ(rig.device.state().mainMode, 0x01);
    EXPECT_FALSE(rig.control.execute("record 3").startsWith("ok")) << "already recording";
    rig.scheduler.advance(250);
    auto replies = rig.take();
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[0].payload.mid(2, 8), "0005" "0028");
    EXPECT_EQ(replies[1].payload.mid(6, 4).toInt(nullptr, 16), 41);
    rig.host(Command::STOP_LOGGING);
    replies = rig.take();
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(mode(replies[0]), "00");
    EXPECT_EQ(replies[0].payload.mid(10, 2), "01") << "the run is kept";
    ASSERT_EQ(rig.device.storedExperiments().experiments().size(), 1u);
    EXPECT_EQ(rig.device.storedExperiments().experiments()[0].samples, 42);
    EXPECT_EQ(rig.device.storedExperiments().experiments()[0].mask, 0x0005);

    rig.ok("set mode 01");
    EXPECT_EQ(rig.device.state().mainMode, 0x01);
    rig.scheduler.advance(100);
    replies = rig.take();
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].payload.mid(6, 4), "0000");
    rig.ok("set mode 00");
    rig.scheduler.advance(1000);
    EXPECT_TRUE(rig.take().empty()) << "another mode stops it, unkept";
    EXPECT_EQ(rig.device.storedExperiments().experiments().size(), 1u);
}

TEST(Recording, StopEndsTheRunAndManualSamplesComeWhenAskedOrFast)
{
    Rig rig;
    rig.host(Command::SETUP_RECORDING, "00000001" "02" "01" + QString(18, QLatin1Char('0')));
    rig.host(Command::START_LOGGING);
    rig.scheduler.advance(3000);
    rig.take();
    rig.host(Command::STOP_LOGGING);
    auto replies = rig.take();
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(mode(replies[0]), "00");
    rig.scheduler.advance(10000);
    EXPECT_TRUE(rig.take().empty()) << "no samples after the stop";

    // Manual rate: nothing by itself; one sample per command; fast streams the rest.
    rig.host(Command::SETUP_RECORDING, "00000001" "00" "00" + QString(18, QLatin1Char('0')));
    rig.host(Command::START_LOGGING);
    rig.take();
    rig.scheduler.advance(60000);
    EXPECT_TRUE(rig.take().empty());
    rig.ok("sample");
    replies = rig.take();
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].payload.mid(6, 4), "0000");
    rig.ok("fast on");
    rig.scheduler.advance(0);
    replies = rig.take();
    ASSERT_EQ(replies.size(), 10u) << "nine samples and the status";
    EXPECT_EQ(replies[8].payload.mid(6, 4), "0009");
    EXPECT_EQ(mode(replies[9]), "00");
    EXPECT_TRUE(rig.control.execute("sample").startsWith("error"));
}

// A steady device samples only when asked, and two runs read the same values
// whenever they start; a hold loses the commands after the taken ones.
TEST(Recording, SteadyRunsRepeatAndHeldCommandsAreLost)
{
    Rig rig;
    rig.ok("steady on");
    auto run = [&rig](qint64 startAfterMs) {
        rig.scheduler.advance(startAfterMs);
        rig.host(Command::SETUP_RECORDING, "00000003" "02" "01" + QString(18, QLatin1Char('0')));
        rig.host(Command::START_LOGGING);
        rig.take();
        rig.scheduler.advance(5000);
        EXPECT_TRUE(rig.take().empty()) << "a steady device does not sample by itself";
        rig.ok("sample 3");
        std::vector<Reply> samples = rig.take();
        rig.host(Command::STOP_LOGGING);
        rig.take();
        return samples;
    };
    const auto first = run(0);
    const auto second = run(7777);
    ASSERT_EQ(first.size(), 3u);
    ASSERT_EQ(second.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(first[i].payload, second[i].payload) << "sample " << i;
    EXPECT_NE(first[0].payload.mid(10), first[2].payload.mid(10)) << "the samples follow the signal";

    rig.ok("hold 10 1");
    rig.host(Command::GET_STATUS);
    rig.host(Command::GET_STATUS);
    EXPECT_EQ(rig.take().size(), 1u) << "one status taken, the second lost";
    rig.ok("hold off");
    rig.host(Command::GET_STATUS);
    EXPECT_EQ(rig.take().size(), 1u);
    EXPECT_TRUE(rig.control.execute("hold 4x 1").startsWith("error"));
}

QString joinPackets(const std::vector<Reply> &packets, int dataChars)
{
    QString data;
    for (const Reply &p : packets)
        data += p.payload.mid(p.payload.mid(2, 4) == "0000" ? 32 : 6);
    return data.left(dataChars);
}

TEST(StoredExperiments, ListDownloadAndDeletion)
{
    Rig rig;
    rig.ok("store 30,51,54,21 02 1000 2024-03-05T13:07:09");
    rig.ok("store 51 00 3");
    rig.host(Command::GET_STATUS);
    EXPECT_EQ(rig.take().at(0).payload.mid(10, 2), "02") << "stored experiments";

    rig.host(Command::DOWNLOAD_ALL_RECORDING_INFORMATION);
    auto replies = rig.take();
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[0].payload, "01" "000f" "02" "03e8" "050324" "130709" "0000");
    EXPECT_EQ(replies[1].payload, "02" "0002" "00" "0003" "000000" "000000" "0000");

    // Experiment 1 over the whole packet chain; type a3 sends the header date as numbers.
    rig.host(Command::DOWNLOAD_STORED_DATA, "01");
    replies = rig.take();
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(event(replies[0]), "44");
    const int dataChars = 1000 * 4 * 4;
    std::vector<Reply> packets;
    for (int i = 0; i < 12; ++i) {
        rig.host(Command::DOWNLOADING_NEXT_PACKET);
        for (const Reply &r : rig.take())
            packets.push_back(r);
    }
    ASSERT_EQ(packets.size(), 12u);
    EXPECT_EQ(packets[0].payload.mid(6, 26), "000f" "02" "03e8" "050318" "0d0709" "0000");
    EXPECT_EQ(packets[1].payload.mid(2, 4), "0001");
    EXPECT_EQ(packets[11].payload.mid(2, 4), "000a") << "past the end the last packet comes again";
    EXPECT_EQ(joinPackets(packets, dataChars), Hex::encode(rig.device.storedExperiments().experiments()[0].data));

    // The same packet again, also after a corrupted one; other types send the date in decimal digits.
    rig.ok("set type fa");
    rig.host(Command::DOWNLOAD_STORED_DATA, "01");
    rig.take();
    rig.ok("corrupt 1");
    rig.host(Command::DOWNLOADING_NEXT_PACKET);
    const auto bad = rig.take();
    ASSERT_EQ(bad.size(), 1u);
    EXPECT_FALSE(bad[0].checksumOk);
    rig.host(Command::DOWNLOADING_PREVIOUS_PACKET);
    const auto again = rig.take();
    ASSERT_EQ(again.size(), 1u);
    EXPECT_TRUE(again[0].checksumOk);
    EXPECT_EQ(again[0].payload.mid(2, 4), "0000");
    EXPECT_EQ(again[0].payload.mid(16, 12), "050324130709");

    // Manual-rate samples carry 6 leading bytes each.
    EXPECT_EQ(rig.device.storedExperiments().experiments()[1].data.size(), 3 * (6 + 2));

    rig.host(Command::DOWNLOADING_TERMINATE);
    replies = rig.take();
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(event(replies[0]), "48");
    rig.host(Command::CLEAR_LAST);
    EXPECT_TRUE(rig.take().empty()) << "deletion is not answered";
    rig.host(Command::DOWNLOAD_ALL_RECORDING_INFORMATION);
    replies = rig.take();
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].payload.left(2), "01");
    rig.ok("store 30 02 10");
    rig.host(Command::RESET_FACTORY_DEFAULTS);
    rig.take();
    rig.host(Command::DOWNLOAD_ALL_RECORDING_INFORMATION);
    EXPECT_EQ(rig.take().size(), 0u) << "a factory reset forgets every experiment";
    rig.ok("store 30 02 10");
    rig.host(Command::CLEAR_ALL);
    rig.host(Command::DOWNLOAD_ALL_RECORDING_INFORMATION);
    EXPECT_TRUE(rig.take().empty());
    EXPECT_EQ(rig.device.state().experimentsCount, 0);
}

// The values of every sample in `replies`, in order.
QStringList sentValues(const std::vector<Reply> &replies)
{
    QStringList out;
    for (const Reply &r : replies)
        if (r.opcode == "84")
            out.append(r.payload.mid(10));
    return out;
}

// Stored experiment `number` downloaded over its packet chain, cut into its
// samples' values (hex); a manual sample's 6 leading bytes go to `leads`.
QStringList downloadedValues(Rig &rig, int number, int sampleChars, QStringList *leads = nullptr)
{
    const auto &e = rig.device.storedExperiments().experiments().at(std::size_t(number - 1));
    const int leadChars = e.rateCode == 0x00 ? 12 : 0;
    rig.host(Command::DOWNLOAD_STORED_DATA, QStringLiteral("%1").arg(number, 2, 16, QLatin1Char('0')));
    rig.take();
    std::vector<Reply> packets;
    for (int i = 0; i < rig.device.storedExperiments().packetCount(number - 1); ++i) {
        rig.host(Command::DOWNLOADING_NEXT_PACKET);
        for (const Reply &r : rig.take())
            packets.push_back(r);
    }
    rig.host(Command::DOWNLOADING_TERMINATE);
    rig.take();
    const int step = leadChars + sampleChars;
    const QString data = joinPackets(packets, e.samples * step);
    QStringList out;
    for (int at = 0; at + step <= data.size(); at += step) {
        if (leads)
            leads->append(data.mid(at, leadChars));
        out.append(data.mid(at + leadChars, sampleChars));
    }
    return out;
}

// A run recorded live is kept with the values it sent, sample for sample:
// paced to its end, cut by a Stop in fast mode, at manual rate, and taken up
// mid-run (the samples before the take-up kept as measured then).
TEST(StoredExperiments, ALiveRunIsKeptWithTheValuesItSent)
{
    Rig rig;
    rig.scheduler.advance(12345); // a run that does not start at the device's time zero
    rig.host(Command::SETUP_RECORDING, "00000007" "03" "00" + QString(18, QLatin1Char('0')));
    rig.host(Command::START_LOGGING);
    rig.scheduler.advance(5000);
    const QStringList paced = sentValues(rig.take());
    ASSERT_EQ(paced.size(), 10);
    EXPECT_NE(paced.first(), paced.last()) << "the samples follow the signal";
    EXPECT_EQ(downloadedValues(rig, 1, 12), paced) << "three sensors of two bytes";

    rig.ok("fast on");
    rig.host(Command::SETUP_RECORDING, "00000005" "02" "01" + QString(18, QLatin1Char('0')));
    rig.host(Command::START_LOGGING);
    for (int i = 0; i < 4; ++i)
        rig.scheduler.runNext();
    rig.host(Command::STOP_LOGGING);
    const QStringList cut = sentValues(rig.take());
    ASSERT_EQ(cut.size(), 4);
    EXPECT_EQ(rig.device.storedExperiments().experiments().at(1).samples, 4);
    EXPECT_EQ(downloadedValues(rig, 2, 8), cut);

    rig.ok("fast off");
    rig.scheduler.advance(777);
    rig.host(Command::SETUP_RECORDING, "00000002" "00" "00" + QString(18, QLatin1Char('0')));
    rig.host(Command::START_LOGGING);
    rig.ok("sample 10");
    const QStringList manual = sentValues(rig.take());
    ASSERT_EQ(manual.size(), 10);
    QStringList leads;
    EXPECT_EQ(downloadedValues(rig, 3, 4, &leads), manual);
    EXPECT_EQ(leads.value(0), "010124" "120018") << "the device clock when the sample was taken";

    rig.ok("set mask 0004");
    rig.ok("set rate 03");
    rig.ok("set samples 00");
    rig.ok("record 5");
    rig.scheduler.advance(300);
    rig.host(Command::STOP_LOGGING);
    const QStringList takenUp = sentValues(rig.take());
    ASSERT_EQ(takenUp.size(), 3);
    const QStringList kept = downloadedValues(rig, 4, 4);
    ASSERT_EQ(kept.size(), 8) << "five taken before, three sent";
    EXPECT_EQ(kept.mid(5), takenUp);
}

// "runloss" keeps a run's first or last samples off the link, still kept in
// the memory with the rest; the switch ends with that run. "stop" is the
// device's own button: the run ends, kept, and a status says so unasked.
TEST(Recording, LostEdgesAreKeptButNeverSentAndTheButtonStopsARun)
{
    Rig rig;
    rig.ok("runloss first 2");
    rig.ok("runloss last 1");
    rig.host(Command::SETUP_RECORDING, "00000005" "03" "00" + QString(18, QLatin1Char('0')));
    rig.host(Command::START_LOGGING);
    rig.scheduler.advance(5000);
    std::vector<Reply> replies = rig.take();
    QList<int> numbers;
    for (const Reply &r : replies)
        if (r.opcode == "84")
            numbers.append(r.payload.mid(6, 4).toInt(nullptr, 16));
    EXPECT_EQ(numbers, (QList<int>{2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(mode(replies.back()), "00");
    const QStringList kept = downloadedValues(rig, 1, 8);
    ASSERT_EQ(kept.size(), 10) << "the memory keeps the whole run";
    EXPECT_EQ(kept.mid(2, 7), sentValues(replies));

    rig.host(Command::START_LOGGING);
    rig.scheduler.advance(350);
    rig.ok("stop");
    replies = rig.take();
    ASSERT_EQ(replies.size(), 5u) << "the start's status, three samples, the end's status";
    EXPECT_EQ(replies[1].payload.mid(6, 4), "0000") << "the switch ended with its run";
    EXPECT_EQ(mode(replies.back()), "00");
    EXPECT_EQ(rig.device.storedExperiments().experiments().at(1).samples, 3);
    EXPECT_TRUE(rig.control.execute("stop").startsWith("error"));
    EXPECT_TRUE(rig.control.execute("runloss middle 1").startsWith("error"));
}

TEST(StoredExperiments, BadStoreCommandsAreRefused)
{
    Rig rig;
    for (const char *command : {"store 99 02 10", "store 30 02 0", "store 30 zz 10", "store 30 02 10 yesterday",
                                "store 30 02 70000", "store 30 02"})
        EXPECT_TRUE(rig.control.execute(QString::fromLatin1(command)).startsWith("error")) << command;
    EXPECT_TRUE(rig.device.storedExperiments().experiments().empty());
}

// A run started on the device's own button is reported by a status nobody
// asked for (mode 01, the run's set-up) before its first sample, as its end is.
TEST(Recording, ARunStartedOnTheDeviceIsReportedByAStatus)
{
    Rig rig;
    rig.ok("set mask 0005");
    rig.ok("set rate 03");
    rig.ok("set samples 00");
    rig.ok("record 0");
    auto replies = rig.take();
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].opcode, "83");
    EXPECT_EQ(event(replies[0]), "00");
    EXPECT_EQ(mode(replies[0]), "01");
    EXPECT_EQ(replies[0].payload.mid(12, 8), "00050300") << "the run's set-up";
    rig.scheduler.advance(5000);
    replies = rig.take();
    ASSERT_EQ(replies.size(), 11u) << "ten samples and the end's status";
    EXPECT_EQ(replies[0].payload.mid(6, 4), "0000");
    EXPECT_EQ(mode(replies[10]), "00");
}

// The sample reply and the stored header name 16 sensors: a set-up naming the
// 17th records the first 16 positions only, live and stored alike, so the
// download reads the rows that were shown.
TEST(Recording, ARunRecordsOnlyTheSensorsItsFormatsCanName)
{
    Rig rig;
    rig.ok("set sensors 30,51,54,21,33,82,83,84,85,23,24,20,25,27,64,12,13");
    rig.host(Command::SETUP_RECORDING, "00010001" "03" "00" + QString(18, QLatin1Char('0')));
    rig.take();
    rig.host(Command::START_LOGGING);
    rig.scheduler.advance(5000);
    const auto replies = rig.take();
    const QStringList live = sentValues(replies);
    ASSERT_EQ(live.size(), 10);
    for (const Reply &r : replies) {
        if (r.opcode == "84") {
            EXPECT_EQ(r.payload.left(6), "0b" "0001") << "sensor 30 alone, two bytes";
        }
    }
    ASSERT_EQ(rig.device.storedExperiments().experiments().size(), 1u);
    EXPECT_EQ(rig.device.storedExperiments().experiments()[0].mask, 0x0001);
    EXPECT_EQ(downloadedValues(rig, 1, 4), live);
}

// With the memory full a run is refused at its start, by the button or by the
// host, with event 24 (memory full); a run that cannot be kept at its end says
// the same in the status of its end.
TEST(StoredExperiments, AFullMemoryRefusesARunAndSaysSo)
{
    Rig rig;
    rig.ok("set rate 03");
    rig.ok("set samples 00");
    rig.ok("record 5");
    for (int i = 0; i < StoredExperimentsSubsystem::kMaxExperiments; ++i)
        rig.ok("store 30 02 1");
    rig.scheduler.advance(5000);
    auto replies = rig.take();
    ASSERT_FALSE(replies.empty());
    EXPECT_EQ(mode(replies.back()), "00");
    EXPECT_EQ(event(replies.back()), "24") << "the run in progress was not kept";

    rig.host(Command::START_LOGGING);
    replies = rig.take();
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(event(replies[0]), "24");
    EXPECT_EQ(mode(replies[0]), "00");
    EXPECT_FALSE(rig.device.recording().isRecording());
    EXPECT_TRUE(rig.control.execute("record").startsWith("error"));
    replies = rig.take();
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(event(replies[0]), "24");
    EXPECT_EQ(rig.device.storedExperiments().experiments().size(), std::size_t(StoredExperimentsSubsystem::kMaxExperiments));
}

} // namespace
