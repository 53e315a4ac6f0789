/*
 * Checks the lookups that turn the texts of a control rule into SVG paths, icon scales and layout
 * margins. The translations and the landing controller are put into a registry first, then each
 * lookup is compared with literal expectations. The margin checks come last and switch the
 * controller's language as they go.
 */
#include "support/TestPaths.h"
#include "core/Registry.h"
#include "settings/ControlRuleIcons.h"
#include "settings/LandingController.h"
#include "settings/Translations.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace brenlow;

TEST(ControlRuleIcons, Tables)
{
    Registry registry;
    Registry::create<Translations>((brenlow::test::assetsDir() + QStringLiteral("/i18n")));
    auto &landing = Registry::create<LandingController>();

    const QString then = "assets/svg/Control/then/";
    const QString ops = "assets/svg/Control/operators/";
    // Two names go through translate(), so they are looked up by their text in the language in
    // force. A name that matches no entry gets the sound icon.
    EXPECT_EQ(Helpers::getThenIconStrByName(translate("Servo_left")), then + "servo_l.svg");
    EXPECT_EQ(Helpers::getThenIconStrByName(translate("Display")), then + "display.svg");
    EXPECT_EQ(Helpers::getThenIconStrByName("anything"), then + "sound.svg");

    const std::tuple<const char *, QString, double> operators[] = {
        {"<", ops + "small.svg", 0.7},          {">", ops + "big.svg", 0.7},
        {"> / <", ops + "equal.svg", 0.7},      {"Falling under", ops + "under.svg", 0.5},
        {"Rising above", ops + "above.svg", 0.5}, {"=", ops + "big.svg", 0.7},
    };
    for (const auto &[op, icon, scale] : operators) {
        EXPECT_EQ(Helpers::getConditionsIconByName(op), icon) << op;
        // EXPECT_EQ compares doubles exactly, so a scale merely close to 0.7 fails.
        EXPECT_EQ(Helpers::getConditionsIconScaleByName(op), scale) << op;
    }

    // The value picks the direction, and the name decides which way: "00" gives above.svg for the
    // voltage but under.svg for the contact.
    const std::tuple<const char *, const char *, QString> values[] = {
        {"Servo left", "00", then + "clockwise.svg"},     {"Servo left", "ff", then + "counter_clockwise.svg"},
        {"Voltage right", "00", ops + "above.svg"},       {"Voltage right", "ff", ops + "under.svg"},
        {"Contact left", "00", ops + "under.svg"},        {"Contact left", "ff", ops + "above.svg"},
        {"Display", "00", ops + "above.svg"},
    };
    for (const auto &[name, value, icon] : values)
        EXPECT_EQ(Helpers::getConditionsThenIconByName(name, value), icon) << name << " " << value;
    EXPECT_EQ(Helpers::getConditionsThenIconScaleByName("Servo right"), 0.7);
    EXPECT_EQ(Helpers::getConditionsThenIconScaleByName("Sound"), 0.5);

    EXPECT_EQ(Helpers::getEdgeInsetsGeometry(), QMargins());
    landing.setLanguage("he");
    // QMargins takes left, top, right, bottom, so Hebrew adds 20 on the right.
    EXPECT_EQ(Helpers::getEdgeInsetsGeometry(), QMargins(0, 0, 20, 0));
    landing.setLanguage("de");
    EXPECT_EQ(Helpers::getEdgeInsetsGeometry(), QMargins());
}
