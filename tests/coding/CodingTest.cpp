/*
 * Checks the coding terminal's status text, the cutting of long lines, the folder helper, and the
 * walks that stop, upload and play a program. The walks run in virtual time against a small
 * scripted shell: a walk writes a key to a recording link, the link's hook hands it to the script,
 * and the script schedules a prompt that is appended to the terminal text the walk reads its
 * progress from. For the acknowledged walks the script also pushes message acknowledgements into
 * the parser. Nothing moves until a test advances the scheduler, so a test sets up the shell's
 * state first, starts the walk, then advances and compares the writes.
 */
#include "support/ModeFixture.h"
#include "support/QtPrinters.h"

#include "coding/CodingViewHeader.h"
#include "device/ResponseTimer.h"
#include "device/SendPath.h"

#include <QDir>
#include <QTemporaryDir>

namespace brenlow::test {
namespace {

TEST(TerminalStatus, PromptsRunningCodeAndErrorReports)
{
    struct Case {
        const char *text;
        const char *prompt;
        const char *shown;
    };
    // The last line decides: a known prompt wins, output made up of numbers counts as a running
    // program, and a text line such as "hello" gives no status, even after a number. An error
    // report is shown in place of the prompt when a new prompt follows it. One that ends in
    // KeyboardInterrupt, or that no prompt follows yet, leaves plain ">>>".
    const Case cases[] = {
        {"boot\r\nmsh >", "msh >", "msh >"},
        {"msh >python\r\n>>> ", ">>>", ">>>"},
        {">>> \r\npaste mode; Ctrl-C to cancel, Ctrl-D to finish\r\n=== ", "===", "==="},
        {"12\r\n13\r\n", "Running code", "Running code"},
        {"0x1f\r\n-2.5e3\r\n", "Running code", "Running code"},
        {"hello\r\n", "", ""},
        {"12\r\nhello\r\n", "", ""},
        {">>> f()\r\nTraceback (most recent call last):\r\n  File \"<stdin>\", line 1\r\nNameError: f\r\n>>> ", ">>>",
         "Traceback (most recent call last):\r\n  File \"<stdin>\", line 1\r\nNameError: f\r\n"},
        {">>> \r\nTraceback (most recent call last):\r\nKeyboardInterrupt: \r\n>>> ", ">>>", ">>>"},
        {">>> f()\r\nTraceback (most recent call last):\r\nNameError: f\r\n", ">>>", ">>>"},
        {"", "", ""},
    };
    for (const Case &c : cases) {
        const auto status = CodingController::deriveTerminalStatus(QString::fromLatin1(c.text));
        EXPECT_EQ(status.prompt, QString::fromLatin1(c.prompt)) << c.text;
        EXPECT_EQ(status.shown, QString::fromLatin1(c.shown)) << c.text;
    }
}

using CodingTest = ModeFixture;

// A line too long for one coding message is cut into pieces of at most
// kMaxCodingLine UTF-8 bytes, never inside a character: at the limit, one
// byte past it, and with a two-, three- or four-byte character across it.
TEST(CodingLinePieces, CutOnlyBetweenCharacters)
{
    const int max = CodingViewHeader::kMaxCodingLine;
    // The table puts the limit at 247 bytes, so these 246 leave room for exactly one more ASCII
    // character.
    const QString a246(246, QLatin1Char('a'));
    const QString heb = QString::fromUtf8("\u05e9");     // 2 bytes
    const QString cjk = QString::fromUtf8("\u4e2d");     // 3 bytes
    // A cut counted in UTF-16 units could fall between the two halves of this character. After 245
    // letters it would end at byte 249, so the whole character has to move to the next piece.
    const QString emoji = QString::fromUtf8("\U0001F600"); // 4 bytes, two UTF-16 units
    struct Case {
        const char *what;
        QString line;
        QStringList pieces;
    };
    // An empty line still gives one empty piece, not an empty list. In the last case 300 two-byte
    // letters make 600 bytes: 123 letters take 246 bytes and a 124th would reach 248, so the
    // pieces hold 123, 123 and 54.
    const Case cases[] = {
        {"empty", QString(), {QString()}},
        {"at the limit", a246 + u'b', {a246 + u'b'}},
        {"one byte past", a246 + u'b' + u'c', {a246 + u'b', QStringLiteral("c")}},
        {"two bytes across", a246 + heb, {a246, heb}},
        {"two bytes ending at the limit", a246.left(245) + heb, {a246.left(245) + heb}},
        {"three bytes across", a246 + cjk, {a246, cjk}},
        {"four bytes across", a246.left(245) + emoji + u'z', {a246.left(245), emoji + u'z'}},
        {"many pieces", QString(300, heb[0]), {QString(123, heb[0]), QString(123, heb[0]), QString(54, heb[0])}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList pieces = CodingViewHeader::linePieces(c.line);
        EXPECT_EQ(pieces, c.pieces);
        // Joining the pieces must give back the line, so a cut neither drops nor adds a character.
        EXPECT_EQ(pieces.join(QString()), c.line);
        for (const QString &piece : pieces)
            EXPECT_LE(Helpers::characterBytes(piece).size(), max);
    }
}

TEST_F(CodingTest, TerminalKeepsItsLastThousandCharactersAndLooksAtTheLastTwoHundred)
{
    // 5 + 996 = 1001 characters, one too many, so the leading "m" is dropped. What is left of the
    // prompt lies far outside the last 200 characters, which are all "x", hence the empty status
    // below.
    coding->setTerminalText(QStringLiteral("msh >") + QString(996, QLatin1Char('x')));
    EXPECT_EQ(coding->terminalText().size(), 1000);
    EXPECT_TRUE(coding->terminalText().startsWith("sh >"));
    EXPECT_EQ(CodingController::to().lastTerminalStatus, "");
    coding->setTerminalText(coding->terminalText() + QStringLiteral("\r\n>>> "));
    EXPECT_EQ(coding->terminalStatus(), ">>>");
    // The reset empties the status on display but keeps the last prompt seen.
    coding->resetTerminalStatus();
    EXPECT_EQ(coding->terminalStatus(), "");
    EXPECT_EQ(CodingController::to().lastTerminalStatus, ">>>");
}

TEST_F(CodingTest, PythonModeRestartsTheMessageNumbersOnlyWhenItChanges)
{
    coding->setIsPythonMode(true);
    // A counter other than 0 shows the difference: setting the same mode again must leave the 5
    // alone, while the switch to false brings it back to 0.
    CodingController::to().codingCounter.changeCounter(5);
    coding->setIsPythonMode(true);
    EXPECT_EQ(CodingController::to().codingCounter.value(), 5);
    coding->setIsPythonMode(false);
    EXPECT_EQ(CodingController::to().codingCounter.value(), 0);
}

TEST_F(CodingTest, ClosingTheMenuDropsOnlyTheMenusOwnWait)
{
    const auto other = MyApp::to().eventHandler.subscribe([](const EventArgs &) {});
    const auto menu = MyApp::to().eventHandler.once([](const EventArgs &) {});
    // The menu remembers the id of its own subscription, so closing it can remove that handler and
    // leave the other one in place.
    coding->setMenuWait(menu);
    coding->setIsMenuOpened(false);
    EXPECT_TRUE(MyApp::to().eventHandler.isSubscribed(menu)) << "a menu that was not open closes nothing";
    coding->setIsMenuOpened(true);
    coding->setIsMenuOpened(false);
    EXPECT_FALSE(MyApp::to().eventHandler.isSubscribed(menu));
    EXPECT_TRUE(MyApp::to().eventHandler.isSubscribed(other));
    // The other handler is still subscribed at this point and is removed here.
    MyApp::to().eventHandler.clear();
}

TEST_F(CodingTest, FolderIsCreatedOnceWithItsParents)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString parent = root.path() + QStringLiteral("/Documents/Corbanel");
    const QString path = CodingController::createFolderInAppDocDir(parent, QStringLiteral("Coding"));
    EXPECT_EQ(path, parent + QStringLiteral("/Coding/"));
    EXPECT_TRUE(QDir(path).exists());
    // A second call with the folder already there is no error and returns the same path, trailing
    // slash included.
    EXPECT_EQ(CodingController::createFolderInAppDocDir(parent, QStringLiteral("Coding")), path);

    // A plain file where the folder should be.
    QFile blocker(root.path() + QStringLiteral("/file"));
    // Opening for writing creates an empty file. No folder can be made beneath a file, so the call
    // must throw instead of returning a path that does not exist.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_THROW(CodingController::createFolderInAppDocDir(blocker.fileName(), QStringLiteral("x")), std::runtime_error);
}

// The device's shell as far as the walks see it: prompts that follow the keys,
// printed 20 ms after each key, and optional acknowledgements of coding messages.
class ShellTest : public ModeFixture {
protected:
    void SetUp() override
    {
        ModeFixture::SetUp();
        // Both links feed the same script, so a test picks its transport without changing the
        // shell. A test that replaces one of these hooks has to call onKey itself for the keys the
        // shell should hear.
        usb.onWrite = ble.onWrite = [this](const QString &text, bool isAscii) { onKey(text, isAscii); };
        coding->setIsPythonMode(true);
    }

