/*
 * Covers units from their stored identity to what is shown: the catalog of unit keys, the labels
 * built from them, old free-text labels turned back into keys, and the number and time helpers. A
 * label is looked up in the current language, then in English, and ends at a label fixed in the
 * catalog, so those tests depend on whether Translations is registered and which language is set.
 * The settings test reads its units through Helpers after changing the controller. Conversions and
 * time texts depend on their arguments alone.
 */
#include "SettingsFixture.h"

#include "settings/UnitCatalog.h"
#include "settings/UnitHelpers.h"
#include "settings/UnitLabelResolver.h"

#include <cmath>
#include <limits>

using namespace brenlow;
using namespace brenlow::test;

TEST(UnitKeys, FortyNineUnitsInOrderReadBackByName)
{
    const auto &all = UnitCatalog::all();
    // The size is asserted first because the fixed positions below, up to 31, must exist. Those
    // positions pin the order, so a unit inserted in the middle makes one of them fail.
    ASSERT_EQ(all.size(), 49);
    EXPECT_EQ(all.first(), UnitKey::uv);
    EXPECT_EQ(all.at(10), UnitKey::celsius);
    EXPECT_EQ(all.at(31), UnitKey::centimeter);
    EXPECT_EQ(all.last(), UnitKey::milliwattsPerSquareMeter);
    QStringList names;
    for (UnitKey unit : all) {
        EXPECT_EQ(UnitCatalog::fromSerializedName(UnitCatalog::name(unit)), unit);
        names.append(UnitCatalog::name(unit));
    }
    // removeDuplicates() returns how many entries it took out; 0 proves that no two units share a
    // name, which reading back by name relies on.
    EXPECT_EQ(names.removeDuplicates(), 0);
    EXPECT_EQ(UnitCatalog::name(UnitKey::relativeHumidity), "relativeHumidity");
    // The translation key is not simply the name behind a prefix: nanoCoulomb has a capital C, its
    // key does not.
    EXPECT_EQ(UnitCatalog::translationKey(UnitKey::nanoCoulomb), "units.charge.nanocoulomb");
    EXPECT_EQ(UnitCatalog::fallbackLabel(UnitKey::metersPerSecondSquared), "m/s²");

    // Names are read back exactly. Other case, a leading space, the enum's own prefix or the
    // visible label give no unit rather than a guess.
    for (const char *notAName : {"Celsius", "", " celsius", "UnitKey.celsius", "°C"})
        EXPECT_EQ(UnitCatalog::fromSerializedName(notAName), std::nullopt) << notAName;
}

TEST(UnitLabels, TranslationWhenThereIsOneElseTheFixedLabel)
{
    I18nDir dir;
    // The English file has just one unit, so a unit missing in German can be seen to stop at
    // English (celsius) or to go on to the fixed label (inchesPerSecond).
    dir.write("en", R"({"units.temperature.celsius": "°C"})");
    dir.write("de", R"({"units.time.second": "Sek.", "units.time.minute": "", "units.time.hour": "units.time.hour"})");
    Registry registry;
    // This has to come before Translations is created: it checks that a label is available even
    // with nothing to translate it.
    EXPECT_EQ(UnitLabelResolver::label(UnitKey::second), "s") << "no translations registered";
    auto &t = Registry::create<Translations>(dir.path());
    t.setLanguage("de");

    // No unit is a valid input and gives an empty label.
    EXPECT_EQ(UnitLabelResolver::label(std::nullopt), "");
    EXPECT_EQ(UnitLabelResolver::label(UnitKey::second), "Sek.");
    EXPECT_EQ(UnitLabelResolver::label(UnitKey::celsius), "°C") << "from the English texts";
    EXPECT_EQ(UnitLabelResolver::label(UnitKey::minute), "min") << "an empty translation";
    // A lookup that finds nothing gives the key back, so a label equal to its key is taken as
    // missing and never shown.
    EXPECT_EQ(UnitLabelResolver::label(UnitKey::hour), "h") << "a translation that is the key";
    EXPECT_EQ(UnitLabelResolver::label(UnitKey::inchesPerSecond), "inch/s") << "no text in any language";
}

