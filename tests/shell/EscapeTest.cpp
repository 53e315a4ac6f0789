// Escape through the window, as a keyboard gives it: with something open over
// a page (a drop-down's list, a popup, a menu, a dialog), each press closes the
// one on top and leaves the page where it is; with nothing open the next press
// leaves the page. What Escape closed stays closed when the page is entered
// again.

#include "datalogging/screens/ScreensFixture.h"

#include "art/ArtController.h"
#include "control/ControlController.h"
#include "datalogging/model/DataLoggingController.h"
#include "protocol/CommonFunctions.h"
#include "sensing/SensingController.h"
#include "support/UserInput.h"

#include <QAbstractItemView>
#include <QComboBox>

namespace brenlow::test {
namespace {

// One thing a page opens: the state before the page is entered, the controls
// clicked to open it (each the first shown by that name; "right:" for a right
// click) and what each Escape must close, the one on top first (a drop-down
// stands for its open list).
struct Case {
    const char *label;
    const char *route;
    QStringList clicks;
    QStringList closes;
    std::function<void()> prepare = {};
};

void PrintTo(const Case &c, std::ostream *os) { *os << c.label; }

class EscapeBase : public ScreensFixture {
protected:
    void SetUp() override
    {
        ScreensFixture::SetUp();
        // The coding page's block editor without a browser.
        Registry::put<BlockEditor>(std::make_unique<FakeBlockEditor>());
        baseData();
        samples(60);
        device->setOnlineRate(CommonFunctions::getRate("02"));
        device->setOnlineSamples(100);
        // One stored experiment, so that the download dialog opens.
        DeviceStatus status;
        status.experimentsCount = 1;
        device->setDeviceStatus(status);
    }

    // Open: a drop-down's list shows; anything else is shown.
    static bool isOpen(const QString &name)
    {
        for (QWidget *w : visibleNamed(nullptr, name)) {
            auto *combo = qobject_cast<QComboBox *>(w);
            if (!combo || combo->view()->isVisible())
                return true;
        }
        return false;
    }

    void escape()
    {
        pressKey(root.get(), Qt::Key_Escape);
        settleAll();
    }

    QString route() const { return shell->router().currentRoute(); }

