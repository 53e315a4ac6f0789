#pragma once

// The tour's live-sensing pictures: the gauges page with four, three and one
// gauges, the bar chart running, the pictographs page, the three dialogs and
// the gauges page in Arabic.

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

// The sensing page's display kind and gauge count for a picture.
inline void show(const QString &kind, int gauges = 4)
{
    auto &sensing = SensingController::to();
    sensing.setActiveDisplay(kind);
    sensing.setNumbersOfGaugesToDisplay(gauges);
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
    steps.push_back({"sensing-gauges-4", "/Sensing", "en", [](QWidget *) { show("Gauges", 4); }, 1200});
    steps.push_back({"sensing-gauges-3", "/Sensing", "en", [](QWidget *) { showThreeWithBar(); }, 1200});
    steps.push_back({"sensing-gauges-1", "/Sensing", "en", [](QWidget *) { show("Gauges", 1); }, 1200});
    steps.push_back({"sensing-display-menu", "/Sensing", "en",
                     [](QWidget *page) {
                         show("Gauges", 4);
                         QPointer<QWidget> guard(page);
                         QTimer::singleShot(100, [guard] {
                             if (auto *sensing = qobject_cast<SensingPage *>(guard.data()))
                                 sensing->toolbar()->getCustomDisplayPopup();
                         });
                     },
                     600});
    steps.push_back({"sensing-gauge-dialog", "/Sensing", "en",
                     [](QWidget *page) {
                         show("Gauges", 4);
                         withScreen<GaugesScreen>(page, [](GaugesScreen *screen) {
                             if (!screen->cards().isEmpty())
                                 screen->cards().first()->showDialog();
                         });
                     },
                     600});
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
                             if (screen->box())
                                 screen->box()->chart()->showRangeDialog();
                         });
                     },
                     600});
    steps.push_back({"sensing-bar-sensor-popup", "/Sensing", "en",
                     [](QWidget *page) {
                         show("Bars");
                         withScreen<BarChartScreen>(page, [](BarChartScreen *screen) {
                             if (screen->box())
                                 screen->box()->showSensorPopup();
                         });
                     },
                     600});
    steps.push_back({"sensing-pictographs", "/Sensing", "en", [](QWidget *) { show("Pictographs"); }, 1200});
    steps.push_back({"sensing-pictograph-dialog", "/Sensing", "en",
                     [](QWidget *page) {
                         show("Pictographs");
                         withScreen<PictographScreen>(page, [](PictographScreen *screen) { screen->showDialog(); });
                     },
                     600});
    steps.push_back({"sensing-gauges-arabic", "/Sensing", "ar", [](QWidget *) { show("Gauges", 4); }, 1200});
    steps.push_back({"sensing-gauges-3-arabic", "/Sensing", "ar", [](QWidget *) { showThreeWithBar(); }, 1200});
}

} // namespace brenlow::tour
