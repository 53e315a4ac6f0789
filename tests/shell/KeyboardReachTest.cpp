// What the pages make pressable, the keyboard reaches and presses, by keys
// through the window: the download dialog's list is one stop beside its
// buttons and Return on a row downloads it; the gauge cards, the gauges'
// count buttons and the bar chart's value axis are stops that Space and Return
// press; a menu entry shows the ring and Return presses it; the dialogs' scroll
// lists are no stops of their own, and the range slider shows its ring; the
// charts' title and value axis are ringed stops that open their dialogs, so
// keys rename the experiment; on every stop of the data-logging page Return
// and keypad Enter do what Space does.

#include "KeyboardPagesFixture.h"

#include "datalogging/screens/DownloadDialog.h"
#include "protocol/CommonFunctions.h"
#include "sensing/SensingController.h"
#include "settings/Translations.h"
#include "support/FocusMarks.h"
#include "support/UserInput.h"
#include "support/WidgetNames.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QScrollArea>

#include <algorithm>

namespace brenlow::test {
namespace {

class KeyboardReach : public KeyboardPagesFixture {
protected:
    // In the window, or in a window of its own.
    static QWidget *named(const QString &name) { return visibleNamed(nullptr, name).value(0); }

    // Back to the home page with nothing open, then the route through the
    // section page a user passes.
    void open(const QString &route)
    {
        home();
        if (route == QLatin1String("/Sensing") || route == QLatin1String("/DataLoggingView")) {
            shell->router().push(QStringLiteral("/ScienceNavigationView"));
            settle();
        } else if (route == QLatin1String("/Art")) {
            shell->router().push(QStringLiteral("/ArtNavigationView"));
            settle();
        }
        if (route != QLatin1String("/"))
            shell->router().push(route);
        settle();
    }

