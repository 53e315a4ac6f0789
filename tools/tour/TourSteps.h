#pragma once

#include "ComposerTour.h"
#include "ArtTour.h"
#include "CodingTour.h"
#include "PdfTour.h"
#include "ServiceTour.h"

#include "device/DeviceController.h"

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
    // Runs on the pushed page before the picture (opens a dialog, picks a
    // view); what it leaves for later turns goes through when() or later(),
    // which the picture waits for.
    std::function<void(QWidget *page)> prepare = {};
    // How long the page settles before the picture, once the step's actions have run.
    int settleMs = 400;
    // The picture of the whole screen (for a menu that is a window of its own).
    bool grabScreen = false;
};

// The sensing page once the device's first readings have come.
inline void sensingReadings(QWidget *)
{
    waitFor("the first readings", [] {
        for (const SensorData &sensor : DeviceController::to().sensorsData())
            if (sensor.value && *sensor.value != 0)
                return true;
        return false;
    });
}

// The live-sensing pages and dialogs (SensingTourSteps.h).
void appendSensingTourSteps(std::vector<TourStep> &steps);
// The Control page's states (ControlTour.h).
void appendControlTourSteps(std::vector<TourStep> &steps);
// The translated pages (LanguageTourSteps.h).
void appendLanguageTourSteps(std::vector<TourStep> &steps);
// More gauge layouts (SensingTourSteps.h).
void appendSensingStateSteps(std::vector<TourStep> &steps);

