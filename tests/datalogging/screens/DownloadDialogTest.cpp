// The download dialog offscreen: listing, ready, removing, downloading.

#include "protocol/CommonFunctions.h"
#include "ScreensFixture.h"

#include "core/MyApp.h"
#include "datalogging/screens/DataLoggingToolbar.h"
#include "device/replies/Talvane.h"
#include "datalogging/screens/DownloadDialog.h"
#include "shell/widgets/ActivitySpinner.h"
#include "shell/widgets/MessageBar.h"
#include "support/InkChecks.h"
#include "support/Replies.h"
#include "support/UserInput.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace brenlow::test {
namespace {

class Download : public ScreensFixture {
protected:
    static ExperimentInformation entry(int i)
    {
        ExperimentInformation info;
        info.date = QStringLiteral("05 Mar 2024");
        info.dateTime = QStringLiteral("13:07:0%1").arg(i);
        // As the information reply gives it: the rate's text in the language of its arrival.
        info.rateData = CommonFunctions::getRate(QStringLiteral("02"));
        info.samples = 100 * (i + 1);
        info.expNum = i + 1;
        info.expNumHex = QStringLiteral("0%1").arg(i + 1);
        info.sensIds = {30, 54};
        return info;
    }
    // The device's status reply, counting `count` stored experiments.
    void statusCounting(int count)
    {
        DeviceStatus status;
        status.experimentsCount = count;
        device->setDeviceStatus(status);
    }
    // The device answers the dialog's requests: `count` list entries, then
    // the status that counts them.
    void answerList(int count)
    {
        scheduler->advance(10); // what was asked before is answered
        for (int i = 0; i < count; ++i)
            device->addExperimentInfo(entry(i));
        statusCounting(count);
        settle();
    }
    // The download dialog over the page, its list of `count` answered.
    DownloadDialog &open(int count)
    {
        baseData();
        statusCounting(count);
        auto &p = openPage();
        dataLogging->setShowDownloadModal(true);
        settle();
        answerList(count);
        auto *dialog = qobject_cast<DownloadDialog *>(p.downloadDialog());
        EXPECT_NE(dialog, nullptr);
        return *dialog;
    }
    // The dialog open again on the page, its list of `count` answered.
    DownloadDialog *reopen(int count)
    {
        dataLogging->setShowDownloadModal(false);
        settle();
        dataLogging->setShowDownloadModal(true);
        settle();
        answerList(count);
        return qobject_cast<DownloadDialog *>(page->downloadDialog());
    }
    // The dialog over a page that holds `rows` samples of a run titled
    // "13:07:09, 05-03-2024", its list of `count` answered.
    DownloadDialog *openOverARun(int rows, int count)
    {
        baseData();
        samples(rows);
        statusCounting(count);
        openPage();
        dataLogging->setLoggingChartTitle(QStringLiteral("13:07:09, 05-03-2024"));
        dataLogging->setShowDownloadModal(true);
        settle();
        answerList(count);
        return qobject_cast<DownloadDialog *>(page->downloadDialog());
    }
    // The device with `sensors` and one stored experiment, and the page open.
    DataLoggingPage &pageWithOneStored(const QList<qint64> &sensors = {30, 54})
    {
        baseData(sensors);
        statusCounting(1);
        return openPage();
    }
    // The download dialog, opened by the Files menu's clicks.
    DownloadDialog *openByFilesMenu(DataLoggingPage &p)
    {
        click(p.toolbar()->button(QStringLiteral("ToolbarFiles")));
        settle();
        click(p.toolbar()->menuItem(QStringLiteral("FilesDownload")));
        scheduler->advance(50);
        settle();
        return qobject_cast<DownloadDialog *>(p.downloadDialog());
    }
    // The list entry the device sends for experiment 1 (`sensorsMask`, one a
    // second, 300 samples, started 05-03-2024 13:07:09 UTC), then its status.
    void answerOneEntry(const QString &sensorsMask = QStringLiteral("0003"))
    {
        parser->pushBuffer(withCs("2e6955" "01" + sensorsMask + "02" "012c" "050324" "130709" "0000"));
        statusCounting(1);
        settle();
    }
};

TEST_F(Download, ListsTheStoredExperimentsOnceTheListIsComplete)
{
    statusCounting(2);
    baseData();
    openPage();
    takeWritten();
    dataLogging->setShowDownloadModal(true);
    settle();
    auto *dialog = qobject_cast<DownloadDialog *>(page->downloadDialog());
    ASSERT_NE(dialog, nullptr);
    auto &d = *dialog;
    EXPECT_EQ(takeWritten(), (QStringList{withCs("471445"), withCs("471410")})) << "the list, then the status";
    EXPECT_TRUE(d.isShowingSpinner());
    EXPECT_EQ(d.panel()->size(), QSize(830, 630));
    EXPECT_EQ(DownloadDialog::panelSize(QSize(800, 600)), QSize(720, 540));

    device->addExperimentInfo(entry(0));
    device->addExperimentInfo(entry(1));
    settle();
    EXPECT_TRUE(d.isShowingSpinner()) << "the count held from before the request says nothing of this list";
    statusCounting(2);
    settle();
    ASSERT_FALSE(d.isShowingSpinner());
    auto *grid = d.grid();
    ASSERT_EQ(grid->rowCount(), 2);
    ASSERT_EQ(grid->columnCount(), 6);
    const QStringList headers = {"", "Date", "Time", "Rate", "Samples", "Sensors"};
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ(grid->horizontalHeaderItem(c)->text(), headers[c]);
    EXPECT_EQ(grid->columnWidth(0), 30);
    EXPECT_EQ(grid->columnWidth(1), 150);
    EXPECT_EQ(grid->item(1, 0)->text(), "1");
    EXPECT_EQ(grid->item(1, 2)->text(), "13:07:01");
    EXPECT_EQ(grid->item(1, 4)->text(), "200");
    EXPECT_EQ(grid->cellWidget(1, 5)->findChildren<QWidget *>(QStringLiteral("SensorIcon")).size(), 2);

    // Selecting a row picks its experiment; closing the dialog forgets it.
    click(grid->viewport(), grid->visualItemRect(grid->item(1, 2)).center());
    EXPECT_EQ(dataLogging->downloadGridIndex(), 1);
    EXPECT_EQ(dataLogging->downloadExpNum(), "02");
    click(d.closeButton()->findChild<QAbstractButton *>());
    settle();
    EXPECT_EQ(page->downloadDialog(), nullptr);
    EXPECT_EQ(dataLogging->downloadGridIndex(), -1);
    EXPECT_EQ(dataLogging->downloadExpNum(), "");

    // Reopened with the count unchanged: the list held from before is not
    // shown; the device is asked again, as it may have recorded since.
    scheduler->advance(10);
    takeWritten();
    dataLogging->setShowDownloadModal(true);
    settle();
    auto *again = qobject_cast<DownloadDialog *>(page->downloadDialog());
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->isShowingSpinner());
    EXPECT_EQ(takeWritten(), (QStringList{withCs("471445"), withCs("471410")}));
    answerList(2);
    EXPECT_FALSE(again->isShowingSpinner());
    EXPECT_TRUE(again->grid()->selectedItems().isEmpty());
}

