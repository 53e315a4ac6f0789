// Upload, Play and Stop against the simulator's shell, in virtual time: the
// timed walks over USB, the acknowledged ones over Bluetooth.

#include "ShellSimFixture.h"

#include "protocol/SenderParser.h"
#include "settings/Translations.h"

#include <QStringDecoder>

#include <algorithm>

namespace brenlow::test {
namespace {

using State = devsim::ShellSubsystem::State;

// Ten lines, one with a backslash and n inside a string literal, one with
// characters above U+00FF (which the device reads as UTF-8).
const QStringList kProgram = {
    QStringLiteral("import velmora"),
    QStringLiteral("n = 0"),
    QStringLiteral("while n < 3:"),
    QStringLiteral("    n = n + 1"),
    QStringLiteral("    print(n)"),
    QStringLiteral("print(\"a\\nb\")"),
    QString::fromUtf8("# \u0142 \u05e9\u05dc\u05d5\u05dd"),
    QStringLiteral("x = 1"),
    QStringLiteral("y = 2"),
    QStringLiteral("print(x + y)"),
};

// The keys of the lines: each line, then Enter.
QStringList pastedKeys()
{
    QStringList keys;
    for (const QString &line : kProgram)
        keys << line << QStringLiteral("0d");
    return keys;
}

// The lines the device's Python reads (as UTF-8) from the last paste; over
// Bluetooth each line's own carriage return leaves an empty line after it.
QStringList linesRead(const devsim::ShellSubsystem &shell, bool skipEmpty)
{
    QStringList lines;
    for (const QByteArray &line : shell.pastedLines())
        if (!skipEmpty || !line.isEmpty())
            lines << QString::fromUtf8(line);
    return lines;
}

// The header's upload and Stop in each variant: timed over USB, acknowledged
// over Bluetooth.
void uploadAs(Variant variant, const QString &program = kProgram.join(QLatin1Char('\n')))
{
    if (variant == Variant::Timed)
        CodingViewHeader::uploadCoding(program);
    else
        CodingViewHeader::uploadCoding_v2(program);
}

void stopAs(Variant variant)
{
    if (variant == Variant::Timed)
        CodingViewHeader::stopPythonMode();
    else
        CodingViewHeader::stopPythonMode_v2();
}

std::string variantName(const ::testing::TestParamInfo<Variant> &info)
{
    return info.param == Variant::Timed ? "Timed" : "Acknowledged";
}

// The percentages of the ten lines after the walk: progress p of total t.
QList<int> linePercents(int walked, int total)
{
    QList<int> out;
    for (int i = 1; i <= 10; ++i)
        out << (walked + i) * 100 / total;
    return out;
}

struct WalkCase {
    const char *start;
    Variant variant;
    QStringList walkKeys;  // before Ctrl-E
    QList<int> walkPercents; // before the lines
    int walked;            // progress at Ctrl-E
    int total;
    QStringList stopKeys;
};

void PrintTo(const WalkCase &c, std::ostream *os)
{
    *os << c.start << (c.variant == Variant::Timed ? " timed" : " acknowledged");
}

const QString kRunPython = *SenderParser::withChecksum(QStringLiteral("471434"));
const QStringList kTimedStop = {"0d", "03", "04", "python", "0d", "import velmora", "0d", "velmora.python_exit()", "0d"};
const QStringList kAcknowledgedStop = {"03", "0d", "04", "python", "0d", "import velmora", "0d",
                                       "velmora.python_exit()", "0d"};

std::vector<WalkCase> walkCases()
{
    std::vector<WalkCase> cases;
    for (Variant v : {Variant::Timed, Variant::Acknowledged}) {
        const QStringList stop = v == Variant::Timed ? kTimedStop : kAcknowledgedStop;
        cases.push_back({"silent", v, {"0d", "0d", "03", "03", kRunPython, "0d", "04", "python", "0d"},
                         {0, 18, 27, 36, 45, 54, 63, 72, 81, 90}, 100, 110, stop});
        cases.push_back({"msh >", v, {"0d", "python", "0d"}, {0, 50, 75}, 30, 40, stop});
        cases.push_back({">>>", v, {"0d", "04", "python", "0d"}, {0, 33, 50, 66, 83}, 50, 60, stop});
        cases.push_back({"===", v, {"0d", "03"}, {0, 50, 75}, 30, 40, stop});
        cases.push_back({"Running code", v, {"0d", "03", "04", "python", "0d"}, {0, 25, 37, 50, 62, 75, 87}, 70, 80,
                         stop});
    }
    return cases;
}

class Walks : public ShellSimFixture, public ::testing::WithParamInterface<WalkCase> {
protected:
    void SetUp() override
    {
        start(GetParam().variant);
        QObject::connect(coding, &CodingController::changed, [this] {
            if (coding->uploadPercent() != lastPercent)
                percents.append(lastPercent = coding->uploadPercent());
        });
    }
    bool timed() const { return GetParam().variant == Variant::Timed; }
    QList<int> percents;
    int lastPercent = -1;
};

TEST_P(Walks, UploadPlayAndStopFromEachShellState)
{
    const WalkCase &c = GetParam();
    startAt(QString::fromLatin1(c.start));
    // Somebody else waiting for the shell to start keeps waiting.
    bool otherWaitRan = false;
    const auto otherWait = MyApp::to().eventHandlerRunPython.subscribe([&](const EventArgs &) { otherWaitRan = true; });

    uploadAs(c.variant);
    scheduler->advance(15000);

    EXPECT_EQ(takeKeys(), c.walkKeys + QStringList{"05"} + pastedKeys());
    EXPECT_EQ(percents, c.walkPercents + linePercents(c.walked, c.total) + QList<int>{-1});
    EXPECT_TRUE(coding->isInsertedCode());
    EXPECT_FALSE(coding->isRunning());
    EXPECT_TRUE(coding->isPythonMode());
    EXPECT_EQ(shell().state(), State::Paste);
    EXPECT_EQ(linesRead(shell(), !timed()), kProgram);
    EXPECT_TRUE(MyApp::to().eventHandlerRunPython.isSubscribed(otherWait));
    EXPECT_EQ(otherWaitRan, QLatin1String(c.start) == QLatin1String("silent"));
    MyApp::to().eventHandlerRunPython.remove(otherWait);

    if (timed())
        CodingViewHeader::play();
    else
        CodingViewHeader::play_v2();
    scheduler->advance(3000);
    EXPECT_EQ(takeKeys(), QStringList{"04"});
    EXPECT_TRUE(coding->isRunning());
    EXPECT_EQ(shell().state(), State::Running);
    EXPECT_EQ(coding->terminalStatus(), "Running code");

    stopAs(c.variant);
    EXPECT_TRUE(coding->stopInAction());
    scheduler->advance(15000);
    EXPECT_EQ(takeKeys(), c.stopKeys);
    EXPECT_EQ(shell().state(), State::Off);
    EXPECT_FALSE(coding->stopInAction());
    EXPECT_FALSE(coding->isPythonMode());
    EXPECT_FALSE(coding->isRunning());
    EXPECT_FALSE(coding->isInsertedCode());
    EXPECT_TRUE(coding->terminalText().isEmpty());
    EXPECT_TRUE(coding->terminalStatus().isEmpty());
    EXPECT_EQ(coding->uploadPercent(), -1);
}

INSTANTIATE_TEST_SUITE_P(ShellStarts, Walks, ::testing::ValuesIn(walkCases()),
                         [](const ::testing::TestParamInfo<WalkCase> &info) {
                             std::string name = info.param.variant == Variant::Timed ? "Timed_" : "Acknowledged_";
                             for (const char *p = info.param.start; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p)))
                                     name += *p;
                             if (name.back() == '_')
                                 name += info.param.start[0] == '>' ? "Python" : "Paste";
                             return name;
                         });

