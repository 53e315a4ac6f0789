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