TEST_F(Download, ClearLastWaitsDownloadingShowsProgressAndGreekIsWider)
{
    auto *d = &open(2);
    EXPECT_EQ(d->clearLastButton()->width(), 245);
    EXPECT_EQ(d->downloadButton()->text(), "Download");
    EXPECT_TRUE(d->clearLastButton()->isEnabled());
    EXPECT_FALSE(d->clearLastButton()->styleSheet().contains("#9E9E9E"));

    click(d->grid()->viewport(), d->grid()->visualItemRect(d->grid()->item(0, 2)).center());
    takeWritten();
    click(d->downloadButton());
    settle();
    EXPECT_EQ(takeWritten(), QStringList{withCs("47144401")});
    device->setDownloadPercentage(45);
    settle();
    EXPECT_EQ(d->downloadButton()->text(), "45%");
    // Clear last and Clear all do nothing during a download, and look it:
    // greyed, label and outline.
    for (QPushButton *button : {d->clearLastButton(), d->clearAllButton()}) {
        SCOPED_TRACE(button->objectName().toStdString());
        EXPECT_FALSE(button->isEnabled());
        EXPECT_TRUE(button->styleSheet().contains("color: #9E9E9E")) << button->styleSheet().toStdString();
        EXPECT_TRUE(button->styleSheet().contains("solid #9E9E9E"));
    }
    // Download, Clear last and Clear all pressed while downloading: ignored
    // (a clear would make the device drop the transfer).
    for (QPushButton *button : {d->downloadButton(), d->clearLastButton(), d->clearAllButton()}) {
        click(button);
        settle();
        EXPECT_TRUE(takeWritten().isEmpty()) << button->objectName().toStdString();
    }
    EXPECT_EQ(device->downloadPercentage(), 45);
    EXPECT_EQ(device->experimentsInfo().size(), 2);
    EXPECT_FALSE(d->isShowingSpinner());

    // Closed, the dialog ends the download: the device is told, and the
    // transfer's state goes with it.
    click(d->closeButton()->findChild<QAbstractButton *>());
    settle();
    EXPECT_EQ(takeWritten(), QStringList{withCs("471448")});
    EXPECT_FALSE(dataLogging->isOnDownloading());
    EXPECT_EQ(device->downloadPercentage(), 0);
    dataLogging->setShowDownloadModal(true);
    settle();
    answerList(2);
    d = qobject_cast<DownloadDialog *>(page->downloadDialog());
    ASSERT_NE(d, nullptr);

    // With no download, Clear last acts and asks for the status, as the device
    // does not answer the clear itself; the list waits for its confirmation.
    scheduler->advance(1); // the device has answered what was asked before
    takeWritten();
    click(d->clearLastButton());
    settle();
    EXPECT_EQ(takeWritten(), (QStringList{withCs("471488"), withCs("471410")}));
    EXPECT_TRUE(d->isShowingSpinner());
    statusCounting(1);
    MyApp::to().eventHandler.raise();
    settle();
    EXPECT_FALSE(d->isShowingSpinner());
    EXPECT_EQ(d->grid()->rowCount(), 1);

    landing->setLanguage(QStringLiteral("el"));
    auto *greek = reopen(1);
    ASSERT_NE(greek, nullptr);
    EXPECT_EQ(greek->clearLastButton()->width(), 264);

    // Opened in Greek, the start's clock time is headed "hour", not with the
    // elapsed "time" of the charts.
    auto *reopened = reopen(1);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->grid()->horizontalHeaderItem(1)->text(), QStringLiteral("Ημερομηνία"));
    EXPECT_EQ(reopened->grid()->horizontalHeaderItem(2)->text(), QStringLiteral("Ώρα"));
    // The rates listed in English before are shown in Greek too.
    EXPECT_EQ(reopened->grid()->item(0, 3)->text(), QStringLiteral("1/s"));
}

