#pragma once

#include "ComposerTour.h"

#include <QString>

#include <functional>
#include <vector>

class QWidget;

namespace brenlow::tour {

// One picture of the tour: a route (or "/" for the home page), shown in a
// language. Screen issues append their pages here.
struct TourStep {
    QString name;
    QString route;
    QString language = QStringLiteral("en");
    // Runs on the pushed page before the picture (opens a dialog, picks a view).
    std::function<void(QWidget *page)> prepare = {};
    // How long the page settles before the picture.
    int settleMs = 400;
};

// The live-sensing pages and dialogs (SensingTourSteps.h).
void appendSensingTourSteps(std::vector<TourStep> &steps);
// The translated pages (LanguageTourSteps.h).
void appendLanguageTourSteps(std::vector<TourStep> &steps);

inline std::vector<TourStep> tourSteps()
{
    std::vector<TourStep> steps = {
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
        {"datalogging-line", "datalogging:Line"},
        {"datalogging-bars", "datalogging:Bars"},
        {"datalogging-table", "datalogging:Table"},
        {"datalogging-files", "datalogging:files"},
        {"datalogging-display", "datalogging:display"},
        {"datalogging-download", "datalogging:download"},
        {"datalogging-arabic", "datalogging:download", "ar"},
        // The Configuration dialog over the landing page, with the simulator
        // connected and with nothing connected.
        {"configuration", "dialog:configuration"},
        {"configuration-no-device", "dialog:configuration-no-device"},
        {"configuration-arabic", "dialog:configuration", "ar"},
        // The Bluetooth device list: searching, then connected.
        {"device-list-scanning", "dialog:device-list-scanning"},
        {"device-list-connected", "dialog:device-list-connected"},
        {"composer-melody", "/ComposerView", "en", composerMelody},
        {"composer-second-page", "/ComposerView", "en", composerSecondPage},
        {"composer-playing", "/ComposerView", "en", composerPlaying},
        {"composer-files-menu", "/ComposerView", "en", composerMenu},
        {"composer-upload", "/ComposerView", "en", composerUpload},
        {"composer-arabic", "/ComposerView", "ar", composerMelody},
    };
    appendSensingTourSteps(steps);
    appendLanguageTourSteps(steps);
    return steps;
}

} // namespace brenlow::tour
