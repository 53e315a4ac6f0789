// The road from connecting to live values over the Bluetooth link, against the
// device simulator: sensors, status, live values, the slot map and the stored
// control rule, each where the application keeps it.

#include "app/AppBleFixture.h"

#include "AnimationMemorySubsystem.h"
#include "ControlRulesSubsystem.h"

#include "RecordingSubsystem.h"
#include "StoredExperimentsSubsystem.h"

#include "core/Navigation.h"
#include "datalogging/actions/DataLoggingView.h"
#include "datalogging/actions/DownloadModal.h"
#include "device/RunStatusWatch.h"
#include "device/SendPath.h"
#include "protocol/Sensors.h"
#include "settings/Translations.h"

using namespace brenlow;
using namespace brenlow::test;

namespace {

class BleDeviceRoad : public AppBleFixture {
protected:
    void SetUp() override
    {
        AppBleFixture::SetUp();
        // Kept until the fixture goes, past the link's end at tear-down, which
        // can still speak.
        listening = std::make_unique<QObject>();
        auto &dataLogging = Registry::get<DataLoggingController>();
        QObject::connect(&dataLogging, &DataLoggingController::messageRequested, listening.get(),
                         [this](const QString &text, double) { messages << text; });
        QObject::connect(&dataLogging, &DataLoggingController::messageWithdrawn, listening.get(),
                         [this](const QString &text) { withdrawn << text; });
    }

    // What the data-logging page says, and takes back, in the test.
    QStringList messages;
    QStringList withdrawn;
    std::unique_ptr<QObject> listening;

    // A device found recording sensors 30 and 85 of its three, 100 samples a
    // second, whose next `lostStatuses` status replies are lost.
    void connectToARecordingDevice(int lostStatuses)
    {
        auto &state = central->sim().state();
        state.sensorIds = {30, 84, 85};
        state.sensorsMask = 0x5;
        state.rateCode = 0x05;
        state.samplesCode = 0x03;
        central->sim().faults().onlyOpcode = 0x83;
        central->sim().faults().drop = lostStatuses;
        connectDevice();
        central->sim().recording().takeUp(0);
    }

    // An idle device with sensors 30, 84 and 85 whose recording set-up is
    // sensors 30 and 85 at `rateCode`, `samplesCode`; sensor 30 reads 25.
    void connectToAnIdleDevice(quint8 rateCode, quint8 samplesCode)
    {
        auto &state = central->sim().state();
        state.sensorIds = {30, 84, 85};
        state.sensorsMask = 0x5;
        state.rateCode = rateCode;
        state.samplesCode = samplesCode;
        state.pinnedRaw[30] = QByteArray::fromHex("00fa");
        connectDevice();
        scheduler->advance(5000);
        ASSERT_TRUE(device->isReady());
        ASSERT_EQ(device->mainMode(), "00");
    }

    // The user on another page (the control page) while a run of 10 rows,
    // started on the device's button at 10 a second, is on screen and a
    // second one, of 100 samples, waits aside beside it, said.
    void deviceRunWaitsAsideOnAnotherPage()
    {
        connectDevice();
        scheduler->advance(5000);
        ASSERT_TRUE(device->isReady());
        Registry::get<Navigation>().setCurrentRoute(QStringLiteral("/Control"));
        auto &sim = central->sim();
        sim.state().sensorsMask = 0x5;
        sim.state().rateCode = 0x03;
        sim.state().samplesCode = 0x00;
        ASSERT_TRUE(sim.recording().startOnDevice());
        scheduler->advance(2000);
        ASSERT_EQ(device->onlineData().size(), 10);
        sim.state().samplesCode = 0x01;
        ASSERT_TRUE(sim.recording().startOnDevice());
        scheduler->advance(500);
        ASSERT_EQ(messages, QStringList{translate("Device_records_a_run_of_its_own")});
    }