    void press(Qt::Key key)
    {
        pressKey(root.get(), key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        settle();
    }
    // The Enter key of the keypad.
    void pressKeypadEnter()
    {
        pressKey(root.get(), Qt::Key_Enter, Qt::KeypadModifier);
        settle();
    }
    void press(const char *key)
    {
        if (QByteArray(key) == "keypad Enter")
            pressKeypadEnter();
        else
            press(QByteArray(key) == "Space" ? Qt::Key_Space : Qt::Key_Return);
    }

    // Tab until the named control holds the focus: the presses it took, or -1.
    int tabTo(const QString &name, int most = 60)
    {
        for (int i = 1; i <= most; ++i) {
            press(Qt::Key_Tab);
            if (nameOf(QApplication::focusWidget()) == name)
                return i;
        }
        return -1;
    }

    // One round of Tab from where the focus stands: the stops by name, and
    // those that looked the same with and without the focus.
    struct Round {
        QStringList stops;
        QStringList unmarked;
    };
    Round tabRound(int most = 40)
    {
        Round round;
        QPointer<QWidget> previous;
        QImage previousFocused;
        for (int i = 0; i < most; ++i) {
            press(Qt::Key_Tab);
            QWidget *focus = QApplication::focusWidget();
            if (previous && previous->grab().toImage() == previousFocused)
                round.unmarked << nameOf(previous);
            if (!focus || focus == previous) {
                round.stops << QStringLiteral("(Tab does not move on)");
                break;
            }
            if (!round.stops.isEmpty() && nameOf(focus) == round.stops.first())
                break;
            round.stops << nameOf(focus);
            previous = focus;
            previousFocused = focus->grab().toImage();
        }
        return round;
    }

    static ExperimentInformation stored(int i)
    {
        ExperimentInformation info;
        info.date = QStringLiteral("05 Mar 2024");
        info.dateTime = QStringLiteral("13:07:0%1").arg(i);
        info.rateData = CommonFunctions::getRate(QStringLiteral("02"));
        info.samples = 100 * (i + 1);
        info.expNum = i + 1;
        info.expNumHex = QStringLiteral("0%1").arg(i + 1);
        info.sensIds = {30, 54};
        return info;
    }

    // The device answers the dialog's request: three experiments, then the
    // status that counts them.
    void threeStored()
    {
        device->clearExperimentsInfo();
        for (int i = 0; i < 3; ++i)
            device->addExperimentInfo(stored(i));
        DeviceStatus status;
        status.experimentsCount = 3;
        device->setDeviceStatus(status);
    }

    // The download dialog opened by keys: Files, then its Download entry.
    DownloadDialog *openDownloadByKeys()
    {
        open(QStringLiteral("/DataLoggingView"));
        if (tabTo(QStringLiteral("ToolbarFiles")) < 0)
            return nullptr;
        press(Qt::Key_Space);
        if (tabTo(QStringLiteral("FilesDownload"), 20) < 0)
            return nullptr;
        press(Qt::Key_Space);
        threeStored();
        settle();
        auto *dialog = root->findChild<DownloadDialog *>();
        return dialog && dialog->isVisible() ? dialog : nullptr;
    }
};

// In English and Hebrew: the list is one stop between the close button and
// the three buttons, each marked; Return on the close button closes the
// dialog; reached by Tab, the list rings its first row and Return downloads
// it; Down then Return downloads the second experiment.
TEST_F(KeyboardReach, TheDownloadListIsOneStopBesideItsButtonsAndReturnDownloadsARow)
{
    startShell();
    settle();
    for (const char *language : {"en", "he"}) {
        SCOPED_TRACE(language);
        landing->setLanguage(QString::fromLatin1(language));
        ASSERT_NE(openDownloadByKeys(), nullptr) << "the dialog did not open";
        ASSERT_FALSE(root->findChild<DownloadDialog *>()->isShowingSpinner());

        const Round round = tabRound();
        EXPECT_EQ(round.stops.join(' ').toStdString(),
                  "DownloadClose DownloadGrid DownloadButton ClearLastButton ClearAllButton");
        EXPECT_TRUE(round.unmarked.isEmpty()) << "no mark on " << round.unmarked.join(' ').toStdString();

        ASSERT_GT(tabTo(QStringLiteral("DownloadClose")), 0);
        press(Qt::Key_Return);
        EXPECT_EQ(root->findChild<DownloadDialog *>(), nullptr) << "Return on the close button left the dialog";

        const struct {
            QList<Qt::Key> keys;
            const char *download;
        } rows[] = {{{}, "47144401"}, {{Qt::Key_Down}, "47144402"}};
        for (const auto &row : rows) {
            SCOPED_TRACE(row.download);
            ASSERT_NE(openDownloadByKeys(), nullptr) << "the dialog did not open again";
            ASSERT_GT(tabTo(QStringLiteral("DownloadGrid")), 0);
            for (const Qt::Key key : row.keys)
                press(key);
            takeWritten();
            press(Qt::Key_Return);
            EXPECT_TRUE(takeWritten().contains(withCs(QString::fromLatin1(row.download)).toLower()))
                << "Return did not download the ringed row";
            EXPECT_TRUE(dataLogging->isOnDownloading());
            dataLogging->setShowDownloadModal(false);
            settle();
        }
    }
}

// Each control reached by Tab shows the ring; the key then does what a click
// does: a card opens its settings, a count button shows that many gauges, the
// value axis opens the range dialog.
TEST_F(KeyboardReach, GaugeCardsCountButtonsAndTheValueAxisAreRingedStopsThatSpaceAndReturnPress)
{
    const struct Case {
        const char *display;
        const char *control;
        Qt::Key key;
        const char *opens; // the dialog it opens; none: three gauges shown
    } cases[] = {
        {"Gauges", "GaugeCard0", Qt::Key_Return, "GaugeSettingsDialog"},
        {"Gauges", "GaugeCard1", Qt::Key_Space, "GaugeSettingsDialog"},
        {"Gauges", "GaugeCount3", Qt::Key_Return, nullptr},
        {"Bars", "BarChartAxisTapArea", Qt::Key_Return, "BarChartRangeDialog"},
        {"Bars", "BarChartAxisTapArea", Qt::Key_Space, "BarChartRangeDialog"},
    };
    startShell();
    settle();
    auto &sensing = SensingController::to();
    for (const char *language : {"en", "he"}) {
        landing->setLanguage(QString::fromLatin1(language));
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(language) + " " + c.control + (c.key == Qt::Key_Space ? " Space" : " Return"));
            sensing.setActiveDisplay(QString::fromLatin1(c.display));
            sensing.setNumbersOfGaugesToDisplay(4);
            open(QStringLiteral("/Sensing"));
            QPointer<QWidget> control = named(QString::fromLatin1(c.control));
            ASSERT_NE(control, nullptr);
            const QImage before = control->grab().toImage();
            if (tabTo(QString::fromLatin1(c.control)) < 0) {
                ADD_FAILURE() << "Tab never reaches it";
                continue;
            }
            EXPECT_GT(ringPixelsAdded(before, control->grab().toImage()), 40) << "no ring";
            press(c.key);
            if (c.opens) {
                EXPECT_NE(named(QString::fromLatin1(c.opens)), nullptr) << "no dialog";
            } else {
                EXPECT_EQ(sensing.numbersOfGaugesToDisplay(), 3);
            }
        }
    }
}

// A menu opened by Space from the keyboard: Tab onto an entry rings it, and
// Return chooses it.
TEST_F(KeyboardReach, MenuEntriesShowTheRingAndReturnChoosesThem)
{
    const struct Case {
        const char *route, *opener, *entry;
        std::function<bool()> chosen;
    } cases[] = {
        {"/DataLoggingView", "ToolbarView", "DisplayTable",
         [this] { return dataLogging->activeFunction() == QLatin1String("Table"); }},
        {"/Sensing", "SensingDisplayButton", "DisplayMenuBars",
         [] { return SensingController::to().activeDisplay() == QLatin1String("Bars"); }},
        {"/DataLoggingView", "ToolbarFiles", "FilesDownload",
         [this] { return root->findChild<DownloadDialog *>() != nullptr; }},
    };
    startShell();
    settle();
    for (const char *language : {"en", "he"}) {
        landing->setLanguage(QString::fromLatin1(language));
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(language) + " " + c.entry);
            dataLogging->setActiveFunction(QStringLiteral("Line"));
            SensingController::to().setActiveDisplay(QStringLiteral("Gauges"));
            open(QString::fromLatin1(c.route));
            ASSERT_GT(tabTo(QString::fromLatin1(c.opener)), 0);
            press(Qt::Key_Space);
            QPointer<QWidget> entry = named(QString::fromLatin1(c.entry));
            ASSERT_NE(entry, nullptr) << "the menu did not open";
            const QImage before = entry->grab().toImage();
            ASSERT_GT(tabTo(QString::fromLatin1(c.entry), 20), 0);
            EXPECT_GT(ringPixelsAdded(before, entry->grab().toImage()), 40) << "no ring";
            press(Qt::Key_Return);
            settle();
            EXPECT_TRUE(c.chosen()) << "Return chose nothing";
            dataLogging->setShowDownloadModal(false);
            settle();
        }
    }
}

