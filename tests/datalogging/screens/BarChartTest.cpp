// The column chart: its rules, its columns, labels and notes, the sensor
// popup, zoom reset, the split table and the taps.

#include "ScreensFixture.h"

#include "datalogging/screens/BarChart.h"
#include "datalogging/screens/DataLoggingTools.h"
#include "datalogging/screens/FocusReportingFields.h"
#include "datalogging/screens/RangeModals.h"
#include "datalogging/screens/BarChartBox.h"
#include "datalogging/screens/GridBox.h"
#include "datalogging/screens/DataLoggingToolbar.h"
#include "datalogging/screens/RecordingSubToolbar.h"
#include "datalogging/screens/SplineChart.h"
#include "datalogging/table/SamplesTableModel.h"
#include "device/DeviceSensorTables.h"
#include "protocol/CommonFunctions.h"
#include "settings/UnitText.h"
#include "shell/widgets/CustomPointedPopup2.h"
#include "shell/widgets/IconButtonWidget.h"
#include "support/Replies.h"
#include "support/UserInput.h"

#include <QAbstractButton>
#include <QPointer>
#include <QStackedWidget>
#include <QTest>

#include <qcustomplot.h>

#include <climits>
#include <cmath>

namespace brenlow::test {
namespace {

TEST(BarChartRules, IntervalsWidthsAndTexts)
{
    const struct {
        double min, max, interval;
    } cases[] = {{0, 10, 2}, {0, 1, 0.2}, {5, 5, 1}, {0, 0, 1}, {-3, 7, 2}, {0, 0.1, 0.02}};
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(BarChart::yInterval(c.min, c.max), c.interval) << c.min << ".." << c.max;
    EXPECT_EQ(BarChart::yTapWidth(0, 1000), (6 - 3) * 4 + 32);
    EXPECT_EQ(BarChart::yTapWidth(-1100, 1100), (7 - 3) * 4 + 32);

    const auto ro = BarChartBox::popupSize(3, "ro");
    EXPECT_EQ(ro.height, 3 * 42 + 10);
    EXPECT_EQ(ro.offset, QPointF(50, -160));
    EXPECT_EQ(ro.additionalWidth, 130);
    EXPECT_EQ(ro.columnWidth, 260);
    const auto en = BarChartBox::popupSize(1, "en");
    EXPECT_EQ(en.additionalWidth, 96);
    EXPECT_EQ(en.columnWidth, 230);

    // A negative column keeps square corners at zero and rounds the two at its value end.
    const QRectF column(0, 0, 40, 100);
    const QPainterPath down = BarChart::columnShape(column, false);
    EXPECT_TRUE(down.contains(QPointF(0.5, 0.5)));
    EXPECT_TRUE(down.contains(QPointF(39.5, 0.5)));
    EXPECT_FALSE(down.contains(QPointF(0.5, 99.5)));
    EXPECT_FALSE(down.contains(QPointF(39.5, 99.5)));
    const QPainterPath up = BarChart::columnShape(column, true);
    EXPECT_FALSE(up.contains(QPointF(0.5, 0.5)));
    EXPECT_TRUE(up.contains(QPointF(0.5, 99.5)));
}

class Columns : public ScreensFixture {
protected:
    BarChartBox &barsPage(const QList<qint64> &ids = {30, 54}, int rows = 6)
    {
        baseData(ids);
        device->setOnlineRate(CommonFunctions::getRate(QStringLiteral("02")));
        samples(rows);
        dataLogging->setBarActiveLoggingDataById(ids.first());
        dataLogging->setActiveFunction(QStringLiteral("Bars"));
        openPage();
        auto *box = page->findChild<BarChartBox *>(QStringLiteral("BarChartBox"));
        EXPECT_TRUE(box);
        EXPECT_EQ(page->views()->currentWidget(), box);
        settle();
        // Entering "Bars" starts with one empty panel.
        if (box->getBarWidget()->showsEmptyPanel())
            settle();
        return *box;
    }
    BarChart &chart(BarChartBox &box) { return *box.getBarWidget(); }