// The list shown whole, and then a status whose count differs (a run the
// device finished on its own): the list is asked for again and shown anew.
TEST_F(Download, ACountChangedWhileTheListIsShownAsksForItAgain)
{
    auto &d = open(2);
    scheduler->advance(3000); // the list's own wait is over
    settle();
    ASSERT_FALSE(d.isShowingSpinner());
    click(d.grid()->viewport(), d.grid()->visualItemRect(d.grid()->item(1, 2)).center());
    ASSERT_EQ(dataLogging->downloadExpNum(), "02");
    takeWritten();

    statusCounting(3);
    settle();
    EXPECT_EQ(takeWritten(), (QStringList{withCs("471445"), withCs("471410")})) << "the list is asked for again";
    EXPECT_TRUE(d.isShowingSpinner());
    EXPECT_EQ(dataLogging->downloadExpNum(), "") << "the row chosen in the old list counts no more";
    answerList(3);
    ASSERT_FALSE(d.isShowingSpinner());
    EXPECT_EQ(d.grid()->rowCount(), 3);
}

// Download with no row selected, beside a list that could not be read: the
// run on the page stays, and nothing is asked of the device; Clear last and
// Clear all, with no list shown, look unavailable and do nothing.
TEST_F(Download, WithNoListReadTheButtonsLeaveThePageAndTheDeviceAlone)
{
    baseData();
    samples(20);
    statusCounting(2);
    openPage();
    dataLogging->setLoggingChartTitle(QStringLiteral("13:07:09, 05-03-2024"));
    dataLogging->setShowDownloadModal(true);
    settle();
    // The device answers nothing: the list and its one resend are lost.
    scheduler->advance(6000);
    settle();
    auto *d = qobject_cast<DownloadDialog *>(page->downloadDialog());
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(d->isShowingListFailure());
    takeWritten();
    for (QPushButton *button : {d->downloadButton(), d->clearLastButton(), d->clearAllButton()}) {
        SCOPED_TRACE(button->objectName().toStdString());
        click(button);
        settle();
        EXPECT_TRUE(takeWritten().isEmpty());
    }
    EXPECT_EQ(device->onlineData().size(), 20);
    EXPECT_EQ(dataLogging->loggingChartTitle(), "13:07:09, 05-03-2024");
    EXPECT_FALSE(d->clearLastButton()->isEnabled());
    EXPECT_FALSE(d->clearAllButton()->isEnabled());
    // Download does nothing either, and looks it, as the clears do.
    EXPECT_FALSE(d->downloadButton()->isEnabled());
    EXPECT_EQ(d->downloadButton()->styleSheet(), d->clearLastButton()->styleSheet());

    // Asked again and read: Download is available again.
    click(d->askAgainButton());
    settle();
    answerList(2);
    ASSERT_FALSE(d->isWaiting());
    EXPECT_TRUE(d->downloadButton()->isEnabled());
    EXPECT_NE(d->downloadButton()->styleSheet(), d->clearLastButton()->styleSheet());
}

