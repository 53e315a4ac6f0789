#pragma once

// The tour's pictures of the translated pages: the landing page, the
// Configuration dialog, the gauges page and the data-logging page in German,
// Greek, Arabic and Thai.

#include "SensingTourSteps.h"
#include "TourSteps.h"

namespace brenlow::tour {

inline void appendLanguageTourSteps(std::vector<TourStep> &steps)
{
    for (const char *code : {"de", "el", "ar", "th"}) {
        const QString language = QString::fromLatin1(code);
        steps.push_back({"language-" + language + "-home", "/", language});
        steps.push_back({"language-" + language + "-configuration", "dialog:configuration", language});
        steps.push_back({"language-" + language + "-gauges", "/Sensing", language,
                         [](QWidget *) { sensingtour::show("Gauges", 4); }, 1200});
        steps.push_back({"language-" + language + "-datalogging", "datalogging:Line", language});
    }
}

} // namespace brenlow::tour