    // Another view through the toolbar's view list ("DisplayLine", "DisplayBars").
    void chooseView(const char *name)
    {
        QWidget *button = page->toolbar()->findChild<QWidget *>(QStringLiteral("ToolbarView"));
        ASSERT_TRUE(assertHitOwner(button));
        click(button);
        ASSERT_TRUE(page->toolbar()->displayPopup() && page->toolbar()->displayPopup()->isShown());
        click(page->toolbar()->displayPopup()->layer()->findChild<QWidget *>(QLatin1String(name)));
        settle();
        settle(); // entering "Bars" starts with one empty panel
    }
};

TEST_F(Columns, OneColumnPerSampleAndALiveSampleAddsOne)
{
    auto &box = barsPage();
    BarChart &c = chart(box);
    ASSERT_FALSE(c.showsEmptyPanel());
    ASSERT_TRUE(c.bars());
    EXPECT_EQ(c.bars()->dataCount(), 6);
    // Built and settled: the chart does not keep the controllers changing.
    int changes = 0;
    // Counted while the test runs: the connection goes with `counting`, before
    // the count, and the fixture's tear-down changes the controller again.
    QObject counting;
    QObject::connect(dataLogging, &DataLoggingController::changed, &counting, [&] { ++changes; });
    settle();
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(c.seriesIdentity(), "bar_30__true_30");
    EXPECT_EQ(c.bars()->brush().color(), QColor("#E7A900"));
    EXPECT_EQ(c.plot()->yAxis->label(), Sensors::getSensorDisplayName(30) + " [" + dataLogging->getBarActiveLoggingData().unit + "]");
    samples(1);
    settle();
    EXPECT_EQ(c.bars()->dataCount(), 7);
    EXPECT_FALSE(c.valueLabelsShown());
    dataLogging->setMarkBarActive(true);
    settle();
    EXPECT_TRUE(c.valueLabelsShown());
    const int precision = int(Helpers::getPrecisionNumBySensorId(30));
    EXPECT_EQ(BarChart::valueLabel(21.456, 30, "°C"), QString::number(21.456, 'f', precision) + " °C");
    dataLogging->setMarkBarActive(false);
    settle();
    EXPECT_FALSE(c.valueLabelsShown());
}

// Under Hebrew every text that joins a name and a unit isolates the unit, so
// that "°C" does not turn into "C°" beside the right-to-left name.
TEST_F(Columns, HebrewTitlesAndButtonsIsolateTheUnit)
{
    landing->setLanguage(QStringLiteral("he"));
    auto &box = barsPage();
    BarChart &c = chart(box);
    const QString unit = dataLogging->getBarActiveLoggingData().unit;
    ASSERT_EQ(unit, "°C");
    const QString isolated = QString(UnitText::kFirstStrongIsolate) + unit + UnitText::kPopDirectionalIsolate;
    const QString name = Sensors::getSensorDisplayName(30);
    // The whole "name (unit)" is a right-to-left isolate too (UnitText::nameWithUnit).
    const auto whole = [](const QString &text) {
        return UnitText::kRightToLeftIsolate + text + UnitText::kPopDirectionalIsolate;
    };
    EXPECT_EQ(c.plot()->yAxis->label(), whole(name + " [" + isolated + "]"));
    ASSERT_NE(box.displaySensorButton(), nullptr);
    EXPECT_EQ(box.displaySensorButton()->text(), whole(name + " (" + isolated + ")"));
    // A column's value label reads its number first, as a marker's label does.
    EXPECT_EQ(BarChart::valueLabel(21.5, 30, unit), whole("21.5 " + isolated));
    EXPECT_EQ(c.plot()->xAxis->label(), whole(translate("Time") + " [" + UnitText::shown("שנ'") + "]"));
}

TEST_F(Columns, BehindTheLineChartTheViewWaitsUntilShown)
{
    baseData({30, 54});
    device->setOnlineRate(CommonFunctions::getRate(QStringLiteral("02")));
    samples(6);
    dataLogging->setBarActiveLoggingDataById(30);
    openPage();
    auto *box = page->findChild<BarChartBox *>(QStringLiteral("BarChartBox"));
    ASSERT_TRUE(box);
    ASSERT_NE(page->views()->currentWidget(), box);
    settle();
    const QPointer<QAbstractButton> button = box->displaySensorButton();
    ASSERT_TRUE(button);
    samples(1);
    settle();
    EXPECT_TRUE(button); // live samples leave the hidden view alone
    dataLogging->setActiveFunction(QStringLiteral("Bars"));
    settle();
    if (box->getBarWidget()->showsEmptyPanel())
        settle();
    ASSERT_TRUE(box->getBarWidget()->bars());
    EXPECT_EQ(box->getBarWidget()->bars()->dataCount(), 7);
}

TEST_F(Columns, BarNotesFromTapsAndTheirIcon)
{
    auto &box = barsPage();
    BarChart &c = chart(box);
    const QRectF column = c.columnRect(2);
    ASSERT_FALSE(column.isEmpty());
    const QPoint onColumn = (column.center() - c.plot()->pos()).toPoint();
    click(c.plot(), onColumn); // outside bar-note mode
    settle();
    EXPECT_TRUE(dataLogging->barNoteAnnotations().isEmpty());
    dataLogging->setBarNoteActive(true);
    settle();
    click(c.plot(), onColumn);
    settle();
    ASSERT_EQ(dataLogging->barNoteAnnotations().size(), 1);
    const NoteData note = dataLogging->barNoteAnnotations()[0];
    EXPECT_FALSE(note.isEnabled);
    EXPECT_EQ(note.sampleNumber, 2);
    EXPECT_EQ(note.y, 22);
    EXPECT_EQ(note.lineId, 30);
    EXPECT_TRUE(dataLogging->showBarNoteModal().isShow);
    EXPECT_EQ(dataLogging->showBarNoteModal().id, note.id);
    dataLogging->setShowBarNoteModal(note.id, false);
    settle();
    click(c.plot(), onColumn);
    EXPECT_EQ(dataLogging->barNoteAnnotations().size(), 1);
    settle();

    auto *icon = c.findChild<QAbstractButton *>(QStringLiteral("BarNoteIcon%1").arg(note.id));
    ASSERT_TRUE(icon);
    EXPECT_EQ(c.findChild<QWidget *>(QStringLiteral("BarNoteBubble%1").arg(note.id)), nullptr);
    click(icon);
    settle();
    EXPECT_TRUE(dataLogging->barNoteAnnotations()[0].isEnabled);
    auto *bubble = c.findChild<QWidget *>(QStringLiteral("BarNoteBubble%1").arg(note.id));
    ASSERT_TRUE(bubble);
    EXPECT_EQ(bubble->accessibleName(), "Note");
    // Above the column's value end.
    const QPoint bubbleBottom = bubble->mapTo(&c, QPoint(bubble->width() / 2, bubble->height()));
    EXPECT_LE(bubbleBottom.y(), c.columnRect(2).top());
    EXPECT_NEAR(bubbleBottom.x(), c.columnRect(2).center().x(), 2);
}

TEST_F(Columns, SensorPopupChangesSensorColourRangeAndNotes)
{
    auto &box = barsPage();
    NoteData other;
    other.id = 5;
    other.lineId = 54;
    other.x = 1;
    other.y = 21;
    dataLogging->AddBarNoteAnnotations(other);
    settle();
    EXPECT_EQ(chart(box).findChild<QWidget *>("BarNoteIcon5"), nullptr);
    ASSERT_TRUE(box.displaySensorButton());
    EXPECT_EQ(box.displaySensorButton()->toolTip(), "Graph Setting");
    click(box.displaySensorButton());
    settle();
    ASSERT_TRUE(box.sensorPopup() && box.sensorPopup()->isShown());
    auto *entry = box.sensorPopupContent()->findChild<QAbstractButton *>("BarSensorEntry54");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->text(), Sensors::getSensorDisplayName(54));
    click(entry);
    settle();
    settle();
    EXPECT_EQ(dataLogging->getBarActiveLoggingData().id, 54);
    EXPECT_FALSE(box.sensorPopup() && box.sensorPopup()->isShown());
    BarChart &c = chart(box);
    ASSERT_TRUE(c.bars());
    EXPECT_EQ(c.bars()->brush().color(), QColor(dataLogging->getBarActiveLoggingData().barColor));
    EXPECT_EQ(c.plot()->yAxis->range().upper, dataLogging->getBarActiveLoggingData().barMaxY);
    EXPECT_NE(c.findChild<QWidget *>("BarNoteIcon5"), nullptr);
    EXPECT_EQ(BarChartBox::popupEntryName(1000154), Sensors::getSensorDisplayName(54) + " (1)");
}

TEST_F(Columns, RightClickResetsZoomAndUnit)
{
    auto &box = barsPage({30}, 700);
    BarChart &c = chart(box);
    c.setZoomWindow(0.2, 0.4);
    settle();
    EXPECT_EQ(c.zoomWindow(), qMakePair(0.2, 0.4));
    dataLogging->setForceSamplesMode("second");
    settle();
    EXPECT_NEAR(c.zoomWindow().first, 0.2, 1e-9); // kept across a rebuild
    const QPoint at = c.plot()->axisRect()->rect().center();
    assertHitOwner(c.plot(), at);
    click(c.plot(), at, Qt::RightButton);
    settle();
    EXPECT_FALSE(dataLogging->resetBarZoomNeed());
    EXPECT_EQ(c.zoomWindow(), qMakePair(0.0, 1.0));
    EXPECT_EQ(dataLogging->forceSamplesMode(), "");
    EXPECT_EQ(dataLogging->rangeBarAfterZoom(), 0);
}

TEST_F(Columns, WheelAndPinchZoomTheTimeAxisOnlyAndOneFingerPans)
{
    auto &box = barsPage({30}, 700);
    BarChart &c = chart(box);
    QCustomPlot *plot = c.plot();
    const QRect area = plot->axisRect()->rect();
    const QPoint at = area.center() + QPoint(area.width() / 6, 0);
    const double under = plot->xAxis->pixelToCoord(at.x());
    const double width = plot->xAxis->range().size();
    const QCPRange values = plot->yAxis->range();
    auto visible = [&c] { return c.zoomWindow().second - c.zoomWindow().first; };
    auto reset = [&] {
        click(plot, at, Qt::RightButton);
        settle();
        EXPECT_EQ(c.zoomWindow(), qMakePair(0.0, 1.0));
        EXPECT_EQ(dataLogging->rangeBarAfterZoom(), 0);
    };

    // Each way in zooms the time axis about the pointer, keeps the values, and ends the zoom.
    const struct {
        const char *how;
        std::function<void()> zoom;
        double share;
    } ways[] = {
        {"wheel", [&] { wheel(plot, at, 120); }, 0.85},
        {"touchpad", [&] { touchpadPinch(plot, at, {0.25, 0.6}); }, 1 / 2.0},
        {"fingers", [&] {
             touchPinch(plot, {{at - QPoint(40, 0), at + QPoint(40, 0)}, {at - QPoint(80, 0), at + QPoint(80, 0)}});
         }, 0.5},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.how);
        way.zoom();
        settle();
        EXPECT_NEAR(visible(), way.share, 1e-6);
        EXPECT_NEAR(plot->xAxis->pixelToCoord(at.x()), under, 1e-6 * width);
        EXPECT_EQ(plot->yAxis->range(), values);
        EXPECT_GT(dataLogging->rangeBarAfterZoom(), 0);
        reset();
    }