// Download pressed in the dialog while the device records a run of its own
// (waiting aside, the page holding the user's experiment): refused as the
// toolbar's Download is, with the stop-first question; nothing is asked of
// the device, the page and the dialog stay.
TEST_F(Download, DownloadWhileTheDeviceRecordsIsRefusedAsTheToolbarsIs)
{
    DownloadDialog *dialog = openOverARun(20, 2);
    ASSERT_NE(dialog, nullptr);
    auto &d = *dialog;
    click(d.grid()->viewport(), d.grid()->visualItemRect(d.grid()->item(0, 2)).center());
    ASSERT_EQ(dataLogging->downloadExpNum(), "01");
    device->setMainMode(QStringLiteral("01"), false);
    settle();
    takeWritten();

    click(d.downloadButton());
    settle();
    EXPECT_EQ(control->notice().kind, Notice::Kind::StopFirst);
    EXPECT_EQ(control->notice().text, translate("Velmora_records_sensors._STOP_recording?"));
    EXPECT_TRUE(takeWritten().isEmpty()) << "no download asked for";
    EXPECT_FALSE(dataLogging->isOnDownloading());
    EXPECT_EQ(page->downloadDialog(), &d);
    EXPECT_EQ(device->onlineData().size(), 20);
    EXPECT_EQ(dataLogging->loggingChartTitle(), "13:07:09, 05-03-2024");
}