// Tab through the set-up, Configuration, gauge settings and graph settings
// dialogs, the pictographs and the art page never stops on a scroll list (a
// stop of no mark, whose controls are stops themselves); the gauge settings'
// range slider shows the ring.
TEST_F(KeyboardReach, DialogScrollListsAreNoStopsAndTheRangeSliderShowsTheRing)
{
    const struct Case {
        const char *route, *opener; // opener: none for the page itself
        const char *display = "Gauges";
    } cases[] = {
        {"/DataLoggingView", "SubToolbarSetup"},
        {"/", "HeaderConfigurationButton"},
        {"/Sensing", "GaugeCard0"},
        {"/DataLoggingView", "GraphSettingsButton"},
        {"/Sensing", nullptr, "Pictographs"},
        {"/Art", nullptr},
    };
    startShell();
    settle();
    for (const char *language : {"en", "he"}) {
        landing->setLanguage(QString::fromLatin1(language));
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(language) + " " + c.route + " " + (c.opener ? c.opener : ""));
            SensingController::to().setActiveDisplay(QString::fromLatin1(c.display));
            open(QString::fromLatin1(c.route));
            if (c.opener) {
                QWidget *opener = named(QString::fromLatin1(c.opener));
                ASSERT_NE(opener, nullptr);
                click(opener);
                settle();
            }
            QStringList lists;
            for (int i = 0; i < 50; ++i) {
                press(Qt::Key_Tab);
                if (auto *list = qobject_cast<QScrollArea *>(QApplication::focusWidget()); list && !lists.contains(nameOf(list)))
                    lists << nameOf(list);
            }
            EXPECT_TRUE(lists.isEmpty()) << "Tab stops on " << lists.join(' ').toStdString();
            if (c.opener && QString::fromLatin1(c.opener) == QLatin1String("GaugeCard0")) {
                QPointer<QWidget> slider = named(QStringLiteral("SliderWidget"));
                ASSERT_NE(slider, nullptr);
                const QImage before = slider->grab().toImage();
                ASSERT_GT(tabTo(QStringLiteral("SliderWidget")), 0);
                EXPECT_GT(ringPixelsAdded(before, slider->grab().toImage()), 40) << "no ring on the slider";
            }
        }
    }
}

