/*
 * Picks the SVG paths, icon scales and drop-down padding for control rule rows from the texts
 * those rows show. Output names arrive already translated, so they are recognised by translating
 * the known keys and comparing, while operators and hex values are matched literally. Each icon
 * function ends in a default path, so an unrecognised text gets a picture rather than an error.
 * The scale functions repeat the tests of their icon functions, so a case added to one usually
 * needs the other changed too.
 */
#include "ControlRuleIcons.h"

#include "LandingController.h"
#include "Translations.h"

#include "core/Registry.h"

namespace brenlow::Helpers {

namespace {
const QString kThen = QStringLiteral("assets/svg/Control/then/");
const QString kOperators = QStringLiteral("assets/svg/Control/operators/");
} // namespace

QString getThenIconStrByName(const QString &name)
{
    // Only the untranslated keys are static. translate() runs on every call, so the comparison
    // follows a language switch.
    static const std::pair<const char *, const char *> outputs[] = {
        {"Voltage_right", "v_r.svg"},   {"Voltage_left", "v_l.svg"}, {"Contact_right", "contact_r.svg"},
        {"Contact_left", "contact_l.svg"}, {"Servo_right", "servo_r.svg"}, {"Servo_left", "servo_l.svg"},
        {"Display", "display.svg"},
    };
    for (const auto &[key, icon] : outputs)
        if (name == translate(QString::fromLatin1(key)))
            return kThen + QString::fromLatin1(icon);
    // A name that matches no key lands here, including one translated in a language no longer in
    // force.
    return kThen + QStringLiteral("sound.svg");
}

QString getConditionsIconByName(const QString &op)
{
    if (op == QLatin1String("<"))
        return kOperators + QStringLiteral("small.svg");
    if (op == QLatin1String("> / <"))
        return kOperators + QStringLiteral("equal.svg");
    if (op == QLatin1String("Falling under"))
        return kOperators + QStringLiteral("under.svg");
    if (op == QLatin1String("Rising above"))
        return kOperators + QStringLiteral("above.svg");
    // ">" has no test of its own and arrives here with any other unlisted text.
    return kOperators + QStringLiteral("big.svg");
}

double getConditionsIconScaleByName(const QString &op)
{
    // The two operators drawn with under.svg and above.svg get the smaller scale; the rest get
    // 0.7.
    return op == QLatin1String("Falling under") || op == QLatin1String("Rising above") ? 0.5 : 0.7;
}

namespace {
// The kind of an output named in the language in force: its name is one of
// the translated output keys.
bool isOutputOf(const QString &name, const char *right, const char *left)
{
    return name == translate(QString::fromLatin1(right)) || name == translate(QString::fromLatin1(left));
}
} // namespace

QString getConditionsThenIconByName(const QString &name, const QString &value)
{
    // The comparison is case-sensitive, so the value must come in lower case: "FF" counts as
    // neither off nor full.
    const bool off = value == QLatin1String("00");
    const bool full = value == QLatin1String("ff");
    const bool servo = isOutputOf(name, "Servo_right", "Servo_left");
    const bool voltage = isOutputOf(name, "Voltage_right", "Voltage_left");
    const bool contact = isOutputOf(name, "Contact_right", "Contact_left");
    if (servo && off)
        return kThen + QStringLiteral("clockwise.svg");
    if (servo && full)
        return kThen + QStringLiteral("counter_clockwise.svg");
    // The arrows are opposite for the two kinds: "00" gives above.svg for a voltage output but
    // under.svg for a contact output.
    if (voltage && off)
        return kOperators + QStringLiteral("above.svg");
    if (voltage && full)
        return kOperators + QStringLiteral("under.svg");
    if (contact && off)
        return kOperators + QStringLiteral("under.svg");
    return kOperators + QStringLiteral("above.svg");
}

double getConditionsThenIconScaleByName(const QString &name)
{
    return isOutputOf(name, "Servo_right", "Servo_left") ? 0.7 : 0.5;
}

QMargins getEdgeInsetsGeometry()
{
    auto *landing = Registry::find<LandingController>();
    // Without a registered controller the language is empty, which matches neither code and gives
    // no padding.
    const QString language = landing ? landing->language() : QString();
    if (language == QLatin1String("he") || language == QLatin1String("ar"))
        return QMargins(0, 0, 20, 0); // the end side, which Qt mirrors under right-to-left
    return QMargins();
}

} // namespace brenlow::Helpers
