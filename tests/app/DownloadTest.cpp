#include "app/AppFixture.h"

#include "datalogging/actions/DataLoggingView.h"
#include "datalogging/actions/DownloadModal.h"
#include "device/ResponseTimer.h"
#include "protocol/Sensors.h"
#include "settings/Translations.h"

using namespace brenlow;
using namespace brenlow::test;

namespace {

// A synthetic stored experiment, encoded as the device sends it: one 0x55 list
// entry and a chain of 0x54 packets of 1526 payload characters.
struct StoredExperiment {
    QString mask = "0003";
    QString rate = "02";
    int samples = 300;
    QString date = "050318"; // day, month, year - 2000
    QString time = "130709";
    // One sample: the readings of the sensors in the mask (2 bytes each here).
    std::function<QString(int)> sample = [](int i) {
        return QString::number(100 + i, 16).rightJustified(4, '0') + QString::number(i, 16).rightJustified(4, '0');
    };

    QString data() const
    {
        QString d;
        for (int i = 0; i < samples; ++i)
            d += (rate == "00" ? QString(12, 'e') : QString()) + sample(i);
        return d;
    }
    QString listEntry(const QString &number) const
    {
        return *SenderParser::withChecksum("2e6955" + number + mask + rate +
                                           QString::number(samples, 16).rightJustified(4, '0') + date + time + "0000");
    }
    QStringList packets() const
    {
        const QString all = data();
        QStringList out;
        QString first = "00" + QString("0000") + mask + rate + QString::number(samples, 16).rightJustified(4, '0') +
                        date + time + "0000";
        qsizetype pos = 1526 - first.size();
        first += all.left(pos);
        out << first;
        for (int n = 1; pos < all.size() || n == 1; ++n) {
            QString p = "00" + QString::number(n, 16).rightJustified(4, '0') + all.mid(pos, 1520);
            pos += 1520;
            out << p;
            if (pos >= all.size())
                break;
        }
        for (auto &p : out) {
            p += QString(1526 - p.size(), 'f'); // what follows the experiment is never stored
            p = *SenderParser::withChecksum("2e6954" + p);
        }
        return out;
    }
};

class Download : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        connectUsb();
        giveSensors({30, 54, 21});
        dataLogging->setIsOnDownloading(true);
        dataLogging->setShowDownloadModal(true);
        usb.frames.clear();
    }
    // Feeds the packets one at a time, each after its request, and lets the
    // completion's pauses run.
    void run(const QStringList &packets)
    {
        for (const auto &p : packets)
            feed(p);
        scheduler->advance(1000);
    }
};

} // namespace

TEST_F(Download, ListEntries)
{
    StoredExperiment e;
    feed(e.listEntry("01"));
    e.date = "000000";
    feed(e.listEntry("02"));
    ASSERT_EQ(device->experimentsInfo().size(), 2);
    const auto &dated = device->experimentsInfo()[0];
    EXPECT_EQ(dated.expNum, 1);
    EXPECT_EQ(dated.expNumHex, "01");
    EXPECT_EQ(dated.samples, 300);
    EXPECT_EQ(dated.sensIds, (QList<int>{30, 54}));
    EXPECT_EQ(dated.rateData.code, "02");
    EXPECT_EQ(dated.date, "05 Mar 2018");
    EXPECT_EQ(dated.dateTime, "13:07:09");
    EXPECT_EQ(device->experimentsInfo()[1].date, "");
    EXPECT_EQ(device->experimentsInfo()[1].dateTime, "13:07:09");
}

