// The data-logging toolbar's buttons and menus by view and device state.

#include "ScreensFixture.h"

#include "control/ControlController.h"
#include "datalogging/screens/DataLoggingToolbar.h"
#include "support/InkChecks.h"
#include "support/UserInput.h"

#include <QTest>
#include <QVBoxLayout>

namespace brenlow::test {
namespace {

class Toolbar : public ScreensFixture {
protected:
    DataLoggingToolbar &make()
    {
        toolbar = std::make_unique<DataLoggingToolbar>([this](const QString &a) { actions.append(a); });
        window = std::make_unique<QWidget>();
        window->resize(1400, 760);
        // Laid out across the window's top, as on the page.
        auto *column = new QVBoxLayout(window.get());
        column->addWidget(toolbar.get());
        column->addStretch(1);
        window->show();
        settle();
        return *toolbar;
    }
    void TearDown() override
    {
        toolbar.reset();
        window.reset();
        ScreensFixture::TearDown();
    }
    void click(QWidget *w)
    {
        ASSERT_NE(w, nullptr);
        assertHitOwner(w);
        test::click(w);
        settle();
    }
    QWidget *item(const char *name) { return toolbar->menuItem(QLatin1String(name)); }

    std::unique_ptr<QWidget> window;
    std::unique_ptr<DataLoggingToolbar> toolbar;
    QStringList actions;
};

TEST_F(Toolbar, ButtonsFollowTheView)
{
    baseData();
    auto &t = make();
    const std::vector<std::pair<QString, QStringList>> rows = {
        {"Line", {"Home", "Files", "View", "Clear", "Markers", "Annotation", "Crop", "Regression", "Average",
                  "Statistics", "Prediction", "Table"}},
        {"Bars", {"Home", "Files", "View", "Clear", "Markers", "Annotation", "Statistics", "Table"}},
        {"Table", {"Home", "Files", "View", "Clear", "Statistics"}},
    };
    for (const auto &[view, names] : rows) {
        dataLogging->setActiveFunction(view);
        settle();
        QStringList expected;
        for (const QString &n : names)
            expected.append("Toolbar" + n);
        EXPECT_EQ(t.buttonNames(), expected) << view.toStdString();
    }
}

TEST_F(Toolbar, ASampleThatChangesNothingShownKeepsTheButtons)
{
    baseData();
    samples(5);
    auto &t = make();
    QPointer<QWidget> markers = t.button("ToolbarMarkers");
    ASSERT_TRUE(markers);
    // A live sample: every controller signal fires, nothing shown changes.
    samples(1);
    settle();
    ASSERT_TRUE(markers);
    EXPECT_EQ(t.button("ToolbarMarkers"), markers.data());
    EXPECT_FALSE(markers->isHidden());
    // A change it shows rebuilds the row (the old buttons are hidden, then deleted).
    dataLogging->setMarkActive(true);
    settle();
    EXPECT_TRUE(!markers || markers->isHidden());
}

TEST_F(Toolbar, EnablingFollowsSamplesMarkersAndRecording)
{
    baseData();
    auto &t = make();
    // No samples: tools and statistics off.
    for (const char *name : {"ToolbarMarkers", "ToolbarAnnotation", "ToolbarAverage", "ToolbarStatistics"})
        EXPECT_FALSE(enabled(t.button(name))) << name;
    samples(5);
    settle();
    for (const char *name : {"ToolbarMarkers", "ToolbarAnnotation", "ToolbarAverage", "ToolbarStatistics"})
        EXPECT_TRUE(enabled(t.button(name))) << name;

    // Crop and regression need two markers.
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(enabled(t.button("ToolbarCrop")));
        EXPECT_FALSE(enabled(t.button("ToolbarRegression")));
        CropData marker;
        marker.id = i;
        marker.x = i + 1;
        marker.relatedId = 30;
        dataLogging->addMarkAnnotations(marker);
        settle();
    }
    EXPECT_TRUE(enabled(t.button("ToolbarCrop")));
    EXPECT_TRUE(enabled(t.button("ToolbarRegression")));

    // Markers and notes exclude each other; the ring shows the one that is on.
    click(t.button("ToolbarAnnotation"));
    click(t.button("ToolbarMarkers"));
    EXPECT_TRUE(dataLogging->markActive());
    EXPECT_FALSE(dataLogging->noteActive());
    // A second click switches the tool off again.
    click(t.button("ToolbarMarkers"));
    EXPECT_FALSE(dataLogging->markActive());
    click(t.button("ToolbarMarkers"));
    EXPECT_TRUE(dataLogging->markActive());

