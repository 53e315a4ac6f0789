// The line chart on the data-logging page, offscreen in virtual time.

#include "ScreensFixture.h"

#include "datalogging/screens/BarChart.h"
#include "datalogging/screens/DataLoggingTools.h"
#include "datalogging/screens/DataLoggingViews.h"
#include "datalogging/screens/BarChartBox.h"
#include "datalogging/screens/GridBox.h"
#include "datalogging/screens/RecordingSubToolbar.h"
#include "datalogging/screens/SplineAnnotationWidgets.h"
#include "datalogging/screens/SplineBox.h"
#include "datalogging/screens/SplineChart.h"
#include "protocol/CommonFunctions.h"
#include "settings/UnitText.h"
#include "shell/widgets/IconButtonWidget.h"
#include "shell/widgets/SizedImageFromBase64.h"
#include "support/InkChecks.h"
#include "support/Pictures.h"
#include "support/UserInput.h"

#include <QBuffer>
#include <QFontInfo>
#include <QImage>
#include <QFontMetrics>
#include <QLabel>
#include <QScrollBar>
#include <QTableView>
#include <QPainter>
#include <QStackedWidget>
#include <QTextLayout>
#include <QTest>

#include <qcustomplot.h>

#include <string>

namespace brenlow::test {
namespace {

class SplineChartTest : public ScreensFixture {
protected:
    void SetUp() override
    {
        ScreensFixture::SetUp();
        baseData({30, 54});
        device->setOnlineRate(Rate{1, QStringLiteral("1 s"), QStringLiteral("02")});
    }

    SplineBox &box()
    {
        if (!page)
            openPage();
        auto *b = page->findChild<SplineBox *>();
        EXPECT_TRUE(b);
        return *b;
    }
    SplineChart &chart() { return *box().chart(); }

    // A view ("Line", "Bars", "Table") chosen from the toolbar's view menu, as a
    // user does, on the fixture's page or on `shown` (a page the shell opened).
    void show(const char *view, QWidget *shown = nullptr)
    {
        click(visibleNamed(shown ? shown : page.get(), QStringLiteral("ToolbarView")).value(0));
        settle();
        click(visibleNamed(nullptr, QStringLiteral("Display") + QLatin1String(view)).value(0));
        settle();
        settle();
    }