    // Never closer than the maximum zoom level.
    touchpadPinch(plot, at, {4, 4, 4});
    settle();
    EXPECT_NEAR(visible(), 0.01, 1e-6);

    // One finger drags the time axis as the mouse does.
    reset();
    touchpadPinch(plot, at, {1});
    settle();
    const double from = c.zoomWindow().first;
    touchDrag(plot, {at, at + QPoint(-50, 0), at + QPoint(-100, 0)});
    settle();
    EXPECT_GT(c.zoomWindow().first, from);
    EXPECT_NEAR(visible(), 0.5, 1e-6);
}

// However the wheel, a pinch or the rectangle zooms out, the view stops at the
// whole time axis and comes back to it; the value axis stays as it is.
TEST_F(Columns, ZoomingOutStopsAtTheWholeTimeAxis)
{
    auto &box = barsPage({30}, 700);
    BarChart &c = chart(box);
    QCustomPlot *plot = c.plot();
    const QRect area = plot->axisRect()->rect();
    const QPoint left = area.topLeft() + QPoint(area.width() / 5, area.height() / 2);
    const QPoint right = area.topLeft() + QPoint(area.width() * 4 / 5, area.height() / 3);
    const QCPRange whole = plot->xAxis->range(), values = plot->yAxis->range();
    auto notches = [&](QPoint at, int count, int delta) {
        for (int i = 0; i < count; ++i)
            wheel(plot, at, delta);
        settle();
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
             touchpadPinch(plot, right, {-0.5, -0.5});
         }},
        {"a rectangle, then ten notches out", [&] {
             drag(plot, {area.center(), area.center() + QPoint(30, 20), area.center() + QPoint(area.width() / 4, 40)},
                  Qt::LeftButton, Qt::ShiftModifier);
             settle();
             EXPECT_NEAR(c.zoomWindow().second - c.zoomWindow().first, 0.25, 0.01) << "the rectangle zooms";
             EXPECT_EQ(plot->yAxis->range(), values) << "the rectangle zooms the time axis only";
             notches(left, 10, -120);
         }},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.how);
        way.zoom();
        EXPECT_NEAR(plot->xAxis->range().lower, whole.lower, 1e-6 * whole.size());
        EXPECT_NEAR(plot->xAxis->range().upper, whole.upper, 1e-6 * whole.size());
        EXPECT_EQ(plot->yAxis->range(), values);
        EXPECT_EQ(c.zoomWindow(), qMakePair(0.0, 1.0));
        // A drag over the whole view has nowhere to go.
        drag(plot, {area.center(), area.center() + QPoint(60, 0), area.center() + QPoint(120, 0)});
        settle();
        EXPECT_NEAR(plot->xAxis->range().lower, whole.lower, 1e-6 * whole.size());
    }

    // A rectangle drawn past the plot's edge shows no time beyond the last sample.
    drag(plot, {area.center(), area.bottomRight() + QPoint(8, 3), area.bottomRight() + QPoint(15, 5)}, Qt::LeftButton,
         Qt::ShiftModifier);
    settle();
    EXPECT_LT(plot->xAxis->range().size(), whole.size());
    EXPECT_NEAR(plot->xAxis->range().upper, whole.upper, 1e-6 * whole.size());
}

