// The data-logging charts under a user's hands while and after the device
// records at 100 samples a second: wheel notches and a Shift-rectangle zoom
// over the line and the column chart (zooming out stops at the whole span),
// and the cable pulled during a recording in each view, then every view shown
// in turn. The recorded rows stay whole throughout (the sanitizer tree runs
// the same cases).

#include "core/Registry.h"
#include "datalogging/model/DataLoggingController.h"
#include "datalogging/screens/BarChart.h"
#include "datalogging/screens/DataLoggingPage.h"
#include "datalogging/screens/DataLoggingToolbar.h"
#include "datalogging/screens/GridBox.h"
#include "datalogging/screens/SplineChart.h"
#include "datalogging/table/SamplesTableModel.h"
#include "device/DeviceController.h"
#include "protocol/CommonFunctions.h"
#include "support/SimulatorScreensFixture.h"
#include "support/UserInput.h"
#include "SetupSteps.h"

#include <gtest/gtest.h>

#include <qcustomplot.h>

#include <functional>

using namespace brenlow;
using namespace brenlow::test;

namespace {

class DataLoggingChartsSim : public SimulatorScreensFixture {
protected:
    void composed() override { dataLogging = &Registry::get<DataLoggingController>(); }
    QStringList simulatorOptions() const override { return {"--sensors", "30,51,54"}; }

    // The page, connected by the header's button and opened by its tiles.
    DataLoggingPage *openPage()
    {
        if (!connectByUsb())
            return nullptr;
        auto *page = qobject_cast<DataLoggingPage *>(
            openByTiles(QStringLiteral("SCIENCE"), QStringLiteral("DATALOGGING"), QStringLiteral("/DataLoggingView")));
        if (page && !waitUntil([&] { return !page->isShowingSpinner() && page->toolbar()->isVisible(); }))
            return nullptr;
        return page;
    }

    // A button of the page's recording toolbar that can act on a press now.
    static QWidget *recordingButton(DataLoggingPage *page, const QStringList &names)
    {
        for (const QString &name : names)
            for (QWidget *w : visibleNamed(page, name))
                if (canAct(w))
                    return w;
        return nullptr;
    }

    // Sensors 30 and 54 at 100 a second, `samples` of them, by the set-up dialog.
    void setUpRun(DataLoggingPage *page, const QString &samples)
    {
        QWidget *setup = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (setup = recordingButton(page, {"SetupButton", "SubToolbarSetup"})); }));
        click(setup);
        SetupModal *dialog = openedSetup(page);
        ASSERT_NE(dialog, nullptr);
        for (const qint64 id : device->sensorsId())
            ASSERT_NO_FATAL_FAILURE(setTile(dialog, id, id == 30 || id == 54));
        ASSERT_NO_FATAL_FAILURE(chooseRun(dialog, CommonFunctions::getRate(QStringLiteral("05")).str, samples));
        ASSERT_NO_FATAL_FAILURE(applySetup(page, dialog));
    }

    void record(DataLoggingPage *page)
    {
        QWidget *button = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (button = recordingButton(page, {"RecordButton", "SubToolbarRecord"})); }));
        click(button);
        ASSERT_TRUE(waitUntil([&] { return device->mainMode() == QLatin1String("01"); }));
    }

    // Ten wheel notches in and ten out at points across the plot, then a
    // Shift-rectangle over its middle half.
    static void zoomByHand(QCustomPlot *plot)
    {
        const QRect area = plot->axisRect()->rect();
        for (int notch = 0; notch < 20; ++notch) {
            const QPoint at(area.left() + area.width() * (1 + notch % 5) / 6, area.top() + area.height() * (1 + notch % 3) / 4);
            wheel(plot, at, notch < 10 ? 120 : -120);
            QCoreApplication::processEvents();
        }
        drag(plot,
             {QPoint(area.left() + area.width() / 4, area.top() + area.height() / 4), area.center(),
              QPoint(area.left() + area.width() * 3 / 4, area.top() + area.height() * 3 / 4)},
             Qt::LeftButton, Qt::ShiftModifier);
        QCoreApplication::processEvents();
    }

    // From the whole view (a right click resets the zoom), five wheel notches
    // out, then ten in at one point and ten out at another: each time the
    // view is the whole span again, on both axes.
    template <typename Chart>
    void expectWheelStopsAtTheWhole(Chart *chart, std::function<bool()> unzoomed)
    {
        QCustomPlot *plot = chart->plot();
        const QRect area = plot->axisRect()->rect();
        click(plot, area.center(), Qt::RightButton);
        ASSERT_TRUE(waitUntil(unzoomed));
        QCoreApplication::processEvents();
        const QCPRange wholeX = plot->xAxis->range(), wholeY = plot->yAxis->range();
        auto notches = [&](QPoint at, int count, int delta) {
            for (int i = 0; i < count; ++i) {
                wheel(plot, at, delta);
                QCoreApplication::processEvents();
            }
        };
        auto expectWhole = [&](const char *after) {
            EXPECT_NEAR(plot->xAxis->range().lower, wholeX.lower, 1e-6 * wholeX.size()) << after;
            EXPECT_NEAR(plot->xAxis->range().upper, wholeX.upper, 1e-6 * wholeX.size()) << after;
            EXPECT_NEAR(plot->yAxis->range().lower, wholeY.lower, 1e-6 * wholeY.size()) << after;
            EXPECT_NEAR(plot->yAxis->range().upper, wholeY.upper, 1e-6 * wholeY.size()) << after;
        };
        const QPoint left = area.topLeft() + QPoint(area.width() / 5, area.height() * 3 / 4);
        const QPoint right = area.topLeft() + QPoint(area.width() * 4 / 5, area.height() / 4);
        notches(right, 5, -120);
        expectWhole("five notches out");
        notches(left, 10, 120);
        notches(right, 10, -120);
        expectWhole("ten notches in at one point and ten out at another");
    }

    DataLoggingController *dataLogging = nullptr;
};