    // A press on the chart at a data point of the line-active series.
    QPoint pixelOf(double x, double y)
    {
        QCustomPlot *plot = chart().plot();
        return QPoint(int(plot->xAxis->coordToPixel(x)), int(plot->yAxis->coordToPixel(y)));
    }
    // A click on the plot through the window, where a user clicks.
    void pressChart(QPoint at)
    {
        assertHitOwner(chart().plot(), at);
        click(chart().plot(), at);
    }
    // The middle of the plot area, in the plot's coordinates.
    QPoint plotCentre() { return chart().plot()->axisRect()->rect().center(); }
    QCPRange xRange() { return chart().plot()->xAxis->range(); }
    QCPRange yRange() { return chart().plot()->yAxis->range(); }
    // The time axis was zoomed and its zoom ended: a visible span is reported.
    void expectZoomEnded(double visibleShare)
    {
        EXPECT_NEAR(chart().zoomFactorX(), visibleShare, 1e-6);
        EXPECT_GT(dataLogging->rangeSplineAfterZoom(), 0);
    }
    void expectReset()
    {
        EXPECT_DOUBLE_EQ(chart().zoomFactorX(), 1);
        EXPECT_EQ(dataLogging->forceSamplesMode(), "");
        EXPECT_EQ(dataLogging->rangeSplineAfterZoom(), 0);
    }
};

TEST_F(SplineChartTest, SubToolbarFollowsTheMainModeAndTheTapZoneOnlyActsWhenIdle)
{
    auto &b = box();
    RecordingSubToolbar *buttons = b.subToolbar();
    ASSERT_NE(buttons->recordButton(), nullptr);
    EXPECT_TRUE(buttons->recordButton()->isVisible());
    EXPECT_EQ(buttons->stopButton(), nullptr);
    EXPECT_TRUE(buttons->setupButton()->isEnabled());
    EXPECT_TRUE(b.graphSettingsButton()->isVisible());

    device->setMainMode(QStringLiteral("01"));
    settle();
    EXPECT_EQ(buttons->recordButton(), nullptr);
    ASSERT_NE(buttons->stopButton(), nullptr);
    EXPECT_TRUE(buttons->stopButton()->isVisible());
    EXPECT_FALSE(buttons->setupButton()->isEnabled());

    // Recording: the value-axis zone does nothing.
    dataLogging->setActiveLineMin(0);
    dataLogging->setActiveLineMax(100);
    settle();
    // Over the axis title and numbers up to the axis line, no narrower than
    // the range's ends need ("100.0": 40); the plot under it takes the press.
    QWidget *zone = chart().tapZone();
    EXPECT_EQ(zone->x(), 0);
    EXPECT_EQ(zone->width(), std::max(40, chart().plot()->axisRect()->left()));
    EXPECT_EQ(zone->height(), zone->window()->height() - 300);
    const QPoint inZone = zone->geometry().center(); // the plot covers the chart
    click(chart().plot(), inZone);
    EXPECT_FALSE(dataLogging->showLineRangeYModal());

    device->setMainMode(QStringLiteral("00"));
    dataLogging->setPredictionEditActive();
    settle();
    click(chart().plot(), inZone);
    EXPECT_TRUE(dataLogging->showLineRangeYModal());
    EXPECT_FALSE(dataLogging->predictionEditActive());

    // The title bar opens the title dialog, once the range dialog is closed.
    dataLogging->setShowLineRangeYModal(false);
    settle();
    click(chart().titleBar());
    EXPECT_TRUE(dataLogging->showTitleModal());
    EXPECT_EQ(chart().titleBar()->accessibleName(), dataLogging->loggingChartTitle());
}

// A click on a number of the value axis, by mouse in each language and
// window size, opens the range dialog; with the note tool on it makes no note.
TEST_F(SplineChartTest, AClickOnAValueAxisNumberOpensTheRangeDialogAndMakesNoNote)
{
    samples(20);
    device->setMainMode(QStringLiteral("00"));
    startShell();
    settle();
    for (const char *language : {"en", "he", "ar"})
        for (const QSize size : {QSize(1400, 760), QSize(1100, 700)}) {
            SCOPED_TRACE(std::string(language) + " " + std::to_string(size.width()));
            root->resize(size);
            DataLoggingPage *shown = routedPage(language);
            ASSERT_TRUE(shown);
            dataLogging->setNoteActive(true);
            settle();
            auto *c = shown->findChild<SplineChart *>();
            ASSERT_TRUE(c);
            c->replotNow();
            QCPAxis *y = c->plot()->yAxis;
            const QVector<double> ticks = y->tickVector();
            ASSERT_GE(ticks.size(), 3);
            const qsizetype i = ticks.size() / 2;
            const int labelWidth = QFontMetrics(y->tickLabelFont()).horizontalAdvance(y->tickVectorLabels()[i]);
            const QPoint at(c->plot()->axisRect()->left() - y->tickLabelPadding() - labelWidth / 2,
                            int(y->coordToPixel(ticks[i])));
            click(c->plot(), at);
            scheduler->advance(400);
            settle();
            EXPECT_TRUE(dataLogging->showLineRangeYModal());
            EXPECT_TRUE(dataLogging->noteAnnotations().isEmpty());
            dataLogging->resetAllModals();
            settle();
        }
}

// A crop of 60 to 170 s by mouse (two markers, then Crop) in each language and
// window size: both charts' time axes are labelled from the crop's first
// second, every interval of theirs: the line chart's for the 110 s shown is 22,
// the column chart's for its last column at 170 s is 34.
TEST_F(SplineChartTest, AfterACropTheTimeAxesAreLabelledFromTheCropsStart)
{
    installDataLoggingTools();
    device->setMainMode(QStringLiteral("00"));
    const struct {
        const char *language;
        QSize window;
    } cases[] = {{"en", {1400, 760}}, {"en", {1100, 700}}, {"he", {1400, 760}},
                 {"he", {1100, 700}}, {"ar", {1400, 760}}, {"ar", {1100, 700}}};
    auto labelled = [](QCustomPlot *plot) {
        plot->replot();
        QList<double> values;
        for (const QString &text : plot->xAxis->tickVectorLabels())
            values.append(plot->locale().toDouble(text));
        return values;
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + std::to_string(c.window.width()));
        page.reset();
        dataLogging->setActiveFunction(QStringLiteral("Line"));
        dataLogging->setMarkActive(false);
        device->resetOnlineData();
        dataLogging->resetLineChartMaximumX();
        dataLogging->resetBarChartMaximumX();
        samples(300);
        landing->setLanguage(QString::fromLatin1(c.language));
        auto &chart = this->chart();
        page->resize(c.window);
        settle();
        chart.replotNow();
        click(visibleNamed(page.get(), QStringLiteral("ToolbarMarkers")).value(0));
        settle();
        ASSERT_TRUE(dataLogging->markActive());
        for (int second : {60, 170}) {
            pressChart(pixelOf(second, 20 + second));
            scheduler->advance(600);
            settle();
        }
        ASSERT_EQ(dataLogging->markAnnotations().size(), 2);
        click(visibleNamed(page.get(), QStringLiteral("ToolbarCrop")).value(0));
        settle();
        ASSERT_TRUE(dataLogging->isCroped());
        ASSERT_EQ(device->onlineData().size(), 111);
        EXPECT_EQ(labelled(chart.plot()), (QList<double>{60, 82, 104, 126, 148, 170})) << "the line chart";

        show("Bars");
        auto *bars = page->findChild<BarChartBox *>(QStringLiteral("BarChartBox"));
        ASSERT_TRUE(bars && bars->isVisible() && bars->getBarWidget()->plot());
        EXPECT_EQ(labelled(bars->getBarWidget()->plot()), (QList<double>{60, 94, 128, 162})) << "the column chart";
    }
}

// A set range is labelled at its minimum and every interval above it, both
// ends included, and nothing beyond it.
TEST_F(SplineChartTest, TheValueAxisIsLabelledFromTheSetMinimum)
{
    samples(5);
    auto &c = chart();
    dataLogging->setActiveLineMin(10);
    dataLogging->setActiveLineMax(32);
    settle();
    c.replotNow();
    QList<double> labelled;
    for (const QString &label : c.plot()->yAxis->tickVectorLabels())
        labelled.append(label.toDouble());
    // The room beyond the range (an interval each side) is left unlabelled.
    EXPECT_EQ(labelled, (QList<double>{10, 14.4, 18.8, 23.2, 27.6, 32}));
}

// The table beside the line chart and beside the column chart reads in the
// language's direction, as the table view does: its time column at the start
// edge, its scroll bar at the end edge.
TEST_F(SplineChartTest, TheTableBesideEitherChartReadsInTheLanguagesDirection)
{
    samples(40); // rows enough for a scroll bar
    startShell();
    settle();
    for (const char *view : {"Line", "Bars"})
        for (const char *language : {"en", "he", "ar"}) {
            SCOPED_TRACE(std::string(view) + " " + language);
            DataLoggingPage *shown = routedPage(language);
            ASSERT_TRUE(shown);
            show(view, shown);
            const bool line = view == std::string("Line");
            if (!(line ? dataLogging->splitLineActive() : dataLogging->splitBarActive()))
                click(visibleNamed(shown, QStringLiteral("ToolbarTable")).value(0));
            settle();
            auto *box = shown->findChild<GridBox *>(line ? QStringLiteral("LineSideGridBox")
                                                         : QStringLiteral("BarSideGridBox"));
            ASSERT_TRUE(box && box->isVisible());
            QTableView *table = box->table();
            const bool rtl = language != std::string("en");
            EXPECT_EQ(table->columnViewportPosition(0) > table->columnViewportPosition(1), rtl);
            QScrollBar *bar = table->verticalScrollBar();
            ASSERT_TRUE(bar->isVisible());
            EXPECT_EQ(bar->mapTo(table, QPoint()).x() < table->width() / 2, rtl);
        }
}

// The line chart and the column chart show one sensor button: the same pill,
// circle and text place, at the same place in their toolbars.
TEST_F(SplineChartTest, TheLineAndColumnChartsShowOneSensorButton)
{
    samples(5);
    startShell();
    settle();
    struct Look {
        QRect place, circle;
        int textLeft = -1;
    };
    auto look = [](QWidget *button) {
        const QImage image = button->grab().toImage();
        Look l;
        QWidget *bar = button;
        while (bar && !qobject_cast<RecordingSubToolbar *>(bar))
            bar = bar->parentWidget();
        l.place = QRect(button->mapTo(bar ? bar : button->window(), QPoint()), button->size());
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qRed(image.pixel(x, y)) >= 250 && qGreen(image.pixel(x, y)) >= 250 && qBlue(image.pixel(x, y)) >= 250)
                    l.circle |= QRect(x, y, 1, 1);
        const int from = l.circle.right() + 3;
        l.textLeft = inkBox(image, QRect(from, 8, image.width() - from - 8, image.height() - 16), 30).left();
        return l;
    };
    for (const char *language : {"en", "he", "ar"}) {
        SCOPED_TRACE(language);
        DataLoggingPage *shown = routedPage(language);
        ASSERT_TRUE(shown);
        show("Line", shown);
        auto *lineBox = shown->findChild<SplineBox *>();
        ASSERT_TRUE(lineBox && lineBox->graphSettingsButton()->isVisible());
        const Look line = look(lineBox->graphSettingsButton());
        show("Bars", shown);
        auto *bars = shown->findChild<BarChartBox *>();
        ASSERT_TRUE(bars && bars->displaySensorButton());
        const Look column = look(bars->displaySensorButton());
        EXPECT_EQ(line.place.topLeft(), column.place.topLeft());
        EXPECT_EQ(line.place.height(), column.place.height());
        EXPECT_EQ(line.circle, column.circle);
        EXPECT_GE(line.textLeft, line.circle.right());
        EXPECT_EQ(line.textLeft, column.textLeft);
    }
}

// The box of a button's dark icon pixels, in its grab.
QRect iconBox(QWidget *button)
{
    const QImage image = button->grab().toImage();
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 40)
                box |= QRect(x, y, 1, 1);
    return box;
}

int pixels(const QFont &font) { return QFontInfo(font).pixelSize(); }