class StopDuringPaste : public ShellSimFixture, public ::testing::WithParamInterface<Variant> {};

// A Stop pressed while the lines go out ends the paste at its next line: no
// later line reaches the shell, where it would run as a statement of its own.
TEST_P(StopDuringPaste, EndsThePasteAtTheNextLine)
{
    start(GetParam());
    startAt(QStringLiteral("msh >"));
    uploadAs(GetParam());
    // Wait until three lines have reached paste mode.
    auto linesIn = [this] {
        int n = 0;
        for (const QByteArray &line : shell().pastedLines())
            n += line.isEmpty() ? 0 : 1;
        return n;
    };
    while (linesIn() < 3 && scheduler->runNext()) {
    }
    ASSERT_EQ(linesIn(), 3);
    stopAs(GetParam());
    scheduler->advance(20000);

    EXPECT_EQ(coding->uploadPercent(), -1);
    EXPECT_FALSE(coding->isInsertedCode());
    const QStringList keys = takeKeys();
    EXPECT_FALSE(keys.contains(kProgram[4])) << keys.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(shell().state(), State::Off);
    EXPECT_FALSE(coding->isPythonMode());
}

INSTANTIATE_TEST_SUITE_P(Variants, StopDuringPaste, ::testing::Values(Variant::Timed, Variant::Acknowledged),
                         variantName);