// The line and the column chart's title: Tab reaches it, ringed; a key opens
// the title dialog with the title to edit; keys rename the experiment, and
// Files > Save (Local), chosen by keys, saves it under its new title.
TEST_F(KeyboardReach, TheChartTitleIsAStopAndKeysRenameTheExperimentInTheSavedFile)
{
    const struct Case {
        const char *view, *title, *key, *language, *typed;
    } cases[] = {
        {"Line", "SplineTitleBar", "Return", "en", "Plants, day 2"},
        {"Bars", "BarChartTitle", "keypad Enter", "en", "Beans"},
        {"Line", "SplineTitleBar", "Space", "he", "צמחים"},
    };
    startShell();
    settle();
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.view) + " " + c.key + " " + c.language);
        landing->setLanguage(QString::fromLatin1(c.language));
        dataLogging->setActiveFunction(QString::fromLatin1(c.view));
        open(QStringLiteral("/DataLoggingView"));
        QPointer<QWidget> title = named(QString::fromLatin1(c.title));
        ASSERT_NE(title, nullptr);
        const QImage before = title->grab().toImage();
        ASSERT_GT(tabTo(QString::fromLatin1(c.title)), 0) << "Tab never reaches the title";
        EXPECT_GT(ringPixelsAdded(before, title->grab().toImage()), 40) << "no ring";

        press(c.key);
        ASSERT_NE(named(QStringLiteral("TitleModal")), nullptr) << "no title dialog";
        ASSERT_EQ(nameOf(QApplication::focusWidget()), "TitleField");
        pressKey(root.get(), Qt::Key_A, Qt::ControlModifier);
        typeText(root.get(), QString::fromUtf8(c.typed));
        ASSERT_GT(tabTo(QStringLiteral("TitleConfirm"), 5), 0);
        press(Qt::Key_Return);
        EXPECT_EQ(named(QStringLiteral("TitleModal")), nullptr) << "the dialog stayed";
        EXPECT_EQ(dataLogging->loggingChartTitle(), QString::fromUtf8(c.typed));
        ASSERT_NE(named(QString::fromLatin1(c.title)), nullptr);
        EXPECT_EQ(named(QString::fromLatin1(c.title))->accessibleName(), QString::fromUtf8(c.typed));
        EXPECT_EQ(nameOf(QApplication::focusWidget()), c.title) << "the keyboard did not come back to the title";

        scripted->asked.clear();
        ASSERT_GT(tabTo(QStringLiteral("ToolbarFiles")), 0);
        press(Qt::Key_Space);
        ASSERT_GT(tabTo(QStringLiteral("FilesLocalSave"), 20), 0);
        press(Qt::Key_Return);
        ASSERT_EQ(scripted->asked.size(), 1) << "no save dialog";
        const QDir folder(scripted->asked.first().folder);
        const QStringList files = folder.entryList({QStringLiteral("*.json")}, QDir::Files);
        ASSERT_EQ(files.size(), 1) << files.join(' ').toStdString();
        QFile file(folder.filePath(files.first()));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        const QJsonObject saved = QJsonDocument::fromJson(file.readAll()).object();
        EXPECT_EQ(saved.value("dataLoggingController").toObject().value("loggingChartTitle").toString(),
                  QString::fromUtf8(c.typed));
        file.remove();
    }
    dataLogging->setActiveFunction(QStringLiteral("Line"));
}

