#include "support/ModeFixture.h"
#include "support/QtPrinters.h"
#include "support/Replies.h"

#include "datalogging/actions/DownloadModal.h"
#include "protocol/CommonFunctions.h"
#include "protocol/Sensors.h"
#include "device/replies/Talvane.h"
#include "settings/FormatError.h"

#include <nlohmann/json.hpp>

namespace brenlow::test {
namespace {

using DataLoggingStoreTest = ModeFixture;

CropData marker(qint64 id, double x) { return CropData(x, x, x, 1, QString(), id, 54); }

TEST_F(DataLoggingStoreTest, MarkersAreComparedWithTheFirstOnly)
{
    dataLogging->addMarkAnnotations(marker(0, 1));
    dataLogging->addMarkAnnotations(marker(1, 1));
    EXPECT_EQ(dataLogging->markAnnotations().size(), 1);
    dataLogging->addMarkAnnotations(marker(1, 2));
    dataLogging->addMarkAnnotations(marker(2, 2));
    EXPECT_EQ(dataLogging->markAnnotations().size(), 3);

    // Replacement waits for the next turn; removal takes every entry with the id.
    CropData moved = marker(1, 5);
    dataLogging->editMarkAnnotations(moved);
    EXPECT_EQ(dataLogging->markAnnotations()[1].x, 2);
    scheduler->runDue();
    EXPECT_EQ(dataLogging->markAnnotations()[1].x, 5);
    dataLogging->addMarkAnnotations(marker(1, 7));
    dataLogging->removeMarkerItem(1);
    EXPECT_EQ(dataLogging->markAnnotations().size(), 2);
}

TEST_F(DataLoggingStoreTest, LockingNumbersTheLockedMarkers)
{
    dataLogging->addMarkAnnotations(marker(0, 1));
    dataLogging->addMarkAnnotations(marker(1, 2));
    dataLogging->lockMarkerItem(0);
    dataLogging->lockMarkerItem(1);
    ASSERT_EQ(dataLogging->stayMarkAnnotations().size(), 2);
    EXPECT_EQ(dataLogging->stayMarkAnnotations()[0].id, 0);
    EXPECT_EQ(dataLogging->stayMarkAnnotations()[1].id, 1);
    EXPECT_EQ(dataLogging->stayMarkAnnotations()[1].x, 2);
    EXPECT_TRUE(dataLogging->markAnnotations().isEmpty());

    // A copy at the first locked marker's x is refused, the marker still goes.
    dataLogging->addMarkAnnotations(marker(0, 1));
    dataLogging->lockMarkerItem(0);
    EXPECT_TRUE(dataLogging->markAnnotations().isEmpty());
    EXPECT_EQ(dataLogging->stayMarkAnnotations().size(), 2);
    dataLogging->lockMarkerItem(9); // no such marker
    EXPECT_EQ(dataLogging->stayMarkAnnotations().size(), 2);
}

TEST_F(DataLoggingStoreTest, PredictionsStaySortedAndAreShownWhileDrawnOrWithoutSamples)
{
    for (qint64 sample : {5, 2, 9, 2}) {
        OnlineData row;
        row.sampleNumber = sample;
        row.data.append(SensorData());
        row.data.setValue(0, double(dataLogging->predictionData().size()));
        dataLogging->addPredictionData(row);
    }
    const auto &rows = dataLogging->predictionData();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].sampleNumber, 2);
    EXPECT_EQ(rows[0].data[0].value, 3.0); // the second row given for sample 2
    EXPECT_EQ(rows[2].sampleNumber, 9);

    EXPECT_TRUE(dataLogging->showPredictionCoordinates());
    OnlineData recorded;
    recorded.sampleNumber = 0;
    device->addOnlineData(recorded);
    EXPECT_FALSE(dataLogging->showPredictionCoordinates());
    device->setMainMode(QStringLiteral("01"));
    EXPECT_TRUE(dataLogging->showPredictionCoordinates());

    // Switching the mode on clears the experiment; off drops the drawing.
    dataLogging->setPredictionEditActive();
    EXPECT_TRUE(dataLogging->predictionEditActive());
    EXPECT_TRUE(device->onlineData().isEmpty());
    dataLogging->addPredictionData(recorded);
    dataLogging->setPredictionEditActive();
    EXPECT_TRUE(dataLogging->predictionData().isEmpty());
}

TEST_F(DataLoggingStoreTest, ToolModesExcludeTheirPartner)
{
    dataLogging->setNoteActive(true);
    dataLogging->setMarkActive(true);
    EXPECT_TRUE(dataLogging->markActive());
    EXPECT_FALSE(dataLogging->noteActive());
    dataLogging->setNoteActive(true);
    dataLogging->setMarkActive(false);
    EXPECT_TRUE(dataLogging->noteActive());
    dataLogging->setBarNoteActive(true);
    dataLogging->setMarkBarActive(true);
    EXPECT_FALSE(dataLogging->barNoteActive());
}