class LinkEndedByTheUser : public ShellSimFixture, public ::testing::WithParamInterface<Variant> {};

// The user ends the link while the lines go out (the header's USB button,
// the device tapped in the Bluetooth list): the shell is handed back as Stop
// takes it before the link may close. Paste mode is left, nothing of the
// program runs, the device's Python is left and every flag is idle; a stop
// already under way is let finish; with the shell at rest nothing waits.
TEST_P(LinkEndedByTheUser, HandsTheShellBackFirst)
{
    start(GetParam());
    bool handedBack = false;
    auto handBack = [&handedBack]() -> QCoro::Task<> {
        co_await CodingViewHeader::handShellBack();
        handedBack = true;
    };
    handBack();
    EXPECT_TRUE(handedBack) << "the shell at rest kept the link";

    startAt(QStringLiteral("msh >"));
    uploadAs(GetParam());
    auto linesIn = [this] {
        int n = 0;
        for (const QByteArray &line : shell().pastedLines())
            n += line.isEmpty() ? 0 : 1;
        return n;
    };
    while (linesIn() < 3 && scheduler->runNext()) {
    }
    ASSERT_EQ(linesIn(), 3);
    handedBack = false;
    handBack();
    EXPECT_FALSE(handedBack);
    // A second end meanwhile (the Bluetooth list's) waits for the same stop.
    bool secondBack = false;
    auto second = [&secondBack]() -> QCoro::Task<> {
        co_await CodingViewHeader::handShellBack();
        secondBack = true;
    };
    second();
    while (!handedBack && scheduler->runNext()) {
    }
    ASSERT_TRUE(handedBack);
    EXPECT_EQ(shell().state(), State::Off);
    EXPECT_EQ(shell().programsRun(), 0);
    EXPECT_FALSE(takeKeys().contains(kProgram[4]));
    EXPECT_EQ(coding->uploadPercent(), -1);
    EXPECT_FALSE(coding->isInsertedCode());
    EXPECT_FALSE(coding->isPythonMode());
    EXPECT_FALSE(coding->stopInAction());
    scheduler->advance(CodingViewHeader::kStopPollMs);
    EXPECT_TRUE(secondBack);
}

INSTANTIATE_TEST_SUITE_P(Variants, LinkEndedByTheUser, ::testing::Values(Variant::Timed, Variant::Acknowledged),
                         variantName);

class StopDuringTheWalk : public ShellSimFixture, public ::testing::WithParamInterface<Variant> {};

// A Stop pressed while the upload walks to the prompt takes the shell over:
// the upload ends there (no paste mode, no line), and the stop leaves the
// device's Python with every flag back to idle.
TEST_P(StopDuringTheWalk, EndsTheUploadBeforePasteMode)
{
    start(GetParam());
    startAt(QStringLiteral(">>>"));
    uploadAs(GetParam());
    QStringList keys;
    while (!(keys += takeKeys()).contains(QStringLiteral("04")) && scheduler->runNext()) {
    }
    ASSERT_TRUE(keys.contains(QStringLiteral("04")));
    stopAs(GetParam());
    EXPECT_EQ(coding->uploadPercent(), -1);
    scheduler->advance(20000);

    keys = takeKeys();
    EXPECT_FALSE(keys.contains(QStringLiteral("05"))) << keys.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(coding->uploadPercent(), -1);
    EXPECT_FALSE(coding->isInsertedCode());
    EXPECT_FALSE(coding->isPythonMode());
    EXPECT_FALSE(coding->stopInAction());
    EXPECT_TRUE(shell().pastedLines().isEmpty());
    EXPECT_EQ(shell().state(), State::Off);
}

INSTANTIATE_TEST_SUITE_P(Variants, StopDuringTheWalk, ::testing::Values(Variant::Timed, Variant::Acknowledged),
                         variantName);

class StopWhileTyping : public ShellSimFixture, public ::testing::WithParamInterface<Variant> {};

