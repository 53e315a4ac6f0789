// The data-logging page and its router of toolbar actions, offscreen in
// virtual time.

#include "ScreensFixture.h"

#include "datalogging/actions/DataLoggingView.h"
#include "datalogging/file/ExperimentFile.h"
#include "datalogging/file/FileSaveHelper.h"
#include "datalogging/screens/DataLoggingToolbar.h"
#include "datalogging/screens/SplineChart.h"
#include "datalogging/screens/ToolbarActions.h"
#include "shell/header/HeaderUsbBluetooth.h"
#include "shell/widgets/ActivitySpinner.h"
#include "shell/widgets/MessageBar.h"
#include "support/QtPrinters.h"
#include "support/Replies.h"
#include "support/UserInput.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QStackedWidget>
#include <QTest>

namespace brenlow::test {
namespace {

using Page = ScreensFixture;

// Fills the text and the code from the same string, so a test names a rate once. The tests pair
// "00" with 0, "02" with 1 and "03" with 0.1; the joining test tells two rates apart this way.
Rate rate(const QString &code, double seconds)
{
    Rate r;
    r.value = seconds;
    r.str = code;
    r.code = code;
    return r;
}

TEST_F(Page, WithoutDeviceTheFullPageShowsAtOnceAndNoPollRuns)
{
    device->clearDevice();
    dataLogging->setLoggingChartTitle(QStringLiteral("Boiling water"));
    // Read before the page opens, because the entry itself raises it. Comparing with exactly one
    // more also catches an entry that resets the charts twice, and does not depend on where the
    // counter started.
    const int generation = dataLogging->chartGeneration();
    auto &p = openPage();
    EXPECT_FALSE(p.isShowingSpinner());
    EXPECT_TRUE(p.toolbar()->isVisible());
    EXPECT_TRUE(p.header()->isVisible());
    EXPECT_FALSE(dataLogging->isBaseDataPollRunning());
    // Every entry: a new experiment title and fresh charts.
    EXPECT_EQ(dataLogging->loggingChartTitle(), "New experiment");
    EXPECT_EQ(dataLogging->chartGeneration(), generation + 1);
    // The toolbar stays left to right in a right-to-left language.
    EXPECT_EQ(p.toolbar()->parentWidget()->layoutDirection(), Qt::LeftToRight);
}

// The language switched in Configuration by clicks on the home page between
// two visits of the page, with an experiment on it: a run's own title stays
// (German to Hebrew, Hebrew to Arabic), on its chart and in the file saved from
// the page; only the title of an experiment with no name of its own follows
// the language.
TEST_F(Page, ALanguageSwitchKeepsARunsTitleAndRenamesOnlyANewExperiment)
{
    startShell();
    settle();
    baseData();
    // Recorded once, before the loop, so the same three samples must survive every language switch
    // and page visit of all the cases; each pass counts them again.
    samples(3);
    const QString run = QStringLiteral("11:24:28, 17-12-2026");
    // Each row gives the language of the first visit, the language of the second, the title set
    // during the first and the title expected on the second. The last row sets the German default
    // text itself, which counts as having no name, so it must come back as the Hebrew default.
    const struct {
        const char *from, *to;
        QString title, after;
    } cases[] = {
        {"Deutsch", "עברית", run, run},
        {"עברית", "العربية", run, run},
        {"Deutsch", "עברית", QStringLiteral("Neues Experiment"), QStringLiteral("ניסוי חדש")},
    };
    // Pushes the page and lets it settle before handing it out. The cast gives null if something
    // else is on top of the router, which is why each caller asserts the result before using it.
    auto enter = [this] {
        shell->router().push(QStringLiteral("/DataLoggingView"));
        settle();
        return qobject_cast<DataLoggingPage *>(shell->router().top());
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.from) + " to " + c.to + ", " + c.title.toStdString());
        ASSERT_TRUE(chooseLanguageOnHome(*shell, home, *scheduler, QString::fromUtf8(c.from)));
        DataLoggingPage *p = enter();
        ASSERT_TRUE(p);
        // Set after the page is entered, not before, because an entry can put its own title in
        // place, as the test without a device shows.
        dataLogging->setLoggingChartTitle(c.title);
        settle();
        click(p->toolbar()->button(QStringLiteral("ToolbarHome")));
        settleAll();
        ASSERT_EQ(shell->router().currentRoute(), "/");