inline std::vector<TourStep> tourSteps()
{
    std::vector<TourStep> steps = {
        {"home", "/"},
        {"science", "/ScienceNavigationView"},
        {"engineering", "/EngineeringNavigationView"},
        {"art-section", "/ArtNavigationView"},
        // Once the device's first readings have come.
        {"sensing", "/Sensing", "en", sensingReadings, 2500},
        {"datalogging", "/DataLoggingView"},
        {"control", "/Control"},
        {"art", "/Art"},
        {"composer", "/ComposerView"},
        {"coding", "/CodingView", "en", codingReady},
        {"management-command", "/ManagementCommand"},
        {"serial-number", "/SerialNumber"},
        {"pdf", "/Pdf", "en", pdfSettled},
        {"pdf-zoomed", "/Pdf", "en", pdfZoomed, 600},
        // Record while the device runs its control rules: they must stop first.
        {"stop-notice", "notice:stop"},
        {"home-arabic", "/", "ar"},
        {"pdf-arabic", "/Pdf", "ar", pdfSettled},
        {"datalogging-line", "datalogging:Line"},
        {"datalogging-bars", "datalogging:Bars"},
        {"datalogging-table", "datalogging:Table"},
        {"datalogging-files", "datalogging:files"},
        {"datalogging-display", "datalogging:display"},
        {"datalogging-download", "datalogging:download"},
        {"datalogging-arabic", "datalogging:download", "ar"},
        // The line chart: live, zoomed with markers, notes, a regression, a prediction.
        {"datalogging-line-live", "datalogging:line-live", "en", {}, 700},
        {"datalogging-line-zoomed", "datalogging:line-zoomed", "en", {}, 600},
        {"datalogging-line-notes", "datalogging:line-notes"},
        {"datalogging-line-regression", "datalogging:line-regression"},
        {"datalogging-line-prediction", "datalogging:line-prediction"},
        // The Configuration dialog over the landing page, with the simulator
        // connected and with nothing connected.
        {"configuration", "dialog:configuration"},
        {"configuration-no-device", "dialog:configuration-no-device"},
        {"configuration-arabic", "dialog:configuration", "ar"},
        // The Bluetooth device list: searching, then connected.
        {"device-list-scanning", "dialog:device-list-scanning", "en", {}, 500},
        {"device-list-connected", "dialog:device-list-connected", "en", {}, 600},
        {"composer-melody", "/ComposerView", "en", composerMelody},
        {"composer-second-page", "/ComposerView", "en", composerSecondPage},
        {"composer-playing", "/ComposerView", "en", composerPlaying, 30},
        {"composer-files-menu", "/ComposerView", "en", composerMenu},
        {"composer-arabic", "/ComposerView", "ar", composerMelody},
        // The data-logging tools' dialogs and the statistics popup.
        {"datalogging-average", "datalogging:average"},
        {"datalogging-regression", "datalogging:regression"},
        {"datalogging-title", "datalogging:title"},
        {"datalogging-note", "datalogging:note"},
        {"datalogging-barnote", "datalogging:barnote"},
        {"datalogging-marker", "datalogging:marker"},
        {"datalogging-staymarker", "datalogging:staymarker"},
        {"datalogging-rangeline", "datalogging:rangeline"},
        {"datalogging-rangebar", "datalogging:rangebar"},
        {"datalogging-statistics", "datalogging:statistics"},
        {"datalogging-note-arabic", "datalogging:note", "ar"},
        {"art-animation", "/Art", "en", artAnimation},
        {"art-selection", "/Art", "en", artSelection},
        {"art-playing", "/Art", "en", artPlaying},
        {"art-files-menu", "/Art", "en", artFilesMenu},
        {"art-frame-menu", "/Art", "en", artFrameMenu},
        {"art-canvas-popup", "/Art", "en", artCanvasPopup},
        {"art-color-dialog", "/Art", "en", artColorDialog},
        // An upload on its way; the dialog of what the device then keeps.
        {"art-upload", "/Art", "en", artUpload, 50},
        {"art-download-list", "/Art", "en", artDownloadList, 600},
        {"art-arabic", "/Art", "ar", artSelection},
        // The data-logging views beside each other, the column notes and the set-up and legend dialogs.
        {"datalogging-line-split", "datalogging:line-split"},
        {"datalogging-bars-notes", "datalogging:bars-notes"},
        {"datalogging-setup", "datalogging:setup"},
        {"datalogging-legend", "datalogging:legend"},
        {"datalogging-legend-colours", "datalogging:legend-colours"},
        // The coding page: blocks, Python and both; the Files menu over the
        // page's picture; both in Arabic; an upload; an error report.
        {"coding-blocks", "/CodingView", "en", codingBlockly, 3500},
        {"coding-python", "/CodingView", "en", codingPython, 3500},
        {"coding-both", "/CodingView", "en", codingBoth, 3500},
        {"coding-files-menu", "/CodingView", "en", codingMenu, 3500},
        {"coding-both-arabic", "/CodingView", "ar", codingBoth, 3500},
        // Uploaded programs last: the device keeps them, and Play and Stop are offered from then on.
        {"coding-upload", "/CodingView", "en", codingUpload, 30},
        {"coding-traceback", "/CodingView", "en", codingTraceback, 1500},
    };
    appendSensingTourSteps(steps);
    appendControlTourSteps(steps);
    appendLanguageTourSteps(steps);
    // States a teacher meets that the pictures above leave out.
    appendSensingStateSteps(steps);
    const std::vector<TourStep> more = {
        {"datalogging-table-live", "datalogging:line-table-live", "en", {}, 700},
        {"datalogging-download-chosen", "datalogging:download-chosen"},
        {"datalogging-download-progress", "datalogging:download-progress", "en", {}, 50},
        {"datalogging-line-crop", "datalogging:line-crop"},
        {"datalogging-line-smoothing", "datalogging:line-smoothing"},
        // The melody sent, the device's answer still to come (0 %, as after
        // every Upload until the device answers; see composerUploadWaiting);
        // before the unplug of the next picture, which renews the link.
        {"composer-upload-waiting", "/ComposerView", "en", composerUploadWaiting},
        // A mode page with nothing connected: Upload and Download are off.
        {"art-no-device", "unplugged:/Art", "en", artAnimation},
        {"device-list-failed", "dialog:device-list-failed", "en", {}, 300},
        {"coding-running", "/CodingView", "en", codingRunning},
        {"serial-number-flashed", "/SerialNumber", "en", serialNumberFlashed},
        // Hebrew: the table and the column chart, the Files menu.
        {"datalogging-table-hebrew", "datalogging:Table", "he"},
        {"datalogging-bars-hebrew", "datalogging:Bars", "he"},
        {"datalogging-files-hebrew", "datalogging:files", "he"},
        // The desktop's open and save dialogs in Greek and in Hebrew (whole screen: a window of their own).
        {"datalogging-open-dialog-greek", "datalogging:open-dialog", "el", {}, 900, true},
        {"datalogging-save-dialog-greek", "datalogging:save-dialog", "el", {}, 900, true},
        {"datalogging-open-dialog-hebrew", "datalogging:open-dialog", "he", {}, 900, true},
        {"datalogging-save-dialog-hebrew", "datalogging:save-dialog", "he", {}, 900, true},
        // The coding page's Local Save: its dialog, then, once the program is
        // saved under a name typed there, the Local Open dialog listing it.
        {"coding-save-dialog", "/CodingView", "en", codingSaveDialog, 900, true},
        {"coding-saved", "/CodingView", "en", codingSaved, 900, true},
    };
    steps.insert(steps.end(), more.begin(), more.end());
    return steps;
}

} // namespace brenlow::tour