TEST_F(DataLoggingStoreTest, ColumnNotesFollowAnEditOfTheirSample)
{
    device->setOnlineRate(CommonFunctions::getRate(QStringLiteral("02")));
    NoteData onSample2;
    onSample2.id = 1;
    onSample2.x = 3.0;
    onSample2.lineId = 54;
    NoteData rounded = onSample2;
    rounded.id = 2;
    rounded.x = 2.4999996;
    NoteData otherSeries = onSample2;
    otherSeries.id = 3;
    otherSeries.lineId = 21;
    NoteData otherSample = onSample2;
    otherSample.id = 4;
    otherSample.x = 5;
    for (const auto &n : {onSample2, rounded, otherSeries, otherSample})
        dataLogging->AddBarNoteAnnotations(n);

    OnlineData edited;
    edited.sampleNumber = 2;
    edited.data.append(Sensors::getSensorData(54));
    edited.data.setValue(0, 42);
    dataLogging->onEditedOnlineDataValue(edited);
    const auto &notes = dataLogging->barNoteAnnotations();
    EXPECT_EQ(notes[0].y, 42);
    EXPECT_EQ(notes[1].y, 42);
    EXPECT_EQ(notes[2].y, 0);
    EXPECT_EQ(notes[3].y, 0);

    // At the manual rate no note has a sample to follow.
    device->setOnlineRate(CommonFunctions::getRate(QStringLiteral("00")));
    edited.data.setValue(0, 7);
    dataLogging->onEditedOnlineDataValue(edited);
    EXPECT_EQ(notes[0].y, 42);
}

TEST_F(DataLoggingStoreTest, OpeningADialogClosesTheOthers)
{
    dataLogging->setShowBarNoteModal(4, true);
    dataLogging->setShowTitleModal(true);
    EXPECT_TRUE(dataLogging->showTitleModal());
    EXPECT_EQ(dataLogging->showBarNoteModal(), ShowLineNoteModal::closed());

    dataLogging->setShowLineNoteModal(5, true);
    dataLogging->setShowMarkerModal(1, true);
    EXPECT_EQ(dataLogging->showMarkerModal(), (ShowMarkerModal{1, true}));
    EXPECT_EQ(dataLogging->showLineNoteModal(), ShowLineNoteModal::closed());
    EXPECT_FALSE(dataLogging->showTitleModal());

    dataLogging->setShowMarkerBarModal(3);
    EXPECT_EQ(dataLogging->showMarkerBarModal(), (ShowMarkerModal{3, false}));
    EXPECT_EQ(dataLogging->showMarkerModal(), ShowMarkerModal::closed());

    dataLogging->setShowAverageDataModal(true);
    dataLogging->setShowDownloadModal(false);
    EXPECT_FALSE(dataLogging->showAverageDataModal());

    dataLogging->setShowLegendModal(true);
    dataLogging->resetAllModals();
    EXPECT_FALSE(dataLogging->showLegendModal());
}

TEST_F(DataLoggingStoreTest, RecordsKeepTheirFileForms)
{
    const Regression r{1700000000000, 54, 0.5, -2, 1, 2, 3, -1.5, -1, -0.5, QStringLiteral("y = 0.5x - 2")};
    const auto text = Json::encode(r.toJson());
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, R"({"id":1700000000000,"lineId":54,"a":0.5,"b":-2.0,"startX":1.0,"middleX":2.0,"endX":3.0,)"
                     R"("startY":-1.5,"middleY":-1.0,"endY":-0.5,"str":"y = 0.5x - 2"})");
    EXPECT_EQ(Regression::fromJson(nlohmann::ordered_json::parse(text->toStdString())), r);
    auto integerSlope = nlohmann::ordered_json::parse(text->toStdString());
    integerSlope["a"] = 1;
    EXPECT_THROW(Regression::fromJson(integerSlope), FormatError);

    const CropData empty;
    EXPECT_EQ(CropData::fromJson(nlohmann::ordered_json::parse(Json::encode(empty.toJson())->toStdString())), empty);
}