// A download started over a run on the page, taken by the device (its
// transfer started) and ended, by the user or given up: the page is empty, and
// so is the run's title (it named the run, not the page): the page is a new
// experiment, in the language shown.
TEST_F(Download, ADownloadEndedLeavesNoTitleOfTheRunBefore)
{
    const struct {
        const char *language;
        const char *title;
    } languages[] = {{"en", "New experiment"}, {"he", "ניסוי חדש"}, {"ar", "تجربة جديدة"}};
    for (const auto &l : languages) {
        for (const bool givenUp : {false, true}) {
            SCOPED_TRACE(std::string(l.language) + (givenUp ? ", given up" : ", closed"));
            landing->setLanguage(QString::fromLatin1(l.language));
            DownloadDialog *dialog = openOverARun(20, 2);
            ASSERT_NE(dialog, nullptr);
            auto &d = *dialog;
            click(d.grid()->viewport(), d.grid()->visualItemRect(d.grid()->item(0, 2)).center());
            click(d.downloadButton());
            settle();
            ASSERT_TRUE(dataLogging->isOnDownloading());
            StatusFields started;
            started.eventCode = QStringLiteral("44");
            started.experimentsCount = QStringLiteral("02");
            parser->pushBuffer(started.frame());
            settle();
            if (givenUp)
                Talvane::abandonDownload(translate("Experiment_could_not_be_read"));
            else
                click(d.closeButton()->findChild<QAbstractButton *>());
            settle();
            EXPECT_FALSE(dataLogging->isOnDownloading());
            EXPECT_TRUE(device->onlineData().isEmpty());
            EXPECT_EQ(dataLogging->loggingChartTitle(), QString::fromUtf8(l.title));
            dataLogging->setShowDownloadModal(false);
            settle();
        }
    }
    landing->setLanguage(QStringLiteral("en"));
}

// The list's dates keep their format and name the month in the language in
// force: the one of the list's arrival, and the one chosen after it.
TEST_F(Download, TheListsDatesNameTheMonthInTheLanguage)
{
    landing->setLanguage(QStringLiteral("ar"));
    auto &p = pageWithOneStored();
    auto *dialog = openByFilesMenu(p);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(takeWritten().contains(withCs("471445"))) << "the list is asked for";

    // Experiment 1, sensors 30 and 54, one a second, 300 samples, started
    // 05-03-2024 13:07:09 UTC.
    answerOneEntry();
    ASSERT_FALSE(dialog->isShowingSpinner());
    const QString local = QDateTime(QDate(2024, 3, 5), QTime(13, 7, 9), Qt::UTC).toLocalTime().toString("HH:mm:ss");
    EXPECT_EQ(dialog->grid()->item(0, 1)->text(), QStringLiteral("05 مارس 2024"));
    EXPECT_EQ(dialog->grid()->item(0, 2)->text(), local);

    click(dialog->closeButton()->findChild<QAbstractButton *>());
    settle();
    landing->setLanguage(QStringLiteral("ru"));
    auto *russian = openByFilesMenu(p);
    ASSERT_NE(russian, nullptr);
    answerOneEntry();
    ASSERT_FALSE(russian->isShowingSpinner());
    EXPECT_EQ(russian->grid()->item(0, 1)->text(), QStringLiteral("05 мар. 2024"));
}

