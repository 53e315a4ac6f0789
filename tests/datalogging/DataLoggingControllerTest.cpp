#include "support/ModeFixture.h"
#include "support/QtPrinters.h"
#include "support/Replies.h"

#include "datalogging/actions/DataLoggingView.h"
#include "datalogging/model/RecordingSetup.h"
#include "device/ResponseTimer.h"
#include "device/SendPath.h"
#include "device/StartBelief.h"
#include "protocol/CommonFunctions.h"
#include "protocol/Sensors.h"

#include <nlohmann/json.hpp>

#include <ostream>

namespace brenlow::test {
namespace {

SensorData reading(qint64 id, double value)
{
    SensorData r = Sensors::getSensorData(id);
    r.value = value;
    return r;
}

OnlineData row(qint64 sample, std::initializer_list<std::pair<qint64, double>> values)
{
    OnlineData r;
    r.sampleNumber = sample;
    for (const auto &[id, v] : values)
        r.data.append(reading(id, v));
    return r;
}

class DataLoggingTest : public ModeFixture {
protected:
    // A device whose sensors are `ids`, recording `run` at `rateCode`.
    void recording(const QList<qint64> &ids, const QList<qint64> &run, const QString &rateCode = QStringLiteral("02"))
    {
        device->setSensorsId(ids);
        for (qint64 id : ids)
            device->appendSensorData(reading(id, 0));
        device->setOnlineSensorsIdList(run);
        device->setOnlineRate(CommonFunctions::getRate(rateCode));
        dataLogging->setDefaultLoggingDataArray();
    }
    LoggingData series(qint64 id)
    {
        for (const auto &s : dataLogging->loggingData())
            if (s.id == id)
                return s;
        return LoggingData::empty();
    }
};

TEST_F(DataLoggingTest, FirstSampleCentresTheRangeAndLaterSamplesOnlyWiden)
{
    recording({54}, {54});
    struct Case {
        double first;
        double min, max;
    };
    for (const Case &c : {Case{10, 5, 15}, Case{200, 100, 300}, Case{-4, -6, -2}, Case{0, 0, 0}}) {
        dataLogging->setLineItemById(reading(54, c.first), 0);
        EXPECT_EQ(series(54).minY, c.min) << c.first;
        EXPECT_EQ(series(54).maxY, c.max) << c.first;
    }

    // Later samples, each from the range 5 to 15.
    struct Step {
        double value, min, max;
    };
    for (const Step &s : {Step{12, 5, 15}, Step{20, 5, 24}, Step{150, 5, 180}, Step{155, 5, 190}, Step{-3, -4, 15}}) {
        dataLogging->setLineItemById(reading(54, 10), 0);
        dataLogging->setLineItemById(reading(54, s.value), 1);
        EXPECT_EQ(series(54).minY, s.min) << s.value;
        EXPECT_EQ(series(54).maxY, s.max) << s.value;
    }
    dataLogging->setLineItemById(reading(54, 150), 2);
    dataLogging->setLineItemById(reading(54, 20), 3);
    EXPECT_EQ(series(54).maxY, 180);

    // The column range follows its own flag; a manual range stays.
    dataLogging->setBarActiveLoggingDataById(54);
    dataLogging->setActiveBarMin(0);
    dataLogging->setBarItemById(reading(54, 5000), 1);
    EXPECT_EQ(series(54).barMaxY, 1000);
    EXPECT_FALSE(series(54).isBarCalculateRange);
}

TEST_F(DataLoggingTest, VoltageRangesStayOpenAndJoin)
{
    recording({82, 83}, {82});
    dataLogging->setLineItemById(reading(82, 1.2), 0);
    EXPECT_EQ(series(82).minY, 0);
    EXPECT_EQ(series(82).maxY, 2);
    dataLogging->changeRangeOfRelatedSensors();
    EXPECT_EQ(series(82).maxY, 4);

    device->setOnlineSensorsIdList({82, 83});
    auto &list = dataLogging->loggingDataRef();
    for (auto &s : list) {
        if (s.id == 83) {
            s.minY = 1;
            s.maxY = 6;
        }
    }
    dataLogging->changeRangeOfRelatedSensors();
    EXPECT_EQ(series(82).minY, 0);
    EXPECT_EQ(series(82).maxY, 6);
    EXPECT_EQ(series(83).minY, 0);
    EXPECT_EQ(series(83).maxY, 6);

    // A manual range of 0 to 1 V is still opened to 3 V.
    device->setOnlineSensorsIdList({82});
    dataLogging->setActiveLoggingDataById(82);
    dataLogging->setActiveLineMin(0);
    dataLogging->setActiveLineMax(1);
    dataLogging->changeRangeOfRelatedSensors();
    EXPECT_EQ(series(82).maxY, 3);
}

TEST_F(DataLoggingTest, TemperaturesJoinOnTheNextTurn)
{
    recording({30, 51}, {30, 51});
    dataLogging->setLineItemById(reading(30, 20), 0);
    dataLogging->setLineItemById(reading(51, 40), 0);
    dataLogging->changeRangeOfRelatedSensors();
    EXPECT_EQ(series(30).maxY, 30);
    scheduler->runDue();
    EXPECT_EQ(series(30).minY, 10);
    EXPECT_EQ(series(30).maxY, 60);
    EXPECT_EQ(series(51).minY, 10);
}

TEST_F(DataLoggingTest, FirstSensorOfTheRunBecomesActive)
{
    struct Case {
        QList<qint64> run;
        qint64 active;
    };
    for (const Case &c : {Case{{23, 24}, 24}, Case{{23}, 23}, Case{{54, 21}, 54}, Case{{13}, 0}}) {
        recording({23, 24, 54, 21, 13}, c.run);
        dataLogging->setDefaultActiveLoggingData();
        EXPECT_EQ(dataLogging->getActiveLoggingData().id, c.active) << c.run.first();
        EXPECT_EQ(dataLogging->getBarActiveLoggingData().id, c.active) << c.run.first();
        int active = 0;
        for (const auto &s : dataLogging->loggingData())
            active += s.isActive + s.isBarActive;
        EXPECT_EQ(active, c.active ? 2 : 0);
    }
    EXPECT_EQ(dataLogging->getActiveLoggingData().name, "empty");
}

TEST_F(DataLoggingTest, ActiveChoiceStillInTheRunStays)
{
    recording({54, 21}, {54, 21});
    dataLogging->setActiveLoggingDataById(21);
    dataLogging->setActiveFirstOnlineId();
    EXPECT_EQ(dataLogging->getActiveLoggingData().id, 21);
    EXPECT_EQ(dataLogging->getBarActiveLoggingData().id, 54);

    device->setOnlineSensorsIdList({54});
    dataLogging->setActiveFirstOnlineId();
    EXPECT_EQ(dataLogging->getActiveLoggingData().id, 54);
}

TEST_F(DataLoggingTest, NewLineSeriesMovesTheMarkersOntoIt)
{
    recording({54, 21}, {54, 21});
    dataLogging->setActiveLoggingDataById(54);
    device->addOnlineData(row(0, {{54, 100}, {21, 40}}));
    device->addOnlineData(row(1, {{54, 200}, {21, 50}}));
    dataLogging->addMarkAnnotations(CropData(0, 0, 0, 100, QStringLiteral("lx"), 0, 54));
    dataLogging->addMarkAnnotations(CropData(1, 1, 1, 200, QStringLiteral("lx"), 1, 54));

    dataLogging->setActiveLoggingDataById(21);
    scheduler->runDue();
    const auto &markers = dataLogging->markAnnotations();
    ASSERT_EQ(markers.size(), 2);
    EXPECT_EQ(markers[0].y, 40);
    EXPECT_EQ(markers[1].y, 50);
    EXPECT_EQ(markers[1].x, 1);
    EXPECT_EQ(markers[1].sampleNumber, 1);
    EXPECT_EQ(markers[1].unit, series(21).unit);
    EXPECT_EQ(dataLogging->seriesActiveDataYIndex(), 1);

    // The same series again keeps the markers and shows a hidden series.
    dataLogging->setVisibleLoggingDataById(21);
    dataLogging->setActiveLoggingDataById(21);
    scheduler->runDue();
    EXPECT_TRUE(series(21).isVisible);
    EXPECT_EQ(dataLogging->markAnnotations()[0].y, 40);
}

TEST_F(DataLoggingTest, NewBarSeriesClearsTheColumnMarker)
{
    recording({54, 21}, {54, 21});
    dataLogging->setDefaultActiveLoggingData();
    const CropData marker(3, 3, 3, 7, QStringLiteral("lx"), 0, 54);
    dataLogging->setMarkBarAnnotation(marker);
    dataLogging->setBarActiveLoggingDataById(54);
    EXPECT_EQ(dataLogging->markBarAnnotation(), marker);
    dataLogging->setBarActiveLoggingDataById(21);
    EXPECT_EQ(dataLogging->markBarAnnotation(), CropData());
    EXPECT_EQ(dataLogging->getActiveLoggingData().id, 54);
}

TEST_F(DataLoggingTest, EnteringTheColumnViewResetsItsChartOnce)
{
    dataLogging->setForceSamplesMode(QStringLiteral("minute"));
    dataLogging->setActiveFunction(QStringLiteral("Bars"));
    EXPECT_TRUE(dataLogging->forceSamplesMode().isEmpty());
    EXPECT_TRUE(dataLogging->isAfterBarDownload());
    dataLogging->setMarkBarAnnotation(CropData());
    EXPECT_TRUE(dataLogging->isBarNeedReset());
    dataLogging->setIsBarNeedReset(false);
    scheduler->runDue();
    dataLogging->setMarkBarAnnotation(CropData());
    EXPECT_FALSE(dataLogging->isBarNeedReset());

    scheduler->advance(999);
    dataLogging->setIsAfterBarDownload(); // does not extend the first second
    scheduler->advance(1);
    EXPECT_FALSE(dataLogging->isAfterBarDownload());

    dataLogging->setActiveFunction(QStringLiteral("Bars"));
    EXPECT_FALSE(dataLogging->isAfterBarDownload());
}

TEST_F(DataLoggingTest, BaseDataPollAsksOnlyForWhatIsMissing)
{
    dataLogging->getAgainDeviceBaseData();
    scheduler->advance(520);
    EXPECT_EQ(takeWritten(), (QStringList{withCs("4714aa"), withCs("471410"), withCs("471455"), withCs("471410")}));

    device->setSensorsId({54, 21});
    scheduler->advance(490);
    EXPECT_EQ(takeWritten(), (QStringList{withCs("471455"), withCs("471410")}));

    device->appendSensorData(reading(54, 0));
    scheduler->advance(490);
    EXPECT_FALSE(dataLogging->isBaseDataPollRunning());
    EXPECT_TRUE(takeWritten().isEmpty());
    EXPECT_EQ(dataLogging->loggingData().size(), 14);
    EXPECT_EQ(dataLogging->getActiveLoggingData().id, 54);
}

TEST_F(DataLoggingTest, SetupFrameCarriesMaskRateAndSamples)
{
    recording({20, 54, 24}, {54});
    device->setOnlineSamples(100);
    dataLogging->addMarkAnnotations(CropData(1, 1, 1, 1, QString(), 0, 54));
    dataLogging->callSetupCommand();
    EXPECT_EQ(takeWritten(), QStringList{withCs("471411000000020201000000000000000000")});
    EXPECT_TRUE(dataLogging->markAnnotations().isEmpty());

    // Without a rate there is no set-up frame to send.
    device->setOnlineRate(Rate());
    dataLogging->callSetupCommand();
    EXPECT_TRUE(takeWritten().isEmpty());
}

// Record turns the tools off at once; the experiment on screen (its rows and
// markers) gives way only once the device has taken the start, and a manual
// run then shows as columns.
TEST_F(DataLoggingTest, StartClearsTheToolsAndShowsColumnsAtTheManualRate)
{
    recording({54}, {54}, QStringLiteral("00"));
    device->addOnlineData(row(0, {{54, 3}}));
    dataLogging->setMarkActive(true);
    dataLogging->setBarNoteActive(true);
    dataLogging->addMarkAnnotations(CropData(1, 1, 1, 1, QString(), 0, 54));
    dataLogging->setLoggingChartTitle(QStringLiteral("kept"));
    DataLoggingView::generalFunctions(QStringLiteral("start"));
    scheduler->advance(10);
    // The set-up the dialog shows goes first, the start once that is answered.
    EXPECT_EQ(takeWritten(), (QStringList{withCs("471411000000010000000000000000000000"), withCs("471422")}));
    EXPECT_FALSE(dataLogging->markActive());
    EXPECT_FALSE(dataLogging->barNoteActive());
    EXPECT_EQ(device->onlineData().size(), 1) << "given up before the device took the start";
    EXPECT_EQ(dataLogging->markAnnotations().size(), 1);

    StatusFields started;
    started.mainMode = QStringLiteral("01");
    started.sensorsMask = QStringLiteral("0001");
    started.rateCode = QStringLiteral("00");
    started.samplesCode = QStringLiteral("00");
    parser->pushBuffer(started.frame());
    scheduler->advance(10);
    EXPECT_TRUE(device->onlineData().isEmpty());
    EXPECT_TRUE(dataLogging->markAnnotations().isEmpty());
    EXPECT_EQ(dataLogging->activeFunction(), "Bars");
    EXPECT_NE(dataLogging->loggingChartTitle(), "kept") << "titled by its start";

    DataLoggingView::generalFunctions(QStringLiteral("stop"));
    EXPECT_EQ(takeWritten(), QStringList{withCs("471433")});
    DataLoggingView::generalFunctions(QStringLiteral("setup"));
    EXPECT_TRUE(dataLogging->showSetupModal());
}

// Record sends the set-up the dialog shows: the experiment's columns that have
// a tile (not the microphone, 33), its rate, and the device's own number of
// samples where the experiment gives none (an opened file carries none).
TEST_F(DataLoggingTest, RecordSendsTheShownSetUpWithTheDevicesOwnPartsWhereTheExperimentGivesNone)
{
    recording({30, 33, 54}, {54, 33}, QStringLiteral("05"));
    ASSERT_EQ(device->onlineSamples(), 0);
    DeviceStatus status;
    status.rateCode = QStringLiteral("02");
    status.samplesCode = QStringLiteral("02");
    device->setDeviceStatus(status);
    const RecordingSetup::Setup shown = RecordingSetup::shown();
    EXPECT_EQ(shown.run, QList<qint64>{54});
    EXPECT_EQ(shown.rate.code, "05");
    EXPECT_EQ(shown.samples, 1000);

    DataLoggingView::generalFunctions(QStringLiteral("start"));
    scheduler->advance(10);
    EXPECT_EQ(takeWritten(), (QStringList{withCs("471411000000040502000000000000000000"), withCs("471422")}));
    // Without a rate of its own the experiment shows, and records at, the device's.
    device->setOnlineRate(Rate());
    EXPECT_EQ(RecordingSetup::shown().rate.code, "02");

    // The device records what it was told.
    StatusFields started;
    started.mainMode = QStringLiteral("01");
    started.sensorsMask = QStringLiteral("0004");
    started.rateCode = QStringLiteral("05");
    started.samplesCode = QStringLiteral("02");
    parser->pushBuffer(started.frame());
    scheduler->advance(10);
    EXPECT_EQ(device->onlineSensorsId(), QList<qint64>{54});
    EXPECT_EQ(device->onlineSamples(), 1000);
}

// Record on a page that shows a recorded experiment (one row, its own title),
// over a link whose device answers only what the test gives it: a status of
// main mode `mode` with event `event`, for sensor 54 at one a second.
class RecordStartTest : public DataLoggingTest {
protected:
    void SetUp() override
    {
        DataLoggingTest::SetUp();
        usb.onWrite = {};
        recording({54}, {54});
        device->addOnlineData(row(0, {{54, 3}}));
        dataLogging->setLoggingChartTitle(QStringLiteral("kept"));
        QObject::connect(dataLogging, &DataLoggingController::messageRequested, &listening,
                         [this](const QString &text, double) { messages.append(text); });
    }