// Sixty columns (a minute at one sample a second), reached as a user reaches
// them: the line chart first, then "Bars" from the view list and, for the value
// labels, the Markers tool.
class SixtyColumns : public Columns {
protected:
    BarChart *showByHand(bool markers)
    {
        baseData({30});
        device->setOnlineRate(CommonFunctions::getRate(QStringLiteral("02")));
        for (int i = 0; i < 60; ++i) {
            OnlineData row;
            row.sampleNumber = i;
            SensorData reading = device->sensorsData().first();
            reading.value = 20 + 30 * std::sin(i / 7.0) * std::sin(i / 7.0);
            row.data.append(reading);
            device->addOnlineData(row);
        }
        dataLogging->setBarActiveLoggingDataById(30);
        openPage();
        auto *line = page->findChild<SplineChart *>();
        EXPECT_TRUE(line && line->isVisible());
        if (!line)
            return nullptr;
        linePanel = line->grab().toImage().pixelColor(line->width() - 4, line->height() / 2);
        lineTimeGrid = line->plot()->xAxis->grid()->pen();

        chooseView("DisplayBars");
        auto *box = page->findChild<BarChartBox *>(QStringLiteral("BarChartBox"));
        EXPECT_TRUE(box && box->isVisible());
        if (!box || !box->getBarWidget()->bars())
            return nullptr;
        BarChart *c = box->getBarWidget();
        EXPECT_EQ(c->bars()->dataCount(), 60);
        if (markers) {
            click(page->toolbar()->findChild<QWidget *>(QStringLiteral("ToolbarMarkers")));
            settle();
            EXPECT_TRUE(dataLogging->markBarActive());
        }
        c->plot()->replot();
        area = QRectF(c->plot()->axisRect()->rect()).translated(c->plot()->pos());
        return c;
    }