    const SensorData *sensor(qint64 id) const
    {
        for (const SensorData &s : device->sensorsData())
            if (s.ID == id)
                return &s;
        return nullptr;
    }
};

TEST_F(BleDeviceRoad, ConnectReachesTheReadyStateAndLiveValuesArrive)
{
    auto &state = central->sim().state();
    state.sensorIds = {30, 84, 85};
    state.serialDigits = "23070042";
    state.pinnedRaw[30] = QByteArray::fromHex("00fa");
    state.pinnedRaw[84] = QByteArray::fromHex("1388");
    state.pinnedRaw[85] = QByteArray::fromHex("fbb4");
    auto memory = std::make_unique<devsim::AnimationMemorySubsystem>();
    memory->setSlot(2, 0x03);
    auto rules = std::make_unique<devsim::ControlRulesSubsystem>();
    rules->setConditions(QByteArray::fromHex("a11e00fa"));
    rules->setOutputs(QByteArray::fromHex("c2"));
    central->sim().addSubsystem(std::move(memory));
    central->sim().addSubsystem(std::move(rules));
    // Replies arrive in small pieces, as notifications do.
    central->sim().faults().split = true;

    connectDevice();
    scheduler->advance(5000);
    ASSERT_TRUE(device->isReady());
    EXPECT_FALSE(device->isConnecting());
    EXPECT_EQ(device->connectionType(), "BLE");
    EXPECT_EQ(device->sensorsId(), (QList<qint64>{30, 84, 85}));
    for (const SensorData &s : device->sensorsData())
        EXPECT_EQ(s.name, Sensors::getSensorData(*s.ID).name) << *s.ID;
    EXPECT_EQ(device->snNumber(), "2023070042");
    EXPECT_EQ(device->deviceStatus().firmwareVersion, "1.06");
    EXPECT_EQ(device->infoAnimationsMemory(), "000003" + QString(54, '0'));

    const ControlController &control = Registry::get<ControlController>();
    ASSERT_EQ(control.ifItems().size(), 1);
    EXPECT_EQ(control.ifItems()[0].chosenSensor, 30);
    EXPECT_EQ(control.ifItems()[0].valueA, "25");
    ASSERT_EQ(control.thenItems().size(), 1);
    EXPECT_EQ(control.startH(), "08");
    EXPECT_EQ(control.startM(), "00");
    EXPECT_EQ(control.stopH(), "17");
    EXPECT_EQ(control.stopM(), "30");
    EXPECT_EQ(central->sim().framesReceived(Command::SET_DATE_TIME), 1);
    EXPECT_TRUE(parser->receiveBuffer().isEmpty());

    ASSERT_TRUE(Helpers::writeValue(Command::frame(Command::GET_ALL_SENSORS_VALUES)));
    scheduler->advance(1000);
    ASSERT_NE(sensor(30), nullptr);
    EXPECT_EQ(sensor(30)->value, 25);
    EXPECT_EQ(sensor(84)->value, 500);
    EXPECT_EQ(sensor(85)->value, -110);
    EXPECT_FALSE(device->needGetResponse());
}

// The replies to the connection's status request and to its date and time
// (a status too) are lost, and each sample ends the wait for them: the status
// is asked for again while the samples are held, and once it comes the run is
// shown from its first sample, none lost.
TEST_F(BleDeviceRoad, ADeviceFoundRecordingWhoseFirstStatusIsLostIsShownFromItsFirstSample)
{
    connectToARecordingDevice(2);
    scheduler->advance(6000);
    ASSERT_EQ(device->mainMode(), "01") << "status requests: " << central->sim().framesReceived(Command::GET_STATUS);
    EXPECT_EQ(device->onlineSensorsId(), (QList<qint64>{30, 85}));
    const QList<OnlineData> &rows = device->onlineData();
    ASSERT_EQ(rows.size(), central->sim().recording().samplesSent());
    for (int n = 0; n < rows.size(); ++n)
        ASSERT_EQ(rows[n].sampleNumber, n);
}

// No status reply comes for a long while: the data-logging page says that the
// device could not be read, once; the samples stay held and the device counts
// as recording, so Record sends it nothing; the status is asked again now and
// then, samples or none, and once the replies come through again the run shows
// from its first sample still held.
TEST_F(BleDeviceRoad, ADeviceFoundRecordingWhoseStatusIsLongLostIsShownOnceItComes)
{
    connectToARecordingDevice(1000000);
    scheduler->advance(30000);
    EXPECT_EQ(messages, QStringList{translate("Device_could_not_be_read")});
    EXPECT_EQ(device->heldSampleCount(), central->sim().recording().samplesSent()) << "the samples stay held";
    EXPECT_TRUE(device->onlineData().isEmpty());
    EXPECT_TRUE(device->deviceRecords());
    const int asked = central->sim().framesReceived(Command::GET_STATUS);
    EXPECT_GT(asked, 1 + RunStatusWatch::kAsksBeforeBackOff) << "asked again while samples come";
    EXPECT_LE(asked, 2 + RunStatusWatch::kAsksBeforeBackOff + 30000 / (2 * RunStatusWatch::kHeldAskMs))
        << "backing off";

    DataLoggingView::generalFunctions(QStringLiteral("start"));
    scheduler->advance(1000);
    EXPECT_EQ(central->sim().framesReceived(Command::SETUP_RECORDING), 0) << "Record sends a recording device nothing";
    EXPECT_EQ(central->sim().framesReceived(Command::START_LOGGING), 0);

    // The samples pause (the link carries none for a while): the status is
    // still asked, at the slowest pace (each request with its five resends);
    // they come again, numbered on.
    auto &recording = central->sim().recording();
    const int sent = recording.samplesSent();
    recording.drop();
    const int pauseMs = 10 * RunStatusWatch::kMaxGapMs;
    const int beforePause = central->sim().framesReceived(Command::GET_STATUS);
    scheduler->advance(pauseMs);
    const int paused = central->sim().framesReceived(Command::GET_STATUS) - beforePause;
    EXPECT_GE(paused, pauseMs / RunStatusWatch::kMaxGapMs - 1) << "asked on while the samples pause";
    EXPECT_LE(paused, (pauseMs / RunStatusWatch::kMaxGapMs + 1) * (1 + 5)) << "bounded";
    recording.takeUp(sent);

    central->sim().faults().drop = 0;
    scheduler->advance(RunStatusWatch::kMaxGapMs + 3000);
    ASSERT_EQ(device->mainMode(), "01");
    EXPECT_EQ(device->onlineSensorsId(), (QList<qint64>{30, 85}));
    const QList<OnlineData> &rows = device->onlineData();
    ASSERT_EQ(rows.size(), central->sim().recording().samplesSent());
    for (int n = 0; n < rows.size(); ++n)
        ASSERT_EQ(rows[n].sampleNumber, n);
    EXPECT_EQ(messages.size(), 1);

}

// A connected idle device whose own button starts a run of sensors 30 and 54
// (positions 0 and 2 of its eleven) at 10 a second, 10 samples, while the
// application takes it as idle: the run's own status is lost, so its first
// sample tells, and the status is asked. The run shows as a new experiment
// with its own columns and rate, recording, titled by its start, from its
// first sample. The next run started on the device finds that run on screen:
// it is kept whole and the page says so; the new one shows, from its first
// sample, once the user clears the page. A run that ends beside the
// experiment changes nothing of it.
TEST_F(BleDeviceRoad, ARunStartedOnTheDeviceIsANewExperimentAndNeverMixesWithTheOneOnScreen)
{
    auto &dataLogging = Registry::get<DataLoggingController>();
    connectDevice();
    scheduler->advance(5000);
    ASSERT_TRUE(device->isReady());
    ASSERT_EQ(device->mainMode(), "00");
    auto &sim = central->sim();
    sim.state().sensorsMask = 0x5;
    sim.state().rateCode = 0x03;
    sim.state().samplesCode = 0x00;
    const auto expectRun = [&](qsizetype count, const char *when) {
        const QList<OnlineData> &rows = device->onlineData();
        ASSERT_EQ(rows.size(), count) << when;
        for (int n = 0; n < rows.size(); ++n) {
            ASSERT_EQ(rows[n].sampleNumber, n) << when;
            ASSERT_EQ(rows[n].data.size(), 2) << when << ": sample " << n;
            EXPECT_EQ(rows[n].data.id(0), 30) << when;
            EXPECT_EQ(rows[n].data.id(1), 54) << when;
        }
        EXPECT_EQ(device->onlineSensorsId(), (QList<qint64>{30, 54})) << when;
        EXPECT_EQ(device->onlineRate().code, "03") << when;
    };

    sim.faults().onlyOpcode = 0x83;
    sim.faults().drop = 1;
    const QDateTime before = scheduler->currentDateTime().addSecs(-1);
    ASSERT_TRUE(sim.recording().startOnDevice());
    scheduler->advance(250);
    ASSERT_EQ(device->mainMode(), "01") << "its first sample asked for its status";
    const QDateTime titled = QDateTime::fromString(dataLogging.loggingChartTitle(), QStringLiteral("HH:mm:ss, dd-MM-yyyy"));
    EXPECT_TRUE(titled.isValid() && titled >= before && titled <= scheduler->currentDateTime())
        << dataLogging.loggingChartTitle().toStdString();
    scheduler->advance(2000);
    ASSERT_EQ(device->mainMode(), "00");
    ASSERT_NO_FATAL_FAILURE(expectRun(10, "the first run"));
    EXPECT_TRUE(messages.isEmpty());

    const QDateTime secondFrom = scheduler->currentDateTime();
    ASSERT_TRUE(sim.recording().startOnDevice());
    scheduler->advance(450);
    ASSERT_EQ(device->mainMode(), "01");
    EXPECT_EQ(messages, QStringList{translate("Device_records_a_run_of_its_own")});
    ASSERT_NO_FATAL_FAILURE(expectRun(10, "beside the second run"));
    const QDateTime secondSeen = scheduler->currentDateTime();
    dataLogging.clearExp();
    scheduler->advance(2000);
    ASSERT_EQ(device->mainMode(), "00");
    ASSERT_NO_FATAL_FAILURE(expectRun(10, "the second run, after a clear"));
    // Titled by its own start, not by the run cleared to make room for it.
    const QDateTime secondTitled =
        QDateTime::fromString(dataLogging.loggingChartTitle(), QStringLiteral("HH:mm:ss, dd-MM-yyyy"));
    EXPECT_TRUE(secondTitled.isValid() && secondTitled >= secondFrom.addSecs(-1) && secondTitled <= secondSeen)
        << dataLogging.loggingChartTitle().toStdString();
    EXPECT_EQ(messages.size(), 1);

    EXPECT_EQ(withdrawn, QStringList{translate("Device_records_a_run_of_its_own")}) << "gone once the run shows";

    // A third run ends beside the experiment: the page says where it is kept,
    // and the word that it waits aside goes.
    ASSERT_TRUE(sim.recording().startOnDevice());
    scheduler->advance(2000);
    ASSERT_EQ(device->mainMode(), "00");
    EXPECT_EQ(messages, (QStringList{translate("Device_records_a_run_of_its_own"),
                                     translate("Device_records_a_run_of_its_own"),
                                     translate("Device_run_kept_in_memory")}));
    EXPECT_EQ(withdrawn.size(), 2);
    ASSERT_NO_FATAL_FAILURE(expectRun(10, "after a third run beside it"));
    EXPECT_EQ(device->heldSampleCount(), 0);
    EXPECT_EQ(sim.storedExperiments().experiments().size(), 3u) << "the device keeps every run";
}

// The user records two sensors at 10 a second, 100 samples; from 3 s on every
// status is lost, the run's end included, for ten minutes. Nothing says the
// run ended, so the page stays recording, but the status is asked on for as
// long as the link lasts, at a pace that backs off and never floods; the page
// says that the device could not be read, once. The first status that comes
// through ends the run on the page, whole, and the word goes.
TEST_F(BleDeviceRoad, AUsersRunWhoseEndIsLongLostEndsWithTheFirstStatusThatComes)
{
    ASSERT_NO_FATAL_FAILURE(connectToAnIdleDevice(0x03, 0x01));
    auto &sim = central->sim();
    DataLoggingView::generalFunctions(QStringLiteral("start"));
    scheduler->advance(3000);
    ASSERT_TRUE(device->recordsRunOnScreen());
    sim.faults().onlyOpcode = 0x83;
    sim.faults().drop = 1000000;
    scheduler->advance(8000);
    ASSERT_FALSE(sim.recording().isRecording()) << "the run ended on the device";
    ASSERT_EQ(device->onlineData().size(), 100);

    const QString unread = translate("Device_could_not_be_read");
    scheduler->advance(30000);
    EXPECT_EQ(messages, QStringList{unread}) << "the silence is said";
    const int lossMs = 10 * 60 * 1000;
    scheduler->advance(lossMs / 2 - 30000);
    const int before = sim.framesReceived(Command::GET_STATUS);
    scheduler->advance(lossMs / 2);
    const int asked = sim.framesReceived(Command::GET_STATUS) - before;
    EXPECT_GE(asked, lossMs / 2 / RunStatusWatch::kMaxGapMs - 1) << "asked on while the link lasts";
    EXPECT_LE(asked, (lossMs / 2 / RunStatusWatch::kMaxGapMs + 1) * (1 + 5)) << "each request with its resends, backed off";
    ASSERT_EQ(device->mainMode(), "01") << "no status came";

    sim.faults().drop = 0;
    scheduler->advance(RunStatusWatch::kMaxGapMs + 3000);
    EXPECT_EQ(device->mainMode(), "00");
    EXPECT_FALSE(device->deviceRecords());
    const QList<OnlineData> &rows = device->onlineData();
    ASSERT_EQ(rows.size(), 100);
    for (int n = 0; n < rows.size(); ++n)
        ASSERT_EQ(rows[n].sampleNumber, n);
    EXPECT_EQ(messages, QStringList{unread}) << "nothing more to say: the run on the page is whole";
    EXPECT_EQ(withdrawn, QStringList{unread});
}

// The user records at 10 a second. Samples pause until the watch asks for the
// status, whose one reply is lost, then they come on: the rows that come mean
// the device is read, so nothing is said, and the unanswered request is asked
// again until a status answers it. Later the device truly falls silent
// (samples and statuses): that is said; the samples that come again take the
// word back, and a second silence is said again.
TEST_F(BleDeviceRoad, SamplesThatComeMeanTheDeviceIsReadAndALostStatusIsAskedAgain)
{
    ASSERT_NO_FATAL_FAILURE(connectToAnIdleDevice(0x03, 0x02));
    auto &sim = central->sim();
    auto &recording = sim.recording();
    DataLoggingView::generalFunctions(QStringLiteral("start"));
    scheduler->advance(3000);
    ASSERT_TRUE(device->recordsRunOnScreen());
    const QString unread = translate("Device_could_not_be_read");

    // The samples pause until the status is asked; its reply is lost and the
    // samples come on before the request's first resend.
    sim.faults().onlyOpcode = 0x83;
    sim.faults().drop = 1;
    const int askedBefore = sim.framesReceived(Command::GET_STATUS);
    recording.drop();
    for (int ms = 0; sim.framesReceived(Command::GET_STATUS) == askedBefore; ms += 50) {
        ASSERT_LT(ms, 4 * RunStatusWatch::kMinSilenceMs) << "the silence is asked about";
        scheduler->advance(50);
    }
    recording.takeUp(device->onlineData().size());
    const quint64 statusesBefore = device->statusReplies();
    scheduler->advance(3 * RunStatusWatch::kUnreadWordMs);
    EXPECT_TRUE(messages.isEmpty()) << "rows came all along";
    EXPECT_EQ(sim.faults().drop, 0) << "the status reply was lost";
    EXPECT_GT(device->statusReplies(), statusesBefore) << "the unanswered request was asked again";
    EXPECT_EQ(device->mainMode(), "01");

    // A true silence, said; the samples take the word back; a second silence.
    sim.faults().drop = 1000000;
    for (int round = 1; round <= 2; ++round) {
        recording.drop();
        scheduler->advance(RunStatusWatch::kUnreadWordMs + 5000);
        EXPECT_EQ(messages.size(), round) << "silence " << round << " is said";
        recording.takeUp(device->onlineData().size());
        scheduler->advance(1000);
        EXPECT_EQ(withdrawn.size(), round) << "the samples of round " << round << " take the word back";
    }
    EXPECT_EQ(messages, (QStringList{unread, unread}));

    sim.faults().drop = 0;
    scheduler->advance(RunStatusWatch::kMaxGapMs + 3000);
    EXPECT_EQ(device->mainMode(), "01");
    const QList<OnlineData> &rows = device->onlineData();
    ASSERT_EQ(rows.size(), recording.samplesSent());
    for (int n = 0; n < rows.size(); ++n)
        ASSERT_EQ(rows[n].sampleNumber, n);
}

// A sample that comes twice (the link repeats it) is one sample: the user's
// run keeps one row of it and goes on to its end, and nothing says that the
// device began a run of its own; so also for its first sample, the only row.
TEST_F(BleDeviceRoad, ARepeatedSampleIsOneRowOfTheUsersRun)
{
    ASSERT_NO_FATAL_FAILURE(connectToAnIdleDevice(0x03, 0x01));
    auto &sim = central->sim();
    sim.faults().onlyOpcode = 0x84;
    sim.faults().twice = 1; // the run's first sample
    DataLoggingView::generalFunctions(QStringLiteral("start"));
    scheduler->advance(5000);
    sim.faults().twice = 2;
    scheduler->advance(7000);
    ASSERT_EQ(sim.faults().twice, 0);
    EXPECT_EQ(device->mainMode(), "00");
    EXPECT_EQ(device->heldSampleCount(), 0);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(", ").toStdString();
    const QList<OnlineData> &rows = device->onlineData();
    ASSERT_EQ(rows.size(), 100);
    for (int n = 0; n < rows.size(); ++n)
        ASSERT_EQ(rows[n].sampleNumber, n);
}

// The user's run, 100 samples at 10 a second, over a link that leaves one
// sample out and later repeats one: the page keeps the 99 that came, says
// nothing while the run goes on, and at its end says once that one sample
// never arrived and that the device's memory holds the whole run. The repeated
// sample is no lost one.
TEST_F(BleDeviceRoad, ASampleLeftOutIsSaidAtTheRunsEndAndARepeatedOneIsNot)
{
    ASSERT_NO_FATAL_FAILURE(connectToAnIdleDevice(0x03, 0x01));
    auto &sim = central->sim();
    DataLoggingView::generalFunctions(QStringLiteral("start"));
    scheduler->advance(3000);
    ASSERT_TRUE(device->recordsRunOnScreen());
    sim.faults().onlyOpcode = 0x84;
    sim.faults().drop = 1;
    scheduler->advance(2000);
    sim.faults().twice = 1;
    scheduler->advance(2000);
    ASSERT_EQ(sim.faults().drop + sim.faults().twice, 0);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(", ").toStdString();
    scheduler->advance(8000);
    EXPECT_EQ(device->mainMode(), "00");
    EXPECT_EQ(device->onlineData().size(), 99);
    EXPECT_EQ(messages, QStringList{translate("Samples_lost_on_the_link").arg(1)});
    ASSERT_FALSE(sim.storedExperiments().experiments().empty());
    EXPECT_EQ(sim.storedExperiments().experiments().back().samples, 100) << "the device keeps the whole run";
}

// The user's run loses samples at its edges on the link (the device keeps
// them in its memory but they never come): the rows show what came, and once
// the run ends the page says how many never arrived, with the word that the
// device's memory holds the whole run. A run whose every sample is lost says
// so too. A run that the user stops, or that the device's own button ends,
// before its count has lost nothing at its end, and nothing is said.
struct EdgeLossCase {
    const char *name;
    quint8 rateCode;
    quint8 samplesCode;
    int loseFirst;
    int loseLast;
    // Ended after this many ms: by the user's Stop (above 0) or by the
    // device's button (below 0); 0: the run goes to its count.
    int endAfterMs;
    qsizetype rows;
    qint64 said; // 0: nothing
    friend void PrintTo(const EdgeLossCase &c, std::ostream *os) { *os << c.name; }
};

class BleEdgeLoss : public BleDeviceRoad, public ::testing::WithParamInterface<EdgeLossCase> {};

TEST_P(BleEdgeLoss, SamplesLostAtARunsEdgesAreSaidOnceItEnds)
{
    const EdgeLossCase &c = GetParam();
    ASSERT_NO_FATAL_FAILURE(connectToAnIdleDevice(c.rateCode, c.samplesCode));
    auto &sim = central->sim();
    sim.recording().loseEdges(c.loseFirst, c.loseLast);
    DataLoggingView::generalFunctions(QStringLiteral("start"));
    scheduler->advance(c.endAfterMs != 0 ? std::abs(c.endAfterMs) : 300);
    ASSERT_TRUE(device->recordsRunOnScreen());
    if (c.endAfterMs != 0) {
        if (c.endAfterMs > 0)
            DataLoggingView::stop();
        else
            ASSERT_TRUE(sim.recording().stopOnDevice());
    }
    for (int ms = 0; ms < 15000 && (sim.recording().isRecording() || device->mainMode() != "00"); ms += 100)
        scheduler->advance(100);
    scheduler->advance(100);
    ASSERT_EQ(device->mainMode(), "00");
    const QList<OnlineData> &rows = device->onlineData();
    ASSERT_EQ(rows.size(), c.rows);
    for (qsizetype n = 0; n < rows.size(); ++n)
        EXPECT_EQ(rows[n].sampleNumber, n + c.loseFirst);
    EXPECT_EQ(messages, c.said > 0 ? QStringList{translate("Samples_lost_on_the_link").arg(c.said)} : QStringList{});
    ASSERT_FALSE(sim.storedExperiments().experiments().empty());
    EXPECT_EQ(sim.storedExperiments().experiments().back().samples, c.rows + c.said) << "the device keeps the whole run";
}

INSTANTIATE_TEST_SUITE_P(
    Runs, BleEdgeLoss,
    ::testing::Values(EdgeLossCase{"FirstOfAHundredAtTenASecond", 0x03, 0x01, 1, 0, 0, 99, 1},
                      EdgeLossCase{"FirstThreeOfAHundredAtTenASecond", 0x03, 0x01, 3, 0, 0, 97, 3},
                      EdgeLossCase{"LastOfTenAtOneASecond", 0x02, 0x00, 0, 1, 0, 9, 1},
                      EdgeLossCase{"TwoAtEachEdgeOfTenAtTenASecond", 0x03, 0x00, 2, 2, 0, 6, 4},
                      EdgeLossCase{"AllOfTenAtTenASecond", 0x03, 0x00, 10, 0, 0, 0, 10},
                      EdgeLossCase{"NoneOfTenAtTenASecond", 0x03, 0x00, 0, 0, 0, 10, 0},
                      EdgeLossCase{"StoppedByTheUserAfterFourOfTen", 0x02, 0x00, 0, 0, 4500, 4, 0},
                      EdgeLossCase{"EndedOnTheDeviceAfterFourOfTen", 0x02, 0x00, 0, 0, -4500, 4, 0}),
    [](const auto &info) { return std::string(info.param.name); });

// The user's run of ten at ten a second loses a sample on the link, and the
// device's memory fills before the run ends, so the run is not kept: the page
// says both in one message, "Memory full" and the count, and not that the
// memory holds the run.
TEST_F(BleDeviceRoad, SamplesLostAsTheMemoryFillsAreSaidBesideMemoryFull)
{
    ASSERT_NO_FATAL_FAILURE(connectToAnIdleDevice(0x03, 0x00));
    auto &sim = central->sim();
    DataLoggingView::generalFunctions(QStringLiteral("start"));
    scheduler->advance(300);
    ASSERT_TRUE(device->recordsRunOnScreen());
    sim.faults().onlyOpcode = 0x84;
    sim.faults().drop = 1;
    auto &stored = sim.storedExperiments();
    while (stored.hasRoom(sim.state()))
        ASSERT_TRUE(stored.keep(sim.state(), devsim::StoredExperimentsSubsystem::Experiment{}, nullptr));
    const size_t kept = stored.experiments().size();
    scheduler->advance(2000);
    ASSERT_EQ(device->mainMode(), "00");
    ASSERT_EQ(stored.experiments().size(), kept) << "the run is not kept";
    EXPECT_EQ(device->onlineData().size(), 9);
    const QString both = translate("Memory_full") + QLatin1Char('\n') + translate("Samples_lost_count").arg(1);
    EXPECT_EQ(messages, (QStringList{translate("Memory_full"), both})) << "the count joins the word of the same status";
}

// The page's run of ten at ten a second loses a sample, and the status of its
// end is lost; the device then runs ten of its own, with the same set-up. Its
// first sample, numbered back, ends the page's run: the lost sample is said.
// Its status puts the device's run aside, which is said beside that word, and
// once the run ends the page says that the device keeps it, still beside it:
// no word of one run takes the place of the other's.
TEST_F(BleDeviceRoad, TheWordsOfTwoRunsEndingTogetherStandTogether)
{
    ASSERT_NO_FATAL_FAILURE(connectToAnIdleDevice(0x03, 0x00));
    auto &sim = central->sim();
    DataLoggingView::generalFunctions(QStringLiteral("start"));
    scheduler->advance(300);
    ASSERT_TRUE(device->recordsRunOnScreen());
    sim.faults().onlyOpcode = 0x84;
    sim.faults().drop = 1;
    scheduler->advance(400);
    ASSERT_EQ(sim.faults().drop, 0);
    sim.faults().onlyOpcode = 0x83;
    sim.faults().drop = 1; // the end of the run
    scheduler->advance(1000);
    ASSERT_FALSE(sim.recording().isRecording());
    ASSERT_EQ(sim.faults().drop, 0) << "the end's status was lost";
    ASSERT_EQ(device->onlineData().size(), 9);
    ASSERT_TRUE(messages.isEmpty()) << messages.join(", ").toStdString();

    ASSERT_TRUE(sim.recording().startOnDevice());
    scheduler->advance(3000);
    ASSERT_EQ(device->mainMode(), "00");
    const QString lost = translate("Samples_lost_on_the_link").arg(1);
    const QString aside = lost + QLatin1Char('\n') + translate("Device_records_a_run_of_its_own");
    const QString kept = lost + QLatin1Char('\n') + translate("Device_run_kept_in_memory");
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_EQ(messages.first(), lost);
    for (const QString &message : messages)
        EXPECT_TRUE(message.startsWith(lost)) << "hidden by: " << message.toStdString();
    EXPECT_TRUE(messages.contains(aside)) << messages.join(" | ").toStdString();
    EXPECT_EQ(messages.last(), kept);
    EXPECT_EQ(withdrawn, QStringList{aside});
    EXPECT_EQ(device->onlineData().size(), 9) << "the page's run stays whole";
    EXPECT_EQ(sim.storedExperiments().experiments().size(), 2u);
}

// The user's run, one a second, has one row when it ends unannounced, and the
// device starts a run of its own of the same set-up (its status lost). Its
// first sample is numbered 0 as that row is, but reads otherwise: it is
// another run's, which waits aside, said; the user's row stays alone.
TEST_F(BleDeviceRoad, ADeviceRunStartedAfterAOneRowRunIsTheDevicesOwn)
{
    ASSERT_NO_FATAL_FAILURE(connectToAnIdleDevice(0x02, 0x00));
    auto &sim = central->sim();
    DataLoggingView::generalFunctions(QStringLiteral("start"));
    for (int ms = 0; ms < 3000 && device->onlineData().isEmpty(); ms += 50)
        scheduler->advance(50);
    ASSERT_TRUE(device->recordsRunOnScreen());
    ASSERT_EQ(device->onlineData().size(), 1);

    sim.recording().drop();
    sim.faults().onlyOpcode = 0x83;
    sim.faults().drop = 1;
    ASSERT_TRUE(sim.recording().startOnDevice());
    sim.state().pinnedRaw[30] = QByteArray::fromHex("0100");
    scheduler->advance(1500);
    EXPECT_EQ(messages, QStringList{translate("Device_records_a_run_of_its_own")});
    EXPECT_GE(device->heldSampleCount(), 1) << "the device's run waits aside";
    EXPECT_TRUE(device->screenRunAtRest());
    ASSERT_EQ(device->onlineData().size(), 1);
    EXPECT_EQ(device->onlineData()[0].data.value(0).value_or(-1), 25);
}

// A run started on the device waits aside, an experiment being on screen,
// and then the link ends (the device itself stays on, still recording): the
// word that the run waits goes, and the page says what is known, that the
// run goes on in the device's memory (not that it has ended); the experiment
// on screen stays whole. The user is on another page meanwhile: what is said
// reaches the window wherever the user is.
TEST_F(BleDeviceRoad, ALinkThatEndsWhileTheDevicesRunWaitsAsideSaysTheRunGoesOnInTheDevice)
{
    ASSERT_NO_FATAL_FAILURE(deviceRunWaitsAsideOnAnotherPage());

    central->dropLink(central->deviceAddress());
    scheduler->advance(100);
    ASSERT_TRUE(device->deviceId().isEmpty());
    ASSERT_TRUE(central->sim().recording().isRecording());
    EXPECT_EQ(messages, (QStringList{translate("Device_records_a_run_of_its_own"),
                                     translate("Device_run_goes_on_in_memory")}));
    EXPECT_EQ(withdrawn, QStringList{translate("Device_records_a_run_of_its_own")});
    EXPECT_EQ(device->onlineData().size(), 10);
}

// An experiment downloaded from the device is on screen when the device
// starts a run of its own (it waits aside, said); then the page is cleared.
// The status that the Clear asks for is read before the page's own flag of a
// downloaded experiment follows the Clear (a turn later): it finds the page
// empty, and the run shows from its first sample to its end.
TEST_F(BleDeviceRoad, ARunWaitingAsideBesideADownloadShowsOnceThePageIsCleared)
{
    ASSERT_NO_FATAL_FAILURE(connectToAnIdleDevice(0x03, 0x01));
    auto &sim = central->sim();
    QString why;
    ASSERT_TRUE(sim.storedExperiments().add(sim.state(), {30, 84}, 0x02, 20, std::nullopt, &why))
        << why.toStdString();
    auto &dataLogging = Registry::get<DataLoggingController>();
    dataLogging.setShowDownloadModal(true);
    DownloadModal::initState();
    scheduler->advance(2000);
    ASSERT_EQ(device->experimentsInfo().size(), 1);
    DownloadModal::selectRow(0);
    DownloadModal::downloadExp();
    scheduler->advance(5000);
    ASSERT_EQ(device->onlineData().size(), 20);
    ASSERT_TRUE(dataLogging.isAfterDownload());
    ASSERT_EQ(device->onlineSensorsId(), (QList<qint64>{30, 84}));

    // The download told the device its set-up; the device's run is another.
    sim.state().sensorsMask = 0x5;
    sim.state().rateCode = 0x03;
    sim.state().samplesCode = 0x01;
    messages.clear();
    ASSERT_TRUE(sim.recording().startOnDevice());
    scheduler->advance(450);
    ASSERT_EQ(messages, QStringList{translate("Device_records_a_run_of_its_own")});
    ASSERT_EQ(device->onlineData().size(), 20);
    dataLogging.clearExp();
    scheduler->advance(12000);
    ASSERT_EQ(device->mainMode(), "00");
    EXPECT_EQ(messages, QStringList{translate("Device_records_a_run_of_its_own")});
    EXPECT_EQ(device->heldSampleCount(), 0);
    EXPECT_EQ(device->onlineSensorsId(), (QList<qint64>{30, 85}));
    const QList<OnlineData> &rows = device->onlineData();
    ASSERT_EQ(rows.size(), 100);
    for (int n = 0; n < rows.size(); ++n) {
        ASSERT_EQ(rows[n].sampleNumber, n);
        ASSERT_EQ(rows[n].data.size(), 2) << "sample " << n;
    }
}

// The device's memory fills while its run waits aside and the user is on
// another page: the run ends without being kept, and "Memory full" is said
// wherever the user is (not that the run is kept). The device starts no run
// on its button with its memory full: that too is said on any page.
TEST_F(BleDeviceRoad, AFullMemoryIsSaidOnWhateverPageIsShown)
{
    ASSERT_NO_FATAL_FAILURE(deviceRunWaitsAsideOnAnotherPage());
    auto &sim = central->sim();
    auto &stored = sim.storedExperiments();
    while (stored.hasRoom(sim.state()))
        ASSERT_TRUE(stored.keep(sim.state(), devsim::StoredExperimentsSubsystem::Experiment{}, nullptr));

    scheduler->advance(12000);
    ASSERT_FALSE(sim.recording().isRecording());
    EXPECT_EQ(device->mainMode(), "00");
    EXPECT_EQ(messages, (QStringList{translate("Device_records_a_run_of_its_own"), translate("Memory_full")}));
    EXPECT_EQ(device->onlineData().size(), 10);

    messages.clear();
    EXPECT_FALSE(sim.recording().startOnDevice());
    scheduler->advance(500);
    EXPECT_EQ(messages, QStringList{translate("Memory_full")});
}

// The run on screen, 3 sensors at 10 a second, started on the device with
// nothing on screen; the status that reports its end is lost. Then, in each
// case, the device starts a run of its own: with another set-up (its status
// tells), with the same set-up (its samples, numbered from 0 again, tell), or
// none (the samples just stop). The application's belief that the run on
// screen still records is stale: the rows on screen stay whole, with their
// columns, rate and title; the device's run waits aside and, once it ends, the
// page says that the device keeps it.
struct LostEndCase {
    const char *name;
    quint32 nextMask; // 0: no next run
    quint8 nextRate;
};

class BleLostRunEnd : public BleDeviceRoad, public ::testing::WithParamInterface<LostEndCase> {};

TEST_P(BleLostRunEnd, NeverMixesTheRunOnScreenWithTheDevicesNextRun)
{
    const LostEndCase &c = GetParam();
    auto &dataLogging = Registry::get<DataLoggingController>();
    auto &sim = central->sim();
    sim.state().sensorIds = {30, 21, 54};
    connectDevice();
    scheduler->advance(5000);
    ASSERT_TRUE(device->isReady());
    sim.state().sensorsMask = 0x7;
    sim.state().rateCode = 0x03;
    sim.state().samplesCode = 0x00;
    ASSERT_TRUE(sim.recording().startOnDevice());
    scheduler->advance(300);
    ASSERT_EQ(device->mainMode(), "01");
    const QString title = dataLogging.loggingChartTitle();
    sim.faults().onlyOpcode = 0x83;
    sim.faults().drop = 1; // the end of the run
    scheduler->advance(1000);
    ASSERT_FALSE(sim.recording().isRecording());
    ASSERT_EQ(sim.faults().drop, 0) << "the end's status was lost";
    ASSERT_EQ(device->onlineData().size(), 10);
    if (c.nextMask != 0) {
        sim.state().sensorsMask = c.nextMask;
        sim.state().rateCode = c.nextRate;
        sim.state().samplesCode = 0x01; // 100 samples
        ASSERT_TRUE(sim.recording().startOnDevice());
        scheduler->advance(500);
        EXPECT_EQ(messages, QStringList{translate("Device_records_a_run_of_its_own")});
        EXPECT_GE(device->heldSampleCount(), 1) << "the device's run waits aside";
        EXPECT_TRUE(device->screenRunAtRest()) << "the page's run records no more";
    }
    scheduler->advance(12000);
    EXPECT_EQ(device->mainMode(), "00");
    EXPECT_FALSE(device->deviceRecords());
    const QList<OnlineData> &rows = device->onlineData();
    ASSERT_EQ(rows.size(), 10) << "the run on screen stays whole";
    for (int n = 0; n < rows.size(); ++n) {
        EXPECT_EQ(rows[n].sampleNumber, n);
        EXPECT_EQ(rows[n].data.size(), 3);
    }
    EXPECT_EQ(device->onlineSensorsId(), (QList<qint64>{30, 21, 54}));
    EXPECT_EQ(device->onlineRate().code, "03");
    EXPECT_EQ(dataLogging.loggingChartTitle(), title);
    if (c.nextMask != 0) {
        EXPECT_EQ(messages, (QStringList{translate("Device_records_a_run_of_its_own"),
                                         translate("Device_run_kept_in_memory")}));
        EXPECT_EQ(withdrawn, QStringList{translate("Device_records_a_run_of_its_own")});
        EXPECT_EQ(sim.storedExperiments().experiments().size(), 2u);
    } else {
        EXPECT_TRUE(messages.isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(NextRun, BleLostRunEnd,
                         ::testing::Values(LostEndCase{"OfAnotherSetUp", 0x5, 0x05},
                                           LostEndCase{"OfTheSameSetUp", 0x7, 0x03}, LostEndCase{"None", 0, 0}),
                         [](const ::testing::TestParamInfo<LostEndCase> &info) { return std::string(info.param.name); });

// A device found recording 1000 samples at 10 a second whose every status is
// lost until its run ends and some while after (or until the user presses
// Stop): the status is asked on, samples or none, and the first that comes
// ends the run on the page; the samples held of it are not dropped without a
// word: the page says that the device keeps the run for a download. A loss
// long past the run's end is said (the device could not be read), and the
// word goes once the device has been read.
struct LostUntilEndCase {
    const char *name;
    bool stopped;
    int lossPastEndMs;
};

class BleStatusesLostUntilTheEnd : public BleDeviceRoad, public ::testing::WithParamInterface<LostUntilEndCase> {};

TEST_P(BleStatusesLostUntilTheEnd, TheHeldRunIsSaidToBeKeptInTheDevice)
{
    const LostUntilEndCase &c = GetParam();
    auto &state = central->sim().state();
    state.sensorIds = {30, 84, 85};
    state.sensorsMask = 0x5;
    state.rateCode = 0x03;
    state.samplesCode = 0x02;
    central->sim().faults().onlyOpcode = 0x83;
    central->sim().faults().drop = 1000000;
    connectDevice();
    central->sim().recording().takeUp(20);
    scheduler->advance(c.stopped ? 30000 : 100000);
    EXPECT_GT(device->heldSampleCount(), 0);
    if (c.stopped) {
        central->sim().faults().drop = 0;
        DataLoggingView::stop();
        scheduler->advance(1000);
    } else {
        ASSERT_FALSE(central->sim().recording().isRecording());
        scheduler->advance(c.lossPastEndMs);
        ASSERT_TRUE(device->deviceRecords()) << "no status came yet";
        const int asked = central->sim().framesReceived(Command::GET_STATUS);
        central->sim().faults().drop = 0; // the link is clean again
        scheduler->advance(RunStatusWatch::kMaxGapMs + 3000);
        EXPECT_GT(central->sim().framesReceived(Command::GET_STATUS), asked) << "asked after the loss";
    }
    EXPECT_EQ(device->mainMode(), "00");
    EXPECT_FALSE(device->deviceRecords()) << "held: " << device->heldSampleCount();
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_EQ(messages.last(), translate("Device_run_kept_in_memory"));
    const QString unread = translate("Device_could_not_be_read");
    EXPECT_EQ(messages.count(unread), 1) << "said once";
    EXPECT_EQ(withdrawn.count(unread), 1) << "gone once read";
    EXPECT_EQ(central->sim().storedExperiments().experiments().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(RunEnd, BleStatusesLostUntilTheEnd,
                         ::testing::Values(LostUntilEndCase{"ByItself", false, 1000},
                                           LostUntilEndCase{"ByItselfAfterALongLoss", false, 35000},
                                           LostUntilEndCase{"ByStop", true, 0}),
                         [](const ::testing::TestParamInfo<LostUntilEndCase> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
