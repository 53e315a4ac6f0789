#pragma once

#include "settings/DeviceSettingsBytes.h"

#include <QString>

namespace brenlow {

class LandingController;

// The Configuration dialog's working copy. Edits make a new record with one
// field changed; nothing reaches LandingController before Apply.
struct DialogData {
    // Display name of the chosen language ("English", "Deutsch"...).
    QString language = QStringLiteral("English");
    bool temperatureUnitIsC = true;
    bool distanceIsCm = true;
    bool speaker = true;
    QString barDisplayRate = QStringLiteral("00");
    QString displayBrightness = QStringLiteral("01");
    QString speakerVolume = QStringLiteral("001");
    QString autoDim = QStringLiteral("10");
    QString autoOff = QStringLiteral("10");

    // The nine values the controller holds now.
    static DialogData fromController(const LandingController &landing);
    // The record after "Restore defaults": every device setting at its
    // default, the language kept.
    DialogData restored() const;
    DeviceSettingsValues deviceValues() const;

    // Volume slider: 0 is speaker off; 1..8 is speaker on at level n − 1.
    int volumePosition() const;
    DialogData withVolumePosition(int position) const;
    // The speaker switch; switching off also sets the volume to "000".
    DialogData withSpeaker(bool on) const;
    // Brightness slider 1..3; a code "11" from the device shows at 3.
    int brightnessPosition() const;
    DialogData withBrightnessPosition(int position) const;

    bool operator==(const DialogData &) const = default;
};

} // namespace brenlow