        ASSERT_TRUE(chooseLanguageOnHome(*shell, home, *scheduler, QString::fromUtf8(c.to)));
        // The pointer is taken afresh, since going home took the first page off the top of the
        // router and this visit pushes another.
        p = enter();
        ASSERT_TRUE(p);
        EXPECT_EQ(device->onlineData().size(), 3) << "the curves stay";
        EXPECT_EQ(dataLogging->loggingChartTitle(), c.after);
        auto *chart = p->findChild<SplineChart *>();
        ASSERT_TRUE(chart);
        EXPECT_EQ(chart->titleBar()->accessibleName(), c.after);

        // Saved by Files > Save (Local).
        click(p->toolbar()->button(QStringLiteral("ToolbarFiles")));
        settle();
        QWidget *save = p->toolbar()->menuItem(QStringLiteral("FilesLocalSave"));
        ASSERT_TRUE(save && save->isVisible());
        click(save);
        settleAll();
        ASSERT_FALSE(scripted->asked.isEmpty());
        // The folder comes from the last request the scripted file dialog recorded, so the test
        // follows wherever the page chose to save instead of working out the path again.
        QDir folder(scripted->asked.last().folder);
        const QStringList files = folder.entryList({QStringLiteral("*.json")}, QDir::Files);
        // Exactly one file is expected, which also makes taking the first one unambiguous. This
        // holds only because each pass removes its file at the end.
        ASSERT_EQ(files.size(), 1);
        QFile file(folder.filePath(files.first()));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QJsonObject saved = QJsonDocument::fromJson(file.readAll()).object();
        EXPECT_EQ(saved.value("dataLoggingController").toObject().value("loggingChartTitle").toString(), c.after);
        // Two of the passes save in Hebrew and may use the same folder, so a file left behind
        // could make the next count two. QFile closes the open file before removing it.
        file.remove();

        // Back to the home page, because the next pass begins by choosing its language there.
        click(p->toolbar()->button(QStringLiteral("ToolbarHome")));
        settleAll();
        ASSERT_EQ(shell->router().currentRoute(), "/");
    }
}

TEST_F(Page, ConnectedDeviceShowsTheSpinnerAloneUntilItsBaseDataArrives)
{
    // Opened before any base data is delivered, unlike most page tests here, which call baseData()
    // first and so never meet the spinner.
    auto &p = openPage();
    EXPECT_TRUE(p.isShowingSpinner());
    EXPECT_FALSE(p.findChild<QWidget *>(QStringLiteral("DataLoggingContent"))->isVisible());
    EXPECT_TRUE(dataLogging->isBaseDataPollRunning());
    // A device that never reports keeps the spinner.
    scheduler->advance(5000);
    settle();
    EXPECT_TRUE(p.isShowingSpinner());
    // The poll must really have sent requests during those five virtual seconds; otherwise a
    // spinner over an idle poll would pass too.
    EXPECT_FALSE(takeWritten().isEmpty());

    baseData();
    settle();
    EXPECT_FALSE(p.isShowingSpinner());
    EXPECT_TRUE(p.toolbar()->isVisible());
}

TEST_F(Page, LeavingStopsThePoll)
{
    openPage();
    ASSERT_TRUE(dataLogging->isBaseDataPollRunning());
    // Destroys the page while the controller lives on, so the poll has to be stopped by the page's
    // going away and not by the end of its timer's owner.
    page.reset();
    EXPECT_FALSE(dataLogging->isBaseDataPollRunning());
    // Drains what the poll wrote while the page was open. Without this, those earlier requests
    // would be found by the last check and look like writes made after leaving.
    takeWritten();
    scheduler->advance(3000);
    EXPECT_TRUE(takeWritten().isEmpty());
}