    // Sets the script's state and the terminal text together, since the walk reads the text while
    // the script answers from its state. Two lines of numbers stand for a running program;
    // "silent" leaves the terminal as it was.
    void startAt(const QString &state)
    {
        prompt = state;
        if (state == QLatin1String("running"))
            coding->setTerminalText(QStringLiteral("12\r\n13\r\n"));
        else if (state != QLatin1String("silent"))
            coding->setTerminalText(QStringLiteral("\r\n") + state + QLatin1Char(' '));
    }

    void useBluetoothWithAcknowledgements()
    {
        device->setDevice(QStringLiteral("device"), QStringLiteral("Velmora"), QStringLiteral("BLE"));
        DeviceStatus status;
        status.firmwareVersion = QStringLiteral("1.06");
        device->setDeviceStatus(status);
        acknowledge = true;
    }

    // Takes one write. The acknowledgement is decided first and does not depend on the shell, so
    // even a silent shell can acknowledge. Characters are collected until Enter; other writes are
    // compared as lower-case hex keys, and a key with no meaning in the current state prints
    // nothing.
    void onKey(const QString &text, bool isAscii)
    {
        // This is a substring test: a write that contains the text anywhere goes without an
        // acknowledgement.
        if (acknowledge && !(isAscii ? text : text.toLower()).contains(unacknowledged)) {
            // The device echoes the message number of a coding message.
            scheduler->after(5, [this] {
                // The counter is read when the callback runs, 5 ms after the write, not at the
                // write itself. It becomes four hex digits: 18 gives "0012".
                const QString number =
                    QString::number(CodingController::to().codingCounter.value(), 16).rightJustified(4, QLatin1Char('0'));
                parser->pushBuffer(QStringLiteral("2e6935") + number + QStringLiteral("00"));
            });
        }
        if (isAscii) {
            line += text;
            return;
        }
        const QString key = text.toLower();
        if (prompt == QLatin1String("silent"))
            return;
        if (key == QLatin1String("0d")) {
            // Enter takes the collected line and empties it in one step, so the next command
            // starts clean. Commands the script does not know, such as "import velmora", just
            // bring the same prompt again, and a running program prints nothing.
            const QString command = std::exchange(line, QString());
            if (prompt == QLatin1String("msh >") && command == QLatin1String("python"))
                show(QStringLiteral(">>>"));
            else if (prompt == QLatin1String(">>>") && command == QLatin1String("velmora.python_exit()"))
                show(QStringLiteral("msh >"));
            else if (prompt != QLatin1String("running"))
                show(prompt);
        } else if (key == QLatin1String("03") && (prompt == QLatin1String("===") || prompt == QLatin1String("running"))) {
            // Ctrl-C leaves paste mode or a running program. At ">>>" or "msh >" it prints
            // nothing, so a walk that needs a fresh prompt there must send Enter.
            show(QStringLiteral(">>>"));
        } else if (key == QLatin1String("04") && prompt == QLatin1String(">>>")) {
            show(QStringLiteral("msh >"));
        } else if (key == QLatin1String("05") && prompt == QLatin1String(">>>")) {
            show(QStringLiteral("==="));
        }
    }