TEST_F(Download, ANormalDownloadBecomesSampleRows)
{
    StoredExperiment e;
    const QStringList packets = e.packets();
    ASSERT_EQ(packets.size(), 2) << "300 samples of 8 characters end inside the second packet";
    feed(packets[0]);
    EXPECT_EQ(usb.frames, QStringList{frame(Command::DOWNLOADING_NEXT_PACKET)});
    EXPECT_GT(device->downloadPercentage(), 50);
    feed(packets[1]);
    EXPECT_EQ(device->downloadPercentage(), 100);
    const QString setup = *SenderParser::withChecksum("471411" + QString("00000003") + "02" + "02" + QString(18, '0'));
    scheduler->advance(50);
    EXPECT_EQ(usb.frames.count(setup), 1);
    // The device answers the set-up with its status, read once the rows are in.
    feed(StatusFields().frame());
    scheduler->advance(300);
    EXPECT_EQ(usb.frames.count(setup), 2) << "the set-up command again after the rows, once the first is answered";
    scheduler->advance(1000);

    ASSERT_EQ(device->onlineData().size(), 300);
    EXPECT_EQ(device->onlineSensorsId(), (QList<qint64>{30, 54}));
    EXPECT_EQ(device->onlineData()[299].sampleNumber, 299);
    EXPECT_EQ(device->onlineData()[299].data[0].value, Sensors::convert(100 + 299, Sensors::getSensorData(30)));
    EXPECT_EQ(device->onlineData()[299].data[1].value, Sensors::convert(299, Sensors::getSensorData(54)));
    EXPECT_EQ(device->onlineSamples(), 1000) << "stored as its samples class";
    EXPECT_EQ(device->onlineRate().code, "02");
    EXPECT_EQ(device->onlineSensorsCode(), "0003");
    EXPECT_EQ(dataLogging->loggingChartTitle(), "13:07:09, 05-03-2018");
    EXPECT_FALSE(dataLogging->isOnDownloading());
    EXPECT_FALSE(dataLogging->showDownloadModal());
    EXPECT_EQ(device->downloadPercentage(), 0);
    EXPECT_TRUE(Talvane::downloadComplete());
}

TEST_F(Download, DataEndingInsideTheThirdPacket)
{
    StoredExperiment e;
    e.samples = 500;
    const QStringList packets = e.packets();
    ASSERT_EQ(packets.size(), 3);
    run(packets);
    ASSERT_EQ(device->onlineData().size(), 500);
    EXPECT_EQ(device->onlineData().last().data[1].value, Sensors::convert(499, Sensors::getSensorData(54)));
}

TEST_F(Download, ManualRateSkipsTwelveCharactersPerSample)
{
    StoredExperiment e;
    e.rate = "00";
    e.samples = 20;
    run(e.packets());
    ASSERT_EQ(device->onlineData().size(), 20);
    EXPECT_EQ(device->onlineData()[3].data[0].value, Sensors::convert(103, Sensors::getSensorData(30)));
}

TEST_F(Download, DuplicateAndCorruptPackets)
{
    StoredExperiment e;
    e.samples = 500;
    const QStringList packets = e.packets();
    feed(packets[0]);
    feed(packets[0]);
    EXPECT_EQ(usb.frames.count(frame(Command::DOWNLOADING_NEXT_PACKET)), 2) << "a repeat only asks for the next";
    QString bad = packets[1];
    bad[100] = bad[100] == '0' ? '1' : '0';
    feed(bad);
    EXPECT_EQ(usb.frames.last(), frame(Command::DOWNLOADING_PREVIOUS_PACKET));
    feed(packets[1]);
    feed(packets[2]);
    // The set-up command goes unanswered, before the rows and again after them:
    // the repeat waits its turn behind the first, so each is given up after its
    // own resends (2.4 s each).
    scheduler->advance(6000);
    ASSERT_EQ(device->onlineData().size(), 500);
    const auto before = usb.frames.size();
    feed(packets[2]);
    feed(packets[0]);
    scheduler->advance(1000);
    EXPECT_EQ(device->onlineData().size(), 500) << "late duplicates after the end are ignored";
    EXPECT_EQ(usb.frames.size(), before);
}