TEST_F(SplineChartTest, TheThreeViewsShareOneSubToolbarAndTheirTextSizes)
{
    samples(5);
    box();
    settle();
    struct Look {
        QSize setup, record, setupIcon, recordIcon;
    };
    auto look = [&](QWidget *view) {
        const QList<RecordingSubToolbar *> bars = view->findChildren<RecordingSubToolbar *>();
        RecordingSubToolbar *bar = nullptr;
        for (RecordingSubToolbar *b : bars)
            if (b->isVisible())
                bar = b;
        EXPECT_NE(bar, nullptr);
        if (!bar || !bar->recordButton())
            return Look{};
        return Look{bar->setupButton()->size(), bar->recordButton()->size(), iconBox(bar->setupButton()).size(),
                    iconBox(bar->recordButton()).size()};
    };

    const Look line = look(&box());
    EXPECT_EQ(line.setup, QSize(60, 60));
    EXPECT_EQ(line.record, QSize(60, 60));
    EXPECT_FALSE(line.recordIcon.isEmpty());
    QCustomPlot *linePlot = chart().plot();
    const int lineTicks = pixels(linePlot->yAxis->tickLabelFont());
    const int lineTitle = pixels(linePlot->yAxis->labelFont());
    const int chartTitle = pixels(chart().titleBar()->findChild<QLabel *>()->font());
    const int lineSensor = pixels(box().graphSettingsButton()->font());

    show("Bars");
    auto *bars = page->findChild<BarChartBox *>(QStringLiteral("BarChartBox"));
    ASSERT_EQ(page->views()->currentWidget(), bars);
    const Look columns = look(bars);
    QCustomPlot *barPlot = bars->getBarWidget()->plot();
    ASSERT_NE(bars->displaySensorButton(), nullptr);

    show("Table");
    auto *table = page->findChild<GridBox *>(QStringLiteral("GridBox"));
    ASSERT_EQ(page->views()->currentWidget(), table);
    const Look samplesTable = look(table);

    for (const Look &other : {columns, samplesTable}) {
        EXPECT_EQ(other.setup, line.setup);
        EXPECT_EQ(other.record, line.record);
        EXPECT_EQ(other.setupIcon, line.setupIcon);
        EXPECT_EQ(other.recordIcon, line.recordIcon);
    }
    // The line chart's texts in the pixel sizes of the column chart's.
    EXPECT_EQ(lineTicks, pixels(barPlot->yAxis->tickLabelFont()));
    EXPECT_EQ(lineTitle, pixels(barPlot->yAxis->labelFont()));
    EXPECT_EQ(lineSensor, pixels(bars->displaySensorButton()->font()));
    EXPECT_EQ(chartTitle, 18);

    // Back on the line chart, Set-up ends prediction editing before it runs.
    show("Line");
    dataLogging->setPredictionEditActive();
    settle();
    click(box().subToolbar()->setupButton());
    settle();
    EXPECT_FALSE(dataLogging->predictionEditActive());
}

TEST_F(SplineChartTest, LiveSamplesAreAppendedWithoutRefillingTheGraphs)
{
    auto &c = chart();
    samples(1200); // beyond the curve limit: straight segments, appended
    settle();
    const int fills = c.graphFills();
    EXPECT_EQ(c.model().data().size(), 1200);
    // At most four points a pixel column reach the plot.
    EXPECT_LE(c.activeGraphPoints(), 4 * c.plot()->axisRect()->width() + 8);
    samples(0);
    for (int i = 1200; i < 1300; ++i) {
        OnlineData row;
        row.sampleNumber = i;
        for (const auto &entry : device->sensorsData()) {
            SensorData reading = entry;
            reading.value = 20;
            row.data.append(reading);
        }
        device->addOnlineData(row);
    }
    settle();
    EXPECT_EQ(c.model().data().size(), 1300);
    EXPECT_EQ(c.graphFills(), fills);
    // The line-active series is drawn last and registered its handle.
    ASSERT_FALSE(dataLogging->seriesControllers().isEmpty());
    EXPECT_EQ(c.plot()->graph(1)->name(), dataLogging->getActiveLoggingData().name);

    // A new chart generation refills.
    dataLogging->renewChartKeys();
    settle();
    EXPECT_GT(c.graphFills(), fills);
}

TEST_F(SplineChartTest, TouchPlacesMarkersAfterItsDelayAndAnnotationPressesDoNot)
{
    samples(20);
    device->setMainMode(QStringLiteral("00"));
    auto &c = chart();
    settle();
    dataLogging->setMarkActive(true);
    settle();
    pressChart(pixelOf(5, 25));
    scheduler->advance(399);
    EXPECT_TRUE(dataLogging->markAnnotations().isEmpty());
    scheduler->advance(1);
    ASSERT_EQ(dataLogging->markAnnotations().size(), 1);
    EXPECT_EQ(dataLogging->markAnnotations().first().sampleNumber, 5);
    settle();

    // A press on the marker's label opens its dialog and adds no marker.
    auto *pill = c.annotationLayer()->findChild<MarkerPill *>(QStringLiteral("MarkerPill"));
    ASSERT_TRUE(pill);
    EXPECT_TRUE(pill->accessibleName().startsWith("marker"));
    click(pill);
    scheduler->advance(400);
    EXPECT_TRUE(dataLogging->showMarkerModal().isShow);
    EXPECT_EQ(dataLogging->markAnnotations().size(), 1);
    scheduler->advance(600);
    dataLogging->resetAllModals();
    settle();

    // Two markers take no third.
    pressChart(pixelOf(12, 32));
    scheduler->advance(400);
    pressChart(pixelOf(16, 36));
    scheduler->advance(400);
    EXPECT_EQ(dataLogging->markAnnotations().size(), 2);
    settle();
    EXPECT_EQ(c.annotationLayer()->findChildren<MarkerDot *>().size(), 2);

    // Hiding the line-active series removes the markers from the chart.
    dataLogging->setVisibleLoggingDataById(dataLogging->getActiveLoggingData().id);
    settle();
    EXPECT_TRUE(c.annotationLayer()->findChildren<MarkerDot *>().isEmpty());
}

