// The language files against the keys the sources look up: every key of the
// checked subsystems has a text in all 22 files, no file holds a key that no
// source uses, placeholders stay as in English, and the texts that are never
// translated are no keys at all.

#include "KeyScan.h"

#include "control/ControlController.h"
#include "core/MyApp.h"
#include "protocol/Sensors.h"
#include "settings/UnitCatalog.h"
#include "support/DeviceCore.h"
#include "support/QtPrinters.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace brenlow;
using namespace brenlow::test;

namespace {

QString languageFile(const QString &code) { return QDir(assetsDir()).filePath(QStringLiteral("i18n/") + code + QStringLiteral(".json")); }

QHash<QString, QString> texts(const QString &code)
{
    QHash<QString, QString> out;
    for (const auto &[key, text] : readLanguageFile(languageFile(code)))
        out.insert(key, text);
    return out;
}

class KeyCheck : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(loadStringTable());
        scanned = new QHash<QString, ScannedKeys>(scanSources(sourceDir()));
    }
    static void TearDownTestSuite()
    {
        delete scanned;
        scanned = nullptr;
    }

    // Keys the code looks up through tables of its own rather than literals.
    static QSet<QString> exportedKeys()
    {
        QSet<QString> keys;
        for (const QString &key : Sensors::nameTranslationKeys())
            keys.insert(key);
        for (UnitKey unit : UnitCatalog::all())
            keys.insert(UnitCatalog::translationKey(unit));
        return keys;
    }

    // The keys that every language file must hold.
    static QSet<QString> checkedKeys()
    {
        const QHash<QString, QString> english = texts(QStringLiteral("en"));
        QSet<QString> keys = exportedKeys();
        for (const QString &subsystem : checkedSubsystems()) {
            const ScannedKeys &found = (*scanned)[subsystem];
            keys.unite(found.direct);
            for (const QString &literal : found.literals)
                if (english.contains(literal))
                    keys.insert(literal);
        }
        return keys;
    }

    static QHash<QString, ScannedKeys> *scanned;
};

QHash<QString, ScannedKeys> *KeyCheck::scanned = nullptr;

} // namespace