    // The state changes at once but the text follows 20 ms later, so a key written in between
    // already meets the new state.
    void show(const QString &next)
    {
        prompt = next;
        // The terminal text is read inside the callback, so the prompt is added to what the
        // terminal holds then.
        scheduler->after(20, [this, next] { coding->setTerminalText(coding->terminalText() + "\r\n" + next + " "); });
    }

    // Drops a write equal to the one before it, so resends do not count: "03", "03", "0d" becomes
    // "03", "0d". Enter is exempt, and repeated Enters stay visible.
    QStringList sent(RecordingLink &link)
    {
        QStringList out;
        for (const auto &text : takeWritten(link))
            if (out.isEmpty() || out.last() != text || text == QLatin1String("0d"))
                out.append(text);
        return out;
    }

    // Holds the shell's state: a prompt as printed, or "running" or "silent", which print none.
    QString prompt;
    QString line;
    bool acknowledge = false;
    // The default matches none of the writes the tests expect, so with acknowledge set they are
    // all answered.
    QString unacknowledged = QStringLiteral("never");
};

TEST_F(ShellTest, TimedStopFromARunningProgram)
{
    startAt(QStringLiteral("running"));
    coding->setIsInsertedCode(true);
    coding->setIsRunning(true);
    CodingViewHeader::stopPythonMode();
    EXPECT_TRUE(coding->stopInAction());
    scheduler->advance(5000);
    // Enter gets no answer from the running program, so Ctrl-C follows and gives ">>>", then
    // Ctrl-D gives "msh >". Python is then started afresh to call the exit function.
    EXPECT_EQ(takeWritten(), (QStringList{"0d", "03", "04", "python", "0d", "import velmora", "0d",
                                          "velmora.python_exit()", "0d"}));
    EXPECT_FALSE(coding->stopInAction());
    EXPECT_FALSE(coding->isPythonMode());
    EXPECT_FALSE(coding->isRunning());
    EXPECT_FALSE(coding->isInsertedCode());
    EXPECT_TRUE(coding->terminalText().isEmpty());
    EXPECT_TRUE(CodingController::to().lastTerminalStatus.isEmpty());
}

TEST_F(ShellTest, TimedStopWaitsOneAndAHalfSecondsBeforeTheReset)
{
    startAt(QStringLiteral("msh >"));
    CodingViewHeader::stopPythonMode();
    // Enter (500 ms), then "python", "import velmora" and the exit, each typed (550 ms).
    scheduler->advance(500 + 3 * 550 + 1499);
    EXPECT_TRUE(coding->isPythonMode());
    scheduler->advance(1);
    EXPECT_FALSE(coding->isPythonMode());
}

TEST_F(ShellTest, TimedStopOfASilentDeviceLeavesStopAvailable)
{
    startAt(QStringLiteral("silent"));
    CodingViewHeader::stopPythonMode();
    scheduler->advance(5000);
    EXPECT_EQ(takeWritten(), (QStringList{"0d", "03"}));
    EXPECT_FALSE(coding->stopInAction());
    // The stop gave up, so Python mode must stay on; only the in-progress flag is cleared.
    EXPECT_TRUE(coding->isPythonMode());
}

TEST_F(ShellTest, TimedStopThatNeverReachesTheShellPrompt)
{
    startAt(QStringLiteral(">>>"));
    usb.onWrite = [this](const QString &text, bool isAscii) {
        if (text.toLower() != QLatin1String("04")) // Ctrl-D goes unheard
            onKey(text, isAscii);
    };
    CodingViewHeader::stopPythonMode();
    scheduler->advance(5000);
    // Enter shows ">>>", Ctrl-D is tried twice without effect, and the walk ends there without
    // typing "python" at the wrong prompt.
    EXPECT_EQ(takeWritten(), (QStringList{"0d", "04", "04"}));
    EXPECT_FALSE(coding->stopInAction());
    EXPECT_TRUE(coding->isPythonMode());
}

TEST_F(ShellTest, AcknowledgedStopFromThePythonPrompt)
{
    useBluetoothWithAcknowledgements();
    startAt(QStringLiteral(">>>"));
    CodingViewHeader::stopPythonMode_v2();
    scheduler->advance(8000);
    // Ctrl-C prints nothing at ">>>", so its acknowledgement is what lets the walk go on; the
    // Enter after it brings the prompt.
    EXPECT_EQ(sent(ble), (QStringList{"03", "0d", "04", "python", "0d", "import velmora", "0d", "velmora.python_exit()",
                                      "0d"}));
    EXPECT_FALSE(coding->isPythonMode());
    EXPECT_FALSE(coding->stopInAction());
}

TEST_F(ShellTest, AcknowledgedStopEndsWithoutAnAcknowledgement)
{
    useBluetoothWithAcknowledgements();
    unacknowledged = QStringLiteral("03");
    startAt(QStringLiteral(">>>"));
    CodingViewHeader::stopPythonMode_v2();
    scheduler->advance(1299);
    EXPECT_TRUE(coding->stopInAction());
    // The wait for an acknowledgement lasts 1300 ms: still under way at 1299, ended one
    // millisecond later.
    scheduler->advance(1);
    EXPECT_FALSE(coding->stopInAction());
    scheduler->advance(5000);
    // Resent by the response timer, which then sends a plain Enter.
    EXPECT_EQ(sent(ble), (QStringList{"03", "0d"}));
    EXPECT_TRUE(coding->isPythonMode());
}

// Play while a status request's reply is lost: the acknowledged key waits its
// turn, and its acknowledgement's time counts from its write, so the
// acknowledgement 5 ms after it counts.
TEST_F(ShellTest, AnAcknowledgementCountsFromTheWriteOfItsMessage)
{
    useBluetoothWithAcknowledgements();
    // The device reports that its rule stopped; the application asks for its
    // status then, and that request is never answered.
    const QString status = Command::frame(Command::GET_STATUS).toLower();
    // Set before the report is pushed, because the status request is written in response to it.
    unacknowledged = status;
    parser->pushBuffer(withCs(QStringLiteral("2e696b")));
    // Makes sure the request really is pending; otherwise the key would have nothing to wait
    // behind.
    ASSERT_TRUE(takeWritten(ble).contains(status));
    CodingViewHeader::play_v2();
    // The first write and each resend get one full timer period before the request is given up.
    const int givenUp = (ResponseTimer::kMaxResends + 1) * Helpers::kDefaultResponseTimerMs;
    scheduler->advance(givenUp - 1);
    EXPECT_FALSE(takeWritten(ble).contains("04")) << "the key waits behind the status request";
    // One millisecond ends the request's wait, five more bring the key's acknowledgement, and four
    // are to spare.
    scheduler->advance(10);
    EXPECT_TRUE(takeWritten(ble).contains("04"));
    EXPECT_TRUE(coding->isRunning());
}

class UploadTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        QObject::connect(coding, &CodingController::changed, [this] {
            // The signal also fires for other changes, so a percentage is recorded only when it
            // differs from the last one.
            if (percents.isEmpty() || percents.last() != coding->uploadPercent())
                percents.append(coding->uploadPercent());
        });
    }
    static QString program(int lines)
    {
        QStringList text;
        for (int i = 1; i <= lines; ++i)
            text.append(QStringLiteral("print(%1)").arg(i));
        return text.join(QLatin1Char('\n'));
    }
    // The writes expected for program(lines): each line as characters, followed by its own Enter.
    static QStringList pasted(int lines)
    {
        QStringList out;
        for (int i = 1; i <= lines; ++i)
            out << QStringLiteral("print(%1)").arg(i) << QStringLiteral("0d");
        return out;
    }
    QList<int> percents;
};