// A Stop pressed just after the upload typed "python" at "msh >", before its
// Enter (over Bluetooth, while the text waits for its acknowledgement): the
// upload's Enter never goes, so the device gets the stop's keys alone.
TEST_P(StopWhileTyping, LeavesTheShellToTheStopAlone)
{
    start(GetParam());
    startAt(QStringLiteral("msh >"));
    const bool timed = GetParam() == Variant::Timed;
    uploadAs(GetParam());
    QStringList keys;
    while (!(keys += takeKeys()).contains(QStringLiteral("python")) && scheduler->runNext()) {
    }
    ASSERT_EQ(keys, (QStringList{"0d", "python"}));
    stopAs(GetParam());
    scheduler->advance(20000);

    // Over USB the stop's Enter ends the typed line; a coding message carries
    // its own carriage return, so the device is at ">>>" either way.
    const QStringList fromPython = {"04", "python", "0d", "import velmora", "0d", "velmora.python_exit()", "0d"};
    const QStringList stop = (timed ? QStringList{"0d"} : QStringList{"03", "0d"}) + fromPython;
    EXPECT_EQ(takeKeys(), stop);
    EXPECT_EQ(coding->uploadPercent(), -1);
    EXPECT_FALSE(coding->isInsertedCode());
    EXPECT_FALSE(coding->stopInAction());
    EXPECT_EQ(shell().state(), State::Off);
}

INSTANTIATE_TEST_SUITE_P(Variants, StopWhileTyping, ::testing::Values(Variant::Timed, Variant::Acknowledged),
                         variantName);

enum class LossPoint { WakingTheShell, WalkingToThePrompt, Pasting };

struct LossCase {
    Variant variant;
    LossPoint point;
};

class LinkLostDuringUpload : public ShellSimFixture, public ::testing::WithParamInterface<LossCase> {};

// The device goes while the upload walks to the prompt or pastes: the
// percentage is back at -1 at once and the walk sets it no more, nothing of it
// reaches the device once it is back, and a new upload from the same shell
// state walks and pastes exactly as on a fresh link.
TEST_P(LinkLostDuringUpload, EndsTheWalkAndUploadWorksOnTheNextLink)
{
    const LossCase c = GetParam();
    start(c.variant);
    const char *from = c.point == LossPoint::WakingTheShell       ? "silent"
                       : c.point == LossPoint::WalkingToThePrompt ? ">>>"
                                                                  : "msh >";
    startAt(QString::fromLatin1(from));
    const QString program = kProgram.join(QLatin1Char('\n'));
    const auto upload = [&] { uploadAs(c.variant, program); };
    upload();
    // The walk's first Ctrl-C after the silent shell's Enter, its first Ctrl-D
    // from ">>>", or three lines in paste mode.
    QStringList keys;
    const auto reached = [&] {
        keys += takeKeys();
        if (c.point == LossPoint::Pasting)
            return shell().pastedLines().size() >= 3;
        return keys.contains(c.point == LossPoint::WakingTheShell ? QStringLiteral("03") : QStringLiteral("04"));
    };
    while (!reached() && scheduler->runNext()) {
    }
    ASSERT_TRUE(reached()) << keys.join(QLatin1Char('|')).toStdString();
    ASSERT_GE(coding->uploadPercent(), 0);

    // Each new value of the percentage from here on.
    QList<int> percents;
    int shown = coding->uploadPercent();
    const QObject listening; // ends the connection before `percents` goes
    QObject::connect(coding, &CodingController::changed, &listening, [&] {
        if (coding->uploadPercent() != shown)
            percents.append(shown = coding->uploadPercent());
    });
    QStringList said;
    QObject::connect(coding, &CodingController::windowMessage, &listening,
                     [&](const QString &text) { said.append(text); });
    loseLink();
    EXPECT_EQ(coding->uploadPercent(), -1);
    // The window says it, and the header shows no prompt of the gone shell.
    EXPECT_EQ(said, QStringList{translate(QStringLiteral("Program_did_not_reach_the_device"))});
    EXPECT_TRUE(coding->terminalStatus().isEmpty()) << coding->terminalStatus().toStdString();
    EXPECT_TRUE(coding->lastTerminalStatus.isEmpty());
    scheduler->advance(30000);
    EXPECT_EQ(coding->uploadPercent(), -1);
    EXPECT_TRUE(std::all_of(percents.begin(), percents.end(), [](int p) { return p == -1; }))
        << "set after the link went: " << ::testing::PrintToString(percents);
    EXPECT_FALSE(coding->isInsertedCode());
    EXPECT_FALSE(coding->isRunning());
    EXPECT_FALSE(coding->stopInAction());

    // Upload again from the same shell state on the next link.
    reconnect();
    startAt(QString::fromLatin1(from));
    percents.clear();
    upload();
    scheduler->advance(30000);
    WalkCase expected{};
    for (const WalkCase &w : walkCases())
        if (w.variant == c.variant && QLatin1String(w.start) == QLatin1String(from))
            expected = w;
    EXPECT_EQ(takeKeys(), expected.walkKeys + QStringList{"05"} + pastedKeys());
    EXPECT_EQ(percents, expected.walkPercents + linePercents(expected.walked, expected.total) + QList<int>{-1});
    EXPECT_TRUE(coding->isInsertedCode());
    EXPECT_EQ(shell().state(), State::Paste);
}

