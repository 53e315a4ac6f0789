#pragma once

#include "ComposerTour.h"

#include <QString>

#include <functional>
#include <vector>

namespace brenlow::tour {

// One picture of the tour: a route (or "/" for the home page), shown in a
// language. Screen issues append their pages here.
struct TourStep {
    QString name;
    QString route;
    QString language = QStringLiteral("en");
    // Puts the page just pushed into the state to show (none: as it opens).
    std::function<void(QWidget *page)> prepare = {};
};

inline std::vector<TourStep> tourSteps()
{
    return {
        {"home", "/"},
        {"science", "/ScienceNavigationView"},
        {"engineering", "/EngineeringNavigationView"},
        {"art-section", "/ArtNavigationView"},
        {"sensing", "/Sensing"},
        {"datalogging", "/DataLoggingView"},
        {"control", "/Control"},
        {"art", "/Art"},
        {"composer", "/ComposerView"},
        {"coding", "/CodingView"},
        {"management-command", "/ManagementCommand"},
        {"serial-number", "/SerialNumber"},
        {"pdf", "/Pdf"},
        {"stop-notice", "notice:stop"},
        {"home-arabic", "/", "ar"},
        {"pdf-arabic", "/Pdf", "ar"},
        {"composer-melody", "/ComposerView", "en", composerMelody},
        {"composer-second-page", "/ComposerView", "en", composerSecondPage},
        {"composer-playing", "/ComposerView", "en", composerPlaying},
        {"composer-files-menu", "/ComposerView", "en", composerMenu},
        {"composer-upload", "/ComposerView", "en", composerUpload},
        {"composer-arabic", "/ComposerView", "ar", composerMelody},
    };
}

} // namespace brenlow::tour