TEST_F(Page, ViewFollowsTheDisplayKindAndDialogsStackInOrder)
{
    // The match is exact and case-sensitive: "line" in lower case is treated like the unknown
    // "Pie", and both fall back to 2, the index of the table.
    for (const auto &[kind, index] : std::vector<std::pair<QString, int>>{
             {"Line", 0}, {"Bars", 1}, {"Table", 2}, {"line", 2}, {"Pie", 2}})
        EXPECT_EQ(DataLoggingPage::activeFuncToIndex(kind), index) << kind.toStdString();

    baseData();
    auto &p = openPage();
    dataLogging->setActiveFunction(QStringLiteral("Bars"));
    settle();
    EXPECT_EQ(p.views()->currentWidget()->objectName(), "BarChartBox");

    // Two flags at once: both dialogs, in the fixed order.
    DialogFlags flags;
    // The flags are set in another order than the expected list, title first but range line first
    // in the result, so the order must come from inPageDialogs(). Only the range dialog carries a
    // sensor id, 54; the others carry 0.
    flags.title = true;
    flags.lineRangeY = true;
    flags.firstActiveLineId = 54;
    flags.markerBar = true;
    EXPECT_EQ(DataLoggingPage::inPageDialogs(flags),
              (QList<InPageDialog>{{InPageDialog::RangeLine, 54}, {InPageDialog::Title, 0}, {InPageDialog::MarkerBar, 0}}));

    // A dialog exists exactly while its flag is set.
    int built = 0;
    // The factory is registered on the class, not on this page, and its lambda holds `built` by
    // reference. It counts the calls, so a dialog built again on a later refresh would show as
    // more than one.
    DataLoggingPage::setDialogFactory(InPageDialog::Title, [&](qint64, QWidget *parent) {
        ++built;
        auto *w = new QLabel(QStringLiteral("title dialog"), parent);
        w->setObjectName(QStringLiteral("TitleDialog"));
        return w;
    });
    dataLogging->setShowTitleModal(true);
    settle();
    EXPECT_NE(p.findChild<QWidget *>(QStringLiteral("TitleDialog")), nullptr);
    EXPECT_TRUE(p.dialogColumn()->isVisible());
    dataLogging->setShowTitleModal(false);
    settle();
    // Looks for the object itself, not its visibility: a dialog that was merely hidden would still
    // be found and fail here.
    EXPECT_EQ(p.findChild<QWidget *>(QStringLiteral("TitleDialog")), nullptr);
    EXPECT_FALSE(p.dialogColumn()->isVisible());
    EXPECT_EQ(built, 1);
    // Must be taken out before the test returns: the factory outlives the page, and a later call
    // would write to `built` after it is gone.
    DataLoggingPage::setDialogFactory(InPageDialog::Title, nullptr);

    dataLogging->setShowDownloadModal(true);
    settle();
    ASSERT_NE(p.downloadDialog(), nullptr);
    EXPECT_EQ(p.downloadDialog()->geometry(), p.rect());
    dataLogging->setShowDownloadModal(false);
    settle();
    EXPECT_EQ(p.downloadDialog(), nullptr);
}

