/*
 * Holds the language and the device settings and announces their changes by signals. A setter
 * ignores an unchanged value, stores a new one, then emits the field's signal. The unit setters
 * also run installed hooks around the store, so that held values get converted. Defaults, and file
 * units read with no device connected, are stored directly without those hooks.
 */
#include "LandingController.h"

#include "FormatError.h"
#include "LanguageHelpers.h"
#include "Translations.h"
#include "UnitLabelResolver.h"

#include "core/Helpers.h"
#include "core/Registry.h"

#include <nlohmann/json.hpp>

namespace brenlow {

LandingController::LandingController(QObject *parent) : QObject(parent) {}

LandingController &LandingController::to() { return Registry::get<LandingController>(); }

bool LandingController::setLanguage(const QString &language)
{
    // This test has to come before the lookup, which answers "en" for an unknown text and would
    // switch the language to English.
    if (!Helpers::isSupportedLanguage(language))
        return false;
    const QString code = Helpers::getLanguageCodeByLanguage(language);
    if (code == m_language)
        return false;
    // The code is stored and the translations switched before any signal, so a handler that
    // rebuilds its texts already gets the new language.
    m_language = code;
    Helpers::changeLanguage(code);
    emit languageChanged();
    emit changed();
    return true;
}

void LandingController::setSpeaker(bool on)
{
    // Repeating the current value stays silent. The setters below for the text codes follow the
    // same pattern: compare, store, own signal, then changed().
    if (m_speaker == on)
        return;
    m_speaker = on;
    emit speakerChanged();
    emit changed();
}

void LandingController::setAutoOff(const QString &code)
{
    if (m_autoOff == code)
        return;
    m_autoOff = code;
    emit autoOffChanged();
    emit changed();
}

void LandingController::setAutoDim(const QString &code)
{
    if (m_autoDim == code)
        return;
    m_autoDim = code;
    emit autoDimChanged();
    emit changed();
}

void LandingController::setSpeakerVolume(const QString &code)
{
    if (m_speakerVolume == code)
        return;
    m_speakerVolume = code;
    emit speakerVolumeChanged();
    emit changed();
}

void LandingController::setDisplayBrightness(const QString &code)
{
    if (m_displayBrightness == code)
        return;
    m_displayBrightness = code;
    emit displayBrightnessChanged();
    emit changed();
}

void LandingController::setBarDisplayRate(const QString &code)
{
    if (m_barDisplayRate == code)
        return;
    m_barDisplayRate = code;
    emit barDisplayRateChanged();
    emit changed();
}

void LandingController::setLottieAnimationsEnabled(bool enabled)
{
    if (m_lottieAnimationsEnabled == enabled)
        return;
    m_lottieAnimationsEnabled = enabled;
    emit lottieAnimationsEnabledChanged();
}

void LandingController::setTemperatureUnitIsC(bool celsius, bool mustChange)
{
    // With mustChange an equal value passes on, so both hooks run again although no signal is
    // emitted.
    if (celsius == m_temperatureUnitIsC && !mustChange)
        return;
    // Runs while temperatureUnitIsC() still gives the old unit. If the hook throws, the flag is
    // left unchanged and nothing is emitted.
    if (m_temperatureHooks.deviceStep)
        m_temperatureHooks.deviceStep(celsius);
    // A forced change re-runs the cascade; the flag itself may stay as it was.
    const bool moved = m_temperatureUnitIsC != celsius;
    m_temperatureUnitIsC = celsius;
    if (moved) {
        emit temperatureUnitIsCChanged();
        emit changed();
    }
    // Comes after the signals, so directly connected handlers run before the held values are
    // converted. An exception from here leaves the new flag stored and already announced.
    if (m_temperatureHooks.cascadeStep)
        m_temperatureHooks.cascadeStep(celsius);
}

void LandingController::setDistanceIsCm(bool centimetres, bool mustChange)
{
    if (centimetres == m_distanceIsCm && !mustChange)
        return;
    // Same order as for the temperature: device hook with the old flag in place, store, signals,
    // then the cascade.
    if (m_distanceHooks.deviceStep)
        m_distanceHooks.deviceStep(centimetres);
    // A forced change re-runs the cascade; the flag itself may stay as it was.
    const bool moved = m_distanceIsCm != centimetres;
    m_distanceIsCm = centimetres;
    if (moved) {
        emit distanceIsCmChanged();
        emit changed();
    }
    if (m_distanceHooks.cascadeStep)
        m_distanceHooks.cascadeStep(centimetres);
}

void LandingController::setToDefault()
{
    // Each field's own signal fires only when it moved; the controller-wide
    // notice once, after all are set.
    QList<void (LandingController::*)()> moved;
    // Signals are collected rather than emitted here, so no handler can see a mix of old and
    // default values. With only the speaker off beforehand, the list holds just speakerChanged.
    auto assign = [&moved](auto &field, const auto &value, void (LandingController::*signal)()) {
        if (field != value) {
            field = value;
            moved.append(signal);
        }
    };
    assign(m_speaker, true, &LandingController::speakerChanged);
    assign(m_temperatureUnitIsC, true, &LandingController::temperatureUnitIsCChanged);
    assign(m_distanceIsCm, true, &LandingController::distanceIsCmChanged);
    assign(m_autoOff, QStringLiteral("10"), &LandingController::autoOffChanged);
    assign(m_autoDim, QStringLiteral("10"), &LandingController::autoDimChanged);
    assign(m_speakerVolume, QStringLiteral("001"), &LandingController::speakerVolumeChanged);
    assign(m_displayBrightness, QStringLiteral("01"), &LandingController::displayBrightnessChanged);
    assign(m_barDisplayRate, QStringLiteral("00"), &LandingController::barDisplayRateChanged);
    for (auto signal : moved)
        (this->*signal)();
    // Emitted even when every field already had its default.
    emit changed();
}

namespace {

QStringList counted(std::initializer_list<int> counts, UnitKey unit)
{
    QStringList options;
    // The count goes to the label lookup along with the unit, so the label can depend on the
    // number. The order of counts is kept, and callers rely on it because positions stand for
    // codes.
    for (int n : counts)
        options.append(QString::number(n) + QLatin1Char(' ') + UnitLabelResolver::labelAfter(unit, n));
    return options;
}

} // namespace

QStringList LandingController::barDisplayRateOptions() const { return counted({1, 3, 5, 15}, UnitKey::second); }

QStringList LandingController::autoDimOptions() const
{
    // "Never" takes position 0, which moves the counts to 1, 2 and 3: 5 minutes sits at position
    // 2, code "10".
    return QStringList{translate(QStringLiteral("Never"))} + counted({1, 5, 10}, UnitKey::minute);
}

QStringList LandingController::autoOffOptions() const
{
    return QStringList{translate(QStringLiteral("Never"))} + counted({3, 10, 30}, UnitKey::minute);
}

JsonObject LandingController::getDataToFile() const
{
    return JsonObject{{QStringLiteral("temperatureUnitIsC"), m_temperatureUnitIsC},
                      {QStringLiteral("distanceIsCm"), m_distanceIsCm}};
}

namespace {

bool flagOf(const nlohmann::ordered_json &map, const char *key)
{
    if (!map.is_object())
        throw FormatError(QStringLiteral("the settings of the file are not an object"));
    const auto it = map.find(key);
    if (it == map.end() || !it->is_string())
        throw FormatError(QStringLiteral("the settings of the file have no text under \"%1\"").arg(QLatin1String(key)));
    return Helpers::parseBool(QString::fromStdString(it->get<std::string>()));
}

} // namespace

QString LandingController::getDataFromFile(const nlohmann::ordered_json &map)
{
    // Both flags are read before anything is stored, so a FormatError from either leaves the
    // current units untouched.
    const bool fileIsC = flagOf(map, "temperatureUnitIsC");
    const bool fileIsCm = flagOf(map, "distanceIsCm");
    if (!deviceConnected()) {
        const bool temperatureMoved = m_temperatureUnitIsC != fileIsC;
        const bool distanceMoved = m_distanceIsCm != fileIsCm;
        // Both units are in place before the first signal, so a handler for one does not read a
        // stale value of the other.
        m_temperatureUnitIsC = fileIsC;
        m_distanceIsCm = fileIsCm;
        if (temperatureMoved)
            emit temperatureUnitIsCChanged();
        if (distanceMoved)
            emit distanceIsCmChanged();
        // Sent even if the file's units equal the current ones.
        emit changed();
        return QStringLiteral("00");
    }
    QString flags;
    // Temperature comes first. With Celsius and centimetres in force, a file in Fahrenheit and
    // centimetres gives "10".
    flags += fileIsC != m_temperatureUnitIsC ? QLatin1Char('1') : QLatin1Char('0');
    flags += fileIsCm != m_distanceIsCm ? QLatin1Char('1') : QLatin1Char('0');
    return flags;
}

// The provider is tested before the call because calling an empty std::function throws.
bool LandingController::deviceConnected() const { return m_connectionType && !m_connectionType().isEmpty(); }

} // namespace brenlow
