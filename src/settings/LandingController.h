#pragma once

#include "core/Json.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>

#include <functional>

namespace brenlow {

class MidiOutput;

// The user's settings: the application language, kept on the computer, and the
// settings that live in the connected device, mirrored from its status replies
// and edited by the Configuration dialog. Setting codes are short texts of
// binary digits; an option's position in its list is its code.
class LandingController : public QObject {
    Q_OBJECT
public:
    explicit LandingController(QObject *parent = nullptr);

    // The registered instance.
    static LandingController &to();

    // The one MIDI output of the application (the registered one; an output
    // with no list until one is installed).
    MidiOutput &midiCommand() const;

    // "English" until the settings file has been read, then a language code.
    QString language() const { return m_language; }
    bool speaker() const { return m_speaker; }
    bool temperatureUnitIsC() const { return m_temperatureUnitIsC; }
    bool distanceIsCm() const { return m_distanceIsCm; }
    // "00" never, "01" 3 min, "10" 10 min, "11" 30 min.
    QString autoOff() const { return m_autoOff; }
    // "00" never, "01" 1 min, "10" 5 min, "11" 10 min.
    QString autoDim() const { return m_autoDim; }
    // "000" to "111".
    QString speakerVolume() const { return m_speakerVolume; }
    // "00" to "10".
    QString displayBrightness() const { return m_displayBrightness; }
    // "00" 1 s, "01" 3 s, "10" 5 s, "11" 15 s.
    QString barDisplayRate() const { return m_barDisplayRate; }
    bool lottieAnimationsEnabled() const { return m_lottieAnimationsEnabled; }

    // Accepts one of the 22 language codes or display names (stored as its
    // code); anything else, or the language already in force, changes nothing
    // and gives false. Otherwise the translations switch to it and true is
    // returned.
    bool setLanguage(const QString &language);

    // The device settings check nothing: the callers pass valid codes.
    void setSpeaker(bool on);
    void setAutoOff(const QString &code);
    void setAutoDim(const QString &code);
    void setSpeakerVolume(const QString &code);
    void setDisplayBrightness(const QString &code);
    void setBarDisplayRate(const QString &code);
    // Only the readers of this flag follow it; changed() is not emitted.
    void setLottieAnimationsEnabled(bool enabled);

    // A unit change rewrites what is already held in the old unit. The same
    // value again does nothing unless mustChange is set (the status reply uses
    // it to repair labels that still show the other unit). Errors of the
    // cascade (a control-rule bound that is not a number) reach the caller;
    // the steps done before stay done.
    void setTemperatureUnitIsC(bool celsius, bool mustChange = false);
    void setDistanceIsCm(bool centimetres, bool mustChange = false);

    // The device defaults, set at once and announced once. The unit flags are
    // set without the cascade; the language and the animation flag stay.
    void setToDefault();

    // Option texts of the Configuration dialog, in the language in force.
    QStringList barDisplayRateOptions() const;
    QStringList autoDimOptions() const;
    QStringList autoOffOptions() const;

    // The settings half of a control file: {"temperatureUnitIsC", "distanceIsCm"}.
    JsonObject getDataToFile() const;
    // Reads the settings half of an opened control file. Both keys must hold
    // texts ("true" in any case is true), else FormatError. With no device
    // connected the file's units are taken as they are and "00" returned; with
    // a device the units stay and each character tells whether the file's
    // temperature / distance unit differs from the current one ("10", "01"...).
    QString getDataFromFile(const nlohmann::ordered_json &map);

    // Hooks into subsystems that own what a unit change rewrites. The device
    // step runs before the new flag is stored (it relabels and re-ranges the
    // connected sensors for the flag it is given); the cascade step runs after
    // it and converts the held values (sensing ranges and bars, control-rule
    // bounds, recorded samples, series and annotations).
    struct UnitChangeHooks {
        std::function<void(bool)> deviceStep;
        std::function<void(bool)> cascadeStep;
    };
    void setTemperatureUnitHooks(UnitChangeHooks hooks) { m_temperatureHooks = std::move(hooks); }
    void setDistanceUnitHooks(UnitChangeHooks hooks) { m_distanceHooks = std::move(hooks); }
    // The connection type of the connected-device state ("" when no device is
    // connected); no device while unset.
    void setConnectionTypeProvider(std::function<QString()> provider) { m_connectionType = std::move(provider); }

signals:
    void changed();
    void languageChanged();
    void speakerChanged();
    void temperatureUnitIsCChanged();
    void distanceIsCmChanged();
    void autoOffChanged();
    void autoDimChanged();
    void speakerVolumeChanged();
    void displayBrightnessChanged();
    void barDisplayRateChanged();
    void lottieAnimationsEnabledChanged();

private:
    bool deviceConnected() const;

    QString m_language = QStringLiteral("English");
    bool m_speaker = true;
    bool m_temperatureUnitIsC = true;
    bool m_distanceIsCm = true;
    QString m_autoOff = QStringLiteral("10");
    QString m_autoDim = QStringLiteral("00");
    QString m_speakerVolume = QStringLiteral("001");
    QString m_displayBrightness = QStringLiteral("01");
    QString m_barDisplayRate = QStringLiteral("00");
    bool m_lottieAnimationsEnabled = true;

    UnitChangeHooks m_temperatureHooks;
    UnitChangeHooks m_distanceHooks;
    std::function<QString()> m_connectionType;
};

} // namespace brenlow