TEST_F(Page, EscapeClosesMenusAndTheDownloadDialogBeforeThePage)
{
    startShell();
    baseData();
    auto *p = qobject_cast<DataLoggingPage *>(shell->router().push(QStringLiteral("/DataLoggingView")));
    ASSERT_NE(p, nullptr);
    settle();
    // Each press may close only one layer, so the same key is sent three times below: first the
    // menu goes, then the download dialog, and only then the page.
    auto escape = [&] {
        pressKey(p, Qt::Key_Escape);
        settle();
    };
    click(p->toolbar()->button(QStringLiteral("ToolbarFiles")));
    settle();
    ASSERT_TRUE(p->toolbar()->filesMenu() && p->toolbar()->filesMenu()->isShown());
    escape();
    // Accepts either a menu that is hidden or one that no longer exists, since filesMenu() may
    // return null.
    EXPECT_FALSE(p->toolbar()->filesMenu() && p->toolbar()->filesMenu()->isShown());
    dataLogging->setShowDownloadModal(true);
    settle();
    escape();
    EXPECT_FALSE(dataLogging->showDownloadModal());
    EXPECT_EQ(shell->router().currentRoute(), "/DataLoggingView");
    escape();
    EXPECT_EQ(shell->router().currentRoute(), "/");
}

TEST_F(Page, FullPageDialogsFollowTheirFlagsAndRecordResetsTheZoom)
{
    baseData();
    auto &p = openPage();
    DataLoggingPage::setFullPageDialogFactory(DataLoggingPage::FullPageDialog::Setup,
                                              [](QWidget *parent) { return new QWidget(parent); });
    dataLogging->setShowSetupModal(true);
    settle();
    ASSERT_NE(p.setupDialog(), nullptr);
    EXPECT_EQ(p.setupDialog()->geometry(), p.rect());
    EXPECT_EQ(p.legendDialog(), nullptr);
    // The set-up flag is still set at this point. With both flags on, the download dialog wins and
    // the set-up dialog is removed, so at most one of the two is there.
    dataLogging->setShowDownloadModal(true);
    settle();
    EXPECT_EQ(p.setupDialog(), nullptr);
    EXPECT_NE(p.downloadDialog(), nullptr);
    DataLoggingPage::setFullPageDialogFactory(DataLoggingPage::FullPageDialog::Setup, nullptr);

    EXPECT_EQ(DataLoggingPage::zoomPan().zoomMode, ZoomPanBehavior::Mode::XY);
    EXPECT_EQ(DataLoggingPage::zoomPanBar().zoomMode, ZoomPanBehavior::Mode::X);
    EXPECT_DOUBLE_EQ(DataLoggingPage::zoomPanBar().maximumZoomLevel, 0.01);
    EXPECT_FALSE(DataLoggingPage::zoomPan().enableDoubleTapZooming);
    // The zoom state belongs to the class and may have been raised by earlier tests, so the checks
    // compare with the values read here and not with fixed numbers.
    const int line = DataLoggingPage::zoomPan().generation;
    const int bar = DataLoggingPage::zoomPanBar().generation;
    device->setOnlineRate(rate(QStringLiteral("02"), 1));
    DataLoggingView::generalFunctions(QStringLiteral("start"));
    settle();
    EXPECT_EQ(DataLoggingPage::zoomPan().generation, line) << "kept until the device takes the start";
    StatusFields started;
    started.mainMode = QStringLiteral("01");
    started.sensorsMask = QStringLiteral("0003");
    // Feeds a status frame through the parser, the way the device's own answer would arrive. The
    // start command alone left the line chart's generation unchanged; this frame raises both
    // charts' by one.
    parser->pushBuffer(started.frame());
    settle();
    EXPECT_EQ(DataLoggingPage::zoomPan().generation, line + 1);
    EXPECT_EQ(DataLoggingPage::zoomPanBar().generation, bar + 1);
}