class DownloadTest : public ModeFixture {
protected:
    void storedExperiments(int count, int listed)
    {
        DeviceStatus status;
        status.experimentsCount = count;
        device->setDeviceStatus(status);
        device->clearExperimentsInfo();
        for (int i = 0; i < listed; ++i)
            device->addExperimentInfo(info(i));
    }
    static ExperimentInformation info(int i)
    {
        ExperimentInformation entry;
        entry.expNum = i + 1;
        entry.expNumHex = QStringLiteral("0%1").arg(i + 1);
        return entry;
    }
    // The device's status reply, counting `count` experiments.
    void statusCounting(int count)
    {
        DeviceStatus status;
        status.experimentsCount = count;
        device->setDeviceStatus(status);
    }
    // The dialog's opening, answered by a device holding `count` experiments:
    // its list entries, then the status that counts them.
    void listRead(int count)
    {
        dataLogging->setShowDownloadModal(true);
        DownloadModal::initState();
        scheduler->advance(10); // the status request answered
        for (int i = 0; i < count; ++i)
            device->addExperimentInfo(info(i));
        statusCounting(count);
        takeWritten();
    }
};

// Every opening asks for the list and then for the status, whose count, read
// after the list's entries, says when the list is whole: a list held from an
// earlier opening, or the entries that came before that status, are not read.
TEST_F(DownloadTest, EveryOpeningReadsTheListAndItsCountAfresh)
{
    storedExperiments(2, 2);
    dataLogging->setShowDownloadModal(true);
    DownloadModal::initState();
    EXPECT_EQ(takeWritten(), (QStringList{withCs("471445"), withCs("471410")}));
    EXPECT_TRUE(device->experimentsInfo().isEmpty());
    EXPECT_FALSE(dataLogging->downloadListRead());
    // Two entries of the device's three, and the count held from before matches them.
    device->addExperimentInfo(info(0));
    device->addExperimentInfo(info(1));
    EXPECT_FALSE(dataLogging->downloadListRead()) << "no status read since the list was asked for";
    device->addExperimentInfo(info(2));
    statusCounting(3);
    EXPECT_TRUE(dataLogging->downloadListRead());

    // Closed, the list read counts no more.
    dataLogging->setShowDownloadModal(false);
    EXPECT_FALSE(dataLogging->downloadListRead());
}

TEST_F(DownloadTest, IncompleteListIsAskedForAndResentOnce)
{
    storedExperiments(3, 1);
    dataLogging->setShowDownloadModal(true);
    DownloadModal::initState();
    EXPECT_TRUE(device->experimentsInfo().isEmpty());
    EXPECT_EQ(takeWritten(), (QStringList{withCs("471445"), withCs("471410")}));
    scheduler->advance(1); // the status request answered

    scheduler->advance(2998);
    EXPECT_TRUE(takeWritten().isEmpty());
    scheduler->advance(1);
    EXPECT_EQ(takeWritten(), QStringList{withCs("471448")});
    EXPECT_EQ(dataLogging->downloadListRetryCount(), 1);
    EXPECT_FALSE(dataLogging->downloadListFailed());
    scheduler->advance(6000);
    EXPECT_TRUE(takeWritten().isEmpty());
    // No status answered the resend: the list is said not to be read, and
    // asking again starts afresh.
    EXPECT_TRUE(dataLogging->downloadListFailed());
    DownloadModal::initState();
    EXPECT_FALSE(dataLogging->downloadListFailed());
    EXPECT_EQ(takeWritten(), (QStringList{withCs("471445"), withCs("471410")}));

    // The list whole by the time the timer ticks: nothing more.
    scheduler->advance(1);
    device->addExperimentInfo(info(0));
    statusCounting(1);
    scheduler->advance(3000);
    EXPECT_TRUE(takeWritten().isEmpty());

    // Asked for and closed before its timer ticks: nothing of it is written
    // after the dialog went.
    DownloadModal::initState();
    takeWritten();
    dataLogging->setShowDownloadModal(false);
    scheduler->advance(10000);
    EXPECT_TRUE(takeWritten().isEmpty());
}

TEST_F(DownloadTest, DownloadNeedsASelectedRow)
{
    listRead(2);
    dataLogging->addMarkAnnotations(marker(0, 1));
    dataLogging->setLoggingChartTitle(QStringLiteral("13:07:09, 05-03-2024"));
    // No row selected: the page keeps its experiment.
    DownloadModal::downloadExp();
    EXPECT_EQ(dataLogging->markAnnotations().size(), 1);
    EXPECT_EQ(dataLogging->loggingChartTitle(), "13:07:09, 05-03-2024");
    EXPECT_TRUE(takeWritten().isEmpty());

    DownloadModal::selectRow(1);
    EXPECT_EQ(dataLogging->downloadGridIndex(), 1);
    Talvane::downloadComplete() = true;
    DownloadModal::downloadExp();
    EXPECT_EQ(takeWritten(), QStringList{withCs("47144402")});
    EXPECT_TRUE(dataLogging->isOnDownloading());
    EXPECT_FALSE(Talvane::downloadComplete());
    // The page keeps its experiment until the device starts the transfer;
    // then it is cleared for the download, the run's title with it.
    EXPECT_EQ(dataLogging->markAnnotations().size(), 1);
    EXPECT_EQ(dataLogging->loggingChartTitle(), "13:07:09, 05-03-2024");
    StatusFields started;
    started.eventCode = QStringLiteral("44");
    started.experimentsCount = QStringLiteral("02");
    parser->pushBuffer(started.frame());
    scheduler->advance(10);
    EXPECT_TRUE(dataLogging->markAnnotations().isEmpty());
    EXPECT_EQ(dataLogging->loggingChartTitle(), "New experiment");
    DownloadModal::downloadExp(); // ignored while downloading
    EXPECT_TRUE(takeWritten().isEmpty());

    // Closing the dialog forgets the selection.
    dataLogging->setShowDownloadModal(false);
    EXPECT_EQ(dataLogging->downloadExpNum(), "");
    EXPECT_EQ(dataLogging->downloadGridIndex(), -1);
    EXPECT_FALSE(dataLogging->isOnDownloading());
}