TEST_F(SplineChartTest, NotesLockedMarkersAndRegressionLabelsAreLaidOverThePlot)
{
    samples(30);
    device->setMainMode(QStringLiteral("00"));
    const qint64 active = dataLogging->getActiveLoggingData().id;
    NoteData note;
    note.id = 7;
    note.lineId = active;
    note.sampleNumber = 10;
    note.y = 30;
    note.text = QStringLiteral("boils");
    note.isEnabled = true;
    // A picture as the note's dialog or a file leaves it: the image's bytes.
    QImage picture(8, 6, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    picture.save(&png, "PNG");
    note.imgData = png.data();
    dataLogging->AddNoteAnnotations(note);
    CropData locked(20, 20, 20, 40, QStringLiteral("°C"), 0, active);
    dataLogging->addStayMarkAnnotations(locked);
    Regression r;
    r.id = 9;
    r.lineId = active;
    r.startX = 0, r.middleX = 10, r.endX = 20, r.startY = 20, r.middleY = 30, r.endY = 40;
    r.str = QStringLiteral("y = 1.00x + 20.00");
    dataLogging->addRegressionList(r);
    auto &c = chart();
    settle();
    QWidget *layer = c.annotationLayer();
    auto *bubble = layer->findChild<NoteBubble *>();
    ASSERT_TRUE(bubble);
    EXPECT_EQ(bubble->accessibleName(), "boils");
    auto *image = bubble->findChild<SizedImageFromBase64 *>();
    ASSERT_TRUE(image);
    EXPECT_TRUE(image->hasImage());
    EXPECT_TRUE(layer->findChild<MarkerDot *>(QStringLiteral("LockedMarkerDot")));
    auto *label = layer->findChild<RegressionLabel *>();
    ASSERT_TRUE(label);
    EXPECT_EQ(label->height(), 50);

    // The note icon hides the bubble; the regression label opens its dialog.
    c.replotNow();
    click(layer->findChild<NoteIcon *>());
    scheduler->advance(1);
    EXPECT_FALSE(dataLogging->noteAnnotations().first().isEnabled);
    // The annotations were built anew.
    settle();
    c.replotNow();
    label = layer->findChild<RegressionLabel *>();
    ASSERT_TRUE(label);
    click(label);
    EXPECT_TRUE(dataLogging->showRegressionModal().isShow);
    settle();
    EXPECT_FALSE(layer->findChild<NoteBubble *>());
}

TEST_F(SplineChartTest, ClicksOnThePlotPlaceMarkersNotesAndPredictionPoints)
{
    const struct {
        const char *mode;
        std::function<void(DataLoggingController &)> activate;
        std::function<qsizetype(DataLoggingController &)> placed;
    } cases[] = {
        {"marker", [](auto &d) { d.setMarkActive(true); }, [](auto &d) { return d.markAnnotations().size(); }},
        {"note", [](auto &d) { d.setNoteActive(true); }, [](auto &d) { return d.noteAnnotations().size(); }},
        {"prediction", [](auto &d) { d.setPredictionEditActive(); }, [](auto &d) { return d.predictionData().size(); }},
    };
    samples(20);
    device->setMainMode(QStringLiteral("00"));
    auto &c = chart();
    settle();
    for (const auto &k : cases) {
        SCOPED_TRACE(k.mode);
        dataLogging->resetAllModals();
        k.activate(*dataLogging);
        settle();
        const qsizetype before = k.placed(*dataLogging);
        // Well inside the plot, away from anything placed so far.
        const QRect area = c.plot()->axisRect()->rect();
        pressChart(QPoint(area.left() + area.width() * (1 + int(&k - cases)) / 5, area.top() + area.height() / 3));
        scheduler->advance(400);
        settle();
        EXPECT_EQ(k.placed(*dataLogging), before + 1);
    }
    EXPECT_FALSE(c.isBlank());
}

TEST_F(SplineChartTest, WheelAndShiftRectangleZoomOverThePlotAndRightClickResets)
{
    samples(700); // 700 s at one sample a second
    auto &c = chart();
    settle();
    const QPoint at = plotCentre();
    const double under = c.plot()->xAxis->pixelToCoord(at.x());
    const double width = xRange().size();
    wheel(c.plot(), at, 120);
    settle();
    // One notch closer, about the pointer, on both axes.
    EXPECT_NEAR(xRange().size(), 0.85 * width, 1e-6 * width);
    EXPECT_NEAR(c.plot()->xAxis->pixelToCoord(at.x()), under, 1e-6 * width);
    expectZoomEnded(0.85);

    // A right click resets once; the next one finds nothing to undo.
    click(c.plot(), at, Qt::RightButton);
    expectReset();

    // Shift and a drag draw the zoom rectangle.
    const QRect area = c.plot()->axisRect()->rect();
    const QPoint from = area.topLeft() + QPoint(area.width() / 4, area.height() / 4);
    const QPoint to = area.topLeft() + QPoint(area.width() / 2, area.height() * 3 / 4);
    drag(c.plot(), {from, (from + to) / 2, to}, Qt::LeftButton, Qt::ShiftModifier);
    settle();
    EXPECT_NEAR(c.zoomFactorX(), 0.25, 0.02);
    EXPECT_GT(dataLogging->rangeSplineAfterZoom(), 0);
    click(c.plot(), at, Qt::RightButton);
    expectReset();

    // A plain drag pans, and adds nothing however long it lasts.
    wheel(c.plot(), at, 240);
    settle();
    const QCPRange zoomed = xRange();
    drag(c.plot(), {at, at + QPoint(-50, 0), at + QPoint(-100, 0)});
    settle();
    EXPECT_GT(xRange().lower, zoomed.lower);
    EXPECT_NEAR(xRange().size(), zoomed.size(), 1e-6 * width);
    scheduler->advance(1000);
    EXPECT_TRUE(dataLogging->markAnnotations().isEmpty());
}

// Zooming out by the wheel, a pinch or the rectangle stops at the whole
// experiment on both axes, and wherever it is done it comes back to it.
TEST_F(SplineChartTest, ZoomingOutStopsAtTheWholeExperimentOnBothAxes)
{
    samples(700);
    auto &c = chart();
    settle();
    QCustomPlot *plot = c.plot();
    const QRect area = plot->axisRect()->rect();
    const QPoint left = area.topLeft() + QPoint(area.width() / 5, area.height() * 3 / 4);
    const QPoint right = area.topLeft() + QPoint(area.width() * 4 / 5, area.height() / 4);
    const QCPRange wholeX = xRange(), wholeY = yRange();
    auto notches = [&](QPoint at, int count, int delta) {
        for (int i = 0; i < count; ++i)
            wheel(plot, at, delta);
        settle();
    };
    auto expectWhole = [&] {
        EXPECT_NEAR(xRange().lower, wholeX.lower, 1e-6 * wholeX.size()) << "time from";
        EXPECT_NEAR(xRange().upper, wholeX.upper, 1e-6 * wholeX.size()) << "time to";
        EXPECT_NEAR(yRange().lower, wholeY.lower, 1e-6 * wholeY.size()) << "values from";
        EXPECT_NEAR(yRange().upper, wholeY.upper, 1e-6 * wholeY.size()) << "values to";
        EXPECT_NEAR(c.zoomFactorX(), 1, 1e-6);
    };
    const struct {
        const char *how;
        std::function<void()> zoom;
    } ways[] = {
        {"five notches out", [&] { notches(right, 5, -120); }},
        {"ten in at one point, ten out at another", [&] {
             notches(left, 10, 120);
             notches(right, 10, -120);
         }},
        {"a pinch in and farther out", [&] {
             touchpadPinch(plot, left, {0.5});
             settle();
             touchpadPinch(plot, right, {-0.5, -0.5});
             settle();
         }},
        {"two fingers in and farther out", [&] {
             touchPinch(plot, {{left - QPoint(40, 0), left + QPoint(40, 0)}, {left - QPoint(80, 0), left + QPoint(80, 0)}});
             touchPinch(plot, {{right - QPoint(80, 0), right + QPoint(80, 0)}, {right - QPoint(10, 0), right + QPoint(10, 0)}});
             settle();
         }},
        {"a rectangle, then ten notches out", [&] {
             drag(plot, {area.center(), area.center() + QPoint(30, 20), area.center() + QPoint(area.width() / 4, area.height() / 4)},
                  Qt::LeftButton, Qt::ShiftModifier);
             settle();
             EXPECT_NEAR(c.zoomFactorX(), 0.25, 0.01) << "the rectangle zooms";
             notches(left, 10, -120);
         }},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.how);
        way.zoom();
        expectWhole();
        // A drag over the whole view has nowhere to go.
        drag(plot, {area.center(), area.center() + QPoint(60, 40), area.center() + QPoint(120, 80)});
        settle();
        expectWhole();
    }

    // A rectangle drawn past the plot's corner shows nothing beyond the data.
    drag(plot, {area.center(), area.bottomRight() + QPoint(8, 4), area.bottomRight() + QPoint(15, 8)}, Qt::LeftButton,
         Qt::ShiftModifier);
    settle();
    EXPECT_LT(c.zoomFactorX(), 1);
    EXPECT_LE(xRange().upper, wholeX.upper + 1e-6 * wholeX.size());
    EXPECT_GE(yRange().lower, wholeY.lower - 1e-6 * wholeY.size());
}

