#pragma once

// The tour's live-sensing pictures: the gauges page with three and one
// gauges, the bar chart running, the pictographs page, the three dialogs and
// the gauges page in Arabic.

#include "TourInput.h"
#include "TourSimulator.h"
#include "TourSteps.h"

#include "device/DeviceController.h"

#include "sensing/SensingController.h"
#include "sensing/screens/BarChartScreen.h"
#include "sensing/screens/GaugesScreen.h"
#include "sensing/screens/PictographScreen.h"
#include "sensing/screens/SensingPage.h"

#include <QPointer>
#include <QTimer>

namespace brenlow::tour {

namespace sensingtour {

// The light readings of the bar chart's picture, in lux (the sensor's raw
// value): the sensor in a classroom, then shaded by a hand.
inline const QList<int> &shadedLight()
{
    static const QList<int> lux = {402, 418, 437, 356, 274, 331};
    return lux;
}

// Set while the device's light reading is held by a picture.
inline bool &lightHeld()
{
    static bool held = false;
    return held;
}

inline int requestsForValues()
{
    const auto answer = askSimulator("count 55");
    return answer ? answer->section(QLatin1Char(' '), 1).toInt() : -1;
}

// The light reading back to the device's own signal, once the page has read
// it again (a request sent and answered after the change) when it polls.
inline void releaseLight()
{
    if (!std::exchange(lightHeld(), false) || !askSimulator("raw 54 auto") || !SensingController::to().isPolling())
        return;
    const int asked = requestsForValues();
    waitFor("the device's own light reading", [asked] { return requestsForValues() >= asked + 2; });
}

// The light value the page holds now (none before the first reading).
inline std::optional<double> shownLight()
{
    for (const SensorData &sensor : DeviceController::to().sensorsData())
        if (sensor.ID == 54)
            return sensor.value;
    return std::nullopt;
}

// The sensing page's display kind and gauge count for a picture, chosen as a
// user chooses them: the toolbar's display menu, then the count buttons.
inline void show(const QString &kind, int gauges = 4)
{
    releaseLight();
    // Each picture starts from the gauges, bars and ranges of a fresh start.
    if (SensingController::to().sensingDataInitialized)
        SensingController::to().initData();
    if (SensingController::to().activeDisplay() != kind) {
        clickNamed(nullptr, QStringLiteral("SensingDisplayButton"));
        clickNamed(nullptr, QStringLiteral("DisplayMenu") + kind);
    }
    if (kind == QLatin1String("Gauges"))
        later(nullptr, QStringLiteral("the gauge count"), [gauges] {
            if (SensingController::to().numbersOfGaugesToDisplay() != gauges)
                clickNamed(nullptr, QStringLiteral("GaugeCount%1").arg(gauges));
        });
}

// The page's display page of kind Screen as it is now (found again on every
// turn: the page rebuilds it for its kind).
template <typename Screen>
Scope screenOf(const QPointer<QWidget> &page)
{
    return [page]() -> QWidget * {
        auto *sensing = qobject_cast<SensingPage *>(page.data());
        auto *screen = sensing ? qobject_cast<Screen *>(sensing->displayPage()) : nullptr;
        return screen && screen->isVisible() ? screen : nullptr;
    };
}

// Runs fn with the display page's finder once the page shows its Screen
// (counted in preparing(); the step fails when it never does).
template <typename Screen>
void withScreen(QWidget *page, std::function<void(const Scope &)> fn)
{
    const Scope screen = screenOf<Screen>(QPointer<QWidget>(page));
    when(page, QStringLiteral("the sensing display shown"), [screen] { return screen() != nullptr; },
         [screen, fn] { fn(screen); });
}

// The bar chart of the light sensor, chosen in its popup and started by
// Play, with one column for each of the readings of shadedLight(). The chart
// polls only while it runs, one request a second, and each tick adds the
// reading that came last: the device is given the next value once the page
// has the one before, so that each poll gets the next value. The first value
// is read by a first run, stopped again; Play then starts the columns afresh
// (tried again should a poll come between).
inline void barsRunning(QWidget *page)
{
    show("Bars");
    withScreen<BarChartScreen>(page, [](const Scope &screen) {
        auto &sensing = SensingController::to();
        const QList<int> &lux = shadedLight();
        QList<double> wanted;
        for (int value : lux)
            wanted.append(value);
        const auto hold = [](int value) {
            lightHeld() = true;
            return bool(askSimulator("raw 54 " + QByteArray::number(value, 16).rightJustified(4, '0')));
        };
        const auto shown = [](int value) {
            return waitFor("the held light reading", [value] { return shownLight() == double(value); });
        };
        const auto press = [screen, &sensing](bool play) {
            return clickNamed(screen, play ? QStringLiteral("BarChartPlay") : QStringLiteral("BarChartStop"))
                   && waitFor("the chart started or stopped",
                              [&sensing, play] { return (sensing.data().barChart.speed >= 0) == play; });
        };
        bool ready = sensing.data().barChart.id == 54
                     || (clickNamed(screen, QStringLiteral("BarChartSensorChooser"))
                         && clickNamed(nullptr, QStringLiteral("BarChartSensor54"))
                         && waitFor("the light sensor chosen", [&sensing] { return sensing.data().barChart.id == 54; }));
        for (int attempt = 0; ready && attempt < 3; ++attempt) {
            if (sensing.data().barChart.speed >= 0 && !press(false))
                break;
            if (!hold(lux.first()) || !press(true) || !shown(lux.first()) || !press(false) || !hold(lux[1])
                || !press(true))
                break;
            bool held = true;
            for (int k = 1; held && k + 1 < lux.size(); ++k)
                held = shown(lux[k]) && hold(lux[k + 1]);
            if (held && waitFor("the columns", [&sensing, &lux] { return sensing.data().barChart.values.size() >= lux.size(); })
                && sensing.data().barChart.values == wanted)
                break;
        }
    });
}

} // namespace sensingtour

// Three gauges, the third the distance bar (vertical with three).
inline void showThreeWithBar()
{
    sensingtour::show("Gauges", 3);
    auto &sensing = SensingController::to();
    sensing.setSelectedGauge(QStringLiteral("LinearGauge"), 2);
    sensing.setSelectedSensor(84, 2);
}

inline void appendSensingTourSteps(std::vector<TourStep> &steps)
{
    using namespace sensingtour;
    // (Four gauges: the first sensing picture.)
    steps.push_back({"sensing-gauges-3", "/Sensing", "en", [](QWidget *) { showThreeWithBar(); }, 2500});
    steps.push_back({"sensing-gauges-1", "/Sensing", "en", [](QWidget *) { show("Gauges", 1); }, 2500});
    steps.push_back({"sensing-display-menu", "/Sensing", "en",
                     [](QWidget *page) {
                         show("Gauges", 4);
                         QPointer<QWidget> held(page);
                         later(page, QStringLiteral("the display menu"),
                               [held] { clickNamed(held, QStringLiteral("SensingDisplayButton")); });
                     },
                     2500});
    steps.push_back({"sensing-gauge-dialog", "/Sensing", "en",
                     [](QWidget *page) {
                         show("Gauges", 4);
                         withScreen<GaugesScreen>(page, [](const Scope &screen) {
                             clickNamed(screen, QStringLiteral("GaugeCard0"));
                         });
                     },
                     2500});
    steps.push_back({"sensing-bars-running", "/Sensing", "en", barsRunning, 150});
    steps.push_back({"sensing-bar-range-dialog", "/Sensing", "en",
                     [](QWidget *page) {
                         show("Bars");
                         withScreen<BarChartScreen>(page, [](const Scope &screen) {
                             clickNamed(screen, QStringLiteral("BarChartAxisTapArea"));
                         });
                     },
                     600});
    steps.push_back({"sensing-bar-sensor-popup", "/Sensing", "en",
                     [](QWidget *page) {
                         show("Bars");
                         withScreen<BarChartScreen>(page, [](const Scope &screen) {
                             clickNamed(screen, QStringLiteral("BarChartSensorChooser"));
                         });
                     },
                     600});
    steps.push_back({"sensing-pictographs", "/Sensing", "en", [](QWidget *) { show("Pictographs"); }, 2500});
    steps.push_back({"sensing-pictograph-dialog", "/Sensing", "en",
                     [](QWidget *page) {
                         show("Pictographs");
                         withScreen<PictographScreen>(page, [](const Scope &screen) {
                             clickNamed(screen, QStringLiteral("PictographAdd"));
                         });
                     },
                     600});
    steps.push_back({"sensing-gauges-arabic", "/Sensing", "ar", [](QWidget *) { show("Gauges", 4); }, 2500});
    steps.push_back({"sensing-gauges-3-arabic", "/Sensing", "ar", [](QWidget *) { showThreeWithBar(); }, 2500});
}

// The gauges page with two gauges and with a digital gauge.
inline void appendSensingStateSteps(std::vector<TourStep> &steps)
{
    using namespace sensingtour;
    steps.push_back({"sensing-gauges-2", "/Sensing", "en", [](QWidget *) { show("Gauges", 2); }, 2500});
    // The first gauge turned digital in its dialog.
    steps.push_back({"sensing-gauge-digital", "/Sensing", "en",
                     [](QWidget *page) {
                         show("Gauges", 4);
                         withScreen<GaugesScreen>(page, [](const Scope &screen) {
                             if (clickNamed(screen, QStringLiteral("GaugeCard0")))
                                 clickNamed(nullptr, QStringLiteral("DialogStyleDigitalGauge"))
                                     && clickNamed(nullptr, QStringLiteral("ApplySettings"));
                             waitFor("the digital gauge", [] {
                                 return SensingController::to().data().gauges.value(0).type
                                        == QLatin1String("DigitalGauge");
                             });
                         });
                     },
                     2500});
}

} // namespace brenlow::tour