TEST_F(DownloadTest, ExperimentNumberFromTheDeviceMustBeOneHexByte)
{
    storedExperiments(1, 1);
    dataLogging->setDownloadExpNum(QStringLiteral("0g"));
    DownloadModal::downloadExp();
    EXPECT_TRUE(takeWritten().isEmpty());
    EXPECT_FALSE(dataLogging->isOnDownloading());
}

TEST_F(DownloadTest, ClearLastWaitsForTheDeviceAndClearAllCloses)
{
    listRead(0);
    DownloadModal::clearLast();
    DownloadModal::clearAll();
    EXPECT_TRUE(takeWritten().isEmpty());
    dataLogging->setShowDownloadModal(false);

    // A list not read at this opening (held from before, or still coming) is
    // never cleared.
    storedExperiments(2, 2);
    dataLogging->setShowDownloadModal(true);
    DownloadModal::clearLast();
    DownloadModal::clearAll();
    EXPECT_TRUE(takeWritten().isEmpty());
    dataLogging->setShowDownloadModal(false);

    listRead(2);
    DownloadModal::selectRow(1);
    int otherWaitCalls = 0;
    MyApp::to().eventHandler.subscribe([&](const EventArgs &) { ++otherWaitCalls; }); // another screen's wait
    DownloadModal::clearLast();
    EXPECT_EQ(takeWritten(), (QStringList{withCs("471488"), withCs("471410")})) << "the status shows the new count";
    EXPECT_TRUE(dataLogging->isOnRemoveDownload());
    MyApp::to().eventHandler.raise();
    EXPECT_EQ(device->experimentsInfo().size(), 1);
    EXPECT_FALSE(dataLogging->isOnRemoveDownload());
    EXPECT_EQ(dataLogging->downloadGridIndex(), -1);
    // The wait removed only itself: the other screen's wait ran and still waits.
    EXPECT_EQ(otherWaitCalls, 1);
    EXPECT_EQ(MyApp::to().eventHandler.handlerCount(), 1u);
    MyApp::to().eventHandler.clear();
    statusCounting(1);

    DownloadModal::clearAll();
    EXPECT_EQ(takeWritten(), QStringList{withCs("471499")});
    EXPECT_TRUE(device->experimentsInfo().isEmpty());
    EXPECT_FALSE(dataLogging->showDownloadModal());
}

TEST_F(DownloadTest, UnconfirmedClearLastGivesUpAndAsksForTheListAgain)
{
    listRead(2);
    DownloadModal::clearLast();
    EXPECT_EQ(takeWritten(), (QStringList{withCs("471488"), withCs("471410")})) << "the status shows the new count";
    scheduler->advance(DownloadModal::kClearLastTimeoutMs - 1);
    EXPECT_TRUE(dataLogging->isOnRemoveDownload());
    scheduler->advance(1);
    EXPECT_FALSE(dataLogging->isOnRemoveDownload());
    EXPECT_TRUE(MyApp::to().eventHandler.isEmpty());
    EXPECT_TRUE(device->experimentsInfo().isEmpty());
    EXPECT_EQ(takeWritten(), (QStringList{withCs("471445"), withCs("471410")}));
    dataLogging->setShowDownloadModal(false);

    // Confirmed in time: the time-out finds nothing to undo.
    listRead(2);
    DownloadModal::clearLast();
    // The status that shows one experiment fewer.
    MyApp::to().eventHandler.raise();
    statusCounting(1);
    takeWritten();
    scheduler->advance(DownloadModal::kClearLastTimeoutMs);
    EXPECT_EQ(device->experimentsInfo().size(), 1);
    EXPECT_TRUE(takeWritten().isEmpty());
}

} // namespace
} // namespace brenlow::test
