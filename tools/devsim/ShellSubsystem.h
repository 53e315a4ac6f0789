#pragma once

#include "Subsystem.h"

#include "core/Scheduler.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

namespace brenlow::devsim {

// The device's command shell and its Python prompt, as far as the host's walks
// see them: prompts, echo, paste mode and a running program. Nothing typed is
// ever executed; a pasted program only decides whether it fails at once (a
// `raise` line, or an import of a module of desktop Python that the device's
// Python lacks, such as numbers) or runs, printing a reading every 100 ms
// until Ctrl-C.
//
// Off: silent. "msh >": "python" + Enter starts Python (">>>"). At ">>>":
// Ctrl-E enters paste mode ("=== "), Ctrl-D goes back to "msh >", "import velmora"
// answers with the prompt ("import numbers" with the device's error report),
// "velmora.python_exit()" switches the shell off. In
// paste mode each line is collected and echoed after "=== "; Ctrl-C leaves it
// (nothing runs), Ctrl-D runs the lines. The shell reads what it is sent as
// UTF-8, as the device's Python reads its source.
//
// Commands: RUN_PYTHON (0x34) starts Python on a silent shell and answers with
// the status event "34"; CODING_MESSAGE (0x35) is unwrapped, acknowledged with
// its message number, and its payload handed back to the device's input.
class ShellSubsystem final : public Subsystem {
public:
    enum class State { Off, Shell, Python, Paste, Running };

    static constexpr int kAnswerDelayMs = 10;
    static constexpr int kPrintPeriodMs = 100;
    static constexpr quint8 kRunPythonEvent = 0x34;

    // print: plain text to the host; input: the payload of a coding message,
    // which goes through the device's input as if typed or sent as a frame.
    ShellSubsystem(Scheduler &scheduler, std::function<void(const QByteArray &)> print,
                   std::function<void(QByteArrayView)> input);
    ~ShellSubsystem() override;

    std::vector<quint8> opcodes() const override;
    void handle(quint8 opcode, QByteArrayView payload, DeviceContext &device) override;

    // Bytes the host sent outside command frames.
    void type(QByteArrayView bytes);

    State state() const { return m_state; }
    // Puts the shell in a state at once, without printing (paste mode starts empty).
    void setState(State state);
    // The lines collected by the last paste mode, as the host sent them (the
    // device's Python reads them as UTF-8).
    const QList<QByteArray> &pastedLines() const { return m_pasted; }
    // The programs run from paste mode (Ctrl-D), failed ones included.
    int programsRun() const { return m_runs; }
    // The acknowledgements of the next n coding messages are not sent.
    void dropAcknowledgements(int n) { m_dropAcks = n; }
    // The next program run stops at once with a Python error report of `error`
    // ("NameError: name 'm' isn't defined") at line `line`, back at the prompt:
    // the device's answer to a program with a fault in it.
    void failNextRun(int line, const QByteArray &error) { m_nextFailure = std::make_pair(line, error); }
    int acknowledgementsToDrop() const { return m_dropAcks; }

    static QString stateName(State state);
    static std::optional<State> stateFromName(const QString &name);

private:
    void key(char c);
    void enter();
    void runStatement(const QByteArray &line);
    void runProgram();
    void interrupt();
    void print(const QByteArray &text);
    void flush();
    void stopProgram();
    // The Python error report of a `raise` line, ending at the prompt.
    static QByteArray raiseReport(const QByteArray &line, int lineNumber);
    // The error report of an import of a module the device's Python lacks;
    // empty for any other statement.
    static QByteArray importReport(const QByteArray &statement, int lineNumber);
    static QByteArray errorReport(const QByteArray &error, int lineNumber);

    Scheduler &m_scheduler;
    std::function<void(const QByteArray &)> m_print;
    std::function<void(QByteArrayView)> m_input;
    State m_state = State::Off;
    QByteArray m_line;
    QList<QByteArray> m_pasted;
    QByteArray m_output;
    Scheduler::TimerId m_flush = Scheduler::kNoTimer;
    Scheduler::TimerId m_program = Scheduler::kNoTimer;
    int m_printed = 0;
    int m_dropAcks = 0;
    int m_runs = 0;
    std::optional<std::pair<int, QByteArray>> m_nextFailure;
};

} // namespace brenlow::devsim
