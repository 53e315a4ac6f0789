#include "ControlView.h"

#include "ControlController.h"

#include "device/ResponseTimer.h"
#include "device/SendPath.h"
#include "protocol/SenderParser.h"
#include "settings/Translations.h"
#include "settings/UnitHelpers.h"

#include <QLoggingCategory>

#include <cmath>

Q_DECLARE_LOGGING_CATEGORY(lcControl)

namespace brenlow {

namespace {

const QString kBetween = QStringLiteral("> / <");

bool is(const std::optional<QString> &text, const char *key)
{
    return text && *text == translate(QString::fromLatin1(key));
}

bool filled(const std::optional<QString> &text) { return text && !text->isEmpty(); }

QString hex(qint64 value, int digits)
{
    return QString::number(value, 16).rightJustified(digits, QLatin1Char('0'));
}

// A typed number read as a whole number (a fraction is dropped).
std::optional<qint64> wholeNumber(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    bool ok = false;
    const double v = text->trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v) || std::fabs(v) > 1e9)
        return std::nullopt;
    return Helpers::truncToInt(v);
}

// The raw value of a bound as the device compares it: millivolts, tenths of a
// degree Celsius or of a centimetre, tenths of a decibel, or lux.
std::optional<qint64> rawBound(qint64 sensor, const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    bool ok = false;
    const double v = text->trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v) || std::fabs(v) > 1e9)
        return std::nullopt;
    switch (sensor) {
    case 82:
    case 83:
        return Helpers::truncToInt(v * 1000);
    case 13: case 19: case 51: case 30: case 12: case 18:
        if (Helpers::temperatureUnitIsC())
            return Helpers::truncToInt(v) * 10;
        return Helpers::truncToInt(Helpers::roundTo2((v - 32) * 5 / 9)) * 10;
    case 25:
    case 84:
        if (Helpers::distanceIsCm())
            return Helpers::truncToInt(v) * 10;
        return Helpers::truncToInt(Helpers::roundTo2(v * 2.54)) * 10;
    case 21:
        return Helpers::truncToInt(v) * 10;
    default:
        return Helpers::truncToInt(v);
    }
}

// Two bytes, high first; a negative value as its 16-bit two's complement. None
// for a value two bytes cannot hold.
std::optional<QString> word(std::optional<qint64> value)
{
    if (!value || *value < -32768 || *value > 0xffff)
        return std::nullopt;
    return hex(*value & 0xffff, 4);
}

std::optional<QString> plainByte(const std::optional<QString> &text, int minus = 0)
{
    const auto v = wholeNumber(text);
    if (!v || *v - minus < 0 || *v - minus > 0xff)
        return std::nullopt;
    return hex(*v - minus, 2);
}

std::optional<QString> signedByte(std::optional<qint64> v)
{
    if (!v || *v < -128 || *v > 127)
        return std::nullopt;
    return hex(*v & 0xff, 2);
}

std::optional<QString> volumeLevel(const std::optional<QString> &text)
{
    const auto p = wholeNumber(text);
    if (!p)
        return std::nullopt;
    int level = 7;
    for (int i = 0; i < 7; ++i) {
        if (*p <= 13 * (i + 1)) {
            level = i;
            break;
        }
    }
    return hex(level, 2);
}

// How many values a then row's condition needs; none for a condition that needs nothing.
int valuesNeeded(const ThenObject &row)
{
    const auto &c = row.chosenCondition;
    if (is(c, "Animation_speed") || is(c, "Animation_frame") || is(c, "Color") || is(c, "Sound"))
        return 3;
    if (is(c, "Note") || is(c, "Angle_sweep") || is(c, "Speed_sweep") || is(c, "Toggle"))
        return 2;
    if (is(c, "Sound_sweep") || is(c, "Angle") || is(c, "Speed") || is(c, "Animation"))
        return 1;
    return 0;
}