// The list in the language in force: each date as the language writes a day,
// a month and a year (German "05. März 2024", its day an ordinal), and the two
// fastest rates (25 000 and 100 000 a second) in the language's words as the
// others are, never in English (Hebrew "100000/שנ'", where the English
// "100000/sec" read "sec/100000" in the right-to-left row).
TEST_F(Download, TheListsDatesAndFastestRatesReadInTheLanguage)
{
    const struct {
        const char *code, *date, *thousand, *fastest;
    } languages[] = {
        {"en", "05 Mar 2024", "1000/sec", "100000/sec"},
        {"de", "05. März 2024", "1000/s", "100000/s"},
        {"da", "05. mar. 2024", "1000/s", "100000/s"},
        {"ru", "05 мар. 2024", "1000/с", "100000/с"},
        {"he", "05 מרץ 2024", "1000/שנ'", "100000/שנ'"},
        {"ar", "05 مارس 2024", "1000/ثانية", "100000/ثانية"},
    };
    baseData();
    statusCounting(3);
    auto &p = openPage();
    for (const auto &l : languages) {
        SCOPED_TRACE(l.code);
        landing->setLanguage(QString::fromLatin1(l.code));
        settle();
        auto *dialog = openByFilesMenu(p);
        ASSERT_NE(dialog, nullptr);
        // Experiments 1 to 3 at 1000, 25 000 and 100 000 a second, started 05-03-2024.
        const QStringList rates = {"06", "07", "08"};
        for (int i = 0; i < rates.size(); ++i)
            parser->pushBuffer(withCs("2e6955" "0" + QString::number(i + 1) + "0003" + rates[i] + "012c" "050324" "130709" "0000"));
        statusCounting(int(rates.size()));
        settle();
        ASSERT_FALSE(dialog->isShowingSpinner());
        QTableWidget *grid = dialog->grid();
        ASSERT_EQ(grid->rowCount(), rates.size());
        EXPECT_EQ(grid->item(0, 1)->text(), QString::fromUtf8(l.date));
        EXPECT_EQ(grid->item(0, 3)->text(), QString::fromUtf8(l.thousand));
        EXPECT_EQ(grid->item(2, 3)->text(), QString::fromUtf8(l.fastest));
        click(dialog->closeButton()->findChild<QAbstractButton *>());
        settle();
        device->clearExperimentsInfo();
    }
    // In every language the fastest rates read as its 1000 a second does.
    for (const QString &code : MyApp::supportedLocales) {
        landing->setLanguage(code);
        const QString perSecond = CommonFunctions::getRate(QStringLiteral("06")).str.mid(4);
        EXPECT_EQ(CommonFunctions::getRate(QStringLiteral("07")).str, QStringLiteral("25000") + perSecond) << code.toStdString();
        EXPECT_EQ(CommonFunctions::getRate(QStringLiteral("08")).str, QStringLiteral("100000") + perSecond) << code.toStdString();
    }
    landing->setLanguage(QStringLiteral("en"));
}

// An experiment of eleven sensors, as the device lists it: each of its icons
// shows whole inside its cell and the list, the icons that do not fit on one
// line going on to the next, in a row grown to hold them.
TEST_F(Download, ElevenSensorIconsShowWholeInTheList)
{
    auto &p = pageWithOneStored({30, 51, 54, 21, 84, 83, 82, 64, 20, 24, 25, 27});
    auto *dialog = openByFilesMenu(p);
    ASSERT_NE(dialog, nullptr);
    // The first eleven sensors, one a second, 300 samples, started 05-03-2024.
    answerOneEntry(QStringLiteral("07ff"));
    ASSERT_FALSE(dialog->isShowingSpinner());
    QTableWidget *grid = dialog->grid();
    ASSERT_EQ(grid->rowCount(), 1);
    ASSERT_EQ(device->experimentsInfo().first().sensIds.size(), 11);
    const QList<QWidget *> icons = grid->cellWidget(0, 5)->findChildren<QWidget *>(QStringLiteral("SensorIcon"));
    ASSERT_EQ(icons.size(), 11);
    QWidget *viewport = grid->viewport();
    const QRect cell = grid->visualItemRect(grid->item(0, 5));
    const QRect panel(viewport->mapFrom(dialog->panel(), QPoint(0, 0)), dialog->panel()->size());
    QList<QRect> placed;
    for (QWidget *icon : icons) {
        const QRect r(icon->mapTo(viewport, QPoint(0, 0)), icon->size());
        SCOPED_TRACE(icon->accessibleName().toStdString());
        EXPECT_TRUE(icon->isVisible());
        EXPECT_TRUE(cell.contains(r)) << "cell " << cell.x() << "," << cell.y() << " " << cell.width() << "x"
                                      << cell.height() << " icon " << r.x() << "," << r.y();
        EXPECT_TRUE(viewport->rect().contains(r));
        EXPECT_TRUE(panel.contains(r));
        for (const QRect &other : placed)
            EXPECT_FALSE(other.intersects(r));
        placed.append(r);
    }
    // The icons keep their size, 5 apart, in lines.
    EXPECT_EQ(icons.first()->size(), QSize(28, 28));
    EXPECT_GT(grid->rowHeight(0), 44);
}