    QColor linePanel;
    QPen lineTimeGrid;
    QRectF area; // the plot area, in the chart's coordinates
};

TEST_F(SixtyColumns, TheFirstAndLastColumnsShowWhole)
{
    BarChart *c = showByHand(false);
    ASSERT_TRUE(c);
    for (int i : {0, 1, 58, 59}) {
        const QRectF column = c->columnRect(i);
        EXPECT_GE(column.left(), area.left()) << "column " << i << " is cut at the plot's left edge";
        EXPECT_LE(column.right(), area.right()) << "column " << i << " is cut at the plot's right edge";
    }
}

// Each label stands at its own column's value end, whole, or is left out.
TEST_F(SixtyColumns, EachValueLabelStandsOverItsOwnColumnOrIsLeftOut)
{
    BarChart *c = showByHand(true);
    ASSERT_TRUE(c);
    const QList<QRectF> labels = c->valueLabelRects();
    EXPECT_GE(labels.size(), 8) << "labels where they fit";
    for (qsizetype k = 0; k < labels.size(); ++k) {
        const QRectF label = labels[k];
        SCOPED_TRACE(QStringLiteral("label at %1,%2").arg(label.x()).arg(label.y()).toStdString());
        EXPECT_TRUE(area.contains(label)) << "clipped by the plot area";
        // Over its own column: centred on one, at its value end.
        int own = -1;
        for (int i = 0; i < 60; ++i)
            if (std::abs(c->columnRect(i).center().x() - label.center().x()) < 0.5)
                own = i;
        ASSERT_GE(own, 0) << "stands over no column";
        const QRectF column = c->columnRect(own);
        EXPECT_TRUE(std::abs(label.top() - (column.top() + 6)) < 0.5 || std::abs(label.bottom() - (column.top() - 6)) < 0.5)
            << "column " << own << " ends at " << column.top() << ", its label spans " << label.top() << " to "
            << label.bottom();
        for (qsizetype j = 0; j < k; ++j)
            EXPECT_FALSE(labels[j].intersects(label)) << "covers another label";
    }
}

// The column chart looks like the line chart: the same panel and time grid.
TEST_F(SixtyColumns, ThePanelAndTheTimeGridAreTheLineCharts)
{
    BarChart *c = showByHand(false);
    ASSERT_TRUE(c);
    const QColor barPanel = c->grab().toImage().pixelColor(c->width() - 4, c->height() / 2);
    EXPECT_EQ(barPanel.name().toStdString(), linePanel.name().toStdString()) << "the panel";
    EXPECT_EQ(c->plot()->xAxis->grid()->pen().color().name().toStdString(), lineTimeGrid.color().name().toStdString())
        << "the time axis' grid";
    EXPECT_EQ(c->plot()->xAxis->grid()->pen().widthF(), lineTimeGrid.widthF());
}