// At every depth of zoom down to the deepest (a hundredth of the whole on each
// axis), each axis shows at least two numbered ticks, each label written with
// the decimals its step needs to read as its tick.
TEST_F(SplineChartTest, EveryZoomDownToTheDeepestNumbersBothAxes)
{
    samples(100); // the deepest zoom shows a second of it
    auto &c = chart();
    settle();
    QCustomPlot *plot = c.plot();
    const QRect area = plot->axisRect()->rect();
    const QCPRange wholeY = yRange();
    auto expectNumbered = [&](const std::string &depth) {
        SCOPED_TRACE(depth);
        c.replotNow();
        for (QCPAxis *axis : {plot->xAxis, plot->yAxis}) {
            const QCPRange shown = axis->range();
            const QVector<double> ticks = axis->tickVector();
            const QVector<QString> labels = axis->tickVectorLabels();
            const char *name = axis == plot->xAxis ? "time" : "values";
            EXPECT_GE(labels.size(), 2) << name << " from " << shown.lower << " to " << shown.upper << ": "
                                        << QStringList(labels.cbegin(), labels.cend()).join(u' ').toStdString();
            for (qsizetype i = 0; i < labels.size(); ++i) {
                bool ok = false;
                const double read = plot->locale().toDouble(labels[i], &ok);
                EXPECT_TRUE(ok) << name << " label " << labels[i].toStdString();
                EXPECT_NEAR(read, ticks[i], 1e-6 * shown.size()) << name << " label " << labels[i].toStdString();
            }
        }
    };
    expectNumbered("the whole experiment");
    for (int notch = 1; notch <= 10; ++notch) {
        wheel(plot, area.center(), 120);
        settle();
        expectNumbered(std::to_string(notch) + " notches in");
    }

    // A small rectangle then zooms in as far as the chart goes.
    const QPoint from = area.center() + QPoint(-40, -20);
    drag(plot, {from, from + QPoint(5, 3), from + QPoint(10, 6)}, Qt::LeftButton, Qt::ShiftModifier);
    settle();
    ASSERT_NEAR(c.zoomFactorX(), 0.01, 1e-6) << "the deepest zoom in time (its unit may have changed)";
    ASSERT_NEAR(yRange().size(), wholeY.size() / 100, 1e-6 * wholeY.size()) << "the deepest zoom in values";
    expectNumbered("a rectangle after ten notches");

    // Panned along at that depth.
    drag(plot, {area.center(), area.center() + QPoint(-37, 23), area.center() + QPoint(-73, 41)});
    settle();
    expectNumbered("panned at the deepest zoom");
}

TEST_F(SplineChartTest, OneWheelNotchRepaintsTheNewSpanOnceWithoutWaitingForAFrame)
{
    samples(700);
    auto &c = chart();
    int builds = 0;
    QList<int> buildsAtReplot; // builds since the notch, at each replot after it
    QObject::connect(&c, &SplineChart::built, &c, [&builds] { ++builds; });
    QObject::connect(c.plot(), &QCustomPlot::beforeReplot, &c, [&] { buildsAtReplot.append(builds); });
    // Until the chart asks for no other build (the time axis grows to the
    // samples a step a build; a first zoom gives the time axis its unit).
    auto quiet = [&] {
        for (int seen = -1; seen != builds;) {
            seen = builds;
            settle();
        }
        c.replotNow();
    };
    const QPoint at = plotCentre();
    quiet();
    wheel(c.plot(), at, 120);
    quiet();
    builds = 0;
    buildsAtReplot.clear();
    const double width = xRange().size();

    wheel(c.plot(), at, 120);
    settle();
    // One replot, of the graphs built for the new span, and nothing left to
    // come: no picture of the old graphs at the new scale, no frame to wait for.
    EXPECT_NEAR(xRange().size(), 0.85 * width, 1e-6 * width);
    EXPECT_EQ(builds, 1);
    EXPECT_EQ(buildsAtReplot, QList<int>{1});
    EXPECT_FALSE(c.hasPendingPaint());
}

TEST_F(SplineChartTest, PinchZoomsAboutTheGestureWithinTheDeepestZoom)
{
    samples(700);
    auto &c = chart();
    settle();
    const QRect area = c.plot()->axisRect()->rect();
    const QPoint at = area.center() + QPoint(area.width() / 5, 0);
    const QPointF under(c.plot()->xAxis->pixelToCoord(at.x()), c.plot()->yAxis->pixelToCoord(at.y()));
    const double width = xRange().size(), height = yRange().size();

    // A touchpad pinch: 25 % closer, then 60 % of that; both axes, about the pointer.
    touchpadPinch(c.plot(), at, {0.25, 0.6});
    settle();
    const double closer = 1 / (1.25 * 1.6);
    EXPECT_NEAR(xRange().size(), closer * width, 1e-6 * width);
    EXPECT_NEAR(yRange().size(), closer * height, 1e-6 * height);
    EXPECT_NEAR(c.plot()->xAxis->pixelToCoord(at.x()), under.x(), 1e-6 * width);
    EXPECT_NEAR(c.plot()->yAxis->pixelToCoord(at.y()), under.y(), 1e-6 * height);
    expectZoomEnded(closer);
    click(c.plot(), at, Qt::RightButton);
    expectReset();

    // Two fingers spreading from 100 to 200 px apart around the same point.
    touchPinch(c.plot(), {{at - QPoint(50, 0), at + QPoint(50, 0)},
                          {at - QPoint(75, 0), at + QPoint(75, 0)},
                          {at - QPoint(100, 0), at + QPoint(100, 0)}});
    settle();
    EXPECT_NEAR(xRange().size(), width / 2, 1e-6 * width);
    EXPECT_NEAR(c.plot()->xAxis->pixelToCoord(at.x()), under.x(), 1e-6 * width);
    expectZoomEnded(0.5);

    // Fingers pinching in go back out; the whole axis is the farthest.
    touchPinch(c.plot(), {{at - QPoint(100, 0), at + QPoint(100, 0)}, {at - QPoint(50, 0), at + QPoint(50, 0)}});
    settle();
    EXPECT_NEAR(xRange().size(), width, 1e-6 * width);

    // However far a pinch goes, the zoom stops at a hundredth of the axis.
    touchpadPinch(c.plot(), at, {4, 4, 4});
    settle();
    expectZoomEnded(0.01);
    click(c.plot(), at, Qt::RightButton);
    expectReset();
}

TEST_F(SplineChartTest, OneFingerPansAndTapsWhereTheMouseDoes)
{
    samples(700);
    device->setMainMode(QStringLiteral("00"));
    auto &c = chart();
    settle();
    const QPoint at = plotCentre();
    touchpadPinch(c.plot(), at, {1});
    settle();
    const QCPRange zoomed = xRange();
    touchDrag(c.plot(), {at, at + QPoint(60, 0), at + QPoint(120, 0)});
    settle();
    // Dragged to the right: earlier times come into view.
    EXPECT_LT(xRange().lower, zoomed.lower);
    EXPECT_NEAR(xRange().size(), zoomed.size(), 1e-6 * zoomed.size());

    // A tap in marker mode places a marker, as a click does.
    dataLogging->setMarkActive(true);
    settle();
    touchDrag(c.plot(), {at});
    scheduler->advance(400);
    EXPECT_EQ(dataLogging->markAnnotations().size(), 1);
}