bool isCheckedCondition(const ThenObject &row)
{
    for (const char *key : {"Animation_speed", "Animation_frame", "Note", "Angle_sweep", "Speed_sweep", "Sound_sweep",
                            "Angle", "Speed", "Off", "On", "Open", "Close", "Color", "Animation", "Sound",
                            "Volume_sweep", "Toggle"})
        if (is(row.chosenCondition, key))
            return true;
    return false;
}

// The value bytes of one then row; none when a value does not fit its byte.
std::optional<QString> thenValues(const ThenObject &row)
{
    const auto &c = row.chosenCondition;
    auto join = [](std::initializer_list<std::optional<QString>> parts) -> std::optional<QString> {
        QString out;
        for (const auto &p : parts) {
            if (!p)
                return std::nullopt;
            out += *p;
        }
        return out;
    };
    if (is(c, "Animation_speed"))
        return join({plainByte(row.value1, 1), plainByte(row.value2), plainByte(row.value3)});
    if (is(c, "Animation_frame"))
        return join({plainByte(row.value1, 1), plainByte(row.value2, 1), plainByte(row.value3, 1)});
    if (is(c, "Note"))
        return join({plainByte(row.value1), volumeLevel(row.value2)});
    if (is(c, "Sound_sweep"))
        return volumeLevel(row.value1);
    if (is(c, "Angle"))
        return signedByte(wholeNumber(row.value1));
    if (is(c, "Angle_sweep"))
        return join({signedByte(wholeNumber(row.value1)), signedByte(wholeNumber(row.value2))});
    // Speeds carry their direction as a sign.
    if (is(c, "Speed")) {
        const auto v = wholeNumber(row.value1);
        const bool reverse = row.value2 && row.value2->toLower() == QLatin1String("ff");
        return signedByte(v ? std::optional<qint64>(reverse ? -*v : *v) : std::nullopt);
    }
    if (is(c, "Speed_sweep")) {
        const bool reverse = row.value3 && row.value3->toLower() == QLatin1String("ff");
        auto sign = [reverse](std::optional<qint64> v) { return v ? std::optional<qint64>(reverse ? -*v : *v) : v; };
        return join({signedByte(sign(wholeNumber(row.value1))), signedByte(sign(wholeNumber(row.value2)))});
    }
    return QString(); // Off, On, Open, Close
}

void sendCommand(const QString &frame) { Helpers::writeValue(frame); }

// A frame of the rule, whose echo the upload waits for from the moment it goes
// out (it may wait its turn behind another request first).
void sendRuleFrame(const QString &frame)
{
    Helpers::writeInTurn({frame, Helpers::kDefaultResponseTimerMs, false,
                          ControlController::to().uploadWait.fromWrite()});
}

// The response timer resends an unanswered command and then gives up; the
// upload gives up with it.
void noAnswer()
{
    qCWarning(lcControl) << "no echo from the device; the rule upload ends";
    ControlController::to().showMsg(QStringLiteral("Error"), QStringLiteral("No answer from the device"));
}

} // namespace

QString ControlView::getHexFromConditionIfStr(const std::optional<QString> &condition)
{
    if (!condition)
        return QStringLiteral("a0");
    static const QList<std::pair<QString, QString>> codes = {{QStringLiteral(">"), QStringLiteral("a1")},
                                                             {QStringLiteral("<"), QStringLiteral("a2")},
                                                             {kBetween, QStringLiteral("a3")},
                                                             {QStringLiteral("Falling under"), QStringLiteral("a4")},
                                                             {QStringLiteral("Rising above"), QStringLiteral("a5")}};
    for (const auto &[text, code] : codes)
        if (*condition == text)
            return code;
    return QStringLiteral("Error: Condition not exist");
}

QString ControlView::getHexFromChosenOutput(const QString &output)
{
    const std::optional<QString> o = output;
    if (is(o, "Display") || is(o, "Sound"))
        return QStringLiteral("B");
    if (is(o, "Voltage_right") || is(o, "Voltage_left") || is(o, "Contact_right") || is(o, "Contact_left"))
        return QStringLiteral("C");
    if (is(o, "Servo_right") || is(o, "Servo_left"))
        return QStringLiteral("D");
    return QStringLiteral("Error: output not exist");
}

