/*
 * Exercises the landing controller: start values, setters and their signals, defaults, language
 * choice, option lists, the hooks around a unit change and the units read from a control file.
 * Most tests take the controller and translations from SettingsFixture, while one builds its own
 * registry to supply its own translation texts. Signal counters see only what is emitted after
 * they are connected, so where a test connects them decides what it counts. Refused or failing
 * calls are also checked for the state they leave behind.
 */
#include "SettingsFixture.h"

#include "core/Json.h"
#include "settings/FormatError.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

using namespace brenlow;
using namespace brenlow::test;

namespace {

// Counts the emissions of one signal.
template<typename Signal>
int *countOf(LandingController *controller, Signal signal)
{
    // The counter is on the heap because the test reads it after this function has returned. It is
    // deleted when the controller is destroyed, so the returned pointer must not be used after
    // that.
    auto *count = new int(0);
    QObject::connect(controller, signal, controller, [count] { ++*count; });
    QObject::connect(controller, &QObject::destroyed, [count] { delete count; });
    return count;
}

// ordered_json keeps the keys in the order of the text, so a case with swapped keys reaches the
// controller swapped.
nlohmann::ordered_json settingsHalf(const char *text) { return nlohmann::ordered_json::parse(text); }

} // namespace

TEST_F(SettingsFixture, StartValues)
{
    EXPECT_EQ(&LandingController::to(), landing);
    // The start value is the display name, not a code; the code "en" appears only once
    // setLanguage() has run.
    EXPECT_EQ(landing->language(), "English");
    EXPECT_TRUE(landing->speaker());
    EXPECT_TRUE(landing->temperatureUnitIsC());
    EXPECT_TRUE(landing->distanceIsCm());
    EXPECT_EQ(landing->autoOff(), "10");
    EXPECT_EQ(landing->autoDim(), "00");
    EXPECT_EQ(landing->speakerVolume(), "001");
    EXPECT_EQ(landing->displayBrightness(), "01");
    EXPECT_EQ(landing->barDisplayRate(), "00");
    EXPECT_TRUE(landing->lottieAnimationsEnabled());
}

TEST_F(SettingsFixture, SettersStoreAndNotify)
{
    int *changed = countOf(landing, &LandingController::changed);
    int *volume = countOf(landing, &LandingController::speakerVolumeChanged);
    // Each of the six values differs from its start value, so six general notices are expected,
    // and just one from the volume signal.
    landing->setSpeaker(false);
    landing->setAutoOff("11");
    landing->setAutoDim("01");
    landing->setSpeakerVolume("111");
    landing->setDisplayBrightness("10");
    landing->setBarDisplayRate("11");
    EXPECT_FALSE(landing->speaker());
    EXPECT_EQ(landing->autoOff(), "11");
    EXPECT_EQ(landing->autoDim(), "01");
    EXPECT_EQ(landing->speakerVolume(), "111");
    EXPECT_EQ(landing->displayBrightness(), "10");
    EXPECT_EQ(landing->barDisplayRate(), "11");
    EXPECT_EQ(*changed, 6);
    EXPECT_EQ(*volume, 1);

    int *lottie = countOf(landing, &LandingController::lottieAnimationsEnabledChanged);
    landing->setLottieAnimationsEnabled(false);
    EXPECT_FALSE(landing->lottieAnimationsEnabled());
    EXPECT_EQ(*lottie, 1);
    EXPECT_EQ(*changed, 6) << "the animation flag sends no controller-wide notice";
}

TEST_F(SettingsFixture, SetToDefaultSetsTheDeviceDefaultsAndNotifiesOnce)
{
    bool hookRan = false;
    // Either hook sets the flag, so one bool shows whether any part of the temperature cascade
    // ran.
    landing->setTemperatureUnitHooks({[&](bool) { hookRan = true; }, [&](bool) { hookRan = true; }});
    landing->setTemperatureUnitIsC(false);
    landing->setDistanceIsCm(false);
    landing->setSpeaker(false);
    landing->setAutoOff("00");
    landing->setAutoDim("00");
    landing->setSpeakerVolume("111");
    landing->setDisplayBrightness("10");
    landing->setBarDisplayRate("11");
    landing->setLottieAnimationsEnabled(false);
    ASSERT_TRUE(landing->setLanguage("de"));
    // Changing the temperature unit above may already have run the hooks, so the flag is cleared
    // before the call under test.
    hookRan = false;

    // Connected after the preparation, so the setters above are not counted and the whole reset
    // must add up to one general notice.
    int *changed = countOf(landing, &LandingController::changed);
    int *autoDim = countOf(landing, &LandingController::autoDimChanged);
    int *brightness = countOf(landing, &LandingController::displayBrightnessChanged);
    landing->setToDefault();
    EXPECT_EQ(*changed, 1);
    EXPECT_EQ(*autoDim, 1);
    EXPECT_EQ(*brightness, 1);
    EXPECT_TRUE(landing->speaker());
    EXPECT_TRUE(landing->temperatureUnitIsC());
    EXPECT_TRUE(landing->distanceIsCm());
    EXPECT_FALSE(hookRan) << "the unit flags are set without the cascade";
    EXPECT_EQ(landing->autoOff(), "10");
    EXPECT_EQ(landing->autoDim(), "10") << "the default differs from the start value";
    EXPECT_EQ(landing->speakerVolume(), "001");
    EXPECT_EQ(landing->displayBrightness(), "01");
    EXPECT_EQ(landing->barDisplayRate(), "00");
    // The language and the animation flag are not among the defaults and keep the values set
    // above.
    EXPECT_EQ(landing->language(), "de");
    EXPECT_FALSE(landing->lottieAnimationsEnabled());
}