TEST_F(SplineChartTest, AnnotationsTakeTheirOwnPressesDragsAndNoPinchPlacesAnything)
{
    samples(40);
    device->setMainMode(QStringLiteral("00"));
    auto &c = chart();
    settle();
    dataLogging->setMarkActive(true);
    settle();
    pressChart(pixelOf(10, 30));
    scheduler->advance(400);
    settle();
    ASSERT_EQ(dataLogging->markAnnotations().size(), 1);
    c.replotNow();
    auto *dot = c.annotationLayer()->findChild<MarkerDot *>();
    auto *pill = c.annotationLayer()->findChild<MarkerPill *>(QStringLiteral("MarkerPill"));
    ASSERT_TRUE(dot && pill);
    assertHitOwner(dot);
    assertHitOwner(pill);

    // A pinch over the pill zooms, and neither opens the dialog nor adds a marker.
    for (int kind = 0; kind < 2; ++kind) {
        SCOPED_TRACE(kind);
        const QPoint centre = centreOf(pill);
        if (kind == 0)
            touchpadPinch(pill, centre, {0.2});
        else
            touchPinch(pill, {{centre - QPoint(20, 0), centre + QPoint(20, 0)},
                              {centre - QPoint(30, 0), centre + QPoint(30, 0)}});
        settle();
        scheduler->advance(1000);
        EXPECT_LT(c.zoomFactorX(), 1);
        EXPECT_EQ(dataLogging->markAnnotations().size(), 1);
        EXPECT_FALSE(dataLogging->showMarkerModal().isShow);
        click(c.plot(), plotCentre(), Qt::RightButton);
        settle();
        c.replotNow();
        pill = c.annotationLayer()->findChild<MarkerPill *>(QStringLiteral("MarkerPill"));
    }

    // Dragging the dot moves the marker along the line; the axes stay.
    c.replotNow(); // the rebuilt annotations are placed with the next frame
    dot = c.annotationLayer()->findChild<MarkerDot *>();
    const QCPRange before = xRange();
    const QPoint from = centreOf(dot);
    const int step = int(c.plot()->xAxis->coordToPixel(20) - c.plot()->xAxis->coordToPixel(10));
    assertHitOwner(dot);
    drag(dot, {from, from + QPoint(step / 2, 0), from + QPoint(step, 0)});
    settle();
    EXPECT_EQ(xRange(), before);
    ASSERT_EQ(dataLogging->markAnnotations().size(), 1);
    EXPECT_NEAR(dataLogging->markAnnotations().first().sampleNumber, 20, 1);

    // A click on the pill opens its dialog and places nothing.
    c.replotNow();
    pill = c.annotationLayer()->findChild<MarkerPill *>(QStringLiteral("MarkerPill"));
    ASSERT_TRUE(pill);
    click(pill);
    scheduler->advance(1000);
    EXPECT_TRUE(dataLogging->showMarkerModal().isShow);
    EXPECT_EQ(dataLogging->markAnnotations().size(), 1);
}

// Pixels (within `area`, or anywhere) whose colours differ by more than
// `tolerance` (the sum over red, green and blue).
qsizetype differingPixels(const QImage &a, const QImage &b, int tolerance, QRect area = {})
{
    if (area.isNull())
        area = a.rect();
    qsizetype differing = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            if (std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue()) > tolerance)
                ++differing;
        }
    return differing;
}

TEST_F(SplineChartTest, LiveSamplesRedrawOnlyTheirColumnsAndShowWhatAFreshPictureShows)
{
    // A run at 100 samples a second on its planned time axis: each repaint
    // redraws the columns of the new samples and keeps the rest of the lines' picture.
    constexpr int kRows = 20000;
    device->setOnlineRate(CommonFunctions::getRate(QStringLiteral("05")));
    device->setOnlineSamples(kRows + 2000);
    device->setMainMode(QStringLiteral("01"));
    auto &all = device->onlineDataRef();
    auto row = [this](int i) {
        OnlineData r;
        r.sampleNumber = i;
        for (const auto &entry : device->sensorsData()) {
            SensorData reading = entry;
            reading.value = 25 + 10 * std::sin(i / 300.0 + double(r.data.size())) + ((qint64(i) * 7919) % 13) * 0.3;
            r.data.append(reading);
        }
        return r;
    };
    for (int i = 0; i < kRows; ++i)
        all.append(row(i));
    dataLogging->renewChartKeys();
    dataLogging->setLineChartMaximumX(kRows, true);
    auto &c = chart();
    scheduler->advance(100);
    settle();
    c.replotNow();
    int partial = 0; // repaints that kept the picture
    // The columns that the repaints of the latest samples redrew: the chart's
    // own frame repaint (its pacing follows the wall clock) may come before
    // the test's, which then has nothing left to draw.
    int drawn = 0;
    const auto counting = QObject::connect(c.plot(), &QCustomPlot::afterReplot,
                                           [&] { drawn = std::max(drawn, c.lastRedrawnColumns()); });
    for (int i = kRows; i < kRows + 600; i += 3) {
        drawn = 0;
        for (int k = i; k < i + 3; ++k) {
            device->addOnlineData(row(k));
            scheduler->advance(10);
        }
        settle();
        c.replotNow();
        partial += drawn < 64;
    }
    QObject::disconnect(counting);
    EXPECT_GT(partial, 100);
    EXPECT_GT(drawn, 0);
    EXPECT_LT(drawn, 64);

    const QImage live = c.plot()->grab().toImage();
    QImage fresh(live.size(), QImage::Format_ARGB32_Premultiplied);
    fresh.fill(live.pixelColor(live.width() / 2, 2)); // the chart's background
    {
        QPainter p(&fresh);
        p.drawPixmap(0, 0, c.plot()->toPixmap()); // drawn anew, line by line
    }
    EXPECT_EQ(differingPixels(live, fresh, 12, c.plot()->axisRect()->rect()), 0);
}