// A user's action during a long download goes right after the packet request in
// flight, not after the whole download; the download's own requests keep their
// order and it still ends whole.
TEST_F(Download, AStopDuringALongDownloadGoesRightAfterThePacketInFlight)
{
    StoredExperiment e;
    e.samples = 3000;
    const QStringList packets = e.packets();
    ASSERT_GT(packets.size(), 10);
    const QString next = frame(Command::DOWNLOADING_NEXT_PACKET);
    const QString stop = frame(Command::STOP_LOGGING);
    feed(packets[0]);
    feed(packets[1]);
    ASSERT_EQ(usb.frames, QStringList(2, next));

    DataLoggingView::stop();
    EXPECT_EQ(usb.frames, QStringList(2, next)) << "the stop waits for the packet in flight";
    feed(packets[2]);
    scheduler->runDue();
    EXPECT_EQ(usb.frames.mid(2), QStringList{stop}) << "then it goes, ahead of the next packet's request";
    feed(StatusFields().frame()); // the device answers the stop with its status
    scheduler->runDue();
    EXPECT_EQ(usb.frames.mid(2), (QStringList{stop, next})) << "and the download goes on";

    for (const QString &packet : packets.mid(3))
        feed(packet);
    scheduler->advance(1000);
    EXPECT_EQ(usb.frames.count(stop), 1);
    ASSERT_EQ(device->onlineData().size(), 3000);
    EXPECT_FALSE(dataLogging->isOnDownloading());
}

TEST_F(Download, TalvaneDatesAreHex)
{
    device->setDevType("Talvane");
    StoredExperiment e;
    e.samples = 2;
    e.date = "0c0b12"; // 12 Nov 2018 in hex
    e.time = "0d0710";
    run(e.packets());
    EXPECT_EQ(dataLogging->loggingChartTitle(), "13:07:16, 12-11-2018");
}

TEST_F(Download, ASampleLengthOfZeroEndsTheDownload)
{
    StoredExperiment e;
    e.mask = "0000";
    e.samples = 10;
    QString messages;
    QObject::connect(dataLogging, &DataLoggingController::messageRequested, [&](const QString &t) { messages = t; });
    feed(e.packets()[0]);
    scheduler->advance(5000);
    EXPECT_TRUE(device->onlineData().isEmpty());
    EXPECT_FALSE(dataLogging->isOnDownloading());
    EXPECT_FALSE(messages.isEmpty());
    EXPECT_EQ(usb.frames.count(frame(Command::DOWNLOADING_NEXT_PACKET)), 0) << "no endless requests";
}

namespace {

// A download as the dialog runs it, against a device whose replies the test
// gives: the list read at the opening, its row chosen, Download pressed.
class DownloadFromList : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        messages.clear();
        connectUsb();
        giveSensors({30, 54, 21});
        QObject::connect(dataLogging, &DataLoggingController::messageRequested,
                         [this](const QString &text, double) { messages << text; });
        experiment.samples = 3000;
        dataLogging->setShowDownloadModal(true);
        DownloadModal::initState();
        feed(experiment.listEntry("01"));
        feed(status("00")); // the status the opening asked for, after the list
        ASSERT_TRUE(dataLogging->downloadListRead());
        DownloadModal::selectRow(0);
        scheduler->advance(3000);
        usb.frames.clear();
        DownloadModal::downloadExp();
        ASSERT_EQ(usb.frames, QStringList{frame(Command::DOWNLOAD_STORED_DATA, "01")});
    }
    static QString status(const QString &event)
    {
        StatusFields s;
        s.eventCode = event;
        s.experimentsCount = "01";
        return s.frame();
    }
    // The device starts the transfer: its first packet is asked for.
    void started()
    {
        feed(status("44"));
        scheduler->advance(100);
        ASSERT_EQ(usb.frames.last(), frame(Command::DOWNLOADING_NEXT_PACKET));
    }

    StoredExperiment experiment;
    QStringList messages;
};

} // namespace

// A device that never starts the download, silent or answering something
// else: the command is given up after the response timer's resends, the
// download ends with a message, and Download works again.
TEST_F(DownloadFromList, ADownloadTheDeviceNeverStartsEndsWithAMessage)
{
    for (const bool answersSomethingElse : {false, true}) {
        SCOPED_TRACE(answersSomethingElse ? "answers something else" : "silent");
        if (answersSomethingElse) {
            usb.frames.clear();
            DownloadModal::selectRow(0);
            DownloadModal::downloadExp();
            feed(status("00"));
        }
        scheduler->advance(Talvane::kStartWaitMs - 1);
        EXPECT_TRUE(dataLogging->isOnDownloading());
        EXPECT_TRUE(messages.isEmpty());
        // A silent device's command is given up at that same moment: the end
        // follows at the next look, once no resend is due.
        scheduler->advance(1 + ResponseTimer::kDefaultPeriodMs);
        EXPECT_FALSE(dataLogging->isOnDownloading()) << "the download waits for good";
        EXPECT_EQ(messages, QStringList{translate("Experiment_could_not_be_read")});
        EXPECT_EQ(device->downloadPercentage(), 0);
        EXPECT_EQ(usb.frames, QStringList(answersSomethingElse ? 1 : 1 + ResponseTimer::kMaxResends,
                                          frame(Command::DOWNLOAD_STORED_DATA, "01")));
        scheduler->advance(20000);
        EXPECT_EQ(usb.frames.size(), answersSomethingElse ? 1 : 1 + ResponseTimer::kMaxResends) << "nothing more";
        EXPECT_TRUE(dataLogging->showDownloadModal());
        messages.clear();
    }
}

