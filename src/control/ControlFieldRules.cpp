/*
 * Decides what the Control screen's fields offer, what a typed text turns into and which buttons
 * act, without keeping changeable state of its own. Text is handled in two steps: an edited-text
 * function filters a change, and a focus function checks the number when focus is lost. For then
 * rows, editorsFor describes the fields of a condition, and its limits feed thenEditedText and
 * thenValueFocus. applyRisingPairs is the one function here that writes to the controller, and it
 * does so through editThenItem.
 */
#include "ControlFieldRules.h"

#include "ControlController.h"
#include "OutputTypes.h"

#include "protocol/SensorTables.h"
#include "protocol/Sensors.h"
#include "settings/ControlRuleIcons.h"
#include "settings/Translations.h"
#include "settings/UnitHelpers.h"
#include "settings/UnitLabelResolver.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace brenlow::ControlFields {

namespace {

// Of these ids, only 30 and 51 are among ControlController::ifSensorIds().
bool isTemperature(qint64 id)
{
    return id == 30 || id == 12 || id == 18 || id == 13 || id == 19 || id == 51;
}

// "-0…", or "0" followed by anything: not a number a pupil means.
bool leadingZero(const QString &text)
{
    // A lone "0" passes, while "07" and "-0" are caught.
    return text.startsWith(QLatin1String("-0")) || (text.startsWith(QLatin1Char('0')) && text.size() >= 2);
}

// A single "-" is what a negative number looks like after its first key, so the edit patterns let
// it through and it counts as empty here.
bool isEmptyNumber(const QString &text)
{
    return text.isEmpty() || text == QLatin1String("-");
}

// Parses a text, unlike the overload below that builds an editor. None covers empty, unreadable
// and non-finite input, so callers can compare the result without further checks.
std::optional<double> number(const QString &text)
{
    if (isEmptyNumber(text))
        return std::nullopt;
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// A limit written up to its decimal point.
QString limitText(double limit)
{
    // The cast cuts toward zero: 3.3 gives "3" and -3.3 gives "-3".
    return QString::number(qint64(limit));
}

// index says which of the row's value1 to value3 the field edits, counted from 1; risingPair and
// valueToClear count the same way.
ValueEditor number(int index, const char *hint, int min, int max, int maxLength, QString suffix = {})
{
    ValueEditor e;
    e.kind = EditorKind::Number;
    e.valueIndex = index;
    e.hintKey = QString::fromLatin1(hint);
    e.min = min;
    e.max = max;
    e.maxLength = maxLength;
    e.suffix = std::move(suffix);
    return e;
}

ValueEditor choice(EditorKind kind, int index)
{
    ValueEditor e;
    e.kind = kind;
    e.valueIndex = index;
    return e;
}

} // namespace

QString ifSuffix(qint64 sensor)
{
    if (isTemperature(sensor))
        return Helpers::getUnitTemperatureBySettings();
    switch (sensor) {
    case 20:
    case 54:
        return QStringLiteral("lx");
    case 21:
        return QStringLiteral("dB");
    case 24:
        return QStringLiteral("bpm");
    case 25:
    case 84:
        return Helpers::getUnitDistanceBySettings();
    case 82:
    case 83:
        return QStringLiteral("V");
    default:
        return QString();
    }
}

int ifMaxLength(qint64 sensor)
{
    // The length counts every character, sign and point included, so "-12" and "3.3" both fill a
    // field of three.
    if (sensor == 20 || sensor == 54)
        return 5;
    if (sensor == 21)
        return 2;
    return 3;
}

bool ifAllowsPoint(qint64 sensor) { return sensor == 82 || sensor == 83; }

QString ifEditedText(qint64 sensor, const QString &previous, const QString &edited)
{
    // Both patterns accept an empty text and a lone "-", which occur while typing.
    static const QRegularExpression whole(QStringLiteral("^-?(([0-9]*)|(([0-9]{1,})))$"));
    // A point needs a digit before it: "3." and "3.3" match, ".5" does not.
    static const QRegularExpression point(QStringLiteral("^-?(([0-9]*)|(([0-9]{1,})\\.([0-9]*)))$"));
    // Too long a text keeps the previous one, but a wrong character empties the field. For sensor
    // 54, "12345" edited to "123456" stays "12345", while "12a" gives an empty text. Length is
    // tested first, so an overlong text with a letter also keeps the previous one.
    if (edited.size() > ifMaxLength(sensor))
        return previous;
    return (ifAllowsPoint(sensor) ? point : whole).match(edited).hasMatch() ? edited : QString();
}

// The second part of the result is false only when focus is gained with a text that has no leading
// zero; every other path returns true.
FocusStep ifBoundFocus(qint64 sensor, const QString &op, int field, const QString &text, const QString &otherText,
                       bool gained)
{
    if (leadingZero(text))
        return {QString(), true};
    if (gained)
        return {text, false};
    const auto v = number(text);
    if (!v)
        return {QString(), true};
    QString result = text;
    // The two bounds must differ: with 20 in the other field, the lower field accepts 19 but is
    // cleared at 20. If the other bound is not a number yet, there is nothing to compare.
    if (op == QLatin1String("> / <")) {
        const auto other = number(otherText);
        if (other && field == 0 && !(*v < *other))
            result.clear();
        if (other && field == 1 && !(*v > *other))
            result.clear();
    }
    const double min = Helpers::getDefaultHardwareMinBySensorId(sensor);
    const double max = Helpers::getDefaultHardwareMaxBySensorId(sensor);
    if (*v < min)
        result = limitText(min);
    else if (*v > max)
        result = limitText(max);
    return {result, true};
}

QList<qint64> offeredSensors(const QList<qint64> &allowedSensors, const QStringList &allowedOutputs,
                             std::optional<qint64> own)
{
    QList<qint64> list = allowedSensors;
    // editIfItem takes a chosen sensor out of the free list, so the row's own one has to be put
    // back or it would be missing from its own choices.
    if (own && !list.contains(*own))
        list.append(*own);
    // Sensor 83 and output Voltage_right exclude each other, as do 82 and Voltage_left;
    // offeredOutputs applies the same rule from the other side. Choosing 83 leaves Voltage_right
    // in the free outputs and merely hides it there, so the row's own 83 survives this step.
    if (!allowedOutputs.contains(translate(QStringLiteral("Voltage_right"))))
        list.removeAll(83);
    if (!allowedOutputs.contains(translate(QStringLiteral("Voltage_left"))))
        list.removeAll(82);
    // Given-back sensors are appended to the free list, so sorting by lower-cased name keeps the
    // choices from depending on the order of edits.
    std::stable_sort(list.begin(), list.end(), [](qint64 a, qint64 b) {
        return Sensors::getSensorDisplayName(a).toLower() < Sensors::getSensorDisplayName(b).toLower();
    });
    return list;
}

const QStringList &operators()
{
    // These are the untranslated texts that if rows store, and ifBoundFocus compares with "> / <"
    // literally, so they must not be translated here.
    static const QStringList ops{QStringLiteral(">"), QStringLiteral("<"), QStringLiteral("> / <"),
                                 QStringLiteral("Rising above"), QStringLiteral("Falling under")};
    return ops;
}

QString operatorIcon(const QString &op) { return Helpers::getConditionsIconByName(op); }

QStringList offeredOutputs(const QStringList &allowedOutputs, const QList<qint64> &allowedSensors,
                           const std::optional<QString> &own)
{
    QStringList list = allowedOutputs;
    // The own output goes to the end of the list, as outputs keep the order of the free list and
    // are not sorted.
    if (own && !list.contains(*own))
        list.append(*own);
    if (!allowedSensors.contains(83))
        list.removeAll(translate(QStringLiteral("Voltage_right")));
    if (!allowedSensors.contains(82))
        list.removeAll(translate(QStringLiteral("Voltage_left")));
    return list;
}

QList<ValueEditor> editorsFor(const QString &condition)
{
    // Each return lists the fields in value order. For ANIMATION_SPEED, value1 takes the number,
    // value2 the minimum and value3 the maximum, which risingPair relies on with its pair 2 and 3.
    // A condition that matches none of the tests has no fields.
    const QString fps = translate(QStringLiteral("fps"));
    const QString rpm = QStringLiteral("RPM");
    const QString degrees = QStringLiteral("°");
    if (condition == OutputDisplayTypes::COLOR())
        return {choice(EditorKind::Color, 1)};
    if (condition == OutputDisplayTypes::ANIMATION())
        return {number(1, "Num", 1, 30, 2)};
    if (condition == OutputDisplayTypes::ANIMATION_SPEED())
        return {number(1, "Num", 1, 30, 2), number(2, "Min", 1, 25, 2, fps), number(3, "Max", 1, 25, 2, fps)};
    if (condition == OutputDisplayTypes::ANIMATION_FRAME())
        return {number(1, "Num", 1, 30, 2), number(2, "Start", 1, 60, 2), number(3, "End", 1, 60, 2)};
    // Both tone limits are multiples of 200, so the snapping in editThenItem cannot push a tone in
    // this range outside it.
    if (condition == OutputSoundTypes::SOUND())
        return {number(1, "Tone", 200, 10000, 5, translate(QStringLiteral("Hz"))), number(2, "Volume", 0, 10, 2),
                choice(EditorKind::Duration, 3)};
    if (condition == OutputSoundTypes::NOTE())
        return {choice(EditorKind::Note, 1), number(2, "Volume", 0, 100, 3, QStringLiteral("%"))};
    if (condition == OutputSoundTypes::SOUND_SWEEP())
        return {number(1, "Volume", 0, 100, 3, QStringLiteral("%"))};
    if (condition == Output5VOutputsTypes::TOGGLE())
        return {number(1, "Time", 50, 5000, 4, UnitLabelResolver::label(UnitKey::millisecond)),
                choice(EditorKind::Direction, 2)};
    if (condition == OutputServoTypes::ANGLE())
        return {number(1, "Angle", -90, 90, 4, degrees)};
    if (condition == OutputServoTypes::ANGLE_SWEEP())
        return {number(1, "Min", -90, 90, 4, degrees), number(2, "Max", -90, 90, 4, degrees)};
    if (condition == OutputServoTypes::SPEED())
        return {number(1, "Speed", 0, 99, 2, rpm), choice(EditorKind::Direction, 2)};
    if (condition == OutputServoTypes::SPEED_SWEEP())
        return {number(1, "Min", 0, 99, 2, rpm), number(2, "Max", 0, 99, 2, rpm), choice(EditorKind::Direction, 3)};
    return {};
}

QString thenEditedText(int maxLength, const QString &previous, const QString &edited)
{
    // Whole numbers only, with an optional leading "-". An empty text fails the pattern but comes
    // out empty all the same.
    static const QRegularExpression pattern(QStringLiteral("^((-|[0-9])([0-9]*))$"));
    if (edited.size() > maxLength)
        return previous;
    return pattern.match(edited).hasMatch() ? edited : QString();
}

FocusStep thenValueFocus(const ValueEditor &editor, const QString &text, bool gained)
{
    if (leadingZero(text))
        return {QString(), true};
    if (gained)
        return {text, false};
    const auto v = number(text);
    if (!v)
        return {QString(), true};
    // A number out of range moves to the nearest limit instead of being cleared: with limits -90
    // and 90, "-120" becomes "-90".
    if (*v < editor.min)
        return {QString::number(editor.min), true};
    if (*v > editor.max)
        return {QString::number(editor.max), true};
    return {text, true};
}

std::optional<std::pair<int, int>> risingPair(const QString &condition)
{
    if (condition == OutputDisplayTypes::ANIMATION_SPEED() || condition == OutputDisplayTypes::ANIMATION_FRAME())
        return std::pair{2, 3};
    if (condition == OutputServoTypes::ANGLE_SWEEP() || condition == OutputServoTypes::SPEED_SWEEP())
        return std::pair{1, 2};
    return std::nullopt;
}

std::optional<int> valueToClear(const QString &condition, const std::optional<QString> &v1,
                                const std::optional<QString> &v2, const std::optional<QString> &v3)
{
    const auto pair = risingPair(condition);
    if (!pair)
        return std::nullopt;
    // The pair counts values from 1, hence the minus one for the array.
    const std::optional<QString> values[3] = {v1, v2, v3};
    const auto low = number(values[pair->first - 1].value_or(QString()));
    const auto high = number(values[pair->second - 1].value_or(QString()));
    // Equal values count as wrong too: ANIMATION_SPEED with value2 "5" and value3 "5" gives 2, so
    // the lower one is cleared. While either value is missing, nothing is.
    if (low && high && !(*low < *high))
        return pair->first;
    return std::nullopt;
}

bool applyRisingPairs(ControlController &control)
{
    bool changed = false;
    // Works on a copy, because editThenItem changes the controller's list and emits while the loop
    // runs.
    const QList<ThenObject> rows = control.thenItems();
    for (const ThenObject &row : rows) {
        if (!row.chosenCondition)
            continue;
        const auto index = valueToClear(*row.chosenCondition, row.value1, row.value2, row.value3);
        if (!index)
            continue;
        // Output and condition stay the same, so editThenItem resets nothing else. With one value
        // gone the pair is incomplete, and a second run leaves the row alone.
        ThenObject edited = row;
        (*index == 1 ? edited.value1 : *index == 2 ? edited.value2 : edited.value3).reset();
        control.editThenItem(edited);
        changed = true;
    }
    return changed;
}

const QList<Duration> &durations()
{
    static const QList<Duration> list = [] {
        QList<Duration> d{{QStringLiteral("On"), QStringLiteral("ff")}, {QStringLiteral("Off"), QStringLiteral("00")}};
        // The code is the step number in two decimal digits: 500 gives "01" and 5000 gives "10".
        for (int i = 1; i <= 10; ++i)
            d.append({QString::number(i * 500), QString::number(i).rightJustified(2, QLatin1Char('0'))});
        return d;
    }();
    return list;
}

int durationIndex(const std::optional<QString> &code)
{
    if (!code)
        return -1;
    // The comparison is exact, so "FF" is not found although "ff" is the first entry.
    const auto &list = durations();
    for (int i = 0; i < list.size(); ++i)
        if (list.at(i).code == *code)
            return i;
    return -1;
}

bool durationShowsUnit(const std::optional<QString> &code)
{
    // A missing code equals neither text, so it yields true.
    return !(code == QLatin1String("ff") || code == QLatin1String("00"));
}

const QStringList &noteNames()
{
    // A row stores the position as a number. The last four names carry a trailing space that keeps
    // them distinct from the first four: 0 is "C" and 12 is "C ".
    static const QStringList names{QStringLiteral("C"),  QStringLiteral("C#"),  QStringLiteral("D"),
                                   QStringLiteral("D#"), QStringLiteral("E"),   QStringLiteral("F"),
                                   QStringLiteral("F#"), QStringLiteral("G"),   QStringLiteral("G#"),
                                   QStringLiteral("A"),  QStringLiteral("A#"),  QStringLiteral("B"),
                                   QStringLiteral("C "), QStringLiteral("C# "), QStringLiteral("D "),
                                   QStringLiteral("D# ")};
    return names;
}

std::optional<int> noteIndex(const std::optional<QString> &value)
{
    if (!value)
        return std::nullopt;
    bool ok = false;
    const int i = value->toInt(&ok);
    if (!ok || i < 0 || i >= noteNames().size())
        return std::nullopt;
    return i;
}

int noteChoiceWidth(const QString &hint, const QString &language)
{
    // Width grows with the number of characters: a hint of four gives 60, or 64 for "he".
    return int(hint.size()) * (language == QLatin1String("he") ? 16 : 15);
}

std::array<QString, 2> directionIcons(const QString &output)
{
    return {Helpers::getConditionsThenIconByName(output, kFirstDirection),
            Helpers::getConditionsThenIconByName(output, kSecondDirection)};
}

std::optional<QColor> rowColor(const std::optional<QString> &v1, const std::optional<QString> &v2,
                               const std::optional<QString> &v3)
{
    // Exactly two hex digits per value, so "ff", "80" and "00" join to "#ff8000". The condition is
    // not looked at: other conditions use the same three values, so the caller must know that the
    // row holds a colour.
    static const QRegularExpression hex(QStringLiteral("^[0-9a-fA-F]{2}$"));
    for (const auto *v : {&v1, &v2, &v3})
        if (!*v || !hex.match(**v).hasMatch())
            return std::nullopt;
    return QColor(QLatin1Char('#') + *v1 + *v2 + *v3);
}

QColor dialogStartColor(const std::optional<QString> &v1, const std::optional<QString> &v2,
                        const std::optional<QString> &v3)
{
    return rowColor(v1, v2, v3).value_or(QColor(QStringLiteral("#000001")));
}

std::array<QString, 3> colorValues(const QColor &color)
{
    const QColor rgb = color.toRgb();
    // The padding matters: 5 must become "05", since rowColor refuses a single digit. Alpha is not
    // kept.
    auto hex = [](int c) { return QString::number(c, 16).rightJustified(2, QLatin1Char('0')); };
    return {hex(rgb.red()), hex(rgb.green()), hex(rgb.blue())};
}

PageButtons pageButtons(const QString &deviceId, const QString &mainMode, bool pythonMode, int ifRows, int thenRows)
{
    PageButtons b;
    const bool connected = !deviceId.isEmpty();
    // The order decides: mode "02" turns play off even in Python mode, and without a device
    // nothing else is considered.
    if (!connected || mainMode == QLatin1String("02"))
        b.play = PlayAction::Off;
    else if (mainMode == QLatin1String("01") || pythonMode)
        b.play = PlayAction::StopFirst;
    else
        b.play = PlayAction::Upload;
    // Python mode has no influence here, and lessonPlans below depends on the mode alone, even
    // with no device connected.
    b.stop = connected && mainMode != QLatin1String("00") && mainMode != QLatin1String("01");
    b.lessonPlans = mainMode != QLatin1String("01");
    b.ifAddShown = ifRows < 2;
    b.thenAddActs = thenRows < 8;
    return b;
}

} // namespace brenlow::ControlFields