TEST_F(SplineChartTest, ReducedRenderingMatchesFullRendering)
{
    // A curve through 600 points, and about 16 and 800 points a pixel column:
    // the line is filled as one outline instead of stroking every segment.
    for (const int rows : {600, 20000, 1000000}) {
        SCOPED_TRACE(rows);
        auto &c = chart();
        auto &all = device->onlineDataRef();
        all.clear();
        all.reserve(rows);
        for (int i = 0; i < rows; ++i) {
            OnlineData row;
            row.sampleNumber = i;
            for (const auto &entry : device->sensorsData()) {
                SensorData reading = entry;
                reading.value = 25 + 10 * std::sin(i * (20000.0 / rows) / 300.0) + ((qint64(i) * 7919) % 13) * 0.3;
                row.data.append(reading);
            }
            all.append(row);
        }
        dataLogging->renewChartKeys();
        settle();
        const auto shown = [&c] {
            c.replotNow();
            return c.plot()->grab().toImage();
        };
        c.setFullRendering(false);
        const QImage reduced = shown();
        QImage printed(reduced.size(), QImage::Format_ARGB32_Premultiplied);
        printed.fill(reduced.pixelColor(reduced.width() / 2, 2)); // the chart's background
        {
            QPainter p(&printed);
            p.drawPixmap(0, 0, c.plot()->toPixmap());
        }
        c.setFullRendering(true);
        const QImage full = shown();
        c.setFullRendering(false);
        ASSERT_EQ(reduced.size(), full.size());
        // Antialiased edges differ by a shade here and there: at most 1 % of
        // the pixels may differ clearly.
        const double pixels = full.width() * full.height();
        EXPECT_LT(differingPixels(reduced, full, 96) / pixels, 0.01);
        // Printed and exported pictures draw the lines as the shown one (their
        // text is laid out apart).
        EXPECT_EQ(differingPixels(reduced, printed, 12, c.plot()->axisRect()->rect()), 0);
        if (rows != 20000)
            continue;
        // Zoomed in deeper than the reductions kept for zoom steps, and then
        // panned beyond the points reduced about that view: still the same line.
        for (const double position : {0.4, 0.46}) {
            c.zoomTimeAxis(0.02, position);
            settle();
            c.replotNow(); // a pan is seen after the picture that shows it
            settle();
            const QImage deep = shown();
            c.setFullRendering(true);
            const QImage deepFull = shown();
            c.setFullRendering(false);
            EXPECT_LT(differingPixels(deep, deepFull, 96) / pixels, 0.01) << position;
        }
        c.resetZoom();
        settle();
    }
}

// Switching between the line chart, the column chart and the table moves
// neither the panel's top nor the recording toolbar: the panel starts at one
// height, the toolbar stands at one place, and the Set-up and Record buttons
// stand where they stood (after the same sensor button in the two charts).
TEST_F(SplineChartTest, TheThreeViewsShareOnePlaceForThePanelAndTheToolbar)
{
    samples(5);
    box();
    settle();
    struct Places {
        QRect panel, toolbar, setup, record, title, plotArea;
    };
    auto places = [&](QWidget *view, QWidget *panel, QWidget *title = nullptr, QCustomPlot *plot = nullptr) {
        RecordingSubToolbar *bar = nullptr;
        for (RecordingSubToolbar *b : view->findChildren<RecordingSubToolbar *>())
            if (b->isVisible())
                bar = b;
        EXPECT_NE(bar, nullptr);
        if (!bar || !bar->recordButton() || !panel)
            return Places{};
        Places out{placeInWindow(panel), placeInWindow(bar), placeInWindow(bar->setupButton()),
                   placeInWindow(bar->recordButton()), {}, {}};
        if (title)
            out.title = placeInWindow(title);
        if (plot) {
            plot->replot();
            out.plotArea = plot->axisRect()->rect().translated(plot->mapTo(plot->window(), QPoint(0, 0)));
        }
        return out;
    };
    const Places line = places(&box(), chart().plot(), chart().titleBar(), chart().plot());
    show("Bars");
    auto *bars = page->findChild<BarChartBox *>(QStringLiteral("BarChartBox"));
    ASSERT_EQ(page->views()->currentWidget(), bars);
    BarChart *columnChart = bars->getBarWidget();
    const Places columns = places(bars, columnChart, columnChart->titleStrip(), columnChart->plot());
    show("Table");
    auto *table = page->findChild<GridBox *>(QStringLiteral("GridBox"));
    ASSERT_EQ(page->views()->currentWidget(), table);
    const Places samplesTable = places(table, table->findChild<QWidget *>(QStringLiteral("SamplesTable")));

    const struct {
        const char *view;
        Places places;
    } others[] = {{"column chart", columns}, {"table", samplesTable}};
    for (const auto &other : others) {
        SCOPED_TRACE(other.view);
        EXPECT_EQ(other.places.panel.top(), line.panel.top()) << "the panel starts elsewhere";
        EXPECT_EQ(other.places.panel.bottom(), line.panel.bottom()) << "the panel ends elsewhere";
        EXPECT_EQ(other.places.toolbar, line.toolbar) << "the toolbar stands elsewhere";
        EXPECT_EQ(other.places.setup.top(), line.setup.top());
        EXPECT_EQ(other.places.record.top(), line.record.top());
    }
    // Both charts show the same sensor before the buttons.
    EXPECT_EQ(columns.setup, line.setup) << "Set-up moves between the charts";
    EXPECT_EQ(columns.record, line.record) << "Record moves between the charts";
    // The title and the plot area stand where the line chart has them (the
    // plot area's left edge follows its value labels' width).
    EXPECT_EQ(columns.title, line.title) << "the title moves between the charts";
    EXPECT_EQ(columns.plotArea.top(), line.plotArea.top()) << "the plot area starts elsewhere";
    EXPECT_EQ(columns.plotArea.bottom(), line.plotArea.bottom()) << "the plot area ends elsewhere";
    EXPECT_EQ(columns.plotArea.right(), line.plotArea.right());
}

// Set-up and Record stand at one place whatever the sensor button before them
// names: a long name ("Amb. Temperature (°C)") or a short one ("Light (lx)"),
// on either chart, and in the table, which has no such button. The sensor
// button ends 10 before Set-up whatever it names: no wide gap after a short name.
TEST_F(SplineChartTest, SetupAndRecordKeepOnePlaceWhicheverSensorTheButtonBeforeThemNames)
{
    installDataLoggingSetupAndLegend();
    samples(5);
    box();
    settle();
    struct Buttons {
        QRect setup, record;
    };
    auto buttons = [&](QWidget *view) {
        RecordingSubToolbar *bar = nullptr;
        for (RecordingSubToolbar *b : view->findChildren<RecordingSubToolbar *>())
            if (b->isVisible())
                bar = b;
        EXPECT_TRUE(bar && bar->recordButton());
        if (!bar || !bar->recordButton())
            return Buttons{};
        return Buttons{placeInWindow(bar->setupButton()), placeInWindow(bar->recordButton())};
    };
    const QString longName = Sensors::getSensorDisplayName(30), shortName = Sensors::getSensorDisplayName(54);
    ASSERT_GT(longName.size(), shortName.size() + 5);

    ASSERT_EQ(dataLogging->getActiveLoggingData().id, 30);
    const Buttons first = buttons(&box());
    auto expectAtFirst = [&](QWidget *view, const char *when, QWidget *sensorButton = nullptr) {
        const Buttons now = buttons(view);
        EXPECT_EQ(now.setup.x(), first.setup.x()) << "Set-up, " << when;
        EXPECT_EQ(now.record.x(), first.record.x()) << "Record, " << when;
        EXPECT_EQ(now.setup.y(), first.setup.y()) << when;
        EXPECT_EQ(now.record.y(), first.record.y()) << when;
        if (sensorButton) {
            // The sand pill as drawn: its last column of the pill's colour on
            // the button's middle line, looking from Set-up back.
            const QRect button = placeInWindow(sensorButton);
            const QImage shown = windowPicture(page.get());
            const QColor sand(QStringLiteral("#f4dec7"));
            int pillEnd = button.left();
            for (int x = now.setup.left() - 1; x > button.left(); --x) {
                const QColor c = shown.pixelColor(x, button.center().y());
                if (std::abs(c.red() - sand.red()) + std::abs(c.green() - sand.green()) + std::abs(c.blue() - sand.blue()) < 12) {
                    pillEnd = x;
                    break;
                }
            }
            EXPECT_LE(now.setup.left() - (pillEnd + 1), 11) << "the gap before Set-up, " << when;
        }
    };
    // Light made line-active in the graph-settings dialog.
    click(box().graphSettingsButton());
    settle();
    click(visibleNamed(page.get(), QStringLiteral("LegendName54")).value(0));
    settle();
    click(visibleNamed(page.get(), QStringLiteral("LegendModalClose")).value(0));
    settle();
    ASSERT_EQ(dataLogging->getActiveLoggingData().id, 54);
    expectAtFirst(&box(), "the line chart with a short name", box().graphSettingsButton());

    show("Bars");
    auto *bars = page->findChild<BarChartBox *>(QStringLiteral("BarChartBox"));
    ASSERT_EQ(page->views()->currentWidget(), bars);
    ASSERT_EQ(dataLogging->getBarActiveLoggingData().id, 30);
    expectAtFirst(bars, "the column chart with a long name", bars->displaySensorButton());
    click(bars->displaySensorButton());
    settle();
    ASSERT_TRUE(bars->sensorPopup() && bars->sensorPopup()->isShown());
    click(bars->sensorPopupContent()->findChild<QAbstractButton *>(QStringLiteral("BarSensorEntry54")));
    settle();
    settle();
    ASSERT_EQ(dataLogging->getBarActiveLoggingData().id, 54);
    expectAtFirst(bars, "the column chart with a short name", bars->displaySensorButton());

    show("Table");
    auto *table = page->findChild<GridBox *>(QStringLiteral("GridBox"));
    ASSERT_EQ(page->views()->currentWidget(), table);
    expectAtFirst(table, "the table");
}