// In Arabic and Hebrew every cell of the list reads right to left from its
// column's start (right) edge, under its header: the date day first, the rate
// number first, the sensors' icons under their header.
TEST_F(Download, RightToLeftCellsReadRightToLeftUnderTheirHeaders)
{
    for (const char *language : {"ar", "he"}) {
        SCOPED_TRACE(language);
        page.reset();
        landing->setLanguage(QString::fromLatin1(language));
        auto &p = pageWithOneStored();
        auto *dialog = openByFilesMenu(p);
        ASSERT_NE(dialog, nullptr);
        // Sensors 30 and 54, one a second, 300 samples, started 05-03-2024.
        answerOneEntry();
        ASSERT_FALSE(dialog->isShowingSpinner());
        QTableWidget *grid = dialog->grid();
        QHeaderView *header = grid->horizontalHeader();
        // The panel as drawn (the list's own background is transparent).
        QWidget *panel = dialog->panel();
        const QImage shown = panel->grab().toImage();
        auto onPanel = [panel](QWidget *from, QRect r) { return r.translated(from->mapTo(panel, QPoint(0, 0))); };
        QFont font = grid->font();
        font.setPixelSize(16);
        font.setWeight(QFont::Medium);
        // Where the ink of a column's header ends at the right.
        auto headerRight = [&](int column) {
            const QRect section(header->sectionViewportPosition(column), 0, header->sectionSize(column),
                                header->height() - 4);
            return inkBox(shown, onPanel(header->viewport(), section.adjusted(1, 1, -1, -1))).right();
        };
        const struct {
            int column;
            bool mixed; // a text whose order differs between the two directions
        } columns[] = {{1, true}, {2, false}, {3, true}, {4, false}};
        for (const auto &c : columns) {
            SCOPED_TRACE(grid->horizontalHeaderItem(c.column)->text().toStdString());
            const QRect cell =
                onPanel(grid->viewport(), grid->visualItemRect(grid->item(0, c.column)).adjusted(1, 1, -1, -1));
            const QRect ink = inkBox(shown, cell);
            ASSERT_FALSE(ink.isNull());
            EXPECT_LE(cell.right() - ink.right(), 12) << "the cell's text keeps away from its start edge";
            EXPECT_LE(std::abs(ink.right() - headerRight(c.column)), 8) << "the text is not under its header";
            if (c.mixed) {
                EXPECT_TRUE(readsRightToLeft(shown, cell, grid->item(0, c.column)->text(), font));
            }
        }
        // The sensors' icons start under their header.
        QRect icons;
        for (QWidget *icon : grid->cellWidget(0, 5)->findChildren<QWidget *>(QStringLiteral("SensorIcon")))
            icons |= onPanel(icon, icon->rect());
        EXPECT_LE(std::abs(icons.right() - headerRight(5)), 12);
        click(dialog->closeButton()->findChild<QAbstractButton *>());
        settle();
    }
    landing->setLanguage(QStringLiteral("en"));
}

