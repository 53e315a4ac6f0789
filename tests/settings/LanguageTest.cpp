/*
 * Pins down how the list of languages, the stored language code and the layout direction depend on
 * one another. The plain tests pass literals straight to the name and code lookups and to the
 * direction functions. The last test goes through the settings controller instead: it changes the
 * language there and reads the effect back through Helpers, which takes no argument and so depends
 * on what the fixture registered. A language code is therefore the link between the two halves,
 * picked by name or code and then turned into a direction.
 */
#include "SettingsFixture.h"

#include "core/MyApp.h"
#include "settings/AppDirection.h"
#include "settings/LanguageHelpers.h"
#include "settings/LanguageTypes.h"

#include <QRegularExpression>

using namespace brenlow;
using namespace brenlow::test;

// The name list and the code list are parallel: entry i of one belongs to entry i of the other,
// and the lookups must agree in both directions. A language added to one list, or put at a
// different place in it, breaks the pairs.
TEST(Languages, NamesPairWithTheCodesAndSortByCodeUnits)
{
    const QStringList names = LanguageTypes::getAll();
    // These stop the test on a wrong size, because the loop below indexes the code list with
    // positions taken from the name list.
    ASSERT_EQ(names.size(), 22);
    ASSERT_EQ(MyApp::supportedLocales.size(), 22);
    for (qsizetype i = 0; i < names.size(); ++i) {
        EXPECT_EQ(Helpers::getLanguageCodeByLanguage(names.at(i)), MyApp::supportedLocales.at(i));
        EXPECT_EQ(Helpers::getLanguageByLanguageCode(MyApp::supportedLocales.at(i)), names.at(i));
    }
    // Sorting compares UTF-16 code units, not the alphabet of a locale. Čeština starts with
    // U+010C, so it comes after Tiếng Việt rather than near Dansk, and the Greek, Cyrillic,
    // Hebrew, Arabic and Thai names follow in the order of their Unicode blocks.
    const QStringList sorted = {
        "Dansk",   "Deutsch",  "English",    "Español",  "Français",   "Italiano", "Latviešu", "Lietuvių",
        "Polski",  "Português", "Română",    "Slovenčina", "Svenska",  "Tiếng Việt", "Čeština", "Ελληνικά",
        "Български", "Русский", "Українська", "עברית",   "العربية",    "ไทย"};
    EXPECT_EQ(LanguageTypes::getAllSorted(), sorted);
}

TEST(Languages, NameAndCodeLookupsFallBackToEnglish)
{
    struct Case {
        const char *in;
        const char *code;
        const char *name;
    };
    // The same input goes to both lookups, so a valid name is an unknown code and the reverse:
    // "Deutsch" gives the code "de" but the name "English". Matching is exact, so "DE" falls back,
    // and so does "iw", although the direction check below accepts it.
    const Case cases[] = {
        {"Deutsch", "de", "English"},
        {"de", "de", "Deutsch"},
        {"עברית", "he", "English"},
        {"he", "he", "עברית"},
        {"ar", "ar", "العربية"},
        {"Klingon", "en", "English"},
        {"", "en", "English"},
        {"DE", "en", "English"},
        {"iw", "en", "English"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Helpers::getLanguageCodeByLanguage(QString::fromUtf8(c.in)), c.code) << c.in;
        EXPECT_EQ(Helpers::getLanguageByLanguageCode(QString::fromUtf8(c.in)), QString::fromUtf8(c.name)) << c.in;
    }
}

TEST(Direction, RightToLeftForArabicAndHebrewOnly)
{
    // Case, surrounding spaces and a region after "_" or "-" make no difference, and "iw", the
    // older code for Hebrew, counts like "he".
    for (const char *rtl : {"ar", "he", "iw", "AR", "He", "ar_EG", "he-IL", "iw_IL", " ar "})
        EXPECT_TRUE(AppDirection::isRtlLocale(QString::fromLatin1(rtl))) << rtl;
    // "arabic" and "hebrew" start with the right two letters, so a bare prefix comparison would
    // wrongly pass them. An empty code reads left to right.
    for (const char *ltr : {"en", "de", "fr_FR", "", "English", "arabic", "hebrew", "fa"})
        EXPECT_FALSE(AppDirection::isRtlLocale(QString::fromLatin1(ltr))) << ltr;
    EXPECT_TRUE(AppDirection::isRtlLocale(QLocale(QLocale::Arabic, QLocale::Egypt)));
    EXPECT_TRUE(AppDirection::isRtlLocale(QLocale(QStringLiteral("iw"))));
    EXPECT_FALSE(AppDirection::isRtlLocale(QLocale(QLocale::English)));
    EXPECT_EQ(AppDirection::fromLocale(QStringLiteral("he")), Qt::RightToLeft);
    EXPECT_EQ(AppDirection::fromLocale(QStringLiteral("th")), Qt::LeftToRight);
}