// Arabic writes 3 to 10 of a count (and 103 to 110, ...) in the plural, any
// other count with the word of the plain label; other languages keep theirs.
TEST(UnitLabels, AfterACountArabicMinutesTakeTheFormOfTheCount)
{
    Registry registry;
    auto &t = Registry::create<Translations>(sourceI18nDir());
    ASSERT_TRUE(t.setLanguage("ar"));
    const QString one = QStringLiteral("دقيقة");
    const QString few = QStringLiteral("دقائق");
    // The last two digits decide: 103 counts like 3 and takes the plural, 111 counts like 11 and
    // takes the plain word. 10 and 11 are the two sides of the upper limit.
    const QList<std::pair<qint64, QString>> cases = {{1, one}, {3, few}, {5, few}, {10, few},
                                                     {11, one}, {30, one}, {103, few}, {111, one}};
    for (const auto &[count, word] : cases)
        EXPECT_EQ(UnitLabelResolver::labelAfter(UnitKey::minute, count), word) << count;
    // 5 would call for the plural, but seconds keep their plain label, so a unit without count
    // forms gives the same text as label().
    EXPECT_EQ(UnitLabelResolver::labelAfter(UnitKey::second, 5), UnitLabelResolver::label(UnitKey::second));
    ASSERT_TRUE(t.setLanguage("ru"));
    EXPECT_EQ(UnitLabelResolver::labelAfter(UnitKey::minute, 5), QStringLiteral("мин"));
}

TEST(UnitLabels, ShippedEnglishLabelsAreTheFixedLabels)
{
    // No language is set because English is the starting one. Unlike the check on the file itself,
    // this goes through the resolver, so it also catches a label lost on the way.
    Registry registry;
    Registry::create<Translations>(sourceI18nDir());
    for (UnitKey unit : UnitCatalog::all())
        EXPECT_EQ(UnitLabelResolver::label(unit), UnitCatalog::fallbackLabel(unit));
}

TEST(LegacyLabels, MapOldLabelsToUnits)
{
    // Each old label must lead to its own unit, so two entries with the same text and different
    // units could not both pass.
    ASSERT_EQ(UnitCatalog::legacyLabels().size(), 67);
    for (const auto &pair : UnitCatalog::legacyLabels())
        EXPECT_EQ(UnitCatalog::inferFromLegacyLabel(QString::fromUtf8(pair.label)), pair.unit) << pair.label;

    // "general" is the result without context, "distance" the result when the label is known to
    // belong to a distance.
    struct Case {
        const char *label;
        std::optional<UnitKey> general;
        std::optional<UnitKey> distance;
    };
    // Spaces around a label are ignored, and the exact spelling wins over one that differs in
    // case. "ms" and "mS" are different units, so folding the case first would lose the siemens;
    // "MS" matches neither exactly and becomes milliseconds. Folding also covers Cyrillic letters.
    // "m" and its spelled-out forms stay undecided in the general lookup and become meters in the
    // distance lookup.
    const Case cases[] = {
        {"ms", UnitKey::millisecond, UnitKey::millisecond},
        {"mS", UnitKey::milliSiemens, UnitKey::milliSiemens},
        {" mS ", UnitKey::milliSiemens, UnitKey::milliSiemens},
        {"MS", UnitKey::millisecond, UnitKey::millisecond},
        {"MSEC", UnitKey::millisecond, UnitKey::millisecond},
        {"  Inches ", UnitKey::inch, UnitKey::inch},
        {"IN", UnitKey::inch, UnitKey::inch},
        {"DB", UnitKey::decibel, UnitKey::decibel},
        {"°c", UnitKey::celsius, UnitKey::celsius},
        {"Н", UnitKey::newton, UnitKey::newton},
        {"М/С²", UnitKey::metersPerSecondSquared, UnitKey::metersPerSecondSquared},
        {"m", std::nullopt, UnitKey::meter},
        {" Meters", std::nullopt, UnitKey::meter},
        {"METER", std::nullopt, UnitKey::meter},
        {"cm", UnitKey::centimeter, UnitKey::centimeter},
        {"", std::nullopt, std::nullopt},
        {"   ", std::nullopt, std::nullopt},
        {"furlong", std::nullopt, std::nullopt},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(UnitCatalog::inferFromLegacyLabel(QString::fromUtf8(c.label)), c.general) << c.label;
        EXPECT_EQ(UnitCatalog::inferDistanceFromLegacyLabel(QString::fromUtf8(c.label)), c.distance) << c.label;
    }
    // A null QString gives no unit, just like the empty text in the table.
    EXPECT_EQ(UnitCatalog::inferFromLegacyLabel(QString()), std::nullopt);
}