// Every change of view shows the column chart's whole span again, the zoom
// window and the labels' spacing together.
TEST_F(Columns, AChangeOfViewShowsTheWholeSpanAgain)
{
    auto &box = barsPage({30}, 700);
    auto axis = [&] {
        QCustomPlot *plot = chart(box).plot();
        plot->replot();
        return qMakePair(plot->xAxis->range(), plot->xAxis->tickVectorLabels());
    };
    const auto whole = axis();
    ASSERT_GT(whole.second.size(), 3);

    QCustomPlot *plot = chart(box).plot();
    const QPoint at = plot->axisRect()->rect().center();
    for (int notch = 0; notch < 6; ++notch)
        wheel(plot, at, 120);
    settle();
    ASSERT_LT(chart(box).zoomWindow().second - chart(box).zoomWindow().first, 0.5);
    ASSERT_GT(dataLogging->rangeBarAfterZoom(), 0);

    // Line, then Bars again, through the toolbar's view list.
    for (const char *view : {"DisplayLine", "DisplayBars"}) {
        SCOPED_TRACE(view);
        QWidget *button = page->toolbar()->findChild<QWidget *>(QStringLiteral("ToolbarView"));
        ASSERT_TRUE(assertHitOwner(button));
        click(button);
        ASSERT_TRUE(page->toolbar()->displayPopup() && page->toolbar()->displayPopup()->isShown());
        click(page->toolbar()->displayPopup()->layer()->findChild<QWidget *>(QLatin1String(view)));
        settle();
    }
    // Entering "Bars" starts with one empty panel.
    if (chart(box).showsEmptyPanel())
        settle();
    ASSERT_EQ(page->views()->currentWidget(), &box);
    ASSERT_FALSE(chart(box).showsEmptyPanel());
    EXPECT_EQ(chart(box).zoomWindow(), qMakePair(0.0, 1.0));
    EXPECT_EQ(dataLogging->rangeBarAfterZoom(), 0);
    const auto shown = axis();
    EXPECT_DOUBLE_EQ(shown.first.lower, whole.first.lower);
    EXPECT_DOUBLE_EQ(shown.first.upper, whole.first.upper);
    EXPECT_EQ(shown.second.join(u' ').toStdString(), whole.second.join(u' ').toStdString());
}

TEST_F(Columns, SplitTableOnTheLeftAndResets)
{
    auto &box = barsPage();
    EXPECT_FALSE(box.sideTable()->isVisible());
    dataLogging->setSplitBarActive();
    settle();
    ASSERT_TRUE(box.sideTable()->isVisible());
    const QRect table = box.sideTable()->geometry();
    const QRect columns = chart(box).geometry();
    EXPECT_LT(table.right(), columns.left());
    EXPECT_NEAR(columns.left() - table.right() - 1, 30, 1);
    EXPECT_NEAR(double(table.width()) / (table.width() + columns.width()), 1.0 / 3, 0.01);
    EXPECT_EQ(box.sideTable()->model()->columnCount(), 2); // time and the drawn sensor

    // A requested reset: one empty panel, then a fresh chart.
    dataLogging->setIsBarNeedResetNow(true);
    box.rebuild();
    EXPECT_TRUE(chart(box).showsEmptyPanel());
    settle();
    box.rebuild();
    EXPECT_FALSE(chart(box).showsEmptyPanel());
    dataLogging->isBarViewEntered = true;
    page.reset();
    EXPECT_FALSE(dataLogging->isBarViewEntered);
}

TEST_F(Columns, TitleAndYAxisTaps)
{
    auto &box = barsPage();
    BarChart &c = chart(box);
    click(c.titleStrip(), QPoint(20, 20));
    EXPECT_TRUE(dataLogging->showTitleModal());
    dataLogging->setShowTitleModal(false);
    settle();
    device->setMainMode("02");
    click(c.yAxisTapArea(), QPoint(5, 5));
    EXPECT_FALSE(dataLogging->showBarRangeYModal());
    device->setMainMode("00");
    settle();
    click(chart(box).yAxisTapArea(), QPoint(5, 5));
    EXPECT_TRUE(dataLogging->showBarRangeYModal());
}

// The languages and window sizes in which each case is tried by mouse.
struct LanguageAndWindow {
    const char *language;
    QSize window;
};
constexpr LanguageAndWindow kLanguagesAndWindows[] = {{"en", {1400, 760}}, {"en", {1100, 700}}, {"he", {1400, 760}},
                                                      {"he", {1100, 700}}, {"ar", {1400, 760}}, {"ar", {1100, 700}}};

std::string label(const LanguageAndWindow &c) { return std::string(c.language) + " " + std::to_string(c.window.width()); }

