/*
 * Tests the way of a melody to a project file and back, with real files in a temporary folder and
 * scripted answers in place of dialogs. Saving writes the controller's state as text to the picked
 * path; opening reads the picked file, checks it and only then replaces the state. The tests
 * compare the whole file text before and after a call, so a change to the melody, start, duration,
 * music rate or volume shows up. Refusals must also leave a message for the user, while a
 * cancelled dialog must not.
 */
#include "ComposerFixture.h"

#include "composer/ComposerFiles.h"
#include "core/SafeFile.h"
#include "settings/Translations.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

using namespace brenlow;
using namespace brenlow::test;

class Files : public ComposerFixture {
protected:
    Files()
    {
        // The temporary locations and the scripted picker have to be in the registry before a test
        // opens or saves, as the file functions take only the composer as an argument.
        locations = &putTempLocations(temp);
        picker = &static_cast<ScriptedPicker &>(Registry::put<FilePicker>(std::make_unique<ScriptedPicker>()));
    }

    // Dereferenced without a check, so it is meant for states that can be written as a file.
    QByteArray text() { return *ComposerFiles::fileText(*composer); }

    QString write(const QString &name, const QByteArray &content)
    {
        const QString path = temp.filePath(name);
        QFile file(path);
        // EXPECT is used because ASSERT would need a function that returns void. The file is
        // closed when it goes out of scope, so the content is on disk once the path is returned.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    static QByteArray readAll(const QString &path)
    {
        QFile file(path);
        // A missing file reads as empty, which then fails the comparison with the expected text
        // instead of stopping the test.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir temp;
    TempLocations *locations = nullptr;
    ScriptedPicker *picker = nullptr;
};

TEST_F(Files, TheFileTextIsTheEstablishedFormat)
{
    // Compared byte for byte, including the space before the first colon. The start, duration,
    // music rate and volume are texts in quotes, while tone and length are plain numbers.
    EXPECT_EQ(text(), "{\"composerController\" :{\"tonsList\":[],\"startIndex\":\"0\",\"composerRate\":\"0.0\","
                      "\"musicRate\":\"4\",\"volume\":\"0.4\"}}");
    composer->addToneToList(0, 6);
    EXPECT_EQ(text(), "{\"composerController\" :{\"tonsList\":[{\"tone\":6,\"length\":4}],\"startIndex\":\"0\","
                      "\"composerRate\":\"0.25\",\"musicRate\":\"4\",\"volume\":\"0.4\"}}");
}

TEST_F(Files, AFileReadsBackAsItWasWritten)
{
    setMelody({{6, 4}, {0, 13}, {21, 16}});
    composer->setMusicRate(6);
    composer->setVolume(0.7);
    composer->setStartIndex(9);
    // setMelody left the duration as it was; this makes it (4 + 13 + 16) / 16 = 2.0625, stored as
    // 2.06.
    composer->updateComposerRate();
    const QByteArray written = text();
    // Empties the melody first, so that the tones compared below can only come from the file text.
    composer->resetTonsList();
    ASSERT_TRUE(ComposerFiles::readFileText(*composer, written));
    EXPECT_EQ(composer->tonsList(), QList<Tone>({{6, 4}, {0, 13}, {21, 16}}));
    EXPECT_EQ(composer->startIndex(), 9);
    EXPECT_EQ(composer->musicRate(), 12);
    EXPECT_DOUBLE_EQ(composer->volume(), 0.7);
    EXPECT_DOUBLE_EQ(composer->composerRate(), 2.06);
    EXPECT_EQ(text(), written);

    // Values are taken as they stand: the duration is not recomputed.
    ASSERT_TRUE(ComposerFiles::readFileText(
        *composer, R"({"composerController" :{"tonsList":[{"tone":6,"length":4}],"startIndex":"0",
            "composerRate":"3.5","musicRate":"8","volume":"0.4"}})"));
    EXPECT_EQ(composer->musicRate(), 8);
    EXPECT_EQ(ComposerController::musicRatePosition(composer->musicRate()), 5);
    // Four sixteenths would give 0.25 if the duration were worked out again.
    EXPECT_DOUBLE_EQ(composer->composerRate(), 3.5);
}

TEST_F(Files, ABadFileChangesNothing)
{
    const QByteArray good = R"({"tone":6,"length":4})";
    // One item more than the 126 a melody may hold; each item is valid by itself, so the count is
    // the only reason for refusing the file.
    QByteArrayList items(127, good);
    const QByteArray tooMany = R"({"composerController":{"tonsList":[)" + items.join(',') +
                               R"(],"startIndex":"0","composerRate":"0.0","musicRate":"4","volume":"0.4"}})";
    // Apart from the first two, the entries are nearly complete files with one fault each, so each
    // reaches its own check. Several sit just outside a limit: tone 37 where 36 is read, length 17
    // where 16 is read, and 127 items where 126 are read.
    const std::pair<const char *, QByteArray> bad[] = {
        {"not JSON", "{\"composerController\" :{"},
        {"no composer part", R"({"controlController":{}})"},
        {"number for a text", R"({"composerController":{"tonsList":[],"startIndex":0,"composerRate":"0.0","musicRate":"4","volume":"0.4"}})"},
        {"text in the list", R"({"composerController":{"tonsList":["6"],"startIndex":"0","composerRate":"0.0","musicRate":"4","volume":"0.4"}})"},
        {"length 0", R"({"composerController":{"tonsList":[{"tone":6,"length":0}],"startIndex":"0","composerRate":"0.0","musicRate":"4","volume":"0.4"}})"},
        {"tone 37", R"({"composerController":{"tonsList":[{"tone":37,"length":4}],"startIndex":"0","composerRate":"0.0","musicRate":"4","volume":"0.4"}})"},
        {"fraction length", R"({"composerController":{"tonsList":[{"tone":6,"length":4.5}],"startIndex":"0","composerRate":"0.0","musicRate":"4","volume":"0.4"}})"},
        {"missing volume", R"({"composerController":{"tonsList":[],"startIndex":"0","composerRate":"0.0","musicRate":"4"}})"},
        {"words for a number", R"({"composerController":{"tonsList":[],"startIndex":"x","composerRate":"0.0","musicRate":"4","volume":"0.4"}})"},
        // Values the editor cannot make.
        {"volume 1e300", R"({"composerController":{"tonsList":[],"startIndex":"0","composerRate":"0.0","musicRate":"4","volume":"1e300"}})"},
        {"volume 0.2", R"({"composerController":{"tonsList":[],"startIndex":"0","composerRate":"0.0","musicRate":"4","volume":"0.2"}})"},
        {"musicRate 0", R"({"composerController":{"tonsList":[],"startIndex":"0","composerRate":"0.0","musicRate":"0","volume":"0.4"}})"},
        {"musicRate -7", R"({"composerController":{"tonsList":[],"startIndex":"0","composerRate":"0.0","musicRate":"-7","volume":"0.4"}})"},
        {"musicRate 17", R"({"composerController":{"tonsList":[],"startIndex":"0","composerRate":"0.0","musicRate":"17","volume":"0.4"}})"},
        {"startIndex -5", R"({"composerController":{"tonsList":[],"startIndex":"-5","composerRate":"0.0","musicRate":"4","volume":"0.4"}})"},
        {"composerRate -1", R"({"composerController":{"tonsList":[],"startIndex":"0","composerRate":"-1","musicRate":"4","volume":"0.4"}})"},
        {"composerRate 1e9", R"({"composerController":{"tonsList":[],"startIndex":"0","composerRate":"1e9","musicRate":"4","volume":"0.4"}})"},
        {"length 17", R"({"composerController":{"tonsList":[{"tone":6,"length":17}],"startIndex":"0","composerRate":"0.0","musicRate":"4","volume":"0.4"}})"},
        {"127 items", tooMany},
        // Nesting deep enough to exhaust the stack when copied.
        {"deep nesting", "{\"composerController\" :{\"a\":" + QByteArray(47702, '[') + QByteArray(47702, ']') +
                             ",\"tonsList\":[],\"startIndex\":\"0\",\"composerRate\":\"0.0\",\"musicRate\":\"4\",\"volume\":\"0.4\"}}"},
    };
    // A melody that none of the bad files contains, so that a cleared or half-replaced state
    // differs from the text taken here.
    setMelody({{8, 4}});
    const QByteArray before = text();
    for (const auto &[name, content] : bad) {
        SCOPED_TRACE(name);
        // Cleared for each file, so the comparison below demands exactly one message per refusal.
        messages.clear();
        picker->openAnswer = write("bad.json", content);
        EXPECT_FALSE(ComposerFiles::shareOpen(*composer));
        EXPECT_EQ(text(), before);
        EXPECT_EQ(messages, QStringList({"The file could not be read"}));
    }
}

TEST_F(Files, SavesGoToTheirFoldersWithTheJsonExtension)
{
    EXPECT_EQ(ComposerFiles::withJsonExtension("/x/tune"), "/x/tune.json");
    // A name that already ends in the extension must not get it twice.
    EXPECT_EQ(ComposerFiles::withJsonExtension("/x/tune.json"), "/x/tune.json");

    composer->addToneToList(0, 6);
    int closed = 0;
    // Counts the events raised by saving: one after the first save and two after the second. The
    // cancelled and the failed save further down leave it at two.
    MyApp::to().eventHandler.subscribe([&closed](const EventArgs &) { ++closed; });
    picker->saveAnswer = temp.filePath("mine");
    ASSERT_TRUE(ComposerFiles::saveLocalComposer(*composer));
    // Both sides of the comparison go through cleanPath, so doubled or trailing slashes make no
    // difference.
    const QString local = QDir::cleanPath(locations->documentsDir + "/Corbanel/Brenlow/Composer/English/Data");
    EXPECT_TRUE(QDir(local).exists());
    ASSERT_EQ(picker->asked.size(), 1);
    EXPECT_EQ(picker->asked[0][1], translate("Save_composer_data"));
    EXPECT_EQ(QDir::cleanPath(picker->asked[0][2]), local);
    // The local save suggests a name without the extension and adds it to the answer, so "mine"
    // becomes mine.json. The shared save below already suggests it with the extension.
    EXPECT_EQ(picker->asked[0][3], "13.07.09_05.03.2024");
    EXPECT_EQ(readAll(temp.filePath("mine.json")), text());
    EXPECT_EQ(closed, 1);

    picker->saveAnswer = temp.filePath("shared.json");
    ASSERT_TRUE(ComposerFiles::shareSave(*composer));
    EXPECT_EQ(picker->asked[1][2], locations->downloadsDir);
    EXPECT_EQ(picker->asked[1][3], "13.07.09_05.03.2024.json");
    EXPECT_EQ(readAll(temp.filePath("shared.json")), text());

    // A cancelled dialog does nothing; a failed write says so and is no success.
    picker->saveAnswer.reset();
    EXPECT_FALSE(ComposerFiles::shareSave(*composer));
    // The parent folder does not exist, so the file cannot be created there.
    picker->saveAnswer = temp.filePath("no-such-folder/x");
    EXPECT_FALSE(ComposerFiles::shareSave(*composer));
    // The list was not cleared since the start of the test, so a single entry also shows that the
    // two saves and the cancelled dialog said nothing.
    EXPECT_EQ(messages, QStringList({"The file could not be saved"}));
    EXPECT_EQ(closed, 2);
}

TEST_F(Files, OpeningStopsThePlaybackFirstAndReplacesTheMelody)
{
    setMelody({{6, 4}, {10, 4}});
    composer->addToneToList(0, 8); // re-pitches; leaves a tapped note to stop
    composer->startTimer();
    // Discards the tapped note and the first played one, leaving only what opening the file sends.
    takeMidi();
    picker->openAnswer = write("tune.json", R"({"composerController" :{"tonsList":[{"tone":12,"length":8}],)"
                                            R"("startIndex":"0","composerRate":"0.5","musicRate":"8","volume":"0.9"}})");
    ASSERT_TRUE(ComposerFiles::openLocalComposer(*composer));
    EXPECT_FALSE(composer->timerInAction());
    // Hex 32 is 50, the note of tone 8 in the old melody; the new melody's tone 12 would give 36.
    // The velocity 00 marks the note-off sent by a stop.
    EXPECT_EQ(takeMidi(), QStringList({"80 32 00"})); // the sounding note, before the melody went
    EXPECT_EQ(composer->tonsList(), QList<Tone>({{12, 8}}));
    EXPECT_EQ(picker->asked.last()[1], translate("Open_composer_data"));
    EXPECT_TRUE(QDir(picker->asked.last()[2]).exists());

    // The scripted answer is still the same file; what differs here is the folder in which the
    // dialog starts.
    ASSERT_TRUE(ComposerFiles::artOpenLocalComposer(*composer));
    EXPECT_TRUE(picker->asked.last()[2].contains("Animator"));

    picker->openAnswer.reset();
    EXPECT_FALSE(ComposerFiles::shareOpen(*composer));
    EXPECT_EQ(composer->tonsList(), QList<Tone>({{12, 8}}));
}

TEST_F(Files, AStartPastTheMelodyIsKeptAtItsEndAndTheLongestMelodyIsRead)
{
    // The grid's start is not moved when the melody gets shorter, so a stored
    // file may hold one past the end.
    ASSERT_TRUE(ComposerFiles::readFileText(
        *composer, R"({"composerController":{"tonsList":[{"tone":6,"length":4},{"tone":7,"length":8}],)"
                   R"("startIndex":"99999","composerRate":"0.75","musicRate":"4","volume":"1.0"}})"));
    // The stored start is pulled back to 4 + 8 = 12, the end of the melody. A negative start, in
    // contrast, makes the whole file unreadable.
    EXPECT_EQ(composer->startIndex(), 12);
    EXPECT_DOUBLE_EQ(composer->volume(), 1.0);

    // The upper limits together: 126 items of 16 sixteenths last 126 * 16 / 16 = 126.0, which is
    // also the duration given in the file.
    QByteArrayList items(ComposerController::kMaxItems, R"({"tone":36,"length":16})");
    ASSERT_TRUE(ComposerFiles::readFileText(
        *composer, R"({"composerController":{"tonsList":[)" + items.join(',') +
                       R"(],"startIndex":"0","composerRate":"126.0","musicRate":"16","volume":"0.30000000000000004"}})"));
    EXPECT_EQ(composer->tonsList().size(), ComposerController::kMaxItems);
    // The text in the file is 0.3 with the rounding error of binary addition, as 0.1 + 0.2 gives
    // it; the comparison allows for such a last-digit difference.
    EXPECT_DOUBLE_EQ(composer->volume(), 0.3);
}

TEST_F(Files, APipeOrAHugeFileIsRefusedUnread)
{
    setMelody({{8, 4}});
    const QByteArray before = text();
    const QString fifo = temp.filePath("pipe.json");
    // Opening a pipe for reading normally blocks until someone writes to it, and nobody does here,
    // so a reader that did not look at the file type first would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString huge = temp.filePath("huge.json");
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // One byte over the limit. Resizing sets the length without writing content, and the file
        // is closed at the end of the block, before it is opened for reading.
        ASSERT_TRUE(file.resize(SafeFile::kProjectFileBytes + 1));
    }
    for (const QString &path : {fifo, huge}) {
        SCOPED_TRACE(path.toStdString());
        messages.clear();
        picker->openAnswer = path;
        EXPECT_FALSE(ComposerFiles::shareOpen(*composer));
        EXPECT_EQ(text(), before);
        EXPECT_EQ(messages, QStringList({"The file could not be read"}));
    }
}