// Ending a download discards no other reply: one cut across the user's end,
// or right behind the device's end (its status "48"), is read whole.
TEST_F(DownloadFromList, ItsEndDiscardsNoOtherReply)
{
    started();
    feed(experiment.packets()[0]);
    const QString other = status("00");
    const QString head = other.left(20);
    const QString tail = other.mid(20);
    const quint64 before = device->statusReplies();

    feed(head);
    dataLogging->closeDownloadModal(); // the dialog's close button
    ASSERT_EQ(usb.frames.last(), frame(Command::DOWNLOADING_TERMINATE));
    feed(tail);
    EXPECT_EQ(device->statusReplies(), before + 1) << "the reply cut across the end was lost";

    feed(status("48") + head);
    feed(tail);
    EXPECT_EQ(device->statusReplies(), before + 3) << "the reply behind the device's end was lost";
    scheduler->advance(3000);
    EXPECT_EQ(usb.frames.count(frame(Command::DOWNLOADING_TERMINATE)), 1);
}

// A packet cut short at the download's end swallows nothing that follows it:
// the status and the live values the device sends next are read once what
// follows has filled the packet's length (before that they may be the
// packet's own data), and the packet cut short asks nothing more of the ended
// download.
TEST_F(DownloadFromList, APacketCutShortAtItsEndSwallowsNoLaterReply)
{
    started();
    feed(experiment.packets()[0]);
    feed(experiment.packets()[1].left(600)); // the device stops inside its second packet
    dataLogging->closeDownloadModal(); // the dialog's close button
    const QString terminate = frame(Command::DOWNLOADING_TERMINATE);
    ASSERT_EQ(usb.frames.last(), terminate);
    const qsizetype end = usb.frames.size();
    const quint64 before = device->statusReplies();

    feed(status("00"));
    const QString values = QStringLiteral("0190") + QStringLiteral("0190") + QStringLiteral("0190");
    const QString live = *SenderParser::withChecksum("2e6981" + QString::number(values.size() / 2 + 5, 16).rightJustified(2, '0') + values);
    // The device goes on sending its live values.
    for (qsizetype sent = 600 + 66; sent < experiment.packets()[1].size(); sent += live.size())
        feed(live);
    EXPECT_EQ(device->statusReplies(), before + 1) << "the status went into the packet cut short";
    ASSERT_EQ(device->sensorsData().size(), 3);
    EXPECT_EQ(device->sensorsData()[1].value, Sensors::convert(0x190, Sensors::getSensorData(54)))
        << "the live values went into the packet cut short";
    scheduler->advance(3000);
    for (const QString &f : usb.frames.mid(end))
        EXPECT_FALSE(f.startsWith("471444") || f.startsWith("471446") || f.startsWith("471447") || f == terminate)
            << "written after the end: " << f.toStdString();
}

// The list asked for again after the device's end: the late entries of the
// list given up on go, the other replies that came while it waited are read.
TEST_F(Download, TheListAskedAgainAfterTheEndDropsOnlyLateEntries)
{
    dataLogging->setIsOnDownloading(false);
    DownloadModal::initState();
    scheduler->advance(3000); // no list: the device is told to end its transfer
    ASSERT_EQ(usb.frames.last(), frame(Command::DOWNLOADING_TERMINATE));
    StatusFields end;
    end.eventCode = "48";
    end.experimentsCount = "01";
    const quint64 before = device->statusReplies();
    feed(end.frame());
    // While the end is handled, a late entry of the list given up on comes, and a status.
    StatusFields other;
    other.experimentsCount = "01";
    feed(StoredExperiment().listEntry("01") + other.frame());
    scheduler->advance(500);
    EXPECT_EQ(usb.frames.last(), frame(Command::DOWNLOAD_ALL_RECORDING_INFORMATION)) << "the list is asked for again";
    EXPECT_TRUE(device->experimentsInfo().isEmpty()) << "the late entry joined the new list";
    EXPECT_EQ(device->statusReplies(), before + 2) << "the status behind the end was lost";
}