    void status(const QString &mode, const QString &event = QStringLiteral("00"))
    {
        StatusFields s;
        s.mainMode = mode;
        s.eventCode = event;
        s.sensorsMask = QStringLiteral("0001");
        s.rateCode = QStringLiteral("02");
        feed(s.frame());
    }
    void feed(const QString &frame)
    {
        parser->pushBuffer(frame);
        scheduler->runDue();
    }

    // Idle statuses, one at a time, until the start has been written; false
    // when it never is.
    bool answerUntilTheStartIsWritten()
    {
        for (int i = 0; i < 4; ++i) {
            if (takeWritten().contains(start))
                return true;
            status(QStringLiteral("00"));
        }
        return takeWritten().contains(start);
    }

    void expectExperimentKept(const char *when)
    {
        EXPECT_EQ(device->onlineData().size(), 1) << when;
        EXPECT_EQ(dataLogging->loggingChartTitle(), "kept") << when;
    }

    // Taken: the run is the page's own, titled by its start.
    void expectRunTaken()
    {
        const QString startedAt = scheduler->currentDateTime().toString(QStringLiteral("HH:mm:ss, dd-MM-yyyy"));
        status(QStringLiteral("01"));
        EXPECT_FALSE(device->startBelief().awaited());
        EXPECT_TRUE(device->recordsRunOnScreen()) << "the run is the page's own, not one aside";
        EXPECT_TRUE(device->onlineData().isEmpty());
        EXPECT_EQ(dataLogging->loggingChartTitle(), startedAt);
        scheduler->advance(1500);
        status(QStringLiteral("01"));
        EXPECT_EQ(dataLogging->loggingChartTitle(), startedAt) << "a later status of the run keeps its title";
        EXPECT_TRUE(messages.isEmpty()) << messages.join(", ").toStdString();
    }