// A run recorded live with the column chart shown: Record pressed, the device
// answers that it records and sends a sample every 10 ms. The chart takes each
// sample in place: the sensor button stays the one control, in sight, and its
// list, opened before the samples came, stays open.
TEST_F(Columns, WhileItRecordsTheSensorButtonAndItsOpenListStay)
{
    const auto hex4 = [](int v) { return QString::number(v & 0xffff, 16).rightJustified(4, QLatin1Char('0')); };
    for (const LanguageAndWindow &c : kLanguagesAndWindows) {
        SCOPED_TRACE(label(c));
        landing->setLanguage(QString::fromLatin1(c.language));
        BarChartBox &box = barsPage();
        page->resize(c.window);
        settle();
        ASSERT_TRUE(enabled(box.subToolbar()->recordButton()));
        click(box.subToolbar()->recordButton());
        scheduler->advance(10);
        settle();
        StatusFields status;
        status.sensorsMask = QStringLiteral("0003"); // 30 and 54
        status.mainMode = QStringLiteral("01");
        parser->pushBuffer(status.frame());
        scheduler->advance(10);
        settle();
        settle(); // a recording starts with one empty panel
        ASSERT_EQ(device->mainMode(), "01");
        ASSERT_TRUE(box.subToolbar()->stopButton());

        const QPointer<QAbstractButton> button = box.displaySensorButton();
        ASSERT_TRUE(button && button->isVisible());
        click(button);
        settle();
        const QPointer<CustomPointedPopup2> list = box.sensorPopup();
        ASSERT_TRUE(list && list->isShown());
        for (int n = 0; n < 60; ++n) {
            const QString body = QStringLiteral("0003") + hex4(n) + hex4(200 + n) + hex4(300 + n);
            parser->pushBuffer(
                replyFrame(0x84, QString::number(body.size() / 2 + 5, 16).rightJustified(2, QLatin1Char('0')) + body));
            scheduler->advance(10);
            settle();
            ASSERT_TRUE(button) << "sample " << n << ": the sensor button was made anew";
            ASSERT_EQ(box.displaySensorButton(), button.data()) << "sample " << n;
            EXPECT_TRUE(button->isVisible()) << "sample " << n;
            ASSERT_TRUE(list && list->isShown()) << "sample " << n << ": the open list closed";
        }
        ASSERT_TRUE(chart(box).bars());
        EXPECT_EQ(chart(box).bars()->dataCount(), 60);
        EXPECT_EQ(box.sensorPopupContent()->findChildren<QAbstractButton *>().size(), 2);
        list->dismiss();
        status.mainMode = QStringLiteral("00");
        parser->pushBuffer(status.frame());
        scheduler->advance(10);
        settle();
    }
}

// The value axis of a range set by mouse in the column chart's own dialog
// (10 to 32, an interval of 4.4) is labelled at its minimum and every interval
// above it, both ends included, as the line chart's.
TEST_F(Columns, TheValueAxisIsLabelledFromTheSetMinimumToTheSetMaximum)
{
    installDataLoggingTools();
    baseData({30, 54});
    device->setOnlineRate(CommonFunctions::getRate(QStringLiteral("02")));
    samples(6);
    dataLogging->setBarActiveLoggingDataById(30);
    dataLogging->setActiveFunction(QStringLiteral("Bars"));
    startShell();
    settle();
    for (const LanguageAndWindow &c : kLanguagesAndWindows) {
        SCOPED_TRACE(label(c));
        root->resize(c.window);
        DataLoggingPage *shown = routedPage(c.language);
        ASSERT_TRUE(shown);
        auto *box = shown->findChild<BarChartBox *>(QStringLiteral("BarChartBox"));
        ASSERT_TRUE(box);
        if (chart(*box).showsEmptyPanel())
            settle();
        click(chart(*box).yAxisTapArea());
        settle();
        auto *dialog = shown->findChild<RangeBarModal *>();
        ASSERT_TRUE(dialog && dialog->isVisible());
        for (const auto &[field, text] : {std::pair{dialog->minField(), "10"}, std::pair{dialog->maxField(), "32"}}) {
            click(field);
            pressKey(field, Qt::Key_A, Qt::ControlModifier);
            typeText(field, QString::fromLatin1(text));
        }
        assertHitOwner(dialog->applyButton());
        click(dialog->applyButton());
        settle();
        ASSERT_FALSE(dataLogging->showBarRangeYModal());
        ASSERT_EQ(dataLogging->getBarActiveLoggingData().barMinY, 10);
        ASSERT_EQ(dataLogging->getBarActiveLoggingData().barMaxY, 32);

        QCustomPlot *plot = chart(*box).plot();
        plot->replot();
        QList<double> labelled;
        for (const QString &text : plot->yAxis->tickVectorLabels())
            labelled.append(plot->locale().toDouble(text));
        EXPECT_EQ(labelled, (QList<double>{10, 14.4, 18.8, 23.2, 27.6, 32}));
        // Each label stands at its value, inside the axis' span.
        const QVector<double> ticks = plot->yAxis->tickVector();
        ASSERT_EQ(ticks.size(), labelled.size());
        for (qsizetype i = 0; i < ticks.size(); ++i)
            EXPECT_NEAR(ticks[i], labelled[i], 1e-9);
    }
}