namespace {

// When a download ends, from the device's start of it on.
enum class EndMoment { BeforeTheDeviceStartedIt, WithAPacketRequestWaitingItsTurn, BeforeTheLastRequestAfterAGiveUp };

class EndedDownload : public DownloadFromList, public ::testing::WithParamInterface<EndMoment> {
protected:
    // Brings the download to the moment of its end.
    void reach(EndMoment moment)
    {
        switch (moment) {
        case EndMoment::BeforeTheDeviceStartedIt:
            break;
        case EndMoment::WithAPacketRequestWaitingItsTurn:
            started();
            DataLoggingView::stop(); // the user's request, behind the packet in flight
            feed(experiment.packets()[0]);
            scheduler->runDue();
            ASSERT_EQ(usb.frames.last(), frame(Command::STOP_LOGGING)) << "the next packet's request waits behind the stop";
            break;
        case EndMoment::BeforeTheLastRequestAfterAGiveUp:
            started();
            // The packet is never answered: five resends, the give-up, and a
            // last request due 900 ms later.
            scheduler->advance((ResponseTimer::kMaxResends + 1) * ResponseTimer::kPacketPeriodMs + 500);
            break;
        }
    }
};

} // namespace

// Once a download ends (here its dialog closed), nothing of it is written
// again, whatever of it was still to go: the download command's resends, a
// packet request waiting its turn, the last request after a give-up. A
// transfer the device starts after the end is ended again.
TEST_P(EndedDownload, WritesNothingMoreOfIt)
{
    const QString terminate = frame(Command::DOWNLOADING_TERMINATE);
    ASSERT_NO_FATAL_FAILURE(reach(GetParam()));
    const qsizetype end = usb.frames.size();
    // What was written of the download, or to end it, since its end.
    const auto ofTheDownload = [&] {
        QStringList out;
        for (const QString &f : usb.frames.mid(end))
            if (f.startsWith("471444") || f.startsWith("471446") || f.startsWith("471447") || f == terminate)
                out << f;
        return out;
    };
    dataLogging->closeDownloadModal(); // the dialog's close button
    EXPECT_EQ(usb.frames.mid(end), QStringList{terminate});
    scheduler->advance(3000);
    feed(status("00")); // answers what else was awaited
    scheduler->advance(20000);
    EXPECT_EQ(ofTheDownload(), QStringList{terminate}) << "nothing of the download after its end";

    // The device starts the transfer after all (it had taken the command
    // before the end): it is told to end it again, and nothing is asked of it.
    feed(status("44"));
    scheduler->advance(1000);
    EXPECT_EQ(ofTheDownload(), (QStringList{terminate, terminate}));
    EXPECT_FALSE(dataLogging->isOnDownloading());
    EXPECT_TRUE(messages.isEmpty()) << "the user ended it";
}

INSTANTIATE_TEST_SUITE_P(Moments, EndedDownload,
                         ::testing::Values(EndMoment::BeforeTheDeviceStartedIt,
                                           EndMoment::WithAPacketRequestWaitingItsTurn,
                                           EndMoment::BeforeTheLastRequestAfterAGiveUp),
                         [](const ::testing::TestParamInfo<EndMoment> &info) {
                             switch (info.param) {
                             case EndMoment::BeforeTheDeviceStartedIt:
                                 return "BeforeTheDeviceStartedIt";
                             case EndMoment::WithAPacketRequestWaitingItsTurn:
                                 return "WithAPacketRequestWaitingItsTurn";
                             case EndMoment::BeforeTheLastRequestAfterAGiveUp:
                                 return "BeforeTheLastRequestAfterAGiveUp";
                             }
                             return "Unknown";
                         });
