#pragma once

// The tour's live-sensing pictures: the gauges page with four, three and one
// gauges, the bar chart running, the pictographs page, the three dialogs and
// the gauges page in Arabic.

#include "TourInput.h"
#include "TourSteps.h"

#include "sensing/SensingController.h"
#include "sensing/screens/BarChartScreen.h"
#include "sensing/screens/GaugesScreen.h"
#include "sensing/screens/PictographScreen.h"
#include "sensing/screens/SensingPage.h"

#include <QPointer>
#include <QTimer>

namespace brenlow::tour {

namespace sensingtour {

// The sensing page's display kind and gauge count for a picture, chosen as a
// user chooses them: the toolbar's display menu, then the count buttons.
inline void show(const QString &kind, int gauges = 4)
{
    // Each picture starts from the gauges, bars and ranges of a fresh start.
    if (SensingController::to().sensingDataInitialized)
        SensingController::to().initData();
    if (SensingController::to().activeDisplay() != kind) {
        clickNamed(nullptr, QStringLiteral("SensingDisplayButton"));
        clickNamed(nullptr, QStringLiteral("DisplayMenu") + kind);
    }
    if (kind == QLatin1String("Gauges"))
        QTimer::singleShot(50, [gauges] {
            if (SensingController::to().numbersOfGaugesToDisplay() != gauges)
                clickNamed(nullptr, QStringLiteral("GaugeCount%1").arg(gauges));
        });
}

// Runs fn with the display page once the page has rebuilt for its kind.
template <typename Screen>
void withScreen(QWidget *page, std::function<void(Screen *)> fn)
{
    QPointer<QWidget> guard(page);
    QTimer::singleShot(100, [guard, fn] {
        auto *sensing = qobject_cast<SensingPage *>(guard.data());
        if (!sensing)
            return;
        if (auto *screen = qobject_cast<Screen *>(sensing->displayPage()))
            fn(screen);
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
    steps.push_back({"sensing-gauges-4", "/Sensing", "en", [](QWidget *) { show("Gauges", 4); }, 2500});
    steps.push_back({"sensing-gauges-3", "/Sensing", "en", [](QWidget *) { showThreeWithBar(); }, 2500});
    steps.push_back({"sensing-gauges-1", "/Sensing", "en", [](QWidget *) { show("Gauges", 1); }, 2500});
    steps.push_back({"sensing-display-menu", "/Sensing", "en",
                     [](QWidget *page) {
                         show("Gauges", 4);
                         QPointer<QWidget> guard(page);
                         QTimer::singleShot(150, [guard] {
                             if (guard)
                                 clickNamed(guard, QStringLiteral("SensingDisplayButton"));
                         });
                     },
                     2500});
    steps.push_back({"sensing-gauge-dialog", "/Sensing", "en",
                     [](QWidget *page) {
                         show("Gauges", 4);
                         withScreen<GaugesScreen>(page, [](GaugesScreen *screen) {
                             clickNamed(screen, QStringLiteral("GaugeCard0"));
                         });
                     },
                     2500});
    steps.push_back({"sensing-bars-running", "/Sensing", "en",
                     [](QWidget *) {
                         show("Bars");
                         auto &sensing = SensingController::to();
                         sensing.setBarChartSelectedSensor(54);
                         sensing.removeAllBarChartValues();
                         sensing.setBarChartSpeed(1);
                     },
                     6500});
    steps.push_back({"sensing-bar-range-dialog", "/Sensing", "en",
                     [](QWidget *page) {
                         show("Bars");
                         withScreen<BarChartScreen>(page, [](BarChartScreen *screen) {
                             clickNamed(screen, QStringLiteral("BarChartAxisTapArea"));
                         });
                     },
                     600});
    steps.push_back({"sensing-bar-sensor-popup", "/Sensing", "en",
                     [](QWidget *page) {
                         show("Bars");
                         withScreen<BarChartScreen>(page, [](BarChartScreen *screen) {
                             clickNamed(screen, QStringLiteral("BarChartSensorChooser"));
                         });
                     },
                     600});
    steps.push_back({"sensing-pictographs", "/Sensing", "en", [](QWidget *) { show("Pictographs"); }, 2500});
    steps.push_back({"sensing-pictograph-dialog", "/Sensing", "en",
                     [](QWidget *page) {
                         show("Pictographs");
                         withScreen<PictographScreen>(page, [](PictographScreen *screen) {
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
                         ++preparing();
                         withScreen<GaugesScreen>(page, [](GaugesScreen *screen) {
                             if (clickNamed(screen, QStringLiteral("GaugeCard0")))
                                 clickNamed(nullptr, QStringLiteral("DialogStyleDigitalGauge"))
                                     && clickNamed(nullptr, QStringLiteral("ApplySettings"));
                             waitFor("the digital gauge", [] {
                                 return SensingController::to().data().gauges.value(0).type
                                        == QLatin1String("DigitalGauge");
                             });
                             --preparing();
                         });
                     },
                     2500});
}

} // namespace brenlow::tour