TEST_F(UploadTest, TimedUploadFromTheShellPrompt)
{
    startAt(QStringLiteral("msh >"));
    CodingViewHeader::uploadCoding(program(10));
    scheduler->advance(10000);
    EXPECT_EQ(takeWritten(), QStringList({"0d", "python", "0d", "05"}) + pasted(10));
    EXPECT_EQ(percents, (QList<int>{-1, 0, 50, 75, 77, 80, 82, 85, 87, 90, 92, 95, 97, 100, -1}));
    EXPECT_TRUE(coding->isInsertedCode());
    // The upload ends in paste mode without sending Ctrl-D, so the program is inserted but not
    // started.
    EXPECT_FALSE(coding->isRunning());
    EXPECT_TRUE(coding->isPythonMode());
}

TEST_F(UploadTest, TimedUploadEndsWhenTheShellPromptNeverComes)
{
    startAt(QStringLiteral(">>>"));
    usb.onWrite = [this](const QString &text, bool isAscii) {
        if (text.toLower() != QLatin1String("04"))
            onKey(text, isAscii);
    };
    CodingViewHeader::uploadCoding(program(3));
    scheduler->advance(10000);
    EXPECT_EQ(takeWritten(), (QStringList{"0d", "04", "04"}));
    EXPECT_EQ(coding->uploadPercent(), -1);
    EXPECT_FALSE(coding->isInsertedCode());
}

