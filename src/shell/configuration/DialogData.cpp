/*
 * Converts between the device's settings, which are kept as short strings of binary digits, and
 * the positions the dialog's sliders use. A working copy is filled from LandingController, edited
 * through methods that return a changed copy and leave the original as it was, and handed on as
 * device values without the language.
 */
#include "DialogData.h"

#include "settings/LandingController.h"
#include "settings/LanguageHelpers.h"

#include <algorithm>

namespace brenlow {

namespace {

QString binary(int value, int digits) { return QString::number(value, 2).rightJustified(digits, QLatin1Char('0')); }

} // namespace

DialogData DialogData::fromController(const LandingController &landing)
{
    DialogData d;
    d.language = Helpers::getLanguageByLanguageCode(landing.language());
    d.temperatureUnitIsC = landing.temperatureUnitIsC();
    d.distanceIsCm = landing.distanceIsCm();
    d.speaker = landing.speaker();
    d.barDisplayRate = landing.barDisplayRate();
    d.displayBrightness = landing.displayBrightness();
    d.speakerVolume = landing.speakerVolume();
    d.autoDim = landing.autoDim();
    d.autoOff = landing.autoOff();
    return d;
}

DialogData DialogData::restored() const
{
    // The defaults come from the member initialisers of DialogData, so changing one there changes
    // what this restores.
    DialogData d;
    d.language = language;
    return d;
}

DeviceSettingsValues DialogData::deviceValues() const
{
    DeviceSettingsValues v;
    v.temperatureUnitIsC = temperatureUnitIsC;
    v.distanceIsCm = distanceIsCm;
    v.speaker = speaker;
    v.autoOff = autoOff;
    v.autoDim = autoDim;
    v.speakerVolume = speakerVolume;
    v.displayBrightness = displayBrightness;
    v.barDisplayRate = barDisplayRate;
    return v;
}

int DialogData::volumePosition() const
{
    // With the speaker on, "010" reads as 2 and stands at 3; text that is not binary reads as 0
    // and stands at 1.
    return speaker ? std::clamp(speakerVolume.toInt(nullptr, 2) + 1, 1, 8) : 0;
}

DialogData DialogData::withVolumePosition(int position) const
{
    position = std::clamp(position, 0, 8);
    DialogData d = *this;
    d.speaker = position > 0;
    // Position 8 gives "111"; position 0 would give −1, so max holds it at "000".
    d.speakerVolume = binary(std::max(0, position - 1), 3);
    return d;
}

DialogData DialogData::withSpeaker(bool on) const
{
    DialogData d = *this;
    d.speaker = on;
    if (!on)
        d.speakerVolume = QStringLiteral("000");
    return d;
}

int DialogData::brightnessPosition() const { return std::clamp(displayBrightness.toInt(nullptr, 2) + 1, 1, 3); }

DialogData DialogData::withBrightnessPosition(int position) const
{
    DialogData d = *this;
    // Position 3 is written as "10", so a "11" from the device is not kept once the slider sets a
    // value.
    d.displayBrightness = binary(std::clamp(position, 1, 3) - 1, 2);
    return d;
}

} // namespace brenlow
