/*
 * Follows a text from a JSON language file to the string a caller gets. Translations reads a
 * directory of such files and is created through the Registry, where the free functions translate
 * and translateCount find it; setLanguage switches the language and announces it by a signal.
 * Tests that need particular texts write small files first and then create Translations on that
 * directory, while others read the files of the source tree. Each test has its own local Registry,
 * so a language chosen in one does not carry over to the next.
 */
#include "SettingsFixture.h"

#include "core/MyApp.h"
#include "settings/PluralRules.h"
#include "settings/UnitCatalog.h"


using namespace brenlow;
using namespace brenlow::test;

TEST(Translations, LooksUpTheLanguageThenEnglishThenGivesTheKey)
{
    // Declared before the registry, so it is destroyed after it: the temporary files stay on disk
    // for as long as the translations exist.
    I18nDir dir;
    dir.write("en", R"({"Never": "Never", "Speed": "Speed", "Empty": "Empty"})");
    // Beside a normal text, this file has an empty one and a number, and it lacks "Speed". "Count"
    // is missing from the English file too, so that lookup passes both files and ends at the key.
    dir.write("de", R"({"Never": "Nie", "Empty": "", "Count": 3})");
    Registry registry;
    auto &t = Registry::create<Translations>(dir.path());
    EXPECT_EQ(t.language(), "en");
    EXPECT_EQ(translate("Never"), "Never");

    ASSERT_TRUE(t.setLanguage("de"));
    EXPECT_EQ(t.language(), "de");
    EXPECT_EQ(translate("Never"), "Nie");
    EXPECT_EQ(translate("Speed"), "Speed") << "a key the language lacks shows its English text";
    EXPECT_EQ(translate("Empty"), "Empty") << "an empty text counts as missing";
    EXPECT_EQ(translate("Count"), "Count") << "a value that is not a text is no translation";
    EXPECT_EQ(translate("No_such_key"), "No_such_key");

    // Switching back must drop the German texts; "Nie" would show here if they were kept over the
    // English ones.
    ASSERT_TRUE(t.setLanguage("en"));
    EXPECT_EQ(translate("Never"), "Never");
}

TEST(Translations, EveryLanguageLoadsAndFallsBackToEnglish)
{
    Registry registry;
    auto &t = Registry::create<Translations>(sourceI18nDir());
    int announced = 0;
    QString last;
    QObject::connect(&t, &Translations::languageChanged, [&](const QString &code) {
        ++announced;
        last = code;
    });
    for (const QString &code : MyApp::supportedLocales) {
        ASSERT_TRUE(t.setLanguage(code)) << code.toStdString();
        // A language whose file failed to load would show the English "Never" through the
        // fallback, so a text that differs from the key proves that the file was read. It also
        // means no other language may translate this key as "Never".
        EXPECT_EQ(t.translate("Never") == "Never", code == "en") << code.toStdString();
        EXPECT_EQ(t.translate("missing.key"), "missing.key");
    }
    // One signal for each code in the list, the one for English included. The last code is "th",
    // so this also fixes which language ends the list.
    EXPECT_EQ(announced, 22);
    EXPECT_EQ(last, "th");
}

TEST(Translations, RefusesCodesOutsideTheLanguageList)
{
    I18nDir dir;
    dir.write("en", R"({"Never": "Never"})");
    // This file exists and is valid, so "xx" is refused because it is not in the language list,
    // not because its file is missing.
    dir.write("xx", R"({"Never": "Xx"})");
    Registry registry;
    auto &t = Registry::create<Translations>(dir.path());
    int announced = 0;
    QObject::connect(&t, &Translations::languageChanged, [&] { ++announced; });
    // The codes with "../" would lead to other paths if they were joined to the directory. "EN"
    // shows that case counts, and "English" that this class takes codes alone, unlike the settings
    // controller, which also takes names. A refusal leaves the language as it was and sends no
    // signal.
    for (const char *code : {"xx", "../en", "", "EN", "de/../xx", "English"}) {
        EXPECT_FALSE(t.setLanguage(code)) << code;
        EXPECT_EQ(t.language(), "en");
    }
    EXPECT_EQ(t.translate("Never"), "Never");
    EXPECT_EQ(announced, 0);
}

TEST(Translations, UnreadableFilesGiveNoTexts)
{
    // Three ways to have no texts: valid JSON whose top level is an array, JSON that breaks off,
    // and no file at all. Each gives an empty result.
    I18nDir dir;
    dir.write("en", "[1, 2]");
    dir.write("fr", "{\"Never\": ");
    EXPECT_TRUE(Translations::loadFile(QDir(dir.path()).filePath("en.json")).isEmpty());
    EXPECT_TRUE(Translations::loadFile(QDir(dir.path()).filePath("fr.json")).isEmpty());
    EXPECT_TRUE(Translations::loadFile(QDir(dir.path()).filePath("none.json")).isEmpty());

    Registry registry;
    auto &t = Registry::create<Translations>(dir.path());
    // Success means the code is in the list, not that its file could be read. With both files
    // unusable, the lookup falls through French and English to the key itself.
    EXPECT_TRUE(t.setLanguage("fr"));
    EXPECT_EQ(t.translate("Never"), "Never");
}