QString ControlView::getHexFromConditionThenStr(const QString &output, const QString &condition)
{
    static const QList<std::tuple<const char *, const char *, const char *>> table = {
        {"Display", "Animation_speed", "1"}, {"Display", "Animation_frame", "2"}, {"Sound", "Note", "3"},
        {"Sound", "Sound_sweep", "4"},       {"Voltage_right", "Off", "1"},       {"Voltage_right", "On", "2"},
        {"Voltage_left", "Off", "3"},        {"Voltage_left", "On", "4"},         {"Contact_right", "Open", "5"},
        {"Contact_right", "Close", "6"},     {"Contact_left", "Open", "7"},       {"Contact_left", "Close", "8"},
        {"Servo_right", "Angle", "1"},       {"Servo_right", "Angle_sweep", "2"}, {"Servo_left", "Angle", "3"},
        {"Servo_left", "Angle_sweep", "4"},  {"Servo_right", "Speed", "5"},       {"Servo_right", "Speed_sweep", "6"},
        {"Servo_left", "Speed", "7"},        {"Servo_left", "Speed_sweep", "8"}};
    for (const auto &[o, c, code] : table)
        if (is(output, o) && is(condition, c))
            return QString::fromLatin1(code);
    return QStringLiteral("Error: output not exist");
}

std::optional<QString> ControlView::conditionsPayload()
{
    const auto &rows = ControlController::to().ifItems();
    qint64 between = 0;
    QString body;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const IfObject &row = rows[i];
        if (!row.chosenSensor || *row.chosenSensor < 0 || *row.chosenSensor > 0xff)
            return std::nullopt;
        const QString op = getHexFromConditionIfStr(row.chosenCondition);
        if (op.size() != 2)
            return std::nullopt;
        // A connector that is neither translation (a file from another language) joins as "Or".
        if (i > 0)
            body += is(row.orAndStr, "And") ? QStringLiteral("ff") : QStringLiteral("00");
        body += op + hex(*row.chosenSensor, 2);
        const auto a = word(rawBound(*row.chosenSensor, row.valueA));
        if (!a)
            return std::nullopt;
        body += *a;
        if (row.chosenCondition == kBetween) {
            ++between;
            const auto b = word(rawBound(*row.chosenSensor, row.valueB));
            if (!b)
                return std::nullopt;
            body += *b;
        }
    }
    const qint64 length = 4 + 5 * (rows.size() - between) + 7 * between;
    if (length > 0xff)
        return std::nullopt;
    return hex(length, 2) + body;
}

std::optional<QString> ControlView::outputsPayload()
{
    QString body;
    for (const ThenObject &row : ControlController::to().thenItems()) {
        // Rows without an output or a condition are not part of the rule.
        if (!row.chosenOutput || !row.chosenCondition)
            continue;
        const QString group = getHexFromChosenOutput(*row.chosenOutput);
        const QString code = getHexFromConditionThenStr(*row.chosenOutput, *row.chosenCondition);
        if (group.size() != 1 || code.size() != 1)
            return std::nullopt;
        const auto values = thenValues(row);
        if (!values)
            return std::nullopt;
        body += (group + code).toLower() + *values;
    }
    const qint64 length = 5 + body.size() / 2;
    if (length > 0xff)
        return std::nullopt;
    return hex(length, 2) + body;
}

void ControlView::play()
{
    auto &control = ControlController::to();
    // A Play while an earlier upload still waits replaces it.
    control.uploadWait.cancel();
    control.pendingConditionsEcho.clear();
    control.pendingOutputsEcho.clear();
    writeSensorsConditions();
}