// The column chart numbers its time axis in the line chart's round steps: 200
// samples, one a second, are ticked at 0, 50, 100 and 150 s on both charts
// (not 49.75, written 49.8), each label reading as its tick.
TEST_F(SplineChartTest, TheColumnChartsTimeTicksTakeTheLineChartsRoundSteps)
{
    samples(200);
    device->setMainMode(QStringLiteral("00"));
    box();
    settle();
    auto ticks = [](QCustomPlot *plot) {
        plot->replot();
        const QVector<double> at = plot->xAxis->tickVector();
        const QVector<QString> labels = plot->xAxis->tickVectorLabels();
        for (qsizetype i = 0; i < labels.size(); ++i) {
            bool ok = false;
            EXPECT_NEAR(plot->locale().toDouble(labels[i], &ok), at[i], 1e-9) << labels[i].toStdString();
            EXPECT_TRUE(ok);
        }
        return QList<double>(at.cbegin(), at.cend());
    };
    const QList<double> expected = {0, 50, 100, 150};
    EXPECT_EQ(ticks(chart().plot()), expected) << "the line chart";

    click(visibleNamed(page.get(), QStringLiteral("ToolbarView")).value(0));
    settle();
    click(visibleNamed(nullptr, QStringLiteral("DisplayBars")).value(0));
    settle();
    settle();
    auto *bars = page->findChild<BarChartBox *>(QStringLiteral("BarChartBox"));
    ASSERT_EQ(page->views()->currentWidget(), bars);
    ASSERT_FALSE(bars->getBarWidget()->showsEmptyPanel());
    EXPECT_EQ(ticks(bars->getBarWidget()->plot()), expected) << "the column chart";
}

// Where each character of a text is drawn, from the left, laid out as a
// widget paints it: one line in the widget's direction.
QList<double> glyphXs(const QWidget *widget, const QString &text)
{
    QTextLayout layout(text, widget->font());
    QTextOption option;
    option.setTextDirection(widget->layoutDirection());
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(4000);
    layout.endLayout();
    QList<double> xs;
    for (int i = 0; i < text.size(); ++i) {
        const QList<QGlyphRun> runs = layout.glyphRuns(i, 1);
        xs.append(runs.isEmpty() || runs.first().positions().isEmpty() ? qQNaN() : runs.first().positions().first().x());
    }
    return xs;
}

// A marker's label reads, in the language's direction, each number before its
// unit: the value before its unit, the time before the seconds' sign, and the
// sign's own letters in their order (Hebrew's abbreviation mark after its
// letters), though the chart is laid out left to right.
TEST_F(SplineChartTest, AMarkersLabelReadsEachNumberBeforeItsUnitInTheLanguagesDirection)
{
    const struct {
        const char *language;
        const char *seconds;
        bool rightToLeft;
    } cases[] = {{"en", "s", false}, {"he", "שנ'", true}, {"ar", "ث", true}};
    for (const auto &k : cases) {
        SCOPED_TRACE(k.language);
        page.reset();
        dataLogging->resetMarkAnnotations();
        dataLogging->resetAllModals();
        dataLogging->setMarkActive(false);
        landing->setLanguage(QString::fromLatin1(k.language));
        device->resetOnlineData();
        samples(20);
        device->setMainMode(QStringLiteral("00"));
        auto &c = chart();
        settle();
        click(visibleNamed(page.get(), QStringLiteral("ToolbarMarkers")).value(0));
        settle();
        ASSERT_TRUE(dataLogging->markActive());
        pressChart(pixelOf(5, 25));
        scheduler->advance(400);
        settle();
        auto *pill = c.annotationLayer()->findChild<MarkerPill *>(QStringLiteral("MarkerPill"));
        ASSERT_TRUE(pill);
        const QString text = pill->text();
        const QString seconds = QString::fromUtf8(k.seconds);
        const CropData marker = dataLogging->markAnnotations().value(0);
        const QString value = UnitText::plain(text).section(u' ', 0, 0);
        if (!k.rightToLeft) {
            EXPECT_EQ(text.toStdString(), (value + " " + marker.unit + " | 5.0 s").toStdString());
        }
        const qsizetype valueAt = text.indexOf(value), unitAt = text.indexOf(marker.unit);
        const qsizetype timeAt = text.indexOf(QStringLiteral("5.0"), text.indexOf(u'|'));
        const qsizetype secondsAt = text.lastIndexOf(seconds);
        ASSERT_TRUE(valueAt >= 0 && unitAt >= 0 && timeAt >= 0 && secondsAt >= 0) << text.toStdString();

        const QList<double> xs = glyphXs(pill, text);
        auto extent = [&](qsizetype at, qsizetype n) {
            double lo = qInf(), hi = -qInf();
            for (qsizetype i = at; i < at + n; ++i) {
                if (!std::isnan(xs[i])) {
                    lo = std::min(lo, xs[i]);
                    hi = std::max(hi, xs[i]);
                }
            }
            return std::pair{lo, hi};
        };
        // a is read before b: left of it left to right, right of it right to left.
        auto readsBefore = [&](std::pair<double, double> a, std::pair<double, double> b) {
            return k.rightToLeft ? a.first > b.second : a.second < b.first;
        };
        EXPECT_TRUE(readsBefore(extent(valueAt, value.size()), extent(unitAt, marker.unit.size())))
            << "the value and its unit in " << text.toStdString();
        EXPECT_TRUE(readsBefore(extent(timeAt, 3), extent(secondsAt, seconds.size())))
            << "the time and its sign in " << text.toStdString();
        for (qsizetype i = secondsAt + 1; i < secondsAt + seconds.size(); ++i)
            EXPECT_TRUE(readsBefore(extent(i - 1, 1), extent(i, 1))) << "letter " << i - secondsAt << " of the sign";
    }
    landing->setLanguage(QStringLiteral("en"));
}

} // namespace
} // namespace brenlow::test