TEST_F(SettingsFixture, SetLanguageAcceptsOnlyTheLanguageList)
{
    int *changed = countOf(landing, &LandingController::languageChanged);
    // The stored text goes from "English" to "en", so this counts as a change. The next two calls
    // resolve to the code already in force and return false without a signal.
    ASSERT_TRUE(landing->setLanguage("English"));
    EXPECT_EQ(landing->language(), "en") << "a display name is stored as its code";
    EXPECT_FALSE(landing->setLanguage("en"));
    EXPECT_FALSE(landing->setLanguage("English")) << "the same language by its name";
    EXPECT_EQ(*changed, 1);

    ASSERT_TRUE(landing->setLanguage("de"));
    EXPECT_EQ(landing->language(), "de");
    EXPECT_EQ(translations->language(), "de") << "the translations switch with it";
    EXPECT_EQ(*changed, 2);

    // Codes are matched with their case, so "DE" is refused although "de" is in force. Each
    // refusal must leave the controller and the translations on the same language.
    for (const char *bad : {"xx", "", "../../etc/passwd", "DE", "iw", "German"}) {
        EXPECT_FALSE(landing->setLanguage(QString::fromUtf8(bad))) << bad;
        EXPECT_EQ(landing->language(), "de");
        EXPECT_EQ(translations->language(), "de");
    }
    EXPECT_EQ(*changed, 2);
}

TEST_F(SettingsFixture, OptionListsCountInTheUnitLabels)
{
    EXPECT_EQ(landing->barDisplayRateOptions(), QStringList({"1 s", "3 s", "5 s", "15 s"}));
    EXPECT_EQ(landing->autoDimOptions(), QStringList({"Never", "1 min", "5 min", "10 min"}));
    EXPECT_EQ(landing->autoOffOptions(), QStringList({"Never", "3 min", "10 min", "30 min"}));
}

TEST(LandingControllerOptions, FollowTheLanguageInForce)
{
    // Declared before the registry and therefore destroyed after it, so the directory object
    // outlives the translations created from its path.
    I18nDir dir;
    dir.write("en", R"({"Never": "Never"})");
    // Only the minute label is translated here. Neither file has a label for seconds, yet the
    // first rate option must still read "1 s".
    dir.write("de", R"({"Never": "Nie", "units.time.minute": "Min."})");
    Registry registry;
    Registry::create<Translations>(dir.path());
    auto &landing = Registry::create<LandingController>();
    ASSERT_TRUE(landing.setLanguage("de"));
    EXPECT_EQ(landing.autoOffOptions(), QStringList({"Nie", "3 Min.", "10 Min.", "30 Min."}));
    EXPECT_EQ(landing.barDisplayRateOptions().first(), "1 s");
}

