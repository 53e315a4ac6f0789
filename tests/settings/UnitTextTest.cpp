// Unit labels beside right-to-left texts: the isolate that keeps "°C" in its
// order, checked by laying the text out as the screens do.

#include "SettingsFixture.h"

#include "settings/UnitText.h"
#include "shell/ShellFixture.h"

#include <QTextLayout>

namespace brenlow::test {
namespace {

// Where each character's glyph is drawn, from the left, when the text is laid
// out as one line of a paragraph in the given direction.
QList<double> glyphXs(const QString &text, Qt::LayoutDirection direction)
{
    uiApp();
    QTextLayout layout(text, QFont());
    QTextOption option;
    option.setTextDirection(direction);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(2000);
    layout.endLayout();
    QList<double> xs;
    for (int i = 0; i < text.size(); ++i) {
        const QList<QGlyphRun> runs = layout.glyphRuns(i, 1);
        xs.append(runs.isEmpty() || runs.first().positions().isEmpty() ? -1 : runs.first().positions().first().x());
    }
    return xs;
}

// True when the unit's characters stand left to right on screen, in the order
// they are written, inside the text.
bool unitReadsInOrder(const QString &text, const QString &unit, Qt::LayoutDirection direction)
{
    const qsizetype at = text.indexOf(unit);
    EXPECT_GE(at, 0) << text.toStdString();
    const QList<double> xs = glyphXs(text, direction);
    for (qsizetype i = at + 1; i < at + unit.size(); ++i)
        if (!(xs[i - 1] < xs[i]))
            return false;
    return true;
}

const QString kHebrewName = QStringLiteral("טמפרטורה");

TEST(UnitText, TheIsolatedUnitKeepsItsOrderInARightToLeftParagraph)
{
    const QString isolate = UnitText::kFirstStrongIsolate;
    const QString pop = UnitText::kPopDirectionalIsolate;
    EXPECT_EQ(UnitText::shown("°C", Qt::RightToLeft), isolate + "°C" + pop);
    const struct {
        const char *unit;
        bool turnsWhenPlain; // a leading neutral takes the paragraph's direction
    } cases[] = {{"°C", true}, {"°F", true}, {"%RH", true}, {"m/s²", false}};
    for (const auto &[unit, turnsWhenPlain] : cases) {
        const QString u = QString::fromUtf8(unit);
        EXPECT_EQ(unitReadsInOrder(kHebrewName + " (" + u + ")", u, Qt::RightToLeft), !turnsWhenPlain) << unit;
        const QString shown = kHebrewName + " (" + UnitText::shown(u, Qt::RightToLeft) + ")";
        EXPECT_TRUE(unitReadsInOrder(shown, u, Qt::RightToLeft)) << unit;
        const QString reading = "21.5 " + UnitText::shown(u, Qt::RightToLeft);
        EXPECT_TRUE(unitReadsInOrder(reading, u, Qt::RightToLeft)) << unit;
    }
    // Left to right, and with nothing to isolate, the label is left as it is.
    EXPECT_EQ(UnitText::shown("°C", Qt::LeftToRight), "°C");
    EXPECT_EQ(UnitText::shown("", Qt::RightToLeft), "");
}

// Laid out right to left, a negative number keeps its minus just left of its
// digits, in a value with its unit, a marker's "value | time" and a bare value;
// the rest reads as before and a file gets the text plain.
TEST(UnitText, ANegativeNumberKeepsItsMinusBeforeItsDigitsRightToLeft)
{
    const QString cm = UnitText::shown("cm/s", Qt::RightToLeft);
    const struct {
        QString text;
        const char *number;
    } cases[] = {{"-4.29 " + cm, "-4.29"}, {"21.5 " + cm + " | -3.0 s", "-3.0"}, {"-0.85", "-0.85"},
                 {QString::fromUtf8("\u22121.5 V"), "\u22121.5"}};
    for (const auto &[text, number] : cases) {
        SCOPED_TRACE(UnitText::plain(text).toStdString());
        const QString shown = UnitText::inLanguageDirection(text, Qt::RightToLeft);
        EXPECT_EQ(UnitText::plain(shown), UnitText::plain(text));
        const QString n = QString::fromUtf8(number);
        EXPECT_TRUE(unitReadsInOrder(shown, n, Qt::RightToLeft)) << "the number reads out of order";
        EXPECT_FALSE(unitReadsInOrder(UnitText::kRightToLeftIsolate + text + UnitText::kPopDirectionalIsolate, n,
                                      Qt::RightToLeft))
            << "the plain isolate already kept it: the case shows nothing";
    }
    // A hyphen inside a word or between numbers is no sign.
    EXPECT_EQ(UnitText::plain(UnitText::inLanguageDirection("CO2-3 1-2", Qt::RightToLeft)), "CO2-3 1-2");
    EXPECT_FALSE(UnitText::inLanguageDirection("CO2-3 1-2", Qt::RightToLeft).contains(UnitText::kLeftToRightIsolate));
}

class UnitTextLanguage : public SettingsFixture {};

TEST_F(UnitTextLanguage, NamesWithUnitsFollowTheLanguageAndFilesGetThemPlain)
{
    landing->setLanguage("en");
    EXPECT_EQ(UnitText::nameWithUnit("Temperature", "°C", UnitText::Brackets::Round), "Temperature (°C)");
    EXPECT_EQ(UnitText::nameWithUnit("Time", "s", UnitText::Brackets::Square), "Time [s]");

    for (const char *code : {"he", "ar"}) {
        landing->setLanguage(code);
        const QString shown = UnitText::nameWithUnit(kHebrewName, "°C", UnitText::Brackets::Square);
        EXPECT_EQ(shown, UnitText::kRightToLeftIsolate + kHebrewName + " [" + UnitText::kFirstStrongIsolate + "°C"
                             + UnitText::kPopDirectionalIsolate + "]" + UnitText::kPopDirectionalIsolate)
            << code;
        EXPECT_EQ(UnitText::plain(shown), kHebrewName + " [°C]") << code;
    }
}

} // namespace
} // namespace brenlow::test