    const QString start = withCs(QStringLiteral("471422"));
    const QString statusRequest = withCs(QStringLiteral("471410"));
    QObject listening;
    QStringList messages;
};

// An idle status that comes after the start went out, but answers a request
// written before it, says nothing of the start: the set-up asked again while
// its answer was on its way, or a status the application asked before Record
// (and asked again). The walk asks the status; the device's recording status
// then makes the run the page's own.
struct LateAnswerCase {
    const char *name;
    bool statusAskedBefore;
    friend void PrintTo(const LateAnswerCase &c, std::ostream *os) { *os << c.name; }
};

class RecordStartLateAnswer : public RecordStartTest, public ::testing::WithParamInterface<LateAnswerCase> {};

TEST_P(RecordStartLateAnswer, DoesNotEndTheStart)
{
    // The device took a serial number: the application asks its status.
    if (GetParam().statusAskedBefore)
        feed(replyFrame(0x9b, QStringLiteral("00000000")));
    DataLoggingView::generalFunctions(QStringLiteral("start"));
    scheduler->runDue();
    // No answer yet: the request awaited is asked again.
    scheduler->advance(Helpers::kDefaultResponseTimerMs);
    ASSERT_TRUE(answerUntilTheStartIsWritten());
    status(QStringLiteral("00"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(", ").toStdString();
    EXPECT_TRUE(device->startBelief().awaited());
    expectExperimentKept("after the late answer");
    EXPECT_EQ(takeWritten(), QStringList{statusRequest}) << "the walk asks the status; the start goes once";
    expectRunTaken();
    EXPECT_FALSE(takeWritten().contains(start));
}

INSTANTIATE_TEST_SUITE_P(Requests, RecordStartLateAnswer,
                         ::testing::Values(LateAnswerCase{"SetUpAskedTwice", false},
                                           LateAnswerCase{"StatusAskedBeforeRecordAndAskedTwice", true}),
                         [](const auto &info) { return std::string(info.param.name); });

// The answer to the status the walk asked after the start reports the device
// idle: the start is over, said (or, when a full memory refused it, that is
// what is said), and the experiment on the page stays whole.
struct RefusalCase {
    const char *name;
    const char *startAnswerEvent;
    QStringList saidFirst;
    QStringList saidAtTheEnd;
    friend void PrintTo(const RefusalCase &c, std::ostream *os) { *os << c.name; }
};

class RecordStartRefused : public RecordStartTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RecordStartRefused, ByTheStatusTheWalkAsksAfterTheStart)
{
    const RefusalCase &c = GetParam();
    DataLoggingView::generalFunctions(QStringLiteral("start"));
    scheduler->runDue();
    ASSERT_TRUE(answerUntilTheStartIsWritten());
    status(QStringLiteral("00"), QString::fromLatin1(c.startAnswerEvent));
    EXPECT_EQ(messages, c.saidFirst) << "the start's own answer may come before a late one";
    EXPECT_EQ(takeWritten(), QStringList{statusRequest});
    status(QStringLiteral("00"));
    EXPECT_EQ(messages, c.saidAtTheEnd);
    EXPECT_FALSE(device->startBelief().awaited());
    expectExperimentKept("after the refusal");
    EXPECT_FALSE(device->recordsRunOnScreen());
}

INSTANTIATE_TEST_SUITE_P(Answers, RecordStartRefused,
                         ::testing::Values(RefusalCase{"Idle", "00", {}, {"The device did not start recording."}},
                                           RefusalCase{"MemoryFull", "24", {"Memory full"}, {"Memory full"}}),
                         [](const auto &info) { return std::string(info.param.name); });

// The start's answer comes only after its resends gave up: the walk asked the
// status meanwhile, and the recording status makes the run the page's own,
// titled by its start, with nothing said.
TEST_F(RecordStartTest, AStartAnsweredAfterItsResendsGaveUpIsThePagesRun)
{
    DataLoggingView::generalFunctions(QStringLiteral("start"));
    scheduler->runDue();
    ASSERT_TRUE(answerUntilTheStartIsWritten());
    scheduler->advance((ResponseTimer::kMaxResends + 1) * Helpers::kDefaultResponseTimerMs);
    EXPECT_EQ(takeWritten(), QStringList(ResponseTimer::kMaxResends, start) + QStringList{statusRequest});
    EXPECT_TRUE(messages.isEmpty()) << messages.join(", ").toStdString();
    expectExperimentKept("after the resends");
    expectRunTaken();
}

// A valid frame that answers nothing (here the device's clock, sent unasked)
// ends the response timer's wait while the start's answer is lost: the
// resends stop, and their giving up never comes. The start's own limit, from
// its write, asks the status, and its answer decides: the device records (the
// run is the page's own), or is idle (the start is over, said). A check whose
// answer is lost the same way ends the start at its own limit, said. Record
// is never left awaiting its start.
struct StrayFrameCase {
    const char *name;
    const char *checkAnswer; // the mode the check's answer reports; none: lost too
    friend void PrintTo(const StrayFrameCase &c, std::ostream *os) { *os << c.name; }
};

class RecordStartStrayFrame : public RecordStartTest, public ::testing::WithParamInterface<StrayFrameCase> {};

TEST_P(RecordStartStrayFrame, TheStartsOwnLimitAsksTheStatusAndActsOnIt)
{
    const StrayFrameCase &c = GetParam();
    const QString stray = replyFrame(0x6d, QStringLiteral("000000000000"));
    DataLoggingView::generalFunctions(QStringLiteral("start"));
    scheduler->runDue();
    ASSERT_TRUE(answerUntilTheStartIsWritten());
    feed(stray);
    scheduler->advance(StartBelief::kAnswerLimitMs - 1);
    EXPECT_TRUE(takeWritten().isEmpty()) << "the stray frame ended the start's resends";
    EXPECT_TRUE(device->startBelief().awaited());
    scheduler->advance(1);
    ASSERT_EQ(takeWritten(), QStringList{statusRequest}) << "the start's limit asks the status";
    expectExperimentKept("while the check is awaited");
    if (c.checkAnswer && QLatin1String(c.checkAnswer) == QLatin1String("01")) {
        expectRunTaken();
        return;
    }
    if (c.checkAnswer) {
        status(QString::fromLatin1(c.checkAnswer));
    } else {
        feed(stray);
        scheduler->advance(StartBelief::kAnswerLimitMs - 1);
        EXPECT_TRUE(messages.isEmpty()) << messages.join(", ").toStdString();
        EXPECT_TRUE(device->startBelief().awaited());
        scheduler->advance(1);
    }
    EXPECT_EQ(messages, QStringList{"The device did not start recording."});
    EXPECT_FALSE(device->startBelief().awaited()) << "Record is offered again";
    EXPECT_TRUE(takeWritten().isEmpty());
    expectExperimentKept("after the start ended");
    EXPECT_FALSE(device->recordsRunOnScreen());
}

INSTANTIATE_TEST_SUITE_P(CheckAnswers, RecordStartStrayFrame,
                         ::testing::Values(StrayFrameCase{"Recording", "01"}, StrayFrameCase{"Idle", "00"},
                                           StrayFrameCase{"LostToo", nullptr}),
                         [](const auto &info) { return std::string(info.param.name); });

// A rate the set-up dialog does not offer is shown as none: Record then sends
// nothing and opens the dialog with a word asking for a rate.
TEST_F(DataLoggingTest, RecordAsksForARateTheDialogDoesNotOffer)
{
    const struct {
        const char *why;
        QList<qint64> run;
        QString rate;
    } cases[] = {
        {"1000 a second", {54}, QStringLiteral("06")},
        {"manual for two sensors", {54, 30}, QStringLiteral("00")},
        {"no rate", {54}, QString()},
    };
    QStringList messages;
    QObject::connect(dataLogging, &DataLoggingController::messageRequested,
                     [&](const QString &text, double) { messages.append(text); });
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        recording({30, 54}, c.run, c.rate);
        dataLogging->setShowSetupModal(false);
        messages.clear();
        takeWritten();
        DataLoggingView::generalFunctions(QStringLiteral("start"));
        scheduler->advance(10);
        EXPECT_TRUE(takeWritten().isEmpty());
        EXPECT_TRUE(dataLogging->showSetupModal());
        EXPECT_EQ(messages, QStringList{"Select rate"});
    }
}

TEST_F(DataLoggingTest, LineChartXRangeGrowsByTheStepsOfTheRate)
{
    recording({54}, {54});
    dataLogging->setLineChartMaximumX(0);
    scheduler->runDue();
    EXPECT_EQ(dataLogging->lineChartMaximumX(), 100);
    dataLogging->setLineChartMaximumX(130);
    scheduler->runDue();
    EXPECT_EQ(dataLogging->lineChartMaximumX(), 120);
    dataLogging->setLineChartMaximumX(50, true);
    scheduler->runDue();
    EXPECT_EQ(dataLogging->lineChartMaximumX(), 140);

    // Fast rates grow on a 50 ms timer until the device is idle.
    device->setOnlineRate(CommonFunctions::getRate(QStringLiteral("05")));
    device->setMainMode(QStringLiteral("01"));
    dataLogging->resetLineChartMaximumX();
    dataLogging->setLineChartMaximumX(250);
    scheduler->advance(50);
    EXPECT_EQ(dataLogging->lineChartMaximumX(), 260);
    dataLogging->setLineChartMaximumX(270);
    scheduler->advance(50);
    EXPECT_EQ(dataLogging->lineChartMaximumX(), 280);
    device->setMainMode(QStringLiteral("00"));
    scheduler->advance(50);
    dataLogging->setLineChartMaximumX(1000);
    EXPECT_EQ(dataLogging->lineChartMaximumX(), 280);
    scheduler->advance(50);
    EXPECT_EQ(dataLogging->lineChartMaximumX(), 1000);

    device->setOnlineRate(CommonFunctions::getRate(QStringLiteral("03")));
    dataLogging->setLineChartMaximumXAccordingSamples(50);
    EXPECT_EQ(dataLogging->lineChartMaximumX(), 10);
    dataLogging->setLineMinMaxX(2, 8);
    EXPECT_TRUE(dataLogging->isCroped());
    dataLogging->resetLineChartMaximumX();
    EXPECT_FALSE(dataLogging->isCroped());
}

TEST_F(DataLoggingTest, ColumnChartXMaximumHasAFloorOfThirteenColumns)
{
    struct Case {
        const char *rate;
        double columns;
        double max;
    };
    dataLogging->setForceSamplesMode(QStringLiteral("second"));
    for (const Case &c : {Case{"03", 5, 1.3}, Case{"01", 20, 1200}, Case{"01", 12, 780}, Case{"00", 40, 40}}) {
        device->setOnlineRate(CommonFunctions::getRate(QString::fromLatin1(c.rate)));
        dataLogging->setBarChartMaximumX(c.columns);
        scheduler->runDue();
        EXPECT_DOUBLE_EQ(dataLogging->barChartMaximumX(), c.max) << c.rate << " " << c.columns;
    }
    // Without a forced unit the value is converted into the automatic unit.
    dataLogging->setForceSamplesMode(QString());
    device->setOnlineRate(CommonFunctions::getRate(QStringLiteral("01")));
    dataLogging->setBarChartMaximumX(20);
    scheduler->runDue();
    EXPECT_DOUBLE_EQ(dataLogging->barChartMaximumX(), 1200.0 / 3600);
}

TEST_F(DataLoggingTest, TimeUnitFollowsTheRateAndTheForcedUnit)
{
    device->setOnlineRate(CommonFunctions::getRate(QStringLiteral("02")));
    EXPECT_EQ(dataLogging->samplesMode(600), "second");
    EXPECT_EQ(dataLogging->samplesMode(601), "minute");
    EXPECT_EQ(dataLogging->samplesMode(18001), "hour");
    EXPECT_DOUBLE_EQ(dataLogging->convertXBySamplesMode(10000, 30), 0.5);
    EXPECT_DOUBLE_EQ(dataLogging->convertNumBySamplesMode(599.9), 599.9);
    device->setOnlineRate(CommonFunctions::getRate(QStringLiteral("01")));
    EXPECT_EQ(dataLogging->samplesMode(300), "minute");
    EXPECT_EQ(dataLogging->samplesMode(301), "hour");
    device->setOnlineRate(Rate());
    EXPECT_EQ(dataLogging->samplesMode(5), "");
    EXPECT_DOUBLE_EQ(dataLogging->convertNumBySamplesMode(7200), 2);
    dataLogging->setForceSamplesMode(QStringLiteral("minute"));
    EXPECT_DOUBLE_EQ(dataLogging->convertNumBySamplesMode(120), 2);
}

TEST_F(DataLoggingTest, ResetsForADownloadAndForAClearDiffer)
{
    recording({54, 21}, {21, 54});
    dataLogging->setColorLoggingDataById(54, QStringLiteral("#123456"));
    dataLogging->setLoggingChartTitle(QStringLiteral("mine"));
    dataLogging->setActiveFunction(QStringLiteral("Table"));
    dataLogging->addRegressionList(Regression{});
    dataLogging->addPredictionData(row(1, {}));

    dataLogging->clearExp();
    scheduler->runDue();
    EXPECT_EQ(series(54).color, "#123456");
    EXPECT_EQ(dataLogging->loggingChartTitle(), "mine");
    EXPECT_EQ(dataLogging->activeFunction(), "Table");
    EXPECT_TRUE(dataLogging->regressionList().isEmpty());
    EXPECT_TRUE(dataLogging->predictionData().isEmpty());
    EXPECT_FALSE(dataLogging->isAfterDownload());

    dataLogging->resetForDownloadExp();
    EXPECT_FALSE(dataLogging->isAfterDownload()); // deferred
    scheduler->runDue();
    EXPECT_TRUE(dataLogging->isAfterDownload());
    EXPECT_EQ(series(54).color, "#D679B3");
    EXPECT_EQ(dataLogging->loggingChartTitle(), "New experiment");
    EXPECT_EQ(dataLogging->activeFunction(), "Line");
    EXPECT_EQ(dataLogging->getActiveLoggingData().id, 21);
    EXPECT_TRUE(dataLogging->isAfterBarDownload());
}

TEST_F(DataLoggingTest, DefaultSeriesTable)
{
    const auto list = DataLoggingController::getDefaultLoggingDataArray();
    ASSERT_EQ(list.size(), 14);
    EXPECT_EQ(list[2].id, 24);
    EXPECT_EQ(list[2].barColor, "#FD9A9E");
    EXPECT_EQ(list[3].maxY, 3.3);
    EXPECT_EQ(list[8].maxY, 3); // voltages start at 3 V in data logging
    EXPECT_EQ(list[13].minY, -1100);
    EXPECT_EQ(list[13].barMaxY, 1100);
    for (const auto &s : list)
        EXPECT_TRUE(s.isCalculateRange && s.isBarCalculateRange && s.isVisible && !s.isActive);
}

// The set-up dialog sends each choice as it is made; the device's status
// replies that come after (the answer to an earlier choice, a poll asked before
// the last one) report an older set-up. Record records the last choice, which
// the dialog still shows; a new connection takes the device's own set-up again.
TEST_F(DataLoggingTest, RecordRecordsTheLastChoiceWhateverOlderStatusRepliesArrive)
{
    parser->pushBuffer(sensorIdsReply({30, 21, 54}));
    StatusFields own; // the device's own set-up: every sensor, 1 a second, 100 samples
    parser->pushBuffer(own.frame());
    scheduler->advance(10);
    ASSERT_EQ(RecordingSetup::shown().samples, 100);

    // The dialog's choices: 25 a second, then 1000 samples.
    device->setOnlineRate(CommonFunctions::getRate(QStringLiteral("04")));
    dataLogging->callSetupCommand();
    device->setOnlineSamples(1000);
    dataLogging->callSetupCommand();
    scheduler->advance(10);
    takeWritten();

    StatusFields firstAnswer = own;
    firstAnswer.rateCode = QStringLiteral("04");
    for (const StatusFields &older : {own, firstAnswer}) {
        parser->pushBuffer(older.frame());
        scheduler->advance(10);
    }
    const RecordingSetup::Setup chosen{{30, 21, 54}, CommonFunctions::getRate(QStringLiteral("04")), 1000};
    EXPECT_EQ(RecordingSetup::shown().samples, 1000) << "the dialog still shows the last choice";

    DataLoggingView::generalFunctions(QStringLiteral("start"));
    scheduler->advance(10);
    EXPECT_EQ(takeWritten(), (QStringList{RecordingSetup::frame(chosen)->toLower(), withCs("471422")}));
    scheduler->advance(1);
    DataLoggingView::generalFunctions(QStringLiteral("stop"));
    scheduler->advance(10);

    // A re-plugged device with nothing recorded on screen: its set-up is the experiment's.
    device->resetOnlineData();
    device->clearForNewConnection();
    device->setDevice(QStringLiteral("device"), QStringLiteral("Velmora"), QStringLiteral("USB"));
    parser->pushBuffer(sensorIdsReply({30, 21, 54}));
    parser->pushBuffer(own.frame());
    scheduler->advance(10);
    EXPECT_EQ(RecordingSetup::shown().samples, 100);
    EXPECT_EQ(device->onlineRate().code, "02");
}

// The set-up told holds against older statuses only until the device reports
// it: then the dialog follows the device again, so a rate changed on the device
// itself shows and is what Record records. A choice the device never reports
// (refused, clipped) gives way to the device's status after a while.
TEST_F(DataLoggingTest, TheSetUpShownFollowsTheDeviceOnceItReportsTheChoice)
{
    parser->pushBuffer(sensorIdsReply({30, 21, 54}));
    StatusFields own; // every sensor, 1 a second, 100 samples
    parser->pushBuffer(own.frame());
    scheduler->advance(10);
    const Rate oneASecond = CommonFunctions::getRate(QStringLiteral("02"));
    const Rate twentyFive = CommonFunctions::getRate(QStringLiteral("04"));

    device->setOnlineRate(twentyFive);
    dataLogging->callSetupCommand();
    StatusFields answer = own;
    answer.rateCode = QStringLiteral("04");
    parser->pushBuffer(answer.frame());
    scheduler->advance(10);
    EXPECT_EQ(RecordingSetup::shown().rate.code, "04");

    // 1 a second chosen on the device: its next status says so.
    parser->pushBuffer(own.frame());
    scheduler->advance(10);
    EXPECT_EQ(RecordingSetup::shown().rate.code, "02");
    takeWritten();
    DataLoggingView::generalFunctions(QStringLiteral("start"));
    scheduler->advance(10);
    const RecordingSetup::Setup shown{{30, 21, 54}, oneASecond, 100};
    EXPECT_EQ(takeWritten().value(0), RecordingSetup::frame(shown)->toLower());

    // 25 a second again, which the device refuses: its statuses keep saying
    // 1 a second, older than the choice at first, the device's own after a while.
    device->setOnlineRate(twentyFive);
    dataLogging->callSetupCommand();
    parser->pushBuffer(own.frame());
    scheduler->advance(10);
    EXPECT_EQ(RecordingSetup::shown().rate.code, "04");
    scheduler->advance(DeviceController::kSetupToldBoundMs);
    parser->pushBuffer(own.frame());
    scheduler->advance(10);
    EXPECT_EQ(RecordingSetup::shown().rate.code, "02");
}

} // namespace
} // namespace brenlow::test