TEST_F(Page, SavedFilesGoToTheDesktopAsFilesNeverAsCommands)
{
    // Records the paths instead of opening anything. The comma expression appends first and then
    // yields true, so both calls report success.
    struct Opener : OpenWithSystem {
        bool openFile(const QString &path) override { return opened.append(path), true; }
        bool showInFileManager(const QString &path) override { return shown.append(path), true; }
        QStringList opened, shown;
    };
    // The registry takes ownership and hands back a reference to the base type; the cast gives
    // access to the recorded lists. The reference is good only as long as this object stays
    // registered.
    auto &opener = static_cast<Opener &>(Registry::put<OpenWithSystem>(std::make_unique<Opener>()));
    // A space and a semicolon would split or end a shell command, so the path must come through as
    // one unchanged string. The share call below joins folder and name with a slash.
    EXPECT_TRUE(FileSaveHelper::launchFile(QStringLiteral("/tmp/a b; rm x.xlsx")));
    EXPECT_TRUE(FileSaveHelper::shareFile(QStringLiteral("/tmp/out"), QStringLiteral("Boiling water.json")));
    EXPECT_EQ(opener.opened, QStringList{"/tmp/a b; rm x.xlsx"});
    EXPECT_EQ(opener.shown, QStringList{"/tmp/out/Boiling water.json"});
}

TEST_F(Page, SnackbarShowsForItsReadingTime)
{
    device->clearDevice();
    auto &p = openPage();
    dataLogging->showMsg(QStringLiteral("Memory full"));
    EXPECT_TRUE(p.snackbar()->isVisible());
    EXPECT_EQ(p.snackbar()->maximumWidth(), 150);
    // QRect::bottom() is top + height - 1, so one is added to get the true lower edge, which lies
    // 30 pixels above the foot of the page.
    EXPECT_EQ(p.snackbar()->geometry().bottom() + 1, p.height() - 30);
    dataLogging->showMsg(QStringLiteral("Files should have the same units"), 520);
    EXPECT_EQ(p.snackbar()->maximumWidth(), 520);
    // Shown for its reading time.
    const int reading = MessageBar::briefMs(QStringLiteral("Files should have the same units"));
    // Makes sure this text is long enough to stretch the time beyond the basic one; the two
    // advances then pin the end to the exact millisecond, visible at reading - 1 and gone at
    // reading.
    EXPECT_GT(reading, MessageBar::kShowMs);
    scheduler->advance(reading - 1);
    EXPECT_TRUE(p.snackbar()->isVisible());
    scheduler->advance(1);
    EXPECT_FALSE(p.snackbar()->isVisible());
}

TEST(SuggestedName, RecordingTitlesBecomeTheTimeOfSaving)
{
    const QDateTime now(QDate(2023, 12, 13), QTime(14, 7, 55));
    // A title that starts with a time is replaced by `now` plus the extension, whatever its own
    // time was: "09:15:00, 01-02-2023" gives 14.07.55. "12:" and "-12:00:00" do not match and
    // stay. Other titles get no extension here, only an underscore for a slash or a tab.
    const std::vector<std::pair<QString, QString>> cases = {
        {"14:07:5", "14.07.55_13.12.2023.json"},
        {"09:15:00, 01-02-2023", "14.07.55_13.12.2023.json"},
        {"12:", "12:"},
        {"-12:00:00", "-12:00:00"},
        {"Boiling water", "Boiling water"},
        {"a/b", "a_b"},
        {QStringLiteral("x\ty"), "x_y"},
    };
    for (const auto &[title, name] : cases)
        EXPECT_EQ(ToolbarActions::suggestedFileName(title, now, ".json"), name) << title.toStdString();
}

using Actions = ScreensFixture;