// A long run's columns, narrower than a pixel, are drawn a pixel column at a
// time. Each pixel column of that picture reaches as high and as low as the
// reference that draws every column does there (or beside it: a column may
// straddle two), for positive and negative values, values far beyond the axis
// and samples without a reading.
TEST_F(Columns, ColumnsNarrowerThanAPixelReachWhereEveryColumnDrawnReaches)
{
    baseData({30});
    device->setOnlineRate(CommonFunctions::getRate(QStringLiteral("05")));
    constexpr int kRows = 6000;
    for (int i = 0; i < kRows; ++i) {
        OnlineData row;
        row.sampleNumber = i;
        if (i % 700 >= 30) { // 30 samples of every 700 without a reading
            SensorData reading = device->sensorsData().first();
            reading.value = 20 * std::sin(i / 40.0) + 12 * std::sin(i / 7.0) + (i % 997 == 0 ? 1e6 : 0)
                            - (i % 1499 == 0 ? 1e6 : 0);
            row.data.append(reading);
        }
        device->addOnlineData(row);
    }
    dataLogging->setBarActiveLoggingDataById(30);
    dataLogging->setActiveBarMin(-40);
    dataLogging->setActiveBarMax(40);
    dataLogging->setActiveFunction(QStringLiteral("Bars"));
    openPage();
    settle();
    settle();
    auto *box = page->findChild<BarChartBox *>(QStringLiteral("BarChartBox"));
    ASSERT_TRUE(box && box->isVisible());
    BarChart &c = chart(*box);
    ASSERT_TRUE(c.bars());
    QCustomPlot *plot = c.plot();
    const QRect area = plot->axisRect()->rect();
    ASSERT_LT(area.width(), kRows / 4) << "columns narrower than a pixel";

    auto picture = [&] {
        plot->replot(QCustomPlot::rpImmediateRefresh);
        return plot->grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    c.setFullRendering(true);
    const QImage reference = picture();
    c.setFullRendering(false);
    const QImage reduced = picture();
    c.bars()->setVisible(false);
    const QImage empty = picture();
    c.bars()->setVisible(true);

    // The highest and lowest row of each pixel column that the columns ink.
    struct Reach {
        int top = INT_MAX, bottom = INT_MIN;
    };
    auto reaches = [&](const QImage &image) {
        QList<Reach> out(area.width());
        for (int x = area.left(); x <= area.right(); ++x)
            for (int y = area.top(); y <= area.bottom(); ++y) {
                const QRgb p = image.pixel(x, y), q = empty.pixel(x, y);
                if (std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)) > 24) {
                    Reach &r = out[x - area.left()];
                    r.top = std::min(r.top, y);
                    r.bottom = std::max(r.bottom, y);
                }
            }
        return out;
    };
    const QList<Reach> ref = reaches(reference), red = reaches(reduced);
    // What `a` reaches at x, `b` reaches at x or beside it, within a pixel.
    auto matched = [&](const QList<Reach> &a, const QList<Reach> &b, qsizetype x) {
        if (a[x].top == INT_MAX)
            return true;
        int top = INT_MAX, bottom = INT_MIN;
        for (qsizetype k = std::max<qsizetype>(0, x - 1); k <= std::min(a.size() - 1, x + 1); ++k) {
            top = std::min(top, b[k].top);
            bottom = std::max(bottom, b[k].bottom);
        }
        return top <= a[x].top + 1 && bottom >= a[x].bottom - 1;
    };
    int inked = 0;
    for (qsizetype x = 0; x < ref.size(); ++x) {
        inked += ref[x].top != INT_MAX;
        EXPECT_TRUE(matched(ref, red, x)) << "pixel column " << x << ": every column reaches " << ref[x].top << " to "
                                          << ref[x].bottom << ", the pixel columns " << red[x].top << " to "
                                          << red[x].bottom;
        EXPECT_TRUE(matched(red, ref, x)) << "pixel column " << x << ": the pixel columns reach " << red[x].top
                                          << " to " << red[x].bottom << ", every column " << ref[x].top << " to "
                                          << ref[x].bottom;
    }
    EXPECT_GT(inked, area.width() * 9 / 10);
    EXPECT_LT(inked, area.width()) << "the samples without a reading leave gaps";
}

TEST_F(Columns, NoRunSensors)
{
    auto &box = barsPage();
    device->setOnlineSensorsIdList({});
    settle();
    EXPECT_EQ(box.displaySensorButton(), nullptr);
    EXPECT_FALSE(box.subToolbar()->recordButton()->isEnabled());
    EXPECT_TRUE(box.subToolbar()->setupButton()->isEnabled());
    // No bar-active series: no columns, a 0..0 axis titled "Y axis".
    for (auto &series : dataLogging->loggingDataRef())
        series.isBarActive = false;
    dataLogging->refreshLoggingData();
    settle();
    EXPECT_EQ(chart(box).bars(), nullptr);
    EXPECT_EQ(chart(box).plot()->yAxis->label(), "Y axis");
}

} // namespace
} // namespace brenlow::test