TEST(Translations, WithoutRegisteredTranslationsAKeyStaysAsItIs)
{
    Registry registry;
    EXPECT_EQ(translate("Never"), "Never");
    EXPECT_EQ(translate("units.time.second"), "units.time.second");
}

TEST(Translations, EnglishFileHoldsEveryUnitLabelAsItsFixedLabel)
{
    const auto english = Translations::loadFile(QDir(sourceI18nDir()).filePath("en.json"));
    // The label in the English file and the one built into the catalog must be changed together,
    // or the label would depend on whether translations are registered.
    for (UnitKey unit : UnitCatalog::all()) {
        const QString key = UnitCatalog::translationKey(unit);
        ASSERT_TRUE(english.contains(key)) << key.toStdString();
        EXPECT_EQ(english.value(key), UnitCatalog::fallbackLabel(unit)) << key.toStdString();
    }
    // Keys are matched exactly, so "Light" and "light" are two entries and both must be present.
    for (const char *key : {"Sound", "Pulse", "Heart_rate", "Amb._Temperature", "Microphone", "Ext._Temperature",
                            "Light", "light", "Voltage", "Voltage_5V", "Voltage_left", "Voltage_right", "Distance",
                            "Speed", "___", "Never"})
        EXPECT_TRUE(english.contains(key)) << key;
}

// A count's word takes the form the language gives that count; a language
// file without the form shows the plain plural, never the English form.
TEST(Translations, ACountTakesTheFormOfItsLanguage)
{
    using C = PluralCategory;
    // Most of these rules look at the last digits, not the size. In Russian 21 is One and 22 is
    // Few, but 11, 12 and 111 are Many because of their last two digits; Polish puts 21 under
    // Many. In Arabic 103 counts like 3, while 102 is Other and not Two.
    const struct {
        const char *language;
        QList<std::pair<qint64, C>> counts;
    } rules[] = {
        {"en", {{0, C::Other}, {1, C::One}, {2, C::Other}, {21, C::Other}}},
        {"fr", {{0, C::One}, {1, C::One}, {2, C::Other}}},
        {"ru", {{1, C::One}, {3, C::Few}, {5, C::Many}, {11, C::Many}, {12, C::Many}, {21, C::One}, {22, C::Few}, {111, C::Many}}},
        {"pl", {{1, C::One}, {4, C::Few}, {14, C::Many}, {21, C::Many}, {24, C::Few}}},
        {"cs", {{1, C::One}, {4, C::Few}, {5, C::Other}, {22, C::Other}}},
        {"lt", {{1, C::One}, {2, C::Few}, {10, C::Other}, {11, C::Other}, {21, C::One}, {29, C::Few}}},
        {"lv", {{0, C::Zero}, {1, C::One}, {2, C::Other}, {11, C::Zero}, {21, C::One}, {30, C::Zero}}},
        {"ro", {{0, C::Few}, {1, C::One}, {19, C::Few}, {20, C::Other}, {101, C::Few}}},
        {"he", {{1, C::One}, {2, C::Two}, {3, C::Other}, {20, C::Other}}},
        {"ar", {{0, C::Zero}, {1, C::One}, {2, C::Two}, {3, C::Few}, {10, C::Few}, {11, C::Many}, {99, C::Many},
                {100, C::Other}, {102, C::Other}, {103, C::Few}}},
        {"th", {{1, C::Other}, {2, C::Other}}},
    };
    for (const auto &rule : rules)
        for (const auto &[count, category] : rule.counts)
            EXPECT_EQ(pluralCategory(QString::fromLatin1(rule.language), count), category)
                << rule.language << " " << count;

    I18nDir dir;
    dir.write("en", R"({"apples": "apples", "apples.one": "apple", "apples.few": "apples"})");
    dir.write("ru", R"({"apples": "яблока", "apples.one": "яблоко", "apples.few": "яблока"})");
    Registry registry;
    auto &t = Registry::create<Translations>(dir.path());
    // The keys are given by position, zero, one, two, few, many, and the plain key last. That last
    // key serves both the Other category and any form a file does not have.
    const PluralKeys apples = {"apples.zero", "apples.one", "apples.two", "apples.few", "apples.many", "apples"};
    EXPECT_EQ(translateCount(apples, 1), "apple");
    EXPECT_EQ(translateCount(apples, 0), "apples");
    ASSERT_TRUE(t.setLanguage("ru"));
    // 21 is One in Russian, so it takes the singular. 5 is Many, and the Russian file has no
    // "apples.many", so the plain "apples" of the same file is used.
    EXPECT_EQ(translateCount(apples, 21), QString::fromUtf8("яблоко"));
    EXPECT_EQ(translateCount(apples, 3), QString::fromUtf8("яблока"));
    EXPECT_EQ(translateCount(apples, 5), QString::fromUtf8("яблока")) << "no many form: the plain plural";
}