// The value axis of the line and the column chart: Tab reaches it, ringed,
// and a key opens its range dialog, as a press on it does.
TEST_F(KeyboardReach, TheValueAxesAreStopsThatOpenTheirRangeDialogs)
{
    const struct Case {
        const char *view, *axis, *key, *language, *dialog;
    } cases[] = {
        {"Line", "SplineValueAxisZone", "Return", "en", "RangeLineModal"},
        {"Bars", "BarChartYAxisArea", "keypad Enter", "en", "RangeBarModal"},
        {"Bars", "BarChartYAxisArea", "Space", "he", "RangeBarModal"},
    };
    startShell();
    settle();
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.view) + " " + c.key + " " + c.language);
        landing->setLanguage(QString::fromLatin1(c.language));
        dataLogging->setActiveFunction(QString::fromLatin1(c.view));
        open(QStringLiteral("/DataLoggingView"));
        QPointer<QWidget> axis = named(QString::fromLatin1(c.axis));
        ASSERT_NE(axis, nullptr);
        const QImage before = axis->grab().toImage();
        ASSERT_GT(tabTo(QString::fromLatin1(c.axis)), 0) << "Tab never reaches the axis";
        EXPECT_GT(ringPixelsAdded(before, axis->grab().toImage()), 40) << "no ring";
        press(c.key);
        EXPECT_NE(named(QString::fromLatin1(c.dialog)), nullptr) << "no range dialog";
    }
    home();
    dataLogging->setActiveFunction(QStringLiteral("Line"));
}