TEST_F(UploadTest, SilentShellIsAskedToStartPython)
{
    startAt(QStringLiteral("silent"));
    usb.onWrite = [this](const QString &text, bool isAscii) {
        onKey(text, isAscii);
        if (text.startsWith(QLatin1String("471434")))
            answerSoon();
    };
    CodingViewHeader::uploadCoding(program(4));
    scheduler->advance(10000);
    EXPECT_EQ(takeWritten(), (QStringList{"0d", "0d", "03", "03", withCs("471434")}));
    // The upload is now parked in a one-shot handler and goes on when the device reports that
    // Python runs.
    EXPECT_EQ(MyApp::to().eventHandlerRunPython.handlerCount(), 1u);

    // The device reports status event "34": its shell now answers at ">>>".
    prompt = QStringLiteral(">>>");
    MyApp::to().eventHandlerRunPython.raise();
    scheduler->advance(10000);
    EXPECT_TRUE(MyApp::to().eventHandlerRunPython.isEmpty());
    EXPECT_EQ(takeWritten(), QStringList({"0d", "04", "python", "0d", "05"}) + pasted(4));
    ASSERT_GE(percents.size(), 2);
    // The last entry is the -1 that closes the upload, so the final percentage is the one before
    // it.
    EXPECT_EQ(percents[percents.size() - 2], 100); // total: 4 lines + 100
    EXPECT_TRUE(coding->isInsertedCode());
}