TEST(Direction, NudgesMirrorUnderRightToLeft)
{
    // Just the horizontal part changes sign; the vertical 2 stays 2 in both directions.
    EXPECT_EQ(AppDirection::offset(Qt::RightToLeft, 4, 2), QPointF(-4, 2));
    EXPECT_EQ(AppDirection::offset(Qt::LeftToRight, 4, 2), QPointF(4, 2));
    EXPECT_EQ(AppDirection::offsetForTextDirection(Qt::RightToLeft, 3), QPointF(-3, 0));
    EXPECT_EQ(AppDirection::offsetForTextDirection(Qt::LeftToRight, 3), QPointF(3, 0));
    EXPECT_EQ(AppDirection::rtlSign(Qt::RightToLeft), -1);
    EXPECT_EQ(AppDirection::rtlSign(Qt::LeftToRight), 1);
    EXPECT_TRUE(AppDirection::isRtl(Qt::RightToLeft));
}

// A paragraph takes the direction of its first strong letter; a mark and an
// isolate of the wanted direction hold it only where that letter would turn it.
TEST(Direction, AParagraphReadsInTheGivenDirectionWhateverItsFirstLetter)
{
    // The mark has to stand before the isolate. Finding a paragraph's direction by its first
    // strong letter skips what is inside an isolate, so the mark outside is what sets it.
    const QString rlm = QString(AppDirection::kRightToLeftMark) + AppDirection::kRightToLeftIsolate;
    const QString lrm = QString(AppDirection::kLeftToRightMark) + AppDirection::kLeftToRightIsolate;
    const QString pdi(AppDirection::kPopDirectionalIsolate);
    // Digits are not strong letters: in "12 Velmora" the V decides, so the text is wrapped for
    // right to left. "45%" has no strong letter to turn it and comes back unchanged, as does a
    // text whose first letter already fits.
    const struct {
        const char *text;
        Qt::LayoutDirection direction;
        QString expected;
    } cases[] = {
        {"Velmora מקליט. לעצור?", Qt::RightToLeft, rlm + QStringLiteral("Velmora מקליט. לעצור?") + pdi},
        {"12 Velmora", Qt::RightToLeft, rlm + QStringLiteral("12 Velmora") + pdi},
        {"לעצור Velmora?", Qt::RightToLeft, QStringLiteral("לעצור Velmora?")},
        {"אין פלט", Qt::LeftToRight, lrm + QStringLiteral("אין פלט") + pdi},
        {"Velmora - עברית", Qt::LeftToRight, QStringLiteral("Velmora - עברית")},
        {"45%", Qt::RightToLeft, QStringLiteral("45%")},
        {"", Qt::RightToLeft, QString()},
    };
    for (const auto &c : cases) {
        const QString shown = AppDirection::paragraph(QString::fromUtf8(c.text), c.direction);
        EXPECT_EQ(shown, c.expected) << c.text;
        // Without a letter, isRightToLeft() has nothing to go by and answers false, so "45%" and
        // the empty text would fail here although their expected form is right.
        if (shown.contains(QRegularExpression(QStringLiteral("\\p{L}")))) {
            EXPECT_EQ(shown.isRightToLeft(), c.direction == Qt::RightToLeft) << c.text;
        }
    }
}

TEST_F(SettingsFixture, TextDirectionFollowsTheLanguageSetting)
{
    EXPECT_EQ(landing->language(), "English");
    EXPECT_EQ(Helpers::getTextDirection(), Qt::LeftToRight);
    EXPECT_EQ(Helpers::getCrossAxisAlignment(), Qt::AlignLeading);

    // The controller accepts a display name as well as a code, and reads back as the code: "עברית"
    // becomes "he". Before any choice it reads "English", a name.
    ASSERT_TRUE(landing->setLanguage("עברית"));
    EXPECT_EQ(landing->language(), "he");
    EXPECT_EQ(Helpers::getTextDirection(), Qt::RightToLeft);
    EXPECT_EQ(Helpers::getCrossAxisAlignment(), Qt::AlignTrailing);

    // Going from one right-to-left language to another and then to Ukrainian shows that the
    // direction is worked out from the current language and does not stick.
    ASSERT_TRUE(landing->setLanguage("ar"));
    EXPECT_EQ(Helpers::getTextDirection(), Qt::RightToLeft);
    ASSERT_TRUE(landing->setLanguage("uk"));
    EXPECT_EQ(Helpers::getTextDirection(), Qt::LeftToRight);
}