TEST_F(Actions, SaveUsesTheLocalTreeAndTheNameRuleOnTheSchedulerClock)
{
    baseData();
    samples(3);
    // The virtual clock is set before saving because the file name is made from it, not from the
    // real time.
    scheduler->setDateTimeUtc(QDateTime(QDate(2023, 12, 13), QTime(14, 7, 55), Qt::UTC));
    dataLogging->setLoggingChartTitle(QStringLiteral("14:07:55, 13-12-2023"));
    ToolbarActions::switchFunction(QStringLiteral("saveFile"), nullptr);
    const QString folder = locations->documentsDir + "/Corbanel/Brenlow/Science/en/Data";
    ASSERT_EQ(scripted->asked.size(), 1);
    EXPECT_EQ(scripted->asked[0].title, "Save experiment data");
    EXPECT_EQ(QDir::cleanPath(scripted->asked[0].folder), folder);
    EXPECT_EQ(scripted->asked[0].name, "14.07.55_13.12.2023.json");
    EXPECT_EQ(scripted->asked[0].extensions, "json");
    EXPECT_TRUE(QFile::exists(folder + "/14.07.55_13.12.2023.json"));

    // Other titles as they are, ".json" appended; a slash never names a folder.
    for (const auto &[title, file] : std::vector<std::pair<QString, QString>>{{"Boiling water", "Boiling water.json"},
                                                                               {"a/b", "a_b.json"}}) {
        dataLogging->setLoggingChartTitle(title);
        ToolbarActions::switchFunction(QStringLiteral("saveFileShare"), nullptr);
        EXPECT_TRUE(QFile::exists(locations->downloadsDir + "/" + file)) << file.toStdString();
    }
    EXPECT_TRUE(messages.isEmpty());
    // The share variant creates nothing.
    EXPECT_EQ(QDir(locations->downloadsDir).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 0);
}

TEST_F(Actions, FailedSaveIsReportedAndCancelStaysSilent)
{
    baseData();
    scripted->cancel = true;
    ToolbarActions::switchFunction(QStringLiteral("saveFile"), nullptr);
    EXPECT_TRUE(messages.isEmpty());
    scripted->cancel = false;
    // Names a folder that does not exist, so the file cannot be created and the save fails after
    // the dialog was accepted.
    scripted->saveName = QStringLiteral("missing/folder/x.json");
    ToolbarActions::switchFunction(QStringLiteral("saveFileShare"), nullptr);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].first, "The experiment could not be saved");

    // Rows whose values belong to other sensors than the columns: why, and no file.
    samples(2);
    device->setOnlineSensorsIdList({54, 30});
    scripted->saveName = QStringLiteral("swapped.json");
    ToolbarActions::switchFunction(QStringLiteral("saveFileShare"), nullptr);
    // The messages pile up over the test: the failed write left one, so this refusal is the
    // second.
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[1].first, "The experiment cannot be saved: its sensors do not match its recorded values");
    EXPECT_FALSE(QFile::exists(locations->downloadsDir + "/swapped.json"));
}

TEST_F(Actions, OpenFallsBackToEnglishAndRunsTheAfterOpenSteps)
{
    baseData();
    samples(4);
    for (const auto &[code, view, expected] : std::vector<std::tuple<QString, QString, QString>>{
             {"00", "Table", "Bars"}, {"02", "Table", "Table"}}) {
        // The two passes differ in the rate: for "00", with the value 0, opening moves the view
        // from Table to Bars, while "02" leaves Table as it was.
        device->setOnlineRate(rate(code, code == "00" ? 0 : 1));
        const QString file = locations->downloadsDir + "/rate" + code + ".json";
        dataLogging->setActiveFunction(view);
        settle();
        // Saved directly through ExperimentFile, so the toolbar action under test is the opening
        // alone.
        ASSERT_TRUE(ExperimentFile(*device, *dataLogging).save(file).ok);
        scripted->pickAnswer = file;
        ToolbarActions::switchFunction(QStringLiteral("openFileShare"), nullptr);
        EXPECT_TRUE(dataLogging->isBarNeedReset());
        EXPECT_FALSE(dataLogging->isSplineNeedReset());
        scheduler->advance(1);
        EXPECT_TRUE(dataLogging->isAfterDownload());
        EXPECT_TRUE(dataLogging->isDilutionDataActive());
        // Together with the 1 ms before, this stands at 299 ms, where the spline reset and the
        // view change must not have happened; the next 2 ms reach 301, where both must have.
        scheduler->advance(298);
        EXPECT_FALSE(dataLogging->isSplineNeedReset());
        EXPECT_EQ(dataLogging->activeFunction(), view);
        scheduler->advance(2);
        EXPECT_TRUE(dataLogging->isSplineNeedReset()) << code.toStdString();
        EXPECT_EQ(dataLogging->activeFunction(), expected) << code.toStdString();
        EXPECT_EQ(device->onlineData().size(), 4);
        // Clears both flags for the next pass, which expects the spline flag to be off right after
        // opening and the bar flag to be turned on by it.
        dataLogging->setIsSplineNeedReset(false);
        dataLogging->setIsBarNeedResetNow(false);
        settle();
    }

    // Local open: the language's folder holds nothing, so the English one is offered (and made).
    landing->setLanguage(QStringLiteral("el"));
    scripted->asked.clear();
    scripted->pickAnswer.clear();
    ToolbarActions::switchFunction(QStringLiteral("openFile"), nullptr);
    ASSERT_EQ(scripted->asked.size(), 1);
    EXPECT_EQ(scripted->asked[0].title, "Άνοιγμα δεδομένων πειράματος");
    EXPECT_EQ(QDir::cleanPath(scripted->asked[0].folder), locations->documentsDir + "/Corbanel/Brenlow/Science/en/Data");
    EXPECT_TRUE(QDir(scripted->asked[0].folder).exists());

    // A file that is not an experiment is reported and changes nothing.
    const QString bad = locations->downloadsDir + "/bad.json";
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Valid JSON with a familiar key but nothing in it, so the refusal has to come from the
    // content and not from a parse error. The four samples must still be there afterwards.
    f.write("{\"deviceController\":{}}");
    f.close();
    scripted->pickAnswer = bad;
    ToolbarActions::switchFunction(QStringLiteral("openFileShare"), nullptr);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].first, "Δεν ήταν δυνατό το άνοιγμα του πειράματος");
    EXPECT_EQ(device->onlineData().size(), 4);
}

