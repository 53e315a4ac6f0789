// The Control screen's field rules without widgets: typing, focus changes,
// offered menus, choice codes and the lowest-below-highest rule.

#include "support/ModeFixture.h"
#include "support/QtPrinters.h"

#include "control/ControlFieldRules.h"
#include "control/OutputTypes.h"
#include "protocol/Sensors.h"

namespace brenlow::test {
namespace {

using namespace ControlFields;

// Runs the Control screen's field functions on plain values, mostly through tables of input and
// expected result, so a new rule usually means a new row. Most functions under test take what they
// need as arguments. State comes in at three places: landing's temperature unit decides the limits
// of a temperature bound, control's lists of sensors and outputs feed the offered menus, and
// control's stored rows are what applyRisingPairs changes. The helper here turns a key into
// display text, because the functions receive conditions and outputs by the name shown to the
// user.
QString tr(const char *key) { return translate(QString::fromLatin1(key)); }

class ControlFieldRules : public ModeFixture {};

TEST_F(ControlFieldRules, BoundTyping)
{
    // Each row is one edit: the text before, the text after, and what the field keeps. Too many
    // characters bring back the previous text, while a wrong character empties the field: for
    // sensor 54, "123456" returns to "12345" but "5a" gives "". In the last row "1.2." has a
    // second point just as "1.." has, yet it returns the previous text, so the two outcomes must
    // not be merged.
    const struct {
        qint64 sensor;
        const char *previous, *edited, *kept;
    } cases[] = {
        {21, "2", "20", "20"},    {21, "20", "201", "20"}, // sound: a third digit cannot be typed
        {54, "", "-", "-"},       {54, "-", "-5", "-5"},   {54, "5", "5a", ""}, {54, "5", "5-", ""},
        {54, "1234", "12345", "12345"}, {54, "12345", "123456", "12345"},
        {54, "1", "1.", ""},      // no point outside the voltages
        {83, "0", "0.", "0."},    {83, "0.", "0.5", "0.5"}, {83, "0.5", "0.55", "0.5"}, {83, ".", ".", ""},
        {82, "-1", "-1.", "-1."}, {82, "1.", "1..", ""}, {82, "1.2", "1.2.", "1.2"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ifEditedText(c.sensor, c.previous, c.edited), c.kept) << c.sensor << " " << c.edited;
    EXPECT_EQ(ifSuffix(21), "dB");
    EXPECT_EQ(ifSuffix(83), "V");
    EXPECT_EQ(ifSuffix(54), "lx");
    EXPECT_EQ(ifSuffix(24), "bpm");
    // A sensor without a suffix gives an empty text rather than a failure.
    EXPECT_EQ(ifSuffix(99), "");
    // These lengths are the ones behind the typing rows above: five characters stop "123456" for
    // sensor 54, and two stop "201" for sensor 21.
    EXPECT_EQ(ifMaxLength(54), 5);
    EXPECT_EQ(ifMaxLength(21), 2);
    EXPECT_EQ(ifMaxLength(51), 3);
}

TEST_F(ControlFieldRules, BoundFocusSteps)
{
    const QString between = QStringLiteral("> / <");
    // The flag in a step is true in every row that loses focus, even where the text stays the
    // same. On gaining focus it is true only where the text was emptied, and no limit is applied
    // yet. Sensor 51 shows the unit at work: its upper limit of 125 in Celsius is 125 * 9 / 5 + 32
    // = 257 in Fahrenheit.
    const struct {
        bool celsius;
        qint64 sensor;
        const char *op;
        int field;
        const char *text, *other;
        bool gained;
        FocusStep step;
    } cases[] = {
        {true, 54, ">", 0, "-0", "", false, {"", true}},
        {true, 54, ">", 0, "-0", "", true, {"", true}}, // on gaining focus alike
        {true, 54, ">", 0, "05", "", true, {"", true}},
        {true, 83, ">", 0, "0.5", "", false, {"", true}},
        {true, 83, ">", 0, "0", "", false, {"0", true}}, // a lone 0 stays
        {true, 54, ">", 0, "25", "", true, {"25", false}},
        {true, 54, ">", 0, "", "", false, {"", true}},
        {true, 54, ">", 0, "-", "", false, {"", true}}, // a lone minus counts as empty
        {true, 51, ">", 0, "-", "", true, {"-", false}},
        {false, 51, ">", 0, "300", "", false, {"257", true}},
        {true, 51, ">", 0, "300", "", false, {"125", true}},
        {true, 51, "<", 0, "-50", "", false, {"-40", true}},
        {true, 21, ">", 0, "10", "", false, {"20", true}},
        {true, 83, ">", 0, "7.5", "", false, {"5", true}},
        {true, 83, ">", 0, "2.5", "", false, {"2.5", true}},
        {true, 54, "> / <", 1, "20", "30", false, {"", true}},   // the second not above the first
        {true, 54, "> / <", 0, "30", "20", false, {"", true}},   // the first not below the second
        {true, 54, "> / <", 0, "30", "30", false, {"", true}},
        {true, 54, "> / <", 0, "10", "20", false, {"10", true}},
        {true, 21, "> / <", 1, "10", "30", false, {"20", true}}, // emptied, then the clamp writes it back
        {true, 54, "> / <", 1, "20", "-", false, {"20", true}},  // a lone minus beside is no bound
        {true, 54, ">", 0, "30", "40", false, {"30", true}},     // the pair rule only for "> / <"
    };
    for (const auto &c : cases) {
        // The unit is not an argument of ifBoundFocus, so it has to be set on landing before each
        // call. Otherwise the Fahrenheit row would be held to the limit of 125.
        landing->setTemperatureUnitIsC(c.celsius, true);
        const auto step = ifBoundFocus(c.sensor, c.op == between ? between : QString::fromLatin1(c.op), c.field,
                                       c.text, c.other, c.gained);
        EXPECT_EQ(step, c.step) << c.sensor << " " << c.op << " " << c.text << " gained " << c.gained;
    }
    // Leaves the unit at Celsius whatever the last row of the table used.
    landing->setTemperatureUnitIsC(true, true);
}

TEST_F(ControlFieldRules, ValueFieldsPerCondition)
{
    // Finds a number editor by the value it edits, not by its place in the list. A missing one is
    // recorded as a failure and a blank editor returned, since the ASSERT macros cannot be used in
    // a function that returns a value.
    auto editor = [](const char *condition, int index) {
        for (const auto &e : editorsFor(tr(condition)))
            if (e.valueIndex == index && e.kind == EditorKind::Number)
                return e;
        ADD_FAILURE() << condition << " " << index;
        return ValueEditor{};
    };
    // A number outside the range moves to the nearest limit, as 150 becomes 200 and 10001 becomes
    // 10000 for Sound. Text that is not a plainly written number, such as "-0", "007" or a lone
    // minus, is emptied instead, and an empty field stays empty.
    const struct {
        const char *condition;
        int index;
        const char *text;
        FocusStep step;
    } cases[] = {
        {"Sound", 1, "150", {"200", true}},     {"Sound", 1, "10001", {"10000", true}},
        {"Angle", 1, "-95", {"-90", true}},     {"Angle", 1, "100", {"90", true}},
        {"Angle", 1, "-0", {"", true}},         {"Angle", 1, "-", {"", true}},
        {"Speed", 1, "-5", {"0", true}},        {"Toggle", 1, "20", {"50", true}},
        {"Toggle", 1, "0", {"50", true}},       {"Note", 2, "100", {"100", true}},
        {"Animation_speed", 3, "30", {"25", true}}, {"Animation_frame", 2, "007", {"", true}},
        {"Sound_sweep", 1, "", {"", true}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(thenValueFocus(editor(c.condition, c.index), c.text, false), c.step) << c.condition << c.text;
    // Gaining focus leaves an out-of-range number alone. The same "-95" becomes "-90" only when
    // the field is left, so the user can still correct it.
    EXPECT_EQ(thenValueFocus(editor("Angle", 1), "-95", true), (FocusStep{"-95", false}));

    // Typing: a minus or a digit, then digits; no more than the field holds.
    EXPECT_EQ(editor("Sound", 1).maxLength, 5);
    EXPECT_EQ(thenEditedText(5, "10000", "100001"), "10000"); // a sixth digit cannot be typed
    EXPECT_EQ(thenEditedText(4, "-9", "-90"), "-90");
    EXPECT_EQ(thenEditedText(4, "9", "9-"), "");
    EXPECT_EQ(thenEditedText(4, "", "-"), "-");
    EXPECT_EQ(thenEditedText(4, "-", "--"), "");

    // Which editors, in which order.
    auto kinds = [](const char *condition) {
        // Packs kind and value index into one number, kind * 10 + index, so a single list
        // comparison covers which editors appear, what they edit and their order. This stays
        // unambiguous while value indexes are below ten.
        QList<int> list;
        for (const auto &e : editorsFor(tr(condition)))
            list.append(int(e.kind) * 10 + e.valueIndex);
        return list;
    };
    // The same packing for the expected side: N + 2 reads as the number field for the second
    // value, D + 3 as the duration for the third.
    const int N = int(EditorKind::Number) * 10, D = int(EditorKind::Duration) * 10, T = int(EditorKind::Note) * 10,
              R = int(EditorKind::Direction) * 10, C = int(EditorKind::Color) * 10;
    EXPECT_EQ(kinds("Sound"), (QList<int>{N + 1, N + 2, D + 3}));
    EXPECT_EQ(kinds("Note"), (QList<int>{T + 1, N + 2}));
    EXPECT_EQ(kinds("Speed_sweep"), (QList<int>{N + 1, N + 2, R + 3}));
    EXPECT_EQ(kinds("Toggle"), (QList<int>{N + 1, R + 2}));
    EXPECT_EQ(kinds("Color"), (QList<int>{C + 1}));
    // A condition without values gives an empty list, not a placeholder editor.
    EXPECT_TRUE(kinds("On").isEmpty());
    EXPECT_TRUE(kinds("Volume_sweep").isEmpty());
    EXPECT_EQ(editor("Animation_speed", 2).suffix, tr("fps"));
}

TEST_F(ControlFieldRules, ChoiceCodes)
{
    EXPECT_EQ(durations().size(), 12);
    // Looks the entry up by its code, then checks the text shown for it. Position and code are
    // separate things: "ff" comes first, "00" second and "10" last.
    EXPECT_EQ(durations().at(durationIndex(QStringLiteral("05"))).shown, "2500");
    EXPECT_EQ(durations().at(0).code, "ff");
    EXPECT_EQ(durations().at(1).code, "00");
    EXPECT_EQ(durations().at(11).code, "10");
    // An unknown code and a missing one both give -1, so a caller has to test the result before
    // using it as a position in durations().
    EXPECT_EQ(durationIndex(QStringLiteral("11")), -1);
    EXPECT_EQ(durationIndex(std::nullopt), -1);
    // The first two entries are shown without a unit, while an entry such as "05", shown as 2500,
    // carries one.
    EXPECT_FALSE(durationShowsUnit(QStringLiteral("ff")));
    EXPECT_FALSE(durationShowsUnit(QStringLiteral("00")));
    EXPECT_TRUE(durationShowsUnit(QStringLiteral("05")));

    // The trailing space is part of the name. It keeps the later C# apart from the one twelve
    // places before; without it, indexOf would return 1 for both.
    EXPECT_EQ(noteNames().indexOf("C# "), 13);
    EXPECT_EQ(noteNames().indexOf("C#"), 1);
    EXPECT_EQ(noteIndex(QStringLiteral("13")), 13);
    // Unlike durationIndex, this returns no value at all for a number outside the notes or a text
    // that is not a number.
    EXPECT_EQ(noteIndex(QStringLiteral("16")), std::nullopt);
    EXPECT_EQ(noteIndex(QStringLiteral("-1")), std::nullopt);
    EXPECT_EQ(noteIndex(QStringLiteral("x")), std::nullopt);
    EXPECT_EQ(noteChoiceWidth("Play note", "en"), 135);
    EXPECT_EQ(noteChoiceWidth("Play note", "he"), 144);

    EXPECT_EQ(rowColor(QStringLiteral("12"), QStringLiteral("ab"), QStringLiteral("ff")), QColor("#12abff"));
    // All three parts are needed and each has to be valid hex: one missing part or the "1g" below
    // gives no colour, not a partly filled one.
    EXPECT_EQ(rowColor(QStringLiteral("12"), std::nullopt, QStringLiteral("ff")), std::nullopt);
    EXPECT_EQ(rowColor(QStringLiteral("1g"), QStringLiteral("00"), QStringLiteral("00")), std::nullopt);
    // With parts missing, the dialog starts from a fixed colour and the "12" that is present is
    // not used.
    EXPECT_EQ(dialogStartColor(QStringLiteral("12"), std::nullopt, std::nullopt), QColor("#000001"));
    // The way back from a colour to row values: two lowercase hex digits each, so 10 is written
    // "0a" and not "a". That is the form rowColor joins together again.
    EXPECT_EQ(colorValues(QColor(10, 171, 255)), (std::array<QString, 3>{"0a", "ab", "ff"}));

    const QString then = "assets/svg/Control/then/", ops = "assets/svg/Control/operators/";
    EXPECT_EQ(directionIcons(tr("Servo_left"))[0], then + "clockwise.svg");
    EXPECT_EQ(directionIcons(tr("Voltage_right"))[0], ops + "above.svg");
    // Contact outputs list under before above, the reverse of the voltage outputs, whose first
    // icon is above. The order matters because the icons are told apart by position.
    EXPECT_EQ(directionIcons(tr("Contact_left")), (std::array<QString, 2>{ops + "under.svg", ops + "above.svg"}));
}

TEST_F(ControlFieldRules, OfferedSensorsAndOutputsFollowTheVoltageCrossRule)
{
    // Both lists are filled before they are read, since whether a voltage sensor is offered
    // depends on the outputs still free, and the other way round.
    control->initAllowedChosenSensorList();
    control->initAllowedOutputChosenList();
    const QList<qint64> sensors = control->allowedChosenSensorList();
    QStringList outputs = control->allowedOutputChosenList();
    QList<qint64> offered = offeredSensors(sensors, outputs, std::nullopt);
    EXPECT_TRUE(offered.contains(83));
    EXPECT_TRUE(offered.contains(82));
    // Compares neighbours in lower case, the order the menu uses. Equal names are allowed, hence
    // "less or equal".
    for (int i = 1; i < offered.size(); ++i)
        EXPECT_LE(Sensors::getSensorDisplayName(offered[i - 1]).toLower(),
                  Sensors::getSensorDisplayName(offered[i]).toLower());

    // Sensor 83 is tied to Voltage_right and 82 to Voltage_left. With the right output gone only
    // 83 disappears.
    outputs.removeAll(tr("Voltage_right"));
    offered = offeredSensors(sensors, outputs, std::nullopt);
    EXPECT_FALSE(offered.contains(83));
    EXPECT_TRUE(offered.contains(82));
    // The row's own sensor joins the list, but the rule still drops a voltage in use.
    EXPECT_FALSE(offeredSensors({51}, outputs, 83).contains(83));
    // The row's own sensor is sorted in with the others, as if it had been in the list from the
    // start. An output is treated differently and goes to the end.
    EXPECT_EQ(offeredSensors({51}, outputs, 21), offeredSensors({21, 51}, outputs, std::nullopt));

    // The same rule from the other side: with sensor 82 in use, Voltage_left is no longer offered.
    QList<qint64> withoutLeft = sensors;
    withoutLeft.removeAll(82);
    QStringList offeredOut = offeredOutputs(control->allowedOutputChosenList(), withoutLeft, std::nullopt);
    EXPECT_FALSE(offeredOut.contains(tr("Voltage_left")));
    EXPECT_TRUE(offeredOut.contains(tr("Voltage_right")));
    // The row's own output comes last.
    QStringList free = control->allowedOutputChosenList();
    // Display is taken out first, so it can come back only through the argument for the row's own
    // output.
    free.removeAll(tr("Display"));
    EXPECT_EQ(offeredOutputs(free, sensors, tr("Display")).last(), tr("Display"));
}

TEST_F(ControlFieldRules, RisingPairsEmptyTheFirstValue)
{
    // The last column is the number of the value to empty. The animation conditions compare values
    // 2 and 3 and empty 2; the sweeps compare 1 and 2 and empty 1. Equal values count as not
    // rising. The comparison is by number: -30 to -20 rises, though as text "-30" sorts after
    // "-20". A lone minus or a missing value means no comparison, and plain Angle has no pair.
    const struct {
        const char *condition;
        std::optional<QString> v1, v2, v3;
        std::optional<int> clear;
    } cases[] = {
        {"Animation_frame", "3", "30", "20", 2},  {"Animation_frame", "3", "10", "20", std::nullopt},
        {"Animation_speed", "9", "5", "5", 2},    {"Animation_speed", "30", "5", "6", std::nullopt},
        {"Speed_sweep", "50", "50", "00", 1},     {"Angle_sweep", "-10", "-20", std::nullopt, 1},
        {"Angle_sweep", "-30", "-20", std::nullopt, std::nullopt},
        {"Angle_sweep", "-", "-20", std::nullopt, std::nullopt}, {"Angle_sweep", "5", std::nullopt, std::nullopt, std::nullopt},
        {"Angle", "50", "10", std::nullopt, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(valueToClear(tr(c.condition), c.v1, c.v2, c.v3), c.clear) << c.condition;

    ThenObject row = control->thenItems().first();
    row.chosenOutput = tr("Display");
    control->editThenItem(row, true);
    // The row is read back after each edit, so the next one starts from what the controller stored
    // rather than from this local copy.
    row = control->thenItems().first();
    row.chosenCondition = tr("Animation_frame");
    control->editThenItem(row);
    row = control->thenItems().first();
    row.value1 = "3";
    row.value2 = "30";
    row.value3 = "20";
    control->editThenItem(row);
    // True reports that a row was changed: 30 is not below 20, so value2 goes and value3 stays.
    // The second call finds an incomplete pair and returns false, so repeated calls settle.
    EXPECT_TRUE(applyRisingPairs(*control));
    EXPECT_EQ(control->thenItems().first().value2, std::nullopt);
    EXPECT_EQ(control->thenItems().first().value3, "20");
    EXPECT_FALSE(applyRisingPairs(*control));
}

} // namespace
} // namespace brenlow::test
