// At the smallest page a window gets (a 1100 × 700 screen less a window
// manager's title bar and a desktop panel), every dialog, menu and popup of
// every page, opened by clicks through the window, stands inside the window,
// and each of its buttons (Apply, Download, Clear, OK, its close button, a
// menu's entries) stands whole in sight inside its box as it opens: no edge
// cuts it, nothing lies over it, no scrolling is needed. A list that scrolls
// (sensor tiles, a list of stored runs) may hide its rows; the buttons outside
// it may not. In English, German (long words) and Hebrew.

#include "datalogging/screens/ScreensFixture.h"

#include "art/ArtController.h"
#include "control/ControlController.h"
#include "datalogging/model/DataLoggingController.h"
#include "protocol/CommonFunctions.h"
#include "protocol/DeviceStatus.h"
#include "sensing/SensingController.h"
#include "settings/Translations.h"
#include "support/FakeBlockEditor.h"
#include "support/Pictures.h"
#include "support/UserInput.h"
#include "support/WidgetNames.h"

#include <QAbstractButton>
#include <QApplication>
#include <QScrollArea>

namespace brenlow::test {
namespace {

// One thing a page opens over itself.
struct Case {
    const char *label;
    const char *route;
    // Clicked in turn, each the first shown by that name.
    QStringList clicks;
    // Its box: the panel a user sees as the dialog or menu.
    const char *box;
    // Buttons it must show (besides every other button outside its lists).
    QStringList buttons = {};
    std::function<void()> prepare = {};
    // The device's answer to the download dialog's list request: this many runs.
    int listed = 0;
};

// The device holds one animation, whose picture is read already: Download
// opens the device's animations with no transfer to wait for.
void animationOnDevice()
{
    QString map(60, QLatin1Char('0'));
    map.replace(0, 2, QStringLiteral("01"));
    DeviceController::to().setInfoAnimationsMemory(map);
    ArtController::to().resetDownloadFramesList();
    ArtController::to().addDownloadFrameToList(ArtFrames::blankFrame());
}

// The first rule's output is a colour: its swatch opens the colour dialog.
void colourRule()
{
    auto &control = ControlController::to();
    ThenObject row = control.thenItems().value(0);
    row.chosenOutput = translate(QStringLiteral("Display"));
    row.chosenCondition = translate(QStringLiteral("Color"));
    row.value1 = QStringLiteral("12");
    control.editThenItem(row);
}

// The first condition reads a sensor: its comparison opens a menu.
void comparedRule()
{
    auto &control = ControlController::to();
    IfObject row = control.ifItems().value(0);
    row.chosenSensor = 30;
    row.chosenCondition = QStringLiteral(">");
    row.valueA = QStringLiteral("20");
    control.setIfItems({row});
}

void bars() { DataLoggingController::to().setActiveFunction(QStringLiteral("Bars")); }
void gauges() { SensingController::to().setActiveDisplay(QStringLiteral("Gauges")); }
void barChart() { SensingController::to().setActiveDisplay(QStringLiteral("Bars")); }
void pictographs() { SensingController::to().setActiveDisplay(QStringLiteral("Pictographs")); }

std::vector<Case> cases()
{
    return {
        // The header of every page.
        {"configuration", "/ScienceNavigationView", {"HeaderConfigurationButton"}, "ConfigurationPanel",
         {"ConfigurationClose", "ConfigurationRestore", "ConfigurationClearAll", "ConfigurationApply"}},
        // Live sensing: the view menu, each view's dialogs and lists.
        {"sensing view menu", "/Sensing", {"SensingDisplayButton"}, "SensingDisplayMenu"},
        {"choose sensor", "/Sensing", {"GaugeSensorIcon"}, "SensingModalPanel", {"DialogClose", "ApplySettings"},
         gauges},
        {"bar chart sensor list", "/Sensing", {"BarChartSensorChooser"}, "BarChartSensorList", {}, barChart},
        {"bar chart range", "/Sensing", {"BarChartAxisTapArea"}, "SensingModalPanel", {"DialogClose"}, barChart},
        {"pictograph menu", "/Sensing", {"PictographRowMenu"}, "PictographRowMenuList", {}, pictographs},
        {"pictograph dialog", "/Sensing", {"PictographRowMenu", "PictographMenuEdit"}, "SensingModalPanel",
         {"DialogClose", "PictographDialogAction"}, pictographs},
        // Data logging: menus, full-page dialogs, the analysis tools' dialogs.
        {"data-logging files menu", "/DataLoggingView", {"ToolbarFiles"}, "FilesMenu", {"FilesDownload"}},
        {"data-logging view menu", "/DataLoggingView", {"ToolbarView"}, "DisplayPopup"},
        {"download dialog", "/DataLoggingView", {"ToolbarFiles", "FilesDownload"}, "DownloadPanel",
         {"DownloadClose", "DownloadButton", "ClearLastButton", "ClearAllButton"}},
        {"download dialog, list read", "/DataLoggingView", {"ToolbarFiles", "FilesDownload"}, "DownloadPanel",
         {"DownloadClose", "DownloadButton", "ClearLastButton", "ClearAllButton"}, {}, 14},
        {"set-up dialog", "/DataLoggingView", {"SubToolbarSetup"}, "SetupModalPanel", {"SetupModalClose", "SetupApply"}},
        {"legend dialog", "/DataLoggingView", {"GraphSettingsButton"}, "LegendModalPanel", {"LegendModalClose"}},
        {"legend colours", "/DataLoggingView", {"GraphSettingsButton", "LegendColor30"}, "LegendColorPopup"},
        {"marker dialog", "/DataLoggingView", {"ToolbarMarkers", "SplinePlot", "MarkerPill"}, "MarkerModalBox"},
        {"note dialog", "/DataLoggingView", {"ToolbarAnnotation", "SplinePlot"}, "NoteAnnotationsModalBox"},
        {"title dialog", "/DataLoggingView", {"SplineTitleBar"}, "TitleModalBox", {"TitleConfirm"}},
        {"range dialog", "/DataLoggingView", {"SplineValueAxisZone"}, "RangeLineModalBox",
         {"RangeApply", "RangeAutoScale"}},
        {"average dialog", "/DataLoggingView", {"ToolbarAverage"}, "AverageDataModalBox"},
        {"statistics", "/DataLoggingView", {"ToolbarStatistics"}, "StatisticsContent"},
        {"column range dialog", "/DataLoggingView", {"BarChartYAxisArea"}, "RangeBarModalBox",
         {"RangeApply", "RangeAutoScale"}, bars},
        // Control: the Files menu, a colour output's dialog.
        {"control files menu", "/Control", {"ControlFiles"}, "ControlFilesMenu"},
        {"control colour", "/Control", {"ThenColor"}, "ControlColorDialogPanel", {}, colourRule},
        {"control comparison", "/Control", {"IfOperator"}, "IfOperatorPopup", {}, comparedRule},
        // Coding and composer: the Files menus.
        {"coding files menu", "/CodingView", {"CodingFiles"}, "CodingFilesMenu"},
        {"composer files menu", "/ComposerView", {"ComposerMenu"}, "ComposerFilesMenu"},
        // Art: the Files menu, the palette's colour, the frame menu, the device's animations.
        {"art files menu", "/Art", {"ArtFiles"}, "ArtFilesMenu"},
        {"art colour", "/Art", {"ArtPaletteCustom"}, "ArtColorDialogPanel"},
        {"art frame menu", "/Art", {"right:ArtFrame0"}, "ArtFrameMenu"},
        {"device animations", "/Art", {"ArtDownload"}, "DownloadArtPanel",
         {"DownloadArtClose", "DownloadArtClearAll", "DownloadArtDownload"}, animationOnDevice},
    };
}

// Where `w` stands in the window.
QRect inWindow(const QWidget *w) { return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size()); }

// Whether `w` lies in a list that scrolls (its rows may stand out of sight).
bool inScrollingList(const QWidget *w, const QWidget *box)
{
    for (const QWidget *outer = w->parentWidget(); outer && outer != box; outer = outer->parentWidget())
        if (qobject_cast<const QScrollArea *>(outer))
            return true;
    return false;
}

// What keeps `button` from standing whole in sight: an edge of a widget it
// lies in that cuts it, a widget over it; empty when it stands whole in sight.
QString cutOrHidden(const QWidget *button)
{
    const QRect own(QPoint(0, 0), button->size());
    for (const QWidget *outer = button->parentWidget(); outer; outer = outer->parentWidget())
        if (!outer->rect().contains(QRect(button->mapTo(outer, QPoint(0, 0)), own.size())))
            return QStringLiteral("cut by ") + pathOf(outer);
    for (const QPoint at : {own.center(), own.topLeft() + QPoint(2, 2), own.bottomRight() - QPoint(2, 2),
                            QPoint(own.left() + 2, own.bottom() - 2), QPoint(own.right() - 2, own.top() + 2)}) {
        QWidget *hit = widgetAt(button, at);
        if (hit != button && !button->isAncestorOf(hit))
            return QStringLiteral("under ") + pathOf(hit);
    }
    return {};
}

class DialogFit : public ScreensFixture {
protected:
    void SetUp() override
    {
        ScreensFixture::SetUp();
        Registry::put<BlockEditor>(std::make_unique<FakeBlockEditor>());
        baseData();
        samples(60);
        device->setOnlineRate(CommonFunctions::getRate("02"));
        device->setOnlineSamples(100);
        device->setMainMode(QStringLiteral("00"));
        // Stored experiments, so that the download dialog lists them.
        DeviceStatus status;
        status.experimentsCount = 3;
        device->setDeviceStatus(status);
    }