// Every stop of the data-logging page, walked by Tab in English and Hebrew:
// Return and keypad Enter do what Space does there, each from the same start
// (the page fresh, nothing open, no tool on). What a key did is what a user
// sees of it: the page in sight, what shows in every window (a dialog, a
// menu, a popup), the tools on, the title, the rows, and what went to the
// device; and for a button, its clicks (an action this set-up has no part
// for, such as the USB connection's, shows nothing else).
TEST_F(KeyboardReach, ReturnAndKeypadEnterDoWhatSpaceDoesOnEveryStopOfTheDataLoggingPage)
{
    const auto fresh = [this] {
        // Record's start from the key before, which nothing answers here, is
        // over, and what that said goes: each key presses Record for a device
        // at rest, not while a start is awaited (when a press sends nothing).
        device->startBelief().linkEnded();
        dataLogging->withdrawMsg(translate(QStringLiteral("Device_did_not_start")));
        home();
        if (device->onlineData().size() != 12) {
            device->resetOnlineData();
            baseData();
            samples(12);
        }
        dataLogging->setMarkActive(false);
        dataLogging->setNoteActive(false);
        if (dataLogging->splitLineActive())
            dataLogging->setSplitLineActive();
        dataLogging->setPredictionEditActiveToFalse();
        dataLogging->setActiveFunction(QStringLiteral("Line"));
        open(QStringLiteral("/DataLoggingView"));
        takeWritten();
    };
    const auto outcome = [this](int clicks) {
        QStringList shown;
        for (QWidget *window : QApplication::topLevelWidgets())
            if (window->isVisible())
                for (QWidget *w : window->findChildren<QWidget *>())
                    if (!w->objectName().isEmpty() && w->isVisible())
                        shown << w->objectName();
        shown.removeDuplicates();
        shown.sort();
        return QStringList{shell->router().currentRoute(),
                           QStringLiteral("tools %1%2%3%4")
                               .arg(dataLogging->markActive())
                               .arg(dataLogging->noteActive())
                               .arg(dataLogging->splitLineActive())
                               .arg(dataLogging->predictionEditActive()),
                           dataLogging->activeFunction(), dataLogging->loggingChartTitle(),
                           QStringLiteral("rows %1").arg(device->onlineData().size()), takeWritten().join(' '),
                           shown.join(' '), QStringLiteral("clicks %1").arg(clicks)}
            .join('\n');
    };
    startShell();
    settle();
    for (const char *language : {"en", "he"}) {
        SCOPED_TRACE(language);
        landing->setLanguage(QString::fromLatin1(language));
        fresh();
        QStringList stops;
        for (int i = 0; i < 40; ++i) {
            press(Qt::Key_Tab);
            const QString name = pathOf(QApplication::focusWidget());
            if (stops.contains(name))
                break;
            stops << name;
        }
        for (const char *expected : {"SplineTitleBar", "GraphSettingsButton", "ToolbarFiles", "SubToolbarRecord"})
            EXPECT_TRUE(std::any_of(stops.begin(), stops.end(), [expected](const QString &stop) {
                return stop.endsWith(QLatin1Char('/') + QLatin1String(expected)) || stop == QLatin1String(expected);
            })) << expected << " is no stop: " << stops.join(' ').toStdString();

        for (qsizetype at = 0; at < stops.size(); ++at) {
            SCOPED_TRACE(stops[at].toStdString());
            QString bySpace;
            for (const char *key : {"Space", "Return", "keypad Enter"}) {
                SCOPED_TRACE(key);
                fresh();
                for (qsizetype i = 0; i <= at; ++i)
                    press(Qt::Key_Tab);
                ASSERT_EQ(pathOf(QApplication::focusWidget()).toStdString(), stops[at].toStdString());
                const QString before = outcome(0);
                int clicks = 0;
                QMetaObject::Connection counting;
                if (auto *button = qobject_cast<QAbstractButton *>(QApplication::focusWidget()))
                    counting = QObject::connect(button, &QAbstractButton::clicked, [&clicks] { ++clicks; });
                press(key);
                QObject::disconnect(counting);
                if (stops[at].endsWith(QLatin1String("/GraphSettingsButton"))) {
                    EXPECT_NE(named(QStringLiteral("LegendModal")), nullptr) << "no graph settings";
                }
                const QString after = outcome(clicks);
                if (QByteArray(key) == "Space") {
                    EXPECT_NE(after.toStdString(), before.toStdString()) << "Space did nothing to see";
                    bySpace = after;
                } else {
                    EXPECT_EQ(after.toStdString(), bySpace.toStdString());
                }
            }
        }
    }
    fresh();
}

// The coding page's both layout: its read-only Python pane, a stop of its
// own, shows the ring when Tab reaches it (no caret marks it there).
TEST_F(KeyboardReach, TheReadOnlyPythonPaneShowsTheRing)
{
    startShell();
    settle();
    for (const char *language : {"en", "he"}) {
        SCOPED_TRACE(language);
        landing->setLanguage(QString::fromLatin1(language));
        home();
        shell->router().push(QStringLiteral("/EngineeringNavigationView"));
        settle();
        shell->router().push(QStringLiteral("/CodingView"));
        settle();
        // The page comes back in the layout it was left in: the switch goes
        // round to both side by side.
        ASSERT_NE(named(QStringLiteral("CodingLayoutSwitch")), nullptr);
        for (int i = 0; i < 3 && named(QStringLiteral("CodingLayoutSwitch"))->property("codeMode").toString() !=
                                    QLatin1String("CodeModes.BOTH");
             ++i) {
            click(named(QStringLiteral("CodingLayoutSwitch")));
            settle();
        }
        QPointer<QWidget> pane = named(QStringLiteral("PythonEditor"));
        ASSERT_NE(pane, nullptr);
        ASSERT_EQ(named(QStringLiteral("CodingLayoutSwitch"))->property("codeMode").toString(), "CodeModes.BOTH");
        const QImage before = pane->grab().toImage();
        ASSERT_GT(tabTo(QStringLiteral("PythonEditor")), 0);
        EXPECT_GT(ringPixelsAdded(before, pane->grab().toImage()), 40) << "no ring";
    }
}

} // namespace
} // namespace brenlow::test