TEST(KeyScan, FindsLiteralsAndTheKeysHandedToTranslate)
{
    const ScannedKeys keys = scanText(QStringLiteral(R"src(
        // translate("In_a_comment") is no use.
        /* nor "this" */
        auto a = translate(QStringLiteral("Direct_key"));
        auto b = t.translate("Member_call");
        auto c = tr("Short_form");
        auto d = translate(QLatin1String( "Spaced" ));
        painter.translate(4, 2); label("Not_direct");
        auto e = QStringLiteral("Tab\there \"quoted\"");
        auto f = R"css(a { content: "x"; })css";
        char g = '"'; int h = 1'000; auto i = translate(u"Utf16");
        auto j = "Two words";
    )src"));
    EXPECT_EQ(keys.direct, (QSet<QString>{"Direct_key", "Member_call", "Short_form", "Spaced", "Utf16"}));
    for (const char *literal : {"Not_direct", "Tab\there \"quoted\"", R"(a { content: "x"; })", "Two words", "Two_words"})
        EXPECT_TRUE(keys.literals.contains(literal)) << literal;
    for (const char *skipped : {"In_a_comment", "this", "x"})
        EXPECT_FALSE(keys.literals.contains(skipped)) << skipped;
}

TEST_F(KeyCheck, EveryFileIsAnObjectOfTextsWithTheEnglishKeys)
{
    const QHash<QString, QString> english = texts(QStringLiteral("en"));
    ASSERT_FALSE(english.isEmpty());
    for (const QString &code : MyApp::supportedLocales) {
        bool ok = false;
        const auto file = readLanguageFile(languageFile(code), &ok);
        ASSERT_TRUE(ok) << code.toStdString() << ": not a JSON object of texts";
        QSet<QString> seen;
        for (const auto &[key, text] : file) {
            EXPECT_FALSE(seen.contains(key)) << code.toStdString() << " holds " << key.toStdString() << " twice";
            seen.insert(key);
            EXPECT_TRUE(english.contains(key)) << code.toStdString() << " holds " << key.toStdString() << ", which English lacks";
            EXPECT_FALSE(text.trimmed().isEmpty()) << code.toStdString() << ": " << key.toStdString() << " is empty";
        }
    }
}

TEST_F(KeyCheck, EveryCheckedKeyHasATextInEveryLanguage)
{
    const QSet<QString> keys = checkedKeys();
    ASSERT_GT(keys.size(), 100);
    for (const QString &code : MyApp::supportedLocales) {
        const QHash<QString, QString> file = texts(code);
        QStringList missing;
        for (const QString &key : keys)
            if (file.value(key).isEmpty())
                missing.append(key);
        missing.sort();
        EXPECT_TRUE(missing.isEmpty()) << code.toStdString() << " lacks " << missing.join(QStringLiteral(", ")).toStdString();
    }
}

TEST_F(KeyCheck, TheBlockPagesScriptIsScannedForItsKeys)
{
    // The page asks for its texts by key, so they join the checked keys.
    const ScannedKeys &page = (*scanned)[QStringLiteral("blockpage")];
    for (const char *key : {"Logic", "Loops", "Math", "Text", "Lists", "Variables", "Functions", "Blocks"})
        EXPECT_TRUE(page.direct.contains(QString::fromLatin1(key))) << key;
}

TEST_F(KeyCheck, NoFileHoldsAKeyThatNoSourceUses)
{
    QSet<QString> used = exportedKeys();
    for (const ScannedKeys &found : std::as_const(*scanned))
        used.unite(found.literals);
    QStringList unused;
    for (const auto &[key, text] : readLanguageFile(languageFile(QStringLiteral("en"))))
        if (!used.contains(key))
            unused.append(key);
    EXPECT_TRUE(unused.isEmpty()) << "no source uses " << unused.join(QStringLiteral(", ")).toStdString();
}

TEST_F(KeyCheck, PlaceholdersAreThoseOfTheEnglishText)
{
    const QHash<QString, QString> english = texts(QStringLiteral("en"));
    for (const QString &code : MyApp::supportedLocales)
        for (const auto &[key, text] : readLanguageFile(languageFile(code)))
            EXPECT_EQ(placeholders(text), placeholders(english.value(key)))
                << code.toStdString() << ": " << key.toStdString() << " = " << text.toStdString();
}

TEST_F(KeyCheck, FixedTextsStayAsTheyAre)
{
    const QHash<QString, QString> english = texts(QStringLiteral("en"));
    // Unit symbols and the product name read the same in every language, but
    // for the units whose Cyrillic labels the catalogue knows: the languages
    // written in Cyrillic show those. The units of time are each language's
    // own words (every screen writes its seconds and minutes with them).
    const QList<UnitKey> timeUnits = {UnitKey::second, UnitKey::millisecond, UnitKey::minute, UnitKey::hour};
    QStringList same = {QStringLiteral("BrenLow")};
    for (UnitKey unit : UnitCatalog::all())
        if (!timeUnits.contains(unit))
            same.append(UnitCatalog::translationKey(unit));
    const QHash<QString, QString> cyrillic = {
        {UnitCatalog::translationKey(UnitKey::metersPerSecondSquared), QStringLiteral("м/с²")},
        {UnitCatalog::translationKey(UnitKey::newton), QStringLiteral("Н")},
    };
    const QStringList cyrillicLanguages = {QStringLiteral("ru"), QStringLiteral("uk"), QStringLiteral("bg")};
    // A label shown in these languages still reads back as its unit.
    EXPECT_EQ(UnitCatalog::inferFromLegacyLabel(QStringLiteral("м/с²")), UnitKey::metersPerSecondSquared);
    EXPECT_EQ(UnitCatalog::inferFromLegacyLabel(QStringLiteral("Н")), UnitKey::newton);
    // Texts shown as they stand, or taken from the string table, are never keys.
    const QStringList neverKeys = {
        "Select Samples", "Graph Setting", "Serial Number programming", "can't open concatenated file",
        "Files should have the same sensor type and sampling rate", "Files should have the same units",
        "rate_25KHz_per_sec", "rate_100KHz_per_sec",
    };
    for (const QString &code : MyApp::supportedLocales) {
        const QHash<QString, QString> file = texts(code);
        for (const QString &key : same) {
            const QString expected = cyrillicLanguages.contains(code) && cyrillic.contains(key) ? cyrillic.value(key)
                                                                                               : english.value(key);
            EXPECT_EQ(file.value(key), expected) << code.toStdString() << ": " << key.toStdString();
        }
        for (const QString &text : neverKeys)
            EXPECT_FALSE(file.contains(text)) << code.toStdString() << ": " << text.toStdString();
    }
    // Both forms of the new experiment's title are keys of their own.
    EXPECT_TRUE(english.contains("New experiment"));
    EXPECT_TRUE(english.contains("New_experiment"));
}

TEST_F(KeyCheck, OutputAndConditionNamesStayApartInEveryLanguage)
{
    // The rule editor finds a row's file id by the name shown, so two keys of
    // one list must never read alike (one key shared by several ids is meant).
    const QList<std::pair<const char *, QStringList>> lists = {
        {"output", ControlController::outputKeys()},
        {"condition", ControlController::conditionKeys()},
        {"connector", {QStringLiteral("Or"), QStringLiteral("And")}},
    };
    for (const QString &code : MyApp::supportedLocales) {
        const QHash<QString, QString> file = texts(code);
        for (const auto &[list, keys] : lists) {
            QHash<QString, QString> keyByText;
            for (const QString &key : keys) {
                const QString text = file.value(key).trimmed().toCaseFolded();
                ASSERT_FALSE(text.isEmpty()) << code.toStdString() << ": " << key.toStdString();
                EXPECT_FALSE(keyByText.contains(text))
                    << code.toStdString() << ": the " << list << " names " << keyByText.value(text).toStdString()
                    << " and " << key.toStdString() << " both read " << file.value(key).toStdString();
                keyByText.insert(text, key);
            }
        }
    }
}

TEST(LanguageFiles, ShortKeysTakeTheSenseTheirScreensMean)
{
    // One English word can mean two things; these texts once took the other
    // sense. "Time" titles the elapsed-time axis and the toggle period (the
    // start's clock time has "Time_of_day"); "from" counts "2 of 3" read
    // thumbnails; "Play" also runs programs and rules; "Gauges" are dials;
    // "Upload" must not read as "Download", nor the rule's "Tone" as its "Sound".
    struct WrongSense {
        const char *key;
        const char *code;
        QStringList words;
    };
    const QList<WrongSense> cases = {
        {"Time", "el", {"Ώρα"}},      {"Time", "fr", {"Heure"}},        {"Time", "es", {"Hora"}},
        {"Time", "it", {"Ora"}},      {"Time", "pt", {"Hora"}},         {"Time", "ro", {"Ora"}},
        {"Time", "he", {"שעה"}},      {"Time", "bg", {"Час"}},          {"Time", "vi", {"Giờ"}},
        {"Time", "ar", {"الوقت"}},
        {"from", "fr", {"de"}},       {"from", "it", {"da"}},           {"from", "ro", {"de la", "de"}},
        {"from", "da", {"fra"}},      {"from", "sv", {"från"}},         {"from", "vi", {"từ"}},
        {"Play", "ru", {"Играть"}},   {"Play", "uk", {"Грати"}},        {"Play", "lt", {"Groti"}},
        {"Gauges", "he", {"מדים"}},   {"Upload", "uk", {"Завантажити"}}, {"Tone", "th", {"เสียง"}},
    };
    for (const WrongSense &c : cases) {
        const QString text = texts(QString::fromLatin1(c.code)).value(QString::fromLatin1(c.key));
        ASSERT_FALSE(text.isEmpty()) << c.code << ": " << c.key;
        for (const QString &word : c.words) {
            const QRegularExpression whole(QStringLiteral("(^|\\W)") + QRegularExpression::escape(word)
                                               + QStringLiteral("($|\\W)"),
                                           QRegularExpression::CaseInsensitiveOption
                                               | QRegularExpression::UseUnicodePropertiesOption);
            EXPECT_FALSE(whole.match(text).hasMatch())
                << c.code << ": " << c.key << " = " << text.toStdString() << " reads as " << word.toStdString();
        }
    }
    // The clock-time header keeps the clock word.
    EXPECT_EQ(texts(QStringLiteral("fr")).value(QStringLiteral("Time_of_day")), QStringLiteral("Heure"));
    EXPECT_EQ(texts(QStringLiteral("en")).value(QStringLiteral("Time_of_day")), QStringLiteral("Time"));
}