std::vector<LossCase> lossCases()
{
    // Over Bluetooth a missing acknowledgement already ends the walk to the
    // prompt and the paste; the wait for the shell's start has none.
    return {{Variant::Timed, LossPoint::WakingTheShell},
            {Variant::Timed, LossPoint::WalkingToThePrompt},
            {Variant::Timed, LossPoint::Pasting},
            {Variant::Acknowledged, LossPoint::WakingTheShell}};
}

std::string lossName(const LossCase &c)
{
    const char *points[] = {"WakingTheShell", "WalkingToThePrompt", "Pasting"};
    return std::string(c.variant == Variant::Timed ? "Timed_" : "Acknowledged_") + points[int(c.point)];
}

INSTANTIATE_TEST_SUITE_P(LossPoints, LinkLostDuringUpload, ::testing::ValuesIn(lossCases()),
                         [](const ::testing::TestParamInfo<LossCase> &info) { return lossName(info.param); });

class ConnectedAgainWhileRunning : public ShellSimFixture, public ::testing::WithParamInterface<Variant> {};

// The link goes while the program Play started runs, and the same device,
// still running it, is connected again: what it prints shows the program
// running (so Play is not offered over it, and Stop is, over Bluetooth too,
// where the link's loss left the shell's mode), and Stop takes the shell back
// to idle. Nothing pasted over the old link is taken to be on the device.
TEST_P(ConnectedAgainWhileRunning, ShowsTheProgramRunningAndStopEndsIt)
{
    const Variant variant = GetParam();
    start(variant);
    startAt(QStringLiteral("msh >"));
    uploadAs(variant);
    scheduler->advance(30000);
    ASSERT_TRUE(coding->isInsertedCode());
    ASSERT_EQ(coding->insertedProgram(), kProgram.join(QLatin1Char('\n')));
    if (variant == Variant::Timed)
        CodingViewHeader::play();
    else
        CodingViewHeader::play_v2();
    scheduler->advance(1000);
    ASSERT_EQ(shell().state(), State::Running);
    ASSERT_TRUE(coding->isRunning());

    loseLink();
    EXPECT_FALSE(coding->isRunning());
    EXPECT_FALSE(coding->isInsertedCode());
    EXPECT_FALSE(coding->insertedProgram());
    reconnect();
    scheduler->advance(1000);
    EXPECT_EQ(coding->terminalStatus(), "Running code");
    EXPECT_TRUE(coding->isRunning());
    EXPECT_TRUE(coding->isPythonMode());
    EXPECT_FALSE(coding->isInsertedCode());

    takeKeys();
    stopAs(variant);
    scheduler->advance(30000);
    EXPECT_EQ(takeKeys(), variant == Variant::Timed ? kTimedStop : kAcknowledgedStop);
    EXPECT_EQ(shell().state(), State::Off);
    EXPECT_FALSE(coding->isRunning());
    EXPECT_FALSE(coding->isPythonMode());
    EXPECT_FALSE(coding->stopInAction());
}

INSTANTIATE_TEST_SUITE_P(Variants, ConnectedAgainWhileRunning,
                         ::testing::Values(Variant::Timed, Variant::Acknowledged), variantName);

class UnansweredShellStart : public ShellSimFixture, public ::testing::WithParamInterface<Variant> {};