TEST_F(Actions, FahrenheitFileOpenedUnderCelsiusKeepsItsAnnotations)
{
    baseData({51});
    samples(3);
    landing->setTemperatureUnitIsC(false);
    CropData marker;
    marker.id = 7;
    marker.relatedId = 51;
    marker.sampleNumber = 1;
    marker.y = 80.5;
    // Added while the unit is Fahrenheit, so 80.5 is a Fahrenheit value. A wrong conversion on
    // opening would show plainly: to Celsius it gives 48.5 × 5 / 9, about 26.9, and to Fahrenheit
    // a second time 176.9.
    dataLogging->addMarkAnnotations(marker);
    const QString file = locations->downloadsDir + "/fahrenheit.json";
    ASSERT_TRUE(ExperimentFile(*device, *dataLogging).save(file).ok);
    landing->setTemperatureUnitIsC(true);
    // Cleared after saving, so the one annotation found later can only have come from the file.
    dataLogging->resetMarkAnnotations();

    scripted->pickAnswer = file;
    for (const QString action : {"openFileShare", "openFile"}) {
        // Opening the file switches the unit to Fahrenheit, so each action has to start from
        // Celsius again.
        landing->setTemperatureUnitIsC(true);
        ToolbarActions::switchFunction(action, nullptr);
        scheduler->advance(300);
        ASSERT_EQ(dataLogging->markAnnotations().size(), 1) << action.toStdString();
        EXPECT_DOUBLE_EQ(dataLogging->markAnnotations()[0].y, 80.5) << action.toStdString();
        EXPECT_FALSE(landing->temperatureUnitIsC());
    }
}