TEST_F(SettingsFixture, UnitsFollowTheSettings)
{
    // Before any change the settings mean Celsius and centimeters. The alternative temperature
    // unit is the one not chosen, and speed has no setting of its own: it follows the distance
    // unit, as the second half shows.
    EXPECT_EQ(Helpers::getUnitTemperatureKeyBySettings(), UnitKey::celsius);
    EXPECT_EQ(Helpers::getAltUnitTemperatureKeyBySettings(), UnitKey::fahrenheit);
    EXPECT_EQ(Helpers::getUnitDistanceKeyBySettings(), UnitKey::centimeter);
    EXPECT_EQ(Helpers::getUnitSpeedKeyBySettings(), UnitKey::centimetersPerSecond);
    EXPECT_EQ(Helpers::getUnitTemperatureBySettings(), "°C");
    EXPECT_EQ(Helpers::getUnitDistanceBySettings(), "cm");

    landing->setTemperatureUnitIsC(false);
    landing->setDistanceIsCm(false);
    EXPECT_EQ(Helpers::getUnitTemperatureKeyBySettings(), UnitKey::fahrenheit);
    EXPECT_EQ(Helpers::getAltUnitTemperatureKeyBySettings(), UnitKey::celsius);
    EXPECT_EQ(Helpers::getUnitDistanceKeyBySettings(), UnitKey::inch);
    EXPECT_EQ(Helpers::getUnitSpeedKeyBySettings(), UnitKey::inchesPerSecond);
    EXPECT_EQ(Helpers::getUnitTemperatureBySettings(), "°F");
    EXPECT_EQ(Helpers::getUnitDistanceBySettings(), "in");
}

TEST(UnitConversions, RoundToTwoDecimalsHalvesAwayFromZero)
{
    // 36.6 * 1.8 + 32 is 97.88. The results are rounded to two decimals, so 500 / 2.54 =
    // 196.8503... gives 196.85.
    EXPECT_DOUBLE_EQ(Helpers::celsiusToFahrenheit(36.6), 97.88);
    EXPECT_DOUBLE_EQ(Helpers::celsiusToFahrenheit(25), 77);
    EXPECT_DOUBLE_EQ(Helpers::celsiusToFahrenheit(-40), -40);
    EXPECT_DOUBLE_EQ(Helpers::cmToInch(500), 196.85);
    // The _int versions cut the fraction off instead of rounding: 10 / 2.54 = 3.93... gives 3, and
    // 3 * 2.54 = 7.62 gives 7.
    EXPECT_EQ(Helpers::cmToInch_int(10), 3);
    EXPECT_EQ(Helpers::inchToCm_int(3), 7);
    EXPECT_EQ(Helpers::cmToInch_int(-10), -3) << "truncated toward zero";
    // 0.125 has an exact binary form, so it is a true half. Rounding halves to even would give
    // 0.12 here.
    EXPECT_DOUBLE_EQ(Helpers::roundTo2(0.125), 0.13);
    EXPECT_DOUBLE_EQ(Helpers::roundTo2(-0.125), -0.13);

    // Converting NaN or a value beyond the integer's range directly is undefined in C++, so the
    // helper gives 0 for NaN and the nearest limit for the rest. Infinity must take the same path
    // through the centimeter conversion.
    EXPECT_EQ(Helpers::truncToInt(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(Helpers::truncToInt(1e300), std::numeric_limits<qint64>::max());
    EXPECT_EQ(Helpers::truncToInt(-1e300), std::numeric_limits<qint64>::min());
    EXPECT_EQ(Helpers::inchToCm_int(std::numeric_limits<double>::infinity()), std::numeric_limits<qint64>::max());
}

TEST(TimeTexts, HoursAndMinutesWithCarry)
{
    struct Case {
        double x;
        const char *hour;
        const char *minute;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The fraction becomes sixtieths: 25.5 is 25 and 30. The hour text wraps at 24 and gives
    // "01:30"; the minute text does not wrap. A fraction that rounds to 60 carries first: 23.999
    // has 59.94 sixtieths, becomes 24:00, and just then wraps to "00:00". Wrapping before the
    // carry would leave "24:00" in the hour text. Negative input is refused before rounding, or
    // -0.001 would show as "00:00".
    const Case cases[] = {
        {25.5, "01:30", "25:30"},
        {125.25, "05:15", "125:15"},
        {0, "00:00", "00:00"},
        {5, "05:00", "05:00"},
        {1.999, "02:00", "02:00"},
        {23.999, "00:00", "24:00"},
        {59.9999, "12:00", "60:00"},
        {-1, "Invalid Value", "Invalid Value"},
        {-0.001, "Invalid Value", "Invalid Value"},
        {nan, "Invalid Value", "Invalid Value"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Helpers::getTimeStringFromDouble_hour(c.x), c.hour) << c.x;
        EXPECT_EQ(Helpers::getTimeStringFromDouble_minute(c.x), c.minute) << c.x;
    }
    // 49 wraps past two full days to 1, and both helpers pad to two digits.
    EXPECT_EQ(Helpers::getHourString(49), "01");
    EXPECT_EQ(Helpers::getMinuteString(7), "07");
}