    // A stored run as the device's information reply gives it.
    static ExperimentInformation run(int i)
    {
        ExperimentInformation info;
        info.date = QStringLiteral("05 Mar 2024");
        info.dateTime = QStringLiteral("13:07:%1").arg(i, 2, 10, QLatin1Char('0'));
        info.rateData = CommonFunctions::getRate(QStringLiteral("02"));
        info.samples = 100 * (i + 1);
        info.expNum = i + 1;
        info.expNumHex = QStringLiteral("%1").arg(i + 1, 2, 16, QLatin1Char('0'));
        info.sensIds = {30, 54};
        return info;
    }

    // Opens the case's page, from the home page with nothing open, and
    // clicks its openers; the box that opened.
    QWidget *open(const Case &c)
    {
        for (int i = 0; i < 3 && (shell->router().depth() > 1 || QApplication::activePopupWidget()); ++i)
            pressKey(root.get(), Qt::Key_Escape);
        while (shell->router().depth() > 1)
            shell->router().pop();
        dataLogging->resetAllModals();
        dataLogging->setActiveFunction(QStringLiteral("Line"));
        // A marker or note placed by a case before stands where the next click goes.
        dataLogging->resetMarkAnnotations();
        dataLogging->resetStayMarkAnnotations();
        dataLogging->resetNoteAnnotations();
        settleAll();
        if (c.prepare)
            c.prepare();
        EXPECT_NE(shell->router().push(QString::fromLatin1(c.route)), nullptr);
        settleAll();
        for (const QString &name : c.clicks) {
            clickShown(name);
            if (testing::Test::HasFatalFailure())
                return nullptr;
        }
        if (c.listed > 0) {
            scheduler->advance(10);
            for (int i = 0; i < c.listed; ++i)
                device->addExperimentInfo(run(i));
            DeviceStatus status;
            status.experimentsCount = c.listed;
            device->setDeviceStatus(status);
            settleAll();
        }
        return visibleNamed(nullptr, QString::fromLatin1(c.box)).value(0);
    }