QCoro::Task<> ControlView::writeSensorsConditions()
{
    auto &control = ControlController::to();
    const auto &ifRows = control.ifItems();
    qint64 between = 0;
    for (const auto &row : ifRows)
        if (row.chosenCondition == kBetween)
            ++between;

    // A sweep runs between the two bounds of exactly one "> / <" condition.
    for (const auto &row : control.thenItems()) {
        const auto &c = row.chosenCondition;
        if ((is(c, "Animation_speed") || is(c, "Animation_frame") || is(c, "Sound_sweep") || is(c, "Angle_sweep")) &&
            between != 1) {
            control.showMsg(QStringLiteral("Error"), QStringLiteral("The conditions are not valid"));
            co_return;
        }
    }
    bool complete = !ifRows.isEmpty();
    for (const auto &row : ifRows) {
        if (!filled(row.valueA) || (row.chosenCondition == kBetween && !filled(row.valueB)) || !row.chosenSensor)
            complete = false;
    }
    const auto payload = complete ? conditionsPayload() : std::nullopt;
    if (!payload) {
        control.showMsg(QStringLiteral("Error"), QStringLiteral("Fill all data"));
        co_return;
    }
    // The whole rule is checked before its first frame: a rule the device
    // cannot take leaves the device's rule as it was.
    if (const auto problem = outputsProblem()) {
        control.showMsg(QStringLiteral("Error"), *problem);
        co_return;
    }
    const QString frame = *SenderParser::withChecksum(Command::prefix(Command::WRITE_SENSORS_CONDITIONS) + *payload);
    control.pendingConditionsEcho.expect(*payload);
    // Listening and the deadline start when the frame is written (an echo
    // before that answers an earlier frame). Only the device's own 0x66 reply
    // ends it; an echo that differs ends the upload quietly.
    control.uploadWait.begin(
        control.pendingConditionsEcho, kEchoTimeoutMs,
        [] {
            if (ControlController::to().pendingConditionsEcho.confirmed)
                writeOutputs();
        },
        noAnswer);
    qCInfo(lcControl).noquote() << "WRITE_SENSORS_CONDITIONS: " + frame;
    sendRuleFrame(frame);
}

std::optional<QString> ControlView::outputsProblem()
{
    bool anyChecked = false;
    for (const auto &row : ControlController::to().thenItems()) {
        if (!isCheckedCondition(row))
            continue;
        anyChecked = true;
        const int needed = valuesNeeded(row);
        const std::optional<QString> *values[] = {&row.value1, &row.value2, &row.value3};
        for (int i = 0; i < needed; ++i)
            if (!filled(*values[i]))
                return QStringLiteral("Fill all data");
    }
    if (!anyChecked)
        return QStringLiteral("Fill all data");
    // A condition only a file can bring in, or a value out of its byte's range.
    if (!outputsPayload())
        return QStringLiteral("The conditions are not valid");
    return std::nullopt;
}

QCoro::Task<> ControlView::writeOutputs()
{
    auto &control = ControlController::to();
    // Checked again: the rows may have been edited while the if rows' echo was awaited.
    if (const auto problem = outputsProblem()) {
        control.showMsg(QStringLiteral("Error"), *problem);
        co_return;
    }
    const auto payload = outputsPayload();
    const QString frame = *SenderParser::withChecksum(Command::prefix(Command::WRITE_OUTPUTS) + *payload);
    control.pendingOutputsEcho.expect(*payload);
    control.uploadWait.begin(
        control.pendingOutputsEcho, kEchoTimeoutMs,
        [] {
            auto &control = ControlController::to();
            if (control.pendingConditionsEcho.confirmed && control.pendingOutputsEcho.confirmed) {
                control.pendingConditionsEcho.clear();
                control.pendingOutputsEcho.clear();
                start();
            }
        },
        noAnswer);
    qCInfo(lcControl).noquote() << "WRITE_OUTPUTS: " + frame;
    sendRuleFrame(frame);
}

void ControlView::start()
{
    const QString frame = Command::frame(Command::START_CONTROL);
    qCInfo(lcControl).noquote() << "START_CONTROL: " + frame;
    sendCommand(frame);
}

void ControlView::stop()
{
    const QString frame = Command::frame(Command::STOP_CONTROL);
    qCInfo(lcControl).noquote() << "STOP_CONTROL: " + frame;
    sendCommand(frame);
}

} // namespace brenlow