// A silent shell asked to start Python whose device never reports it: the
// upload ends at -1 instead of waiting for ever, and its wait for the report
// goes with it; the next upload goes through once the device answers.
TEST_P(UnansweredShellStart, EndsTheUploadAndTheNextOneGoesThrough)
{
    start(GetParam());
    startAt(QStringLiteral("silent"));
    const auto upload = [&] { uploadAs(GetParam()); };
    sim().hold(quint8(Command::RUN_PYTHON), 0);
    upload();
    scheduler->advance(3000);
    EXPECT_GT(coding->uploadPercent(), 0);
    scheduler->advance(60000);
    EXPECT_EQ(coding->uploadPercent(), -1);
    EXPECT_TRUE(MyApp::to().eventHandlerRunPython.isEmpty());
    EXPECT_FALSE(coding->isInsertedCode());
    EXPECT_TRUE(shell().pastedLines().isEmpty());

    sim().releaseHolds();
    upload();
    scheduler->advance(30000);
    EXPECT_EQ(coding->uploadPercent(), -1);
    EXPECT_TRUE(coding->isInsertedCode());
    EXPECT_EQ(shell().state(), State::Paste);
}

INSTANTIATE_TEST_SUITE_P(Variants, UnansweredShellStart, ::testing::Values(Variant::Timed, Variant::Acknowledged),
                         variantName);

using AcknowledgedUpload = ShellSimFixture;

// The response timer resends an unacknowledged Ctrl-E with its number: one
// lost acknowledgement costs a resend, while a device that acknowledges none
// within 1300 ms ends the upload before any line.
TEST_F(AcknowledgedUpload, LostAcknowledgementsOfCtrlE)
{
    struct Case {
        int dropped;
        bool pasted;
    };
    for (const Case c : {Case{1, true}, Case{4, false}}) {
        SCOPED_TRACE(c.dropped);
        start(Variant::Acknowledged);
        startAt(QStringLiteral("msh >"));
        CodingViewHeader::uploadCoding_v2(kProgram.join(QLatin1Char('\n')));
        // Ctrl-E is written; it reaches the device on the next turn.
        while (!takeKeys().contains(QStringLiteral("05")) && scheduler->runNext()) {
        }
        ASSERT_EQ(shell().state(), State::Python);
        shell().dropAcknowledgements(c.dropped);
        scheduler->advance(15000);
        EXPECT_EQ(coding->uploadPercent(), -1);
        EXPECT_EQ(coding->isInsertedCode(), c.pasted);
        EXPECT_EQ(linesRead(shell(), true), c.pasted ? kProgram : QStringList());
        TearDown();
        scheduler = nullptr;
    }
}

// Lines longer than one coding message (247 bytes of text) go in pieces of
// whole characters, the carriage return after the last only: a line of 247
// bytes, one of 248 and a Hebrew comment whose 247th byte falls inside a
// letter all reach paste mode whole, and no message carries part of a
// character.
TEST_F(AcknowledgedUpload, LongLinesGoInPiecesOfWholeCharacters)
{
    start(Variant::Acknowledged);
    startAt(QStringLiteral("msh >"));
    const QStringList program = {
        QStringLiteral("x = 1"),
        QString(247, QLatin1Char('a')),
        QStringLiteral("y = '") + QString(242, QLatin1Char('b')) + QStringLiteral("'"),
        // 3 bytes, then 9 for each word: the 28th word's first letter takes bytes 247 and 248.
        QStringLiteral("# x") + QString::fromUtf8("\u05e9\u05dc\u05d5\u05dd ").repeated(40),
    };
    ASSERT_EQ(program[2].toUtf8().size(), 248);
    CodingViewHeader::uploadCoding_v2(program.join(QLatin1Char('\n')));
    scheduler->advance(30000);
    EXPECT_TRUE(coding->isInsertedCode());
    EXPECT_EQ(linesRead(shell(), true), program);
    int messages = 0;
    for (const auto &write : central->writes()) {
        const QByteArray bytes = Hex::decode(write.hex).value_or(QByteArray());
        if (!write.hex.startsWith(QLatin1String("471435")) || bytes.size() < 8)
            continue;
        ++messages;
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        [[maybe_unused]] const QString text = utf8.decode(bytes.mid(6, bytes.size() - 7));
        EXPECT_FALSE(utf8.hasError()) << write.hex.toStdString();
    }
    EXPECT_GT(messages, 0);
}

} // namespace
} // namespace brenlow::test