// Stored experiments of one, ten, a hundred and a thousand samples a second:
// in Hebrew and Arabic every row's rate reads the same way, its number at the
// column's start (right) edge and the unit after it, whatever its digits.
TEST_F(Download, EveryRowsRateReadsTheSameWayRightToLeft)
{
    for (const char *language : {"he", "ar"}) {
        SCOPED_TRACE(language);
        page.reset();
        landing->setLanguage(QString::fromLatin1(language));
        auto &p = pageWithOneStored();
        auto *dialog = openByFilesMenu(p);
        ASSERT_NE(dialog, nullptr);
        // Experiments 1 to 4, sensors 30 and 54, 300 samples, started
        // 05-03-2024 13:07:09 UTC, at the rates of codes 02, 03, 05 and 06.
        const QStringList rates = {"02", "03", "05", "06"};
        for (int i = 0; i < rates.size(); ++i)
            parser->pushBuffer(withCs("2e6955" "0" + QString::number(i + 1) + "0003" + rates[i] + "012c" "050324" "130709" "0000"));
        statusCounting(int(rates.size()));
        settle();
        ASSERT_FALSE(dialog->isShowingSpinner());
        QTableWidget *grid = dialog->grid();
        ASSERT_EQ(grid->rowCount(), rates.size());
        QWidget *panel = dialog->panel();
        const QImage shown = panel->grab().toImage();
        QFont font = grid->font();
        font.setPixelSize(16);
        font.setWeight(QFont::Medium);
        for (int row = 0; row < grid->rowCount(); ++row) {
            const QString rate = grid->item(row, 3)->text();
            SCOPED_TRACE(rate.toStdString());
            const QRect cell = grid->visualItemRect(grid->item(row, 3))
                                   .adjusted(1, 1, -1, -1)
                                   .translated(grid->viewport()->mapTo(panel, QPoint(0, 0)));
            EXPECT_TRUE(readsRightToLeft(shown, cell, rate, font)) << "the rate reads left to right";
        }
        click(dialog->closeButton()->findChild<QAbstractButton *>());
        settle();
    }
    landing->setLanguage(QStringLiteral("en"));
}

// A download given up ends with its message over the dialog: the message
// stands clear of every button of the dialog, in every direction and at both
// window sizes.
TEST_F(Download, AFailedDownloadsMessageCoversNoButtonOfTheDialog)
{
    for (const QSize size : {QSize(1400, 760), QSize(1100, 700)}) {
        for (const char *language : {"en", "he", "ar"}) {
            SCOPED_TRACE(QStringLiteral("%1 at %2").arg(QLatin1String(language)).arg(size.width()).toStdString());
            landing->setLanguage(QString::fromLatin1(language));
            auto &d = open(2);
            page->resize(size);
            settle();
            click(d.grid()->viewport(), d.grid()->visualItemRect(d.grid()->item(0, 2)).center());
            click(d.downloadButton());
            settle();
            ASSERT_TRUE(dataLogging->isOnDownloading());
            // The device layer gives the download up, as on a device that
            // stopped answering.
            Talvane::abandonDownload(translate("Experiment_could_not_be_read"));
            settle();
            ASSERT_FALSE(dataLogging->isOnDownloading());
            auto *message = page->findChild<MessageBar *>();
            ASSERT_NE(message, nullptr);
            ASSERT_TRUE(message->isVisible());
            ASSERT_EQ(message->text(), translate("Experiment_could_not_be_read"));
            const QRect place = message->geometry();
            EXPECT_TRUE(page->rect().contains(place));
            for (QAbstractButton *button : d.findChildren<QAbstractButton *>()) {
                if (button->isVisible()) {
                    EXPECT_FALSE(QRect(button->mapTo(page.get(), QPoint(0, 0)), button->size()).intersects(place))
                        << button->objectName().toStdString() << " " << button->text().toStdString();
                }
            }
            scheduler->advance(MessageBar::kShowMs);
            dataLogging->setShowDownloadModal(false);
            settle();
        }
    }
}

} // namespace
} // namespace brenlow::test