TEST_F(SettingsFixture, UnitSettersRunTheCascadeAroundTheStoredFlag)
{
    QStringList steps;
    // Each hook records its argument and the flag stored at that moment, which makes the order
    // visible. "device 0 stored 1" means the device hook ran before the new value was stored,
    // "cascade 0 stored 0" that the second hook ran after it.
    landing->setTemperatureUnitHooks(
        {[&](bool c) { steps << QString("device %1 stored %2").arg(c).arg(landing->temperatureUnitIsC()); },
         [&](bool c) { steps << QString("cascade %1 stored %2").arg(c).arg(landing->temperatureUnitIsC()); }});
    int *changed = countOf(landing, &LandingController::temperatureUnitIsCChanged);

    landing->setTemperatureUnitIsC(true);
    EXPECT_TRUE(steps.isEmpty()) << "the value in force, not forced";
    EXPECT_EQ(*changed, 0);

    landing->setTemperatureUnitIsC(false);
    EXPECT_EQ(steps, QStringList({"device 0 stored 1", "cascade 0 stored 0"}));
    EXPECT_EQ(*changed, 1);

    steps.clear();
    // The flag is already false, so without mustChange neither hook would run. Forced, both run
    // and both see 0 as the stored value.
    landing->setTemperatureUnitIsC(false, /*mustChange=*/true);
    EXPECT_EQ(steps, QStringList({"device 0 stored 0", "cascade 0 stored 0"}));

    int distanceSteps = 0;
    // The second hook throws after the device hook has run and the flag is stored. The exception
    // reaches the caller and nothing is rolled back.
    landing->setDistanceUnitHooks({[&](bool) { ++distanceSteps; },
                                   [&](bool) { throw std::invalid_argument("bound is not a number"); }});
    EXPECT_THROW(landing->setDistanceIsCm(false), std::invalid_argument);
    EXPECT_FALSE(landing->distanceIsCm()) << "the steps before the failing one stay done";
    EXPECT_EQ(distanceSteps, 1);
}

TEST_F(SettingsFixture, SettingsHalfOfAControlFile)
{
    // The flags are written as the texts "true" and "false", not as JSON booleans, with the
    // temperature first.
    EXPECT_EQ(Helpers::MapToJson(landing->getDataToFile()), R"({"temperatureUnitIsC":"true","distanceIsCm":"true"})");

    // No device connected: the file's units are taken as they are.
    bool hookRan = false;
    landing->setTemperatureUnitHooks({[&](bool) { hookRan = true; }, {}});
    int *changed = countOf(landing, &LandingController::changed);
    // "False" is read regardless of case. The result is "00" although the temperature unit
    // changes, since the file's units are applied and no difference is left to report.
    EXPECT_EQ(landing->getDataFromFile(settingsHalf(R"({"temperatureUnitIsC":"False","distanceIsCm":"true"})")), "00");
    EXPECT_FALSE(landing->temperatureUnitIsC());
    EXPECT_TRUE(landing->distanceIsCm());
    EXPECT_FALSE(hookRan);
    EXPECT_EQ(*changed, 1);

    // A device connected: the units stay, the result tells which differ.
    landing->setToDefault();
    QString connection = "USB";
    // The provider captures the variable by reference, so clearing it further down acts as a
    // disconnect without a new provider.
    landing->setConnectionTypeProvider([&] { return connection; });
    struct Case {
        const char *map;
        const char *flags;
    };
    // The first digit stands for the temperature and the second for the distance, with 1 where the
    // file differs from the unit in force. "no" and "0" both read as false against true, which
    // gives "11". The last case swaps the keys to show that their order does not matter.
    const Case cases[] = {
        {R"({"temperatureUnitIsC":"False","distanceIsCm":"true"})", "10"},
        {R"({"temperatureUnitIsC":"TRUE","distanceIsCm":"false"})", "01"},
        {R"({"temperatureUnitIsC":"no","distanceIsCm":"0"})", "11"},
        {R"({"distanceIsCm":"true","temperatureUnitIsC":"true"})", "00"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(landing->getDataFromFile(settingsHalf(c.map)), c.flags) << c.map;
        EXPECT_TRUE(landing->temperatureUnitIsC());
        EXPECT_TRUE(landing->distanceIsCm());
    }
    connection.clear();
    // With an empty connection text the units are taken over again, so both become false and the
    // result is "00" instead of "11".
    EXPECT_EQ(landing->getDataFromFile(settingsHalf(R"({"temperatureUnitIsC":"false","distanceIsCm":"false"})")), "00");
    EXPECT_FALSE(landing->distanceIsCm());
}

TEST_F(SettingsFixture, SettingsHalfWithoutBothTextsIsRefused)
{
    // All of these parse as valid JSON, so the FormatError comes from the controller's own check.
    // It refuses a missing key, a boolean or null in place of a text, and an array in place of an
    // object.
    for (const char *bad : {R"({"temperatureUnitIsC":"true"})", R"({"distanceIsCm":"true"})",
                            R"({"temperatureUnitIsC":true,"distanceIsCm":"true"})",
                            R"({"temperatureUnitIsC":"true","distanceIsCm":null})", R"(["true","true"])", "{}"}) {
        EXPECT_THROW(landing->getDataFromFile(settingsHalf(bad)), FormatError) << bad;
        EXPECT_TRUE(landing->temperatureUnitIsC());
        EXPECT_TRUE(landing->distanceIsCm());
    }
}