    // While recording: the tools and most file items are off; share and add stay.
    device->setMainMode(QStringLiteral("01"));
    samples(2); // a recording starts with no rows
    settle();
    for (const char *name : {"ToolbarMarkers", "ToolbarAnnotation", "ToolbarAverage"})
        EXPECT_FALSE(enabled(t.button(name))) << name;
    click(t.button("ToolbarFiles"));
    for (const char *name : {"FilesLocalSave", "FilesLocalOpen", "FilesPrint", "FilesExcel", "FilesLessonPlans"})
        EXPECT_FALSE(enabled(item(name))) << name;
    for (const char *name : {"FilesShareSave", "FilesShareOpen", "FilesAdd", "FilesDownload"})
        EXPECT_TRUE(enabled(item(name))) << name;
    // The open menu follows the end of the recording.
    device->setMainMode(QStringLiteral("00"));
    settle();
    for (const char *name : {"FilesLocalSave", "FilesLocalOpen", "FilesPrint", "FilesExcel", "FilesLessonPlans"})
        EXPECT_TRUE(enabled(item(name))) << name;
}

TEST_F(Toolbar, WithoutDevicePredictionAndDownloadAreOff)
{
    device->clearDevice();
    auto &t = make();
    EXPECT_FALSE(enabled(t.button("ToolbarPrediction")));
    click(t.button("ToolbarFiles"));
    EXPECT_FALSE(enabled(item("FilesDownload")));
    // Nothing to save without the series table.
    EXPECT_FALSE(enabled(item("FilesLocalSave")));
    EXPECT_FALSE(enabled(item("FilesAdd")));
}

// Every item closes the menu before it acts, Share › Save too: the dialog it
// opens never shows with the menu open behind it.
TEST_F(Toolbar, EveryItemClosesTheMenu)
{
    baseData();
    samples(2);
    auto &t = make();
    click(t.button("ToolbarFiles"));
    click(item("FilesShareSave"));
    EXPECT_FALSE(t.filesMenu() && t.filesMenu()->isShown());
    click(t.button("ToolbarFiles"));
    click(item("FilesShareOpen"));
    EXPECT_FALSE(t.filesMenu() && t.filesMenu()->isShown());
    click(t.button("ToolbarFiles"));
    click(item("FilesLessonPlans"));
    EXPECT_FALSE(t.filesMenu() && t.filesMenu()->isShown());
    EXPECT_EQ(actions, (QStringList{"saveFileShare", "openFileShare", "lessonPlan"}));

    // The display popup emits the view and closes.
    click(t.findChild<QWidget *>(QStringLiteral("ToolbarView")));
    ASSERT_TRUE(t.displayPopup()->isShown());
    click(t.displayPopup()->layer()->findChild<QWidget *>(QStringLiteral("DisplayBars")));
    EXPECT_EQ(actions.last(), "Bars");
    EXPECT_FALSE(t.displayPopup() && t.displayPopup()->isShown());
}

TEST_F(Toolbar, DownloadAsksForStatusThenOpensTheDialog50msLater)
{
    baseData();
    auto &t = make();
    takeWritten();
    click(t.button("ToolbarFiles"));
    click(item("FilesDownload"));
    EXPECT_EQ(takeWritten(), QStringList{withCs("471410")});
    EXPECT_FALSE(device->needGetResponse());
    EXPECT_TRUE(actions.isEmpty());
    scheduler->advance(49);
    EXPECT_TRUE(actions.isEmpty());
    scheduler->advance(1);
    settle();
    EXPECT_EQ(actions, QStringList{"download"});
    EXPECT_FALSE(t.filesMenu() && t.filesMenu()->isShown());

    // Python shell in use: the stop-first message, nothing sent.
    coding->setIsPythonMode(true);
    click(t.button("ToolbarFiles"));
    click(item("FilesDownload"));
    scheduler->advance(100);
    EXPECT_TRUE(takeWritten().isEmpty());
    EXPECT_TRUE(control->notice().isShown());
    EXPECT_FALSE(t.filesMenu() && t.filesMenu()->isShown());
    EXPECT_EQ(actions, QStringList{"download"});
}

TEST_F(Toolbar, SomeButtonsEndPredictionFirst)
{
    baseData();
    auto &t = make();
    auto predictionOn = [&] {
        if (!dataLogging->predictionEditActive())
            dataLogging->setPredictionEditActive();
        settle();
        ASSERT_TRUE(dataLogging->predictionEditActive());
    };
    for (const char *name : {"ToolbarFiles", "ToolbarView", "ToolbarTable"}) {
        predictionOn();
        click(t.button(name));
        EXPECT_FALSE(dataLogging->predictionEditActive()) << name;
        if (t.filesMenu())
            t.filesMenu()->dismiss();
        if (t.displayPopup())
            t.displayPopup()->dismiss();
        settle();
    }
    predictionOn();
    dataLogging->setActiveFunction(QStringLiteral("Bars"));
    settle();
    click(t.button("ToolbarTable"));
    EXPECT_TRUE(dataLogging->predictionEditActive());
    EXPECT_TRUE(dataLogging->splitBarActive());
}

// Under Hebrew the Files menu's headings and items all start at its right edge.
TEST_F(Toolbar, UnderHebrewTheFilesMenuStartsEveryLineAtTheRight)
{
    landing->setLanguage(QStringLiteral("he"));
    auto &t = make();
    click(t.button("ToolbarFiles"));
    for (const char *name : {"FilesShareSave", "FilesLocalOpen", "FilesExcel", "FilesLessonPlans"}) {
        SCOPED_TRACE(name);
        QWidget *row = item(name);
        ASSERT_NE(row, nullptr);
        const QImage image = row->grab().toImage();
        const QRect ink = inkBox(image);
        ASSERT_FALSE(ink.isNull());
        EXPECT_LT(image.width() - 1 - ink.right(), ink.left());
        EXPECT_LE(image.width() - 1 - ink.right(), 16);
    }
}

} // namespace
} // namespace brenlow::test