TEST_F(Actions, JoinRefusalIsShownAsItIsAndChangesNothing)
{
    baseData();
    samples(3);
    device->setOnlineRate(rate("02", 1));
    const QString file = locations->downloadsDir + "/other-rate.json";
    ASSERT_TRUE(ExperimentFile(*device, *dataLogging).save(file).ok);
    device->setOnlineRate(rate("03", 0.1));
    // Copied before the attempt, to prove that the refused file added no columns.
    const auto columns = device->onlineSensorsId();

    auto &p = openPage();
    scripted->pickAnswer = file;
    p.switchFunction(QStringLiteral("addGraph"));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], qMakePair(QStringLiteral("Files should have the same sensor type and sampling rate"), 520.0));
    EXPECT_EQ(scripted->asked.last().title, "Open experiment to add");
    EXPECT_EQ(device->onlineSensorsId(), columns);
    EXPECT_TRUE(p.snackbar()->isVisible());
    scheduler->advance(MessageBar::briefMs(messages[0].first));
    EXPECT_FALSE(p.snackbar()->isVisible());

    // The same rate joins.
    device->setOnlineRate(rate("02", 1));
    // The scripted answer is still the same file; only the device's rate has changed. The message
    // count stays at one, and the columns double because the file holds the same sensors.
    p.switchFunction(QStringLiteral("addGraph"));
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(device->onlineSensorsId().size(), 2 * columns.size());
}

TEST_F(Actions, ClearKeepsTitleColoursAndViewAndOtherTextsDoNothing)
{
    baseData();
    samples(3);
    dataLogging->setActiveFunction(QStringLiteral("Table"));
    dataLogging->setLoggingChartTitle(QStringLiteral("Plants"));
    dataLogging->setColorLoggingDataById(54, QStringLiteral("#0a6d4e"));
    settle();
    // Near misses in spelling and case. None may clear the samples, change the view, open a dialog
    // or ask for a file; the exact "clear", "Line" and "download" further down do work.
    for (const QString text : {"line", "CLEAR", "Clear", "saveFILE", "Download", ""}) {
        ToolbarActions::switchFunction(text, nullptr);
        settle();
    }
    EXPECT_EQ(device->onlineData().size(), 3);
    EXPECT_EQ(dataLogging->activeFunction(), "Table");
    EXPECT_FALSE(dataLogging->showDownloadModal());
    EXPECT_TRUE(scripted->asked.isEmpty());

    ToolbarActions::switchFunction(QStringLiteral("clear"), nullptr);
    settle();
    EXPECT_TRUE(device->onlineData().isEmpty());
    EXPECT_EQ(dataLogging->loggingChartTitle(), "Plants");
    EXPECT_EQ(dataLogging->activeFunction(), "Table");
    EXPECT_EQ(Helpers::getBarSensingColorById(54).toLower(), "#0a6d4e");

    ToolbarActions::switchFunction(QStringLiteral("Line"), nullptr);
    EXPECT_EQ(dataLogging->activeFunction(), "Line");
    ToolbarActions::switchFunction(QStringLiteral("download"), nullptr);
    EXPECT_TRUE(dataLogging->showDownloadModal());
}

TEST_F(Actions, LessonPlanOpensThePdfPageOnlyWhileThePageShows)
{
    startShell();
    baseData();
    const QString pdf = temp.filePath("plan.pdf");
    // Creates an empty file, closed at once when the temporary QFile dies. That is enough, as only
    // the path and the route are checked.
    QFile(pdf).open(QIODevice::WriteOnly);
    scripted->pickAnswer = pdf;
    auto *shown = shell->router().push(QStringLiteral("/DataLoggingView"));
    ASSERT_NE(qobject_cast<DataLoggingPage *>(shown), nullptr);
    settle();
    // Called without a page: the chosen path is stored but no route is pushed. The same action
    // through the page's own switchFunction() below goes on to "/Pdf".
    ToolbarActions::switchFunction(QStringLiteral("lessonPlan"), nullptr);
    EXPECT_EQ(shell->router().currentRoute(), "/DataLoggingView");
    EXPECT_EQ(PdfController::to().pdfPath(), pdf);
    EXPECT_EQ(QDir::cleanPath(scripted->asked.last().folder),
              locations->documentsDir + "/Corbanel/Brenlow/Science/en/Lesson plans");
    static_cast<DataLoggingPage *>(shown)->switchFunction(QStringLiteral("lessonPlan"));
    EXPECT_EQ(shell->router().currentRoute(), "/Pdf");
}

} // namespace
} // namespace brenlow::test
