#pragma once

#include <QString>

#include <vector>

namespace brenlow::tour {

// One picture of the tour: a route (or "/" for the home page), shown in a
// language. Screen issues append their pages here.
struct TourStep {
    QString name;
    QString route;
    QString language = QStringLiteral("en");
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
        // The Configuration dialog over the landing page, with the simulator
        // connected and with nothing connected.
        {"configuration", "dialog:configuration"},
        {"configuration-no-device", "dialog:configuration-no-device"},
        {"configuration-arabic", "dialog:configuration", "ar"},
        // The Bluetooth device list: searching, then connected.
        {"device-list-scanning", "dialog:device-list-scanning"},
        {"device-list-connected", "dialog:device-list-connected"},
    };
}

} // namespace brenlow::tour