TEST_F(UploadTest, AcknowledgedUploadEndsWithoutTheAcknowledgementOfPasteMode)
{
    useBluetoothWithAcknowledgements();
    unacknowledged = QStringLiteral("05");
    startAt(QStringLiteral("msh >"));
    CodingViewHeader::uploadCoding_v2(program(2));
    scheduler->advance(10000);
    // The closing "0d" is the response timer's plain Enter after its resends, not a pasted line.
    EXPECT_EQ(sent(ble), (QStringList{"0d", "python", "0d", "05", "0d"}));
    EXPECT_EQ(coding->uploadPercent(), -1);
    EXPECT_FALSE(coding->isInsertedCode());

    unacknowledged = QStringLiteral("never");
    // The script obeyed the unacknowledged Ctrl-E and sits in paste mode, so it is put back to the
    // shell prompt before the second upload.
    startAt(QStringLiteral("msh >"));
    CodingViewHeader::uploadCoding_v2(program(2));
    scheduler->advance(10000);
    EXPECT_EQ(sent(ble), QStringList({"0d", "python", "0d", "05"}) + pasted(2));
    EXPECT_TRUE(coding->isInsertedCode());
}

TEST_F(ShellTest, PlayRunsTheProgramOnlyWhenAcknowledged)
{
    useBluetoothWithAcknowledgements();
    unacknowledged = QStringLiteral("04");
    CodingViewHeader::play_v2();
    // The whole acknowledgement wait passes, so the first play has ended without marking the
    // program as running.
    scheduler->advance(1300);
    EXPECT_FALSE(coding->isRunning());
    unacknowledged = QStringLiteral("never");
    CodingViewHeader::play_v2();
    // The repeat waits its turn: the first key's next resend (at 1600 ms) is
    // acknowledged, then the repeat goes and is acknowledged in its turn.
    scheduler->advance(299);
    EXPECT_FALSE(coding->isRunning());
    scheduler->advance(101);
    EXPECT_TRUE(coding->isRunning());

    coding->setIsRunning(false);
    // The timed play waits for no acknowledgement: the program counts as running at once, without
    // advancing the scheduler.
    CodingViewHeader::play();
    EXPECT_TRUE(coding->isRunning());
}

} // namespace
} // namespace brenlow::test