TEST_F(DataLoggingChartsSim, WheelAndRectangleZoomOverBothChartsKeepTheRecording)
{
    DataLoggingPage *page = openPage();
    ASSERT_NE(page, nullptr);
    ASSERT_NO_FATAL_FAILURE(setUpRun(page, QStringLiteral("1000")));
    ASSERT_NO_FATAL_FAILURE(record(page));
    // Zoomed while it records and once it has ended.
    auto *line = page->findChild<SplineChart *>();
    ASSERT_NE(line, nullptr);
    ASSERT_TRUE(waitUntil([&] { return line->model().data().size() > 200; }));
    const QCPRange before = line->plot()->xAxis->range();
    zoomByHand(line->plot());
    EXPECT_NE(line->plot()->xAxis->range(), before) << "the wheel and the rectangle zoom the time axis";
    ASSERT_TRUE(waitUntil([&] { return device->mainMode() == QLatin1String("00") && device->onlineData().size() == 1000; }, 30000))
        << "rows: " << device->onlineData().size();
    zoomByHand(line->plot());
    ASSERT_TRUE(waitUntil([&] { return line->model().data().size() == 1000; }));
    {
        SCOPED_TRACE("the line chart");
        expectWheelStopsAtTheWhole(line, [&] { return line->zoomFactorX() == 1; });
    }

    ASSERT_NO_FATAL_FAILURE(chooseView(page, QStringLiteral("Bars")));
    BarChart *bars = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        return (bars = page->findChild<BarChart *>()) && bars->isVisible() && bars->plot() && bars->plot()->isVisible();
    }));
    zoomByHand(bars->plot());
    {
        SCOPED_TRACE("the column chart");
        expectWheelStopsAtTheWhole(bars, [&] { return bars->zoomWindow() == qMakePair(0.0, 1.0); });
    }

    ASSERT_NO_FATAL_FAILURE(chooseView(page, QStringLiteral("Line")));
    line = page->findChild<SplineChart *>();
    ASSERT_NE(line, nullptr);
    zoomByHand(line->plot());
    EXPECT_EQ(device->onlineData().size(), 1000);
    ASSERT_TRUE(waitUntil([&] { return line->model().data().size() == 1000; }));
}

// The cable pulled while the device records, with each view shown; then every
// view in turn shows what was recorded up to the pull.
class DataLoggingUnplugSim : public DataLoggingChartsSim, public ::testing::WithParamInterface<const char *> {};

TEST_P(DataLoggingUnplugSim, PullingTheCableWhileRecordingKeepsTheRowsInEveryView)
{
    const QString view = QString::fromLatin1(GetParam());
    DataLoggingPage *page = openPage();
    ASSERT_NE(page, nullptr);
    ASSERT_NO_FATAL_FAILURE(setUpRun(page, QStringLiteral("10000")));
    if (view != QLatin1String("Line")) {
        ASSERT_NO_FATAL_FAILURE(chooseView(page, view));
    }
    ASSERT_NO_FATAL_FAILURE(record(page));
    ASSERT_TRUE(waitUntil([&] { return device->onlineData().size() > 300; }));

    simulator->unplug();
    ASSERT_TRUE(waitUntil([&] { return device->connectionType().isEmpty(); }, 15000));
    const qsizetype rows = device->onlineData().size();
    EXPECT_GT(rows, 300);
    EXPECT_EQ(device->onlineSensorsId(), (QList<qint64>{30, 54}));

    for (const char *next : {"Bars", "Table", "Line", "Bars", "Line"}) {
        ASSERT_NO_FATAL_FAILURE(chooseView(page, QString::fromLatin1(next)));
        QCoreApplication::processEvents();
        EXPECT_EQ(device->onlineData().size(), rows) << next;
        EXPECT_EQ(device->onlineSensorsId(), (QList<qint64>{30, 54})) << next;
    }
    auto *line = page->findChild<SplineChart *>();
    ASSERT_NE(line, nullptr);
    ASSERT_TRUE(waitUntil([&] { return line->model().data().size() == rows; }));
    zoomByHand(line->plot());
    ASSERT_NO_FATAL_FAILURE(chooseView(page, QStringLiteral("Table")));
    GridBox *table = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (table = page->findChild<GridBox *>(QStringLiteral("GridBox"))) && table->isVisible(); }));
    ASSERT_TRUE(waitUntil([&] { return table->model()->rowCount() == rows; }));
    EXPECT_EQ(table->model()->columnCount(), 3); // time, 30, 54
}

INSTANTIATE_TEST_SUITE_P(EachView, DataLoggingUnplugSim, ::testing::Values("Line", "Bars", "Table"));

} // namespace
