#pragma once

// The tour's pictures of the translated pages: the landing page, the
// Configuration dialog, the gauges page, the data-logging page and the four
// mode pages in German, Greek, Arabic and Thai.

#include "ControlTour.h"
#include "SensingTourSteps.h"
#include "TourSteps.h"

namespace brenlow::tour {

inline void appendLanguageTourSteps(std::vector<TourStep> &steps)
{
    for (const char *code : {"de", "el", "ar", "th"}) {
        const QString language = QString::fromLatin1(code);
        // Arabic's landing page, Configuration dialog, gauges, Control and
        // composer pages have pictures of their own earlier in the tour.
        const bool elsewhere = language == QLatin1String("ar");
        if (!elsewhere) {
            steps.push_back({"language-" + language + "-home", "/", language});
            steps.push_back({"language-" + language + "-configuration", "dialog:configuration", language});
            steps.push_back({"language-" + language + "-gauges", "/Sensing", language,
                             [](QWidget *) { sensingtour::show("Gauges", 4); }, 2500});
        }
        steps.push_back({"language-" + language + "-datalogging", "datalogging:Line", language});
        if (!elsewhere)
            steps.push_back({"language-" + language + "-control", "/Control", language, control_tour::controlFull});
        steps.push_back({"language-" + language + "-art", "/Art", language, artAnimation});
        if (!elsewhere)
            steps.push_back({"language-" + language + "-composer", "/ComposerView", language, composerMelody});
        steps.push_back({"language-" + language + "-coding", "/CodingView", language, codingBothAfterRestart, 3500});
    }
}

} // namespace brenlow::tour
