/*
 * Checks the start step that settles the interface language from a settings file and then connects
 * MIDI. With no file, the step writes one from the system locale; with a file, it takes the
 * language from there and leaves the bytes alone. A file it cannot use ends the step before the
 * MIDI outputs are listed, while a well-formed file with an unknown language keeps the old
 * language and still goes on to MIDI. The tests steer this through the fixture's documents folder
 * and fake MIDI list, and read the outcome from the landing language, the file's bytes and the
 * MIDI counters.
 */
#include "ShellFixture.h"

#include "shell/start/LandingStart.h"

#include "settings/AppDirection.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace brenlow::test {
namespace {

class LandingStartTest : public ShellFixture {
protected:
    // The marker text keeps a file that cannot be opened apart from an empty one in a failed
    // comparison.
    QByteArray fileBytes()
    {
        QFile f(LandingStart::settingsFilePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // Creates the folder first, since opening a file does not create its parents. The file is
    // closed when the helper returns, so the text is on disk before the step reads it. A failed
    // ASSERT leaves only this helper, not the calling test.
    void writeSettings(const QByteArray &text)
    {
        QDir().mkpath(QFileInfo(LandingStart::settingsFilePath()).absolutePath());
        QFile f(LandingStart::settingsFilePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
};

TEST_F(LandingStartTest, FirstStartWritesTheSystemLanguageOrEnglish)
{
    // A supported locale gives its own code, an unsupported one falls back to "en", and the old
    // Hebrew code "iw" is stored as "he".
    const struct {
        const char *locale;
        const char *code;
    } cases[] = {{"de_DE", "de"}, {"ja_JP", "en"}, {"iw_IL", "he"}};
    for (const auto &c : cases) {
        // Removing the whole folder makes each pass a first start; otherwise the file from the
        // pass before would decide the language.
        QDir(locations->documentsDir).removeRecursively();
        EXPECT_TRUE(LandingStart::readSettingsData(c.locale));
        EXPECT_EQ(fileBytes(), QByteArray("{\n  \"language\" : \"") + c.code + "\"\n}") << c.locale;
        EXPECT_EQ(landing->language(), c.code) << c.locale;
    }
    EXPECT_TRUE(LandingStart::settingsFilePath().endsWith("/Corbanel/Brenlow/SettingsData/settingsData.json"));
}

TEST_F(LandingStartTest, AnExistingFileWinsAndIsNeverRewritten)
{
    const QByteArray text = "{ \"language\": \"ar\", \"other\": 1 }";
    writeSettings(text);
    // The shell is built before the step runs, so the right-to-left direction has to reach a root
    // that already exists as well as a page pushed later.
    startShell();
    LandingStart::run("de_DE");
    EXPECT_EQ(landing->language(), "ar");
    EXPECT_EQ(fileBytes(), text);
    EXPECT_EQ(root->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(shell->router().push("/Sensing")->layoutDirection(), Qt::RightToLeft);
}

TEST_F(LandingStartTest, AnUnreadableFileEndsTheStepBeforeMidi)
{
    // An output is on offer, so the zero count of listings at the end shows that each run stopped
    // before MIDI, not that there was nothing to open.
    midi->list = QStringList{"synth"};
    // A damaged file nested deep enough to exhaust the stack when copied is
    // read at every start: it is refused like any other.
    const QByteArray deep = "{\"language\":\"de\",\"a\":" + QByteArray(47702, '[') + QByteArray(47702, ']') + "}";
    for (const QByteArray &text : {QByteArray("{ not json"), QByteArray("{\"lang\": \"de\"}"),
                                  QByteArray("{\"language\": 7}"), QByteArray("[\"de\"]"), deep}) {
        writeSettings(text);
        LandingStart::run("de_DE");
        // "English" is the value held before the step has set a language. The text is cut to 40
        // bytes to keep the deeply nested case out of the failure message.
        EXPECT_EQ(landing->language(), "English") << text.left(40).constData();
    }
    // A pipe in the file's place would block every start.
    QFile::remove(LandingStart::settingsFilePath());
    // Opening a pipe for reading normally waits for a writer, so the step has to recognise it
    // without such an open.
    ASSERT_EQ(::mkfifo(QFile::encodeName(LandingStart::settingsFilePath()).constData(), 0600), 0);
    LandingStart::run("de_DE");
    EXPECT_EQ(landing->language(), "English");
    QFile::remove(LandingStart::settingsFilePath());
    // A Documents folder that cannot take the settings folder.
    QFile blocker(locations->documentsDir + "/Corbanel");
    // The folder left by the earlier cases must go before a plain file can take its name; that
    // file then keeps the settings folder from being created.
    QDir(locations->documentsDir + "/Corbanel").removeRecursively();
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    LandingStart::run("de_DE");
    locations->documentsDir.clear();
    LandingStart::run("de_DE");
    EXPECT_EQ(landing->language(), "English");
    EXPECT_EQ(midi->listed, 0);
}

TEST_F(LandingStartTest, ALanguageOutsideTheListIsRefusedAndMidiStillConnects)
{
    midi->list = QStringList{"first", "second"};
    for (const char *value : {"xx", "Deutsch", "../x"}) {
        writeSettings(QByteArray("{\"language\": \"") + value + "\"}");
        LandingStart::run("de_DE");
        EXPECT_EQ(landing->language(), "English") << value;
    }
    EXPECT_EQ(midi->listed, 3);
    // One entry per value, each the first of the two outputs. The extra parentheses keep the
    // commas in the braces from splitting the macro's arguments.
    EXPECT_EQ(midi->opened, (QList<int>{0, 0, 0}));
}

TEST_F(LandingStartTest, MidiOpensTheFirstOutputAndNothingWithoutOne)
{
    midi->list = QStringList{"first", "second"};
    EXPECT_TRUE(LandingStart::connectMidi());
    EXPECT_EQ(midi->opened, QList<int>{0});
    // Cleared so that the last check sees only what the two calls without an output open.
    midi->opened.clear();
    midi->list = QStringList{};
    EXPECT_FALSE(LandingStart::connectMidi());
    // No list at all is a separate case from an empty list; both must return false and open
    // nothing.
    midi->list.reset();
    EXPECT_FALSE(LandingStart::connectMidi());
    EXPECT_TRUE(midi->opened.isEmpty());
}

TEST_F(LandingStartTest, TheHomePageRunsTheStepAfterItsFirstFrame)
{
    startShell();
    // Grabbing the page paints it, which only schedules the step: the language stays unchanged
    // until the scheduler runs what is due.
    home->grab();
    EXPECT_EQ(landing->language(), "English");
    scheduler->runDue();
    EXPECT_EQ(landing->language(), "en");
}

} // namespace
} // namespace brenlow::test
