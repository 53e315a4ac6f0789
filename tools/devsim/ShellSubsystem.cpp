/*
 * Imitates the device's text console: a command shell, a Python prompt, a paste mode and a running
 * program. Typed bytes pass through key(), whose meaning depends on m_state, and finished lines go
 * through enter() to the shell, to runStatement() or into m_pasted, which runProgram() then
 * checks. No Python is executed: only raise and import lines are looked at, and a program that
 * passes them just prints readings until it is stopped. Output collects in print() and leaves
 * through one delayed flush(). State changes go through setState(), which also resets the line
 * buffer and the program timer.
 */
#include "ShellSubsystem.h"

#include "StatusSubsystem.h"

#include "protocol/SenderParser.h"

#include <QRegularExpression>

#include <algorithm>
#include <iterator>

namespace brenlow::devsim {

namespace {

constexpr char kCtrlC = 0x03;
constexpr char kCtrlD = 0x04;
constexpr char kCtrlE = 0x05;
constexpr char kLineFeed = 0x0a;
constexpr char kReturn = 0x0d;

const QByteArray kNewLine = QByteArrayLiteral("\r\n");
const QByteArray kShellPrompt = QByteArrayLiteral("msh >");
const QByteArray kPythonPrompt = QByteArrayLiteral(">>> ");
const QByteArray kPastePrompt = QByteArrayLiteral("=== ");

// Modules of desktop Python that the device's Python lacks: those a program
// written for desktop Python (or generated for it) is likeliest to import.
constexpr const char *kMissingModules[] = {
    "argparse", "bisect", "calendar", "contextlib", "csv", "ctypes", "dataclasses", "decimal", "difflib", "enum",
    "fractions", "getpass", "glob", "multiprocessing", "numbers", "pickle", "pprint", "queue", "secrets", "shutil",
    "signal", "sqlite3", "statistics", "subprocess", "tempfile", "textwrap", "threading", "timeit", "tkinter",
    "traceback", "turtle", "typing", "unicodedata", "urllib", "uuid", "warnings", "weakref", "webbrowser",
    "winsound", "zipfile",
};

// The first module of an import statement ("import a.b, c as d": a, then c;
// "from a.b import x": a) that the device's Python lacks, or nothing.
QByteArray missingModuleOf(const QByteArray &statement)
{
    // The name stops at the first dot, so "from a.b import x" yields a. Both keywords need white
    // space after them, so a call such as importlib.reload(x) is not taken for an import.
    static const QRegularExpression from(QStringLiteral(R"(^from\s+([A-Za-z_]\w*))"));
    static const QRegularExpression import(QStringLiteral(R"(^import\s+(.*)$)"));
    static const QRegularExpression name(QStringLiteral(R"(^\s*([A-Za-z_]\w*))"));
    const QString text = QString::fromUtf8(statement);
    QStringList modules;
    if (const auto match = from.match(text); match.hasMatch())
        modules << match.captured(1);
    else if (const auto match = import.match(text); match.hasMatch())
        for (const QString &part : match.captured(1).split(u','))
            if (const auto first = name.match(part); first.hasMatch())
                modules << first.captured(1);
    // Modules are tried in the order written: "import math, csv as c, glob" reports csv, since
    // math is not in the list.
    for (const QString &module : modules)
        if (std::any_of(std::begin(kMissingModules), std::end(kMissingModules),
                        [&module](const char *missing) { return module == QLatin1String(missing); }))
            return module.toUtf8();
    return {};
}

} // namespace

ShellSubsystem::ShellSubsystem(Scheduler &scheduler, std::function<void(const QByteArray &)> print,
                               std::function<void(QByteArrayView)> input)
    : m_scheduler(scheduler), m_print(std::move(print)), m_input(std::move(input))
{
}

ShellSubsystem::~ShellSubsystem()
{
    // Both callbacks capture this and must not fire once the object is gone.
    m_scheduler.cancel(m_flush);
    m_scheduler.cancel(m_program);
}

std::vector<quint8> ShellSubsystem::opcodes() const
{
    return {Command::RUN_PYTHON, Command::CODING_MESSAGE};
}

void ShellSubsystem::handle(quint8 opcode, QByteArrayView payload, DeviceContext &device)
{
    if (opcode == Command::RUN_PYTHON) {
        // Only a console that is off changes state; a paste or a running program goes on
        // undisturbed. No prompt is printed in either case.
        if (m_state == State::Off)
            setState(State::Python);
        DeviceState reported = device.state();
        reported.eventCode = kRunPythonEvent;
        device.reply(StatusSubsystem::kReplyOpcode, StatusSubsystem::payload(reported));
        return;
    }
    // Length byte, message number (two bytes), then what the host sent.
    if (payload.size() < 3)
        return;
    // Withholds the acknowledgement of as many messages as m_dropAcks counts. Their text is still
    // passed on below, as if only the answer had been lost.
    if (m_dropAcks > 0)
        --m_dropAcks;
    else
        device.reply(Command::CODING_MESSAGE, payload.sliced(1, 2));
    // Of a payload L 00 07 61 62 the reply carries 00 07 and the callback gets 61 62. A message of
    // just three bytes is acknowledged and passes nothing on.
    if (m_input && payload.size() > 3)
        m_input(payload.sliced(3));
}

void ShellSubsystem::setState(State state)
{
    // Stopping first means that leaving Running ends the printing, and entering it again does not
    // leave two timers going.
    stopProgram();
    m_state = state;
    // A half-typed line does not carry over into the next state. The pasted lines are cleared only
    // on entering Paste, because runProgram() and interrupt() still need them after it.
    m_line.clear();
    if (state == State::Paste)
        m_pasted.clear();
    if (state == State::Running) {
        m_printed = 0;
        m_program = m_scheduler.every(kPrintPeriodMs, [this] {
            // A reading with four decimals, one line each.
            ++m_printed;
            // Climbs in steps of 0.0625 and wraps every 64 lines: the first line is 20.0625, the
            // 63rd 23.9375 and the 64th 20.0000.
            print(QByteArray::number(20.0 + (m_printed % 64) * 0.0625, 'f', 4) + kNewLine);
        });
    }
}

void ShellSubsystem::stopProgram()
{
    m_scheduler.cancel(m_program);
    m_program = Scheduler::kNoTimer;
}

void ShellSubsystem::type(QByteArrayView bytes)
{
    for (char c : bytes)
        key(c);
}

void ShellSubsystem::key(char c)
{
    switch (m_state) {
    case State::Off:
        return;
    // A running program takes no input, so keys other than Ctrl-C are dropped without an echo.
    case State::Running:
        if (c == kCtrlC)
            interrupt();
        return;
    case State::Shell:
    case State::Python:
    case State::Paste:
        break;
    }
    switch (c) {
    case kReturn:
        enter();
        return;
    // Return alone ends a line. Ignoring the line feed keeps text with \r\n line ends from
    // producing an empty line after each real one.
    case kLineFeed:
        return;
    case kCtrlC:
        if (m_state == State::Paste) {
            // Leaves paste mode without running anything; the line being typed is discarded by
            // setState().
            setState(State::Python);
            print(kNewLine + kPythonPrompt);
        } else if (m_state == State::Python) {
            m_line.clear();
            print(kNewLine + kPythonPrompt);
        }
        return;
    case kCtrlD:
        if (m_state == State::Paste) {
            // A last line that was not closed with Return still belongs to the program. It has to
            // be added before runProgram() changes the state, which clears m_line.
            if (!m_line.isEmpty())
                m_pasted.append(std::exchange(m_line, QByteArray()));
            print(kNewLine);
            runProgram();
        } else if (m_state == State::Python) {
            setState(State::Shell);
            print(kNewLine + kShellPrompt);
        }
        return;
    case kCtrlE:
        if (m_state == State::Python) {
            setState(State::Paste);
            print(kNewLine + QByteArrayLiteral("paste mode; Ctrl-C to cancel, Ctrl-D to finish") + kNewLine +
                  kPastePrompt);
        }
        return;
    default:
        // The cast matters where char is signed: bytes from 0x80 up, as in UTF-8 text, would be
        // negative there and be dropped as control characters.
        if (quint8(c) < 0x20 && c != '\t')
            return;
        m_line.append(c);
        print(QByteArray(1, c));
    }
}

void ShellSubsystem::enter()
{
    // Takes the line and empties the buffer in one step, so the next key starts a new line
    // whichever branch follows.
    const QByteArray line = std::exchange(m_line, QByteArray());
    print(kNewLine);
    switch (m_state) {
    case State::Shell: {
        const QByteArray command = line.trimmed();
        if (command == "python") {
            setState(State::Python);
            print(kPythonPrompt);
        } else if (command.isEmpty()) {
            print(kShellPrompt);
        } else {
            print(command + QByteArrayLiteral(": command not found.") + kNewLine + kShellPrompt);
        }
        return;
    }
    case State::Python:
        runStatement(line);
        return;
    case State::Paste:
        // Stored untrimmed and even when empty, so that index + 1 stays the line number used in
        // error reports.
        m_pasted.append(line);
        print(kPastePrompt);
        return;
    case State::Off:
    case State::Running:
        return;
    }
}

void ShellSubsystem::runStatement(const QByteArray &line)
{
    const QByteArray statement = line.trimmed();
    if (statement == "velmora.python_exit()") {
        // No prompt follows, and from here on key() ignores what is typed until the state changes
        // again.
        setState(State::Off);
        return;
    }
    if (statement.startsWith("raise")) {
        print(raiseReport(statement, 1));
        return;
    }
    if (const QByteArray report = importReport(statement, 1); !report.isEmpty()) {
        print(report);
        return;
    }
    // Anything else (an import of the device's modules, an expression)
    // answers with the prompt.
    print(kPythonPrompt);
}

void ShellSubsystem::runProgram()
{
    ++m_runs;
    // A failure set in advance wins over whatever was pasted, and is used up by this run. The pair
    // holds the line number first and the error text second.
    if (auto failure = std::exchange(m_nextFailure, std::nullopt)) {
        setState(State::Python);
        print(errorReport(failure->second, failure->first));
        return;
    }
    // Lines are checked from the top and the first hit ends the run. Trimming makes an indented
    // raise count too, whatever condition stands above it.
    for (int i = 0; i < m_pasted.size(); ++i) {
        const QByteArray statement = m_pasted[i].trimmed();
        if (statement.startsWith("raise")) {
            // The state changes before the report is printed, because the report ends with the
            // Python prompt.
            setState(State::Python);
            print(raiseReport(statement, i + 1));
            return;
        }
        if (const QByteArray report = importReport(statement, i + 1); !report.isEmpty()) {
            setState(State::Python);
            print(report);
            return;
        }
    }
    // Nothing is printed at this point; the first reading follows one print period later.
    setState(State::Running);
}

void ShellSubsystem::interrupt()
{
    setState(State::Python);
    print(kNewLine + QByteArrayLiteral("Traceback (most recent call last):") + kNewLine +
          QByteArrayLiteral("  File \"<stdin>\", line ") + QByteArray::number(std::max<qsizetype>(1, m_pasted.size())) +
          QByteArrayLiteral(", in <module>") + kNewLine + QByteArrayLiteral("KeyboardInterrupt: ") + kNewLine +
          kPythonPrompt);
}

QByteArray ShellSubsystem::raiseReport(const QByteArray &line, int lineNumber)
{
    // "raise Name" or "raise Name(argument)": reported as "Name: argument".
    static const QRegularExpression raised(QStringLiteral(R"(^raise\s+([A-Za-z_]\w*)\s*(?:\((.*)\))?\s*$)"));
    // For raise ValueError('bad') the groups are ValueError and 'bad', giving "ValueError: bad";
    // empty brackets give the name alone. A line that does not fit the pattern, such as a bare
    // raise, is reported as RuntimeError.
    const auto match = raised.match(QString::fromUtf8(line));
    QByteArray error = QByteArrayLiteral("RuntimeError");
    if (match.hasMatch()) {
        error = match.captured(1).toUtf8();
        QString argument = match.captured(2).trimmed();
        // Strips one pair of matching quotes. The size check keeps a lone quote mark from counting
        // as both ends.
        if (argument.size() >= 2 && (argument.front() == u'\'' || argument.front() == u'"') &&
            argument.back() == argument.front())
            argument = argument.mid(1, argument.size() - 2);
        if (!argument.isEmpty())
            error += QByteArrayLiteral(": ") + argument.toUtf8();
    }
    return errorReport(error, lineNumber);
}

QByteArray ShellSubsystem::importReport(const QByteArray &statement, int lineNumber)
{
    const QByteArray module = missingModuleOf(statement);
    // An empty result tells the callers that nothing is missing and that they should carry on.
    if (module.isEmpty())
        return {};
    return errorReport(QByteArrayLiteral("ImportError: no module named '") + module + QByteArrayLiteral("'"), lineNumber);
}

QByteArray ShellSubsystem::errorReport(const QByteArray &error, int lineNumber)
{
    // The text already ends with the prompt, so callers print nothing after it.
    return QByteArrayLiteral("Traceback (most recent call last):") + kNewLine + QByteArrayLiteral("  File \"<stdin>\", line ") +
           QByteArray::number(lineNumber) + QByteArrayLiteral(", in <module>") + kNewLine + error + kNewLine +
           kPythonPrompt;
}

void ShellSubsystem::print(const QByteArray &text)
{
    // The shell answers a moment after the key, all that is due in one piece.
    m_output += text;
    // The delay runs from the first piece of text and is not restarted by later ones, so steady
    // typing cannot hold the output back.
    if (!m_scheduler.isActive(m_flush))
        m_flush = m_scheduler.after(kAnswerDelayMs, [this] { flush(); });
}

void ShellSubsystem::flush()
{
    m_flush = Scheduler::kNoTimer;
    // The buffer is emptied before the callback runs, so text printed from inside the callback
    // starts a new batch with its own timer.
    const QByteArray text = std::exchange(m_output, QByteArray());
    if (m_print && !text.isEmpty())
        m_print(text);
}

QString ShellSubsystem::stateName(State state)
{
    switch (state) {
    case State::Off:
        return QStringLiteral("off");
    case State::Shell:
        return QStringLiteral("msh");
    case State::Python:
        return QStringLiteral("python");
    case State::Paste:
        return QStringLiteral("paste");
    case State::Running:
        return QStringLiteral("running");
    }
    return QString();
}

std::optional<ShellSubsystem::State> ShellSubsystem::stateFromName(const QString &name)
{
    // Searches by stateName(), so the two directions cannot drift apart. The match is exact: "msh"
    // gives Shell, while "shell" or "MSH" gives nothing.
    for (State state : {State::Off, State::Shell, State::Python, State::Paste, State::Running})
        if (stateName(state) == name)
            return state;
    return std::nullopt;
}

} // namespace brenlow::devsim