    void openPage(const char *route)
    {
        startShell();
        ASSERT_NE(shell->router().push(QString::fromLatin1(route)), nullptr);
        settleAll();
    }
};

class EscapeFixture : public EscapeBase, public ::testing::WithParamInterface<Case> {};

TEST_P(EscapeFixture, ClosesWhatIsOpenOneLayerAtATimeThenLeavesThePage)
{
    const Case &c = GetParam();
    if (c.prepare)
        c.prepare();
    ASSERT_NO_FATAL_FAILURE(openPage(c.route));
    for (const QString &name : c.clicks) {
        ASSERT_NO_FATAL_FAILURE(clickShown(name));
    }
    for (const QString &name : c.closes)
        ASSERT_TRUE(isOpen(name)) << name.toStdString() << " did not open";

    for (qsizetype i = 0; i < c.closes.size(); ++i) {
        escape();
        EXPECT_FALSE(isOpen(c.closes[i])) << "Escape left " << c.closes[i].toStdString() << " open";
        for (qsizetype j = i + 1; j < c.closes.size(); ++j)
            EXPECT_TRUE(isOpen(c.closes[j])) << "Escape also closed " << c.closes[j].toStdString();
        EXPECT_EQ(route().toStdString(), c.route) << "Escape left the page with " << c.closes[i].toStdString() << " open";
    }
    escape();
    EXPECT_EQ(route().toStdString(), "/") << "nothing was open: Escape leaves the page";

    // Entered again, the page shows nothing that Escape closed.
    shell->router().push(QString::fromLatin1(c.route));
    settleAll();
    for (const QString &name : c.closes)
        EXPECT_FALSE(isOpen(name)) << name.toStdString() << " opened again with the page";
}

// The dialogs without a close button keep what was typed when Escape closes
// them, as a click outside their field does: a note keeps its text (and stays
// unconfirmed), the chart keeps its title.
TEST_F(EscapeBase, ADialogClosedByEscapeKeepsWhatWasTyped)
{
    ASSERT_NO_FATAL_FAILURE(openPage("/DataLoggingView"));
    clickShown(QStringLiteral("ToolbarAnnotation"));
    clickShown(QStringLiteral("SplinePlot"));
    ASSERT_EQ(dataLogging->noteAnnotations().size(), 1);
    QWidget *note = visibleNamed(nullptr, QStringLiteral("NoteField")).value(0);
    ASSERT_NE(note, nullptr);
    click(note);
    typeText(note, QStringLiteral("boiling"));
    escape();
    EXPECT_FALSE(isOpen(QStringLiteral("NoteAnnotationsModal")));
    EXPECT_EQ(dataLogging->noteAnnotations().first().text, "boiling");
    EXPECT_FALSE(dataLogging->noteAnnotations().first().isEnabled);

    clickShown(QStringLiteral("ToolbarAnnotation"));
    clickShown(QStringLiteral("SplineTitleBar"));
    QWidget *title = visibleNamed(nullptr, QStringLiteral("TitleField")).value(0);
    ASSERT_NE(title, nullptr);
    click(title);
    pressKey(title, Qt::Key_End);
    typeText(title, QStringLiteral(" 2"));
    escape();
    EXPECT_FALSE(isOpen(QStringLiteral("TitleModal")));
    EXPECT_EQ(dataLogging->loggingChartTitle(), "New experiment 2");
    EXPECT_EQ(route().toStdString(), "/DataLoggingView");
}

void barsView() { SensingController::to().setActiveDisplay(QStringLiteral("Bars")); }

std::vector<Case> cases()
{
    return {
        // The sensing page: its view menu, the popups and dialogs of each view.
        {"SensingViewMenu", "/Sensing", {"SensingDisplayButton"}, {"SensingDisplayMenu"}},
        {"SensingGaugeDialog", "/Sensing", {"GaugeSensorIcon"}, {"GaugeSettingsDialog"},
         [] { SensingController::to().setActiveDisplay(QStringLiteral("Gauges")); }},
        {"SensingBarsSensorList", "/Sensing", {"BarChartSensorChooser"}, {"BarChartSensorList"}, barsView},
        {"SensingBarsRangeDialog", "/Sensing", {"BarChartAxisTapArea"}, {"BarChartRangeDialog"}, barsView},
        {"SensingPictographMenu", "/Sensing", {"PictographRowMenu"}, {"PictographRowMenuList"},
         [] { SensingController::to().setActiveDisplay(QStringLiteral("Pictographs")); }},
        {"SensingPictographDialog", "/Sensing", {"PictographRowMenu", "PictographMenuEdit"}, {"PictographDialog"},
         [] { SensingController::to().setActiveDisplay(QStringLiteral("Pictographs")); }},

        // The header of a section page: the Configuration dialog and its language list (the
        // device list needs the Bluetooth central: HeaderBluetoothTest).
        {"HeaderConfigurationDialog", "/ScienceNavigationView", {"HeaderConfigurationButton"}, {"ConfigurationDialog"}},
        {"HeaderConfigurationLanguageList", "/ScienceNavigationView",
         {"HeaderConfigurationButton", "ConfigurationLanguage"}, {"ConfigurationLanguage", "ConfigurationDialog"}},

        // The data-logging page: its menus, full-page and in-page dialogs, tools and lists.
        {"DataLoggingFilesMenu", "/DataLoggingView", {"ToolbarFiles"}, {"FilesMenu"}},
        {"DataLoggingViewPopup", "/DataLoggingView", {"ToolbarView"}, {"DisplayPopup"}},
        {"DataLoggingDownload", "/DataLoggingView", {"ToolbarFiles", "FilesDownload"}, {"DownloadDialog"}},
        {"DataLoggingSetup", "/DataLoggingView", {"SubToolbarSetup"}, {"SetupModal"}},
        {"DataLoggingSetupRateList", "/DataLoggingView", {"SubToolbarSetup", "SetupRate"}, {"SetupRate", "SetupModal"}},
        {"DataLoggingLegend", "/DataLoggingView", {"GraphSettingsButton"}, {"LegendModal"}},
        {"DataLoggingLegendColours", "/DataLoggingView", {"GraphSettingsButton", "LegendColor30"},
         {"LegendColorPopup", "LegendModal"}},
        {"DataLoggingMarker", "/DataLoggingView", {"ToolbarMarkers", "SplinePlot", "MarkerPill"}, {"MarkerModal"}},
        {"DataLoggingNote", "/DataLoggingView", {"ToolbarAnnotation", "SplinePlot"}, {"NoteAnnotationsModal"}},
        {"DataLoggingTitle", "/DataLoggingView", {"SplineTitleBar"}, {"TitleModal"}},
        {"DataLoggingRange", "/DataLoggingView", {"SplineValueAxisZone"}, {"RangeLineModal"}},
        {"DataLoggingAverage", "/DataLoggingView", {"ToolbarAverage"}, {"AverageDataModal"}},
        {"DataLoggingStatistics", "/DataLoggingView", {"ToolbarStatistics"}, {"StatisticsContent"}},
        {"DataLoggingBarsSensorPopup", "/DataLoggingView", {"BarDisplaySensor"}, {"BarSensorPopup"},
         [] { DataLoggingController::to().setActiveFunction(QStringLiteral("Bars")); }},
        {"DataLoggingBarsRange", "/DataLoggingView", {"BarChartYAxisArea"}, {"RangeBarModal"},
         [] { DataLoggingController::to().setActiveFunction(QStringLiteral("Bars")); }},

        // The control page: its Files menu, a rule's popup and a drop-down's list.
        {"ControlFilesMenu", "/Control", {"ControlFiles"}, {"ControlFilesMenu"}},
        {"ControlSensorList", "/Control", {"DropdownControlIfWidget"}, {"DropdownControlIfWidget"}},
        {"ControlOperatorPopup", "/Control", {"IfOperator"}, {"IfOperatorPopup"},
         [] {
             auto &control = Registry::get<ControlController>();
             IfObject row = control.ifItems().value(0);
             row.chosenSensor = 30;
             row.chosenCondition = QStringLiteral(">");
             row.valueA = QStringLiteral("20");
             control.setIfItems({row});
         }},

        // The coding page's Files menu.
        {"CodingFilesMenu", "/CodingView", {"CodingFiles"}, {"CodingFilesMenu"}},

        // The art page: its Files menu, the colour dialog, the frame menu, and the
        // device's animations dialog as the device's answer to Download leaves it.
        {"ArtFilesMenu", "/Art", {"ArtFiles"}, {"ArtFilesMenu"}},
        {"ArtDownloadDialog", "/Art", {}, {"DownloadArtModal"},
         [] { ArtController::to().setIsShowDownloadArtModal(true); }},
        {"ArtColourDialog", "/Art", {"ArtPaletteCustom"}, {"ArtColorDialog"}},
        {"ArtFrameMenu", "/Art", {"right:ArtFrame0"}, {"ArtFrameMenu"}},

        // The composer's Files menu.
        {"ComposerFilesMenu", "/ComposerView", {"ComposerMenu"}, {"ComposerFilesMenu"}},
    };
}

INSTANTIATE_TEST_SUITE_P(EveryPage, EscapeFixture, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.label); });

} // namespace
} // namespace brenlow::test