    // The smallest page area of a window: 1100 × 700 less a title bar and a panel.
    static constexpr QSize kSmallest{1100, 640};
};

TEST_F(DialogFit, EveryDialogsButtonsStandWholeInSightInsideItsBoxAtTheSmallestWindow)
{
    startShell();
    root->resize(kSmallest);
    settleAll();
    for (const char *language : {"en", "de", "he"}) {
        landing->setLanguage(QString::fromLatin1(language));
        for (const Case &c : cases()) {
            SCOPED_TRACE(std::string(language) + " " + c.label);
            QWidget *box = open(c);
            EXPECT_NE(box, nullptr) << c.box << " did not open";
            if (!box)
                continue;
            const QRect place = inWindow(box);
            EXPECT_TRUE(QRect(QPoint(0, 0), root->size()).contains(place))
                << "the box stands at " << place.x() << "," << place.y() << " " << place.width() << "x"
                << place.height() << ", out of the window";
            QStringList faults;
            for (const QString &name : c.buttons)
                if (visibleNamed(box, name).isEmpty())
                    faults << name + QStringLiteral(" not shown");
            for (QAbstractButton *button : box->findChildren<QAbstractButton *>()) {
                if (!button->isVisibleTo(box) || inScrollingList(button, box))
                    continue;
                const QString name = button->objectName().isEmpty() ? pathOf(button) : button->objectName();
                if (!place.contains(inWindow(button)))
                    faults << name + QStringLiteral(" out of its box");
                else if (const QString why = cutOrHidden(button); !why.isEmpty())
                    faults << name + QStringLiteral(" ") + why;
            }
            EXPECT_TRUE(faults.isEmpty()) << faults.join(QStringLiteral("; ")).toStdString();
        }
    }
}

} // namespace
} // namespace brenlow::test
