#include "CodingViewHeader.h"

#include "CodingController.h"

#include "core/Registry.h"
#include "core/Scheduler.h"
#include "device/SendPath.h"
#include "protocol/ResponseParser.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcShell, "brenlow.coding.shell")

namespace brenlow {

namespace {

const QString kShell = QStringLiteral("msh >");
const QString kPaste = QStringLiteral("===");
const QString kPython = QStringLiteral(">>>");
const QString kRunning = QStringLiteral("Running code");

bool plain(const QString &key) { return Helpers::writeValue(key, Helpers::kDefaultResponseTimerMs, false, false); }

QCoro::Task<bool> acknowledged(QString text, bool isAscii)
{
    Counter &counter = CodingController::codingCounter;
    const int target = counter.value() + 1;
    Helpers::writeValue(text, Helpers::kDefaultResponseTimerMs, isAscii, true);
    const bool answered = co_await counter.waitForCounterChange(target, Registry::get<Scheduler>());
    co_return answered;
}

// GCC 12 miscompiles a co_await inside a condition (the awaiting frame is
// resumed after it is gone), so every awaited step is bound to a local first:
// STEP_OR(step, what to do when it fails).
#define STEP_OR(step, onFailure)                                                                                     \
    do {                                                                                                               \
        const bool stepDone_ = co_await (step);                                                                        \
        if (!stepDone_)                                                                                                \
            onFailure;                                                                                                 \
    } while (false)

// The steps of the walks: pauses, the prompt, and the end states.
struct Walk {
    // Waits; false when the application has gone meanwhile (the walk then ends).
    static QCoro::Task<bool> pause(int ms)
    {
        auto *scheduler = Registry::find<Scheduler>();
        if (!scheduler)
            co_return false;
        co_await scheduler->delay(ms);
        co_return Registry::find<CodingController>() != nullptr;
    }
    static const QString &status() { return CodingController::lastTerminalStatus; }
    static bool at(const QString &prompt) { return status() == prompt; }

    static void clearBuffers()
    {
        if (auto *parser = Registry::find<ResponseParser>())
            parser->clearBuffer();
    }

    // The stop did not reach a prompt it needs: Stop stays available.
    static void failure(bool clear = true)
    {
        if (auto *coding = Registry::find<CodingController>())
            coding->clearStopInAction();
        if (clear)
            clearBuffers();
    }

    // Back to idle after the device has left Python.
    static QCoro::Task<> reset()
    {
        STEP_OR(pause(CodingViewHeader::delayBeforeReset), co_return);
        auto &coding = CodingController::to();
        coding.clearStopInAction();
        coding.setIsRunning(false);
        coding.setIsInsertedCode(false);
        coding.setIsPythonMode(false);
        coding.clearTerminal();
        clearBuffers();
    }

    // Text, 50 ms, Enter, 500 ms.
    static QCoro::Task<bool> type(QString text)
    {
        CodingViewHeader::sendAscii(text);
        STEP_OR(pause(CodingViewHeader::delayToEnter), co_return false);
        CodingViewHeader::sendEnter();
        const bool paused = co_await pause(CodingViewHeader::delayCommand);
        co_return paused;
    }

    // A key, then 500 ms.
    static QCoro::Task<bool> key(bool (*send)())
    {
        send();
        const bool paused = co_await pause(CodingViewHeader::delayCommand);
        co_return paused;
    }

    // The same with acknowledged writes; false when an acknowledgement is
    // missing (or the application has gone). With checkText false only the
    // Enter's acknowledgement counts.
    static QCoro::Task<bool> typeAck(QString text, bool checkText = true)
    {
        const bool textOk = co_await CodingViewHeader::sendAscii_handshake(text);
        STEP_OR(pause(CodingViewHeader::delayToEnter), co_return false);
        const bool enterOk = co_await CodingViewHeader::sendEnter_handshake();
        STEP_OR(pause(CodingViewHeader::delayCommand), co_return false);
        co_return (textOk || !checkText) && enterOk;
    }

    static QCoro::Task<bool> keyAck(QCoro::Task<bool> (*send)())
    {
        STEP_OR(send(), co_return false);
        const bool paused = co_await pause(CodingViewHeader::delayCommand);
        co_return paused;
    }
};

// What an acknowledged stop step ended with.
enum class Step { Ok, NoAck, WrongPrompt };

} // namespace

bool CodingViewHeader::sendEnter() { return plain(QStringLiteral("0D")); }
bool CodingViewHeader::sendCtrlC() { return plain(QStringLiteral("03")); }
bool CodingViewHeader::sendCtrlD() { return plain(QStringLiteral("04")); }
bool CodingViewHeader::sendCtrlE() { return plain(QStringLiteral("05")); }

bool CodingViewHeader::sendAscii(const QString &text)
{
    return Helpers::writeValue(text, Helpers::kDefaultResponseTimerMs, true, false);
}

QCoro::Task<bool> CodingViewHeader::sendEnter_handshake() { return acknowledged(QStringLiteral("0D"), false); }
QCoro::Task<bool> CodingViewHeader::sendCtrlC_handshake() { return acknowledged(QStringLiteral("03"), false); }
QCoro::Task<bool> CodingViewHeader::sendCtrlD_handshake() { return acknowledged(QStringLiteral("04"), false); }
QCoro::Task<bool> CodingViewHeader::sendCtrlE_handshake() { return acknowledged(QStringLiteral("05"), false); }
QCoro::Task<bool> CodingViewHeader::sendAscii_handshake(QString text) { return acknowledged(text, true); }

void CodingViewHeader::play()
{
    sendCtrlD();
    CodingController::to().setIsRunning(true);
    Walk::clearBuffers();
}

QCoro::Task<> CodingViewHeader::play_v2()
{
    STEP_OR(sendCtrlD_handshake(), co_return);
    if (auto *coding = Registry::find<CodingController>()) {
        coding->setIsRunning(true);
        Walk::clearBuffers();
    }
}

QCoro::Task<> CodingViewHeader::stopPythonMode()
{
    CodingController::to().setStopInAction();
    STEP_OR(Walk::key(&sendEnter), co_return);

    const QString start = Walk::status();
    if (start.isEmpty()) {
        STEP_OR(Walk::key(&sendCtrlC), co_return);
        if (Walk::status().isEmpty())
            Walk::failure();
        else
            co_await Walk::reset();
        co_return;
    }

    // From a prompt: C-c out of paste mode or a running program, C-d back to
    // the shell, then "python" to reach a fresh ">>>".
    if (start == kPaste || start == kRunning) {
        STEP_OR(Walk::key(&sendCtrlC), co_return);
        if (!Walk::at(kPython)) {
            STEP_OR(Walk::key(&sendCtrlC), co_return);
        }
        if (!Walk::at(kPython))
            co_return Walk::failure();
    }
    if (start == kPaste || start == kRunning || start == kPython) {
        STEP_OR(Walk::key(&sendCtrlD), co_return);
        if (!Walk::at(kShell)) {
            STEP_OR(Walk::key(&sendCtrlD), co_return);
        }
        if (!Walk::at(kShell))
            co_return Walk::failure();
    }
    if (start == kPaste || start == kRunning || start == kPython || start == kShell) {
        STEP_OR(Walk::type(QStringLiteral("python")), co_return);
        if (!Walk::at(kPython)) {
            if (start == kPaste) {
                // From paste mode the second try is "python", Enter at once, then another Enter.
                sendAscii(QStringLiteral("python"));
                sendEnter();
                STEP_OR(Walk::pause(delayToEnter), co_return);
                STEP_OR(Walk::key(&sendEnter), co_return);
            } else {
                STEP_OR(Walk::type(QStringLiteral("python")), co_return);
            }
        }
        if (!Walk::at(kPython))
            co_return Walk::failure();
    } else {
        // Any other state: nothing to leave.
        co_await Walk::reset();
        co_return;
    }

    STEP_OR(Walk::type(QStringLiteral("import velmora")), co_return);
    if (!Walk::at(kPython)) {
        STEP_OR(Walk::key(&sendEnter), co_return);
    }
    if (!Walk::at(kPython))
        co_return Walk::failure();
    STEP_OR(Walk::type(QStringLiteral("velmora.python_exit()")), co_return);
    co_await Walk::reset();
}

QCoro::Task<> CodingViewHeader::stopPythonMode_v2()
{
    CodingController::to().setStopInAction();
    STEP_OR(sendCtrlC_handshake(), co_return Walk::failure(false));
    STEP_OR(sendEnter_handshake(), co_return Walk::failure(false));
    STEP_OR(Walk::pause(delayCommand), co_return);

    const QString start = Walk::status();
    if (start.isEmpty()) {
        STEP_OR(Walk::keyAck(&sendCtrlC_handshake), co_return Walk::failure(false));
        if (Walk::status().isEmpty())
            Walk::failure(false);
        else
            co_await Walk::reset();
        co_return;
    }
    if (start != kPaste && start != kRunning && start != kPython && start != kShell) {
        co_await Walk::reset();
        co_return;
    }

    // The walk to ">>>" with velmora imported; each step says how it ended.
    auto walk = [start]() -> QCoro::Task<Step> {
        if (start == kPaste || start == kRunning) {
            STEP_OR(Walk::keyAck(&sendCtrlC_handshake), co_return Step::NoAck);
            if (!Walk::at(kPython)) {
                STEP_OR(Walk::keyAck(&sendCtrlC_handshake), co_return Step::NoAck);
            }
            // Paste mode must have reached ">>>"; a running program goes on regardless.
            if (start == kPaste && !Walk::at(kPython))
                co_return Step::WrongPrompt;
        }
        if (start != kShell) {
            STEP_OR(Walk::key(&sendCtrlD), co_return Step::NoAck);
            if (!Walk::at(kShell)) {
                STEP_OR(Walk::key(&sendCtrlD), co_return Step::NoAck);
            }
            if (!Walk::at(kShell))
                co_return Step::WrongPrompt;
        }
        STEP_OR(Walk::typeAck(QStringLiteral("python")), co_return Step::NoAck);
        if (!Walk::at(kPython)) {
            if (start == kPaste) {
                STEP_OR(sendAscii_handshake(QStringLiteral("python")), co_return Step::NoAck);
                STEP_OR(sendEnter_handshake(), co_return Step::NoAck);
                STEP_OR(Walk::pause(delayToEnter), co_return Step::NoAck);
                STEP_OR(Walk::keyAck(&sendEnter_handshake), co_return Step::NoAck);
            } else {
                STEP_OR(Walk::typeAck(QStringLiteral("python")), co_return Step::NoAck);
            }
        }
        if (!Walk::at(kPython))
            co_return Step::WrongPrompt;
        // From paste mode the device may not acknowledge the import line itself.
        STEP_OR(Walk::typeAck(QStringLiteral("import velmora"), start != kPaste), co_return Step::NoAck);
        if (!Walk::at(kPython)) {
            STEP_OR(Walk::keyAck(&sendEnter_handshake), co_return Step::NoAck);
        }
        if (!Walk::at(kPython))
            co_return Step::WrongPrompt;
        co_return Step::Ok;
    };

    const Step outcome = co_await walk();
    switch (outcome) {
    case Step::NoAck:
        co_return Walk::failure(false);
    case Step::WrongPrompt:
        co_return Walk::failure(true);
    case Step::Ok:
        break;
    }
    if (!Registry::find<CodingController>())
        co_return;
    sendAscii(QStringLiteral("velmora.python_exit()"));
    STEP_OR(Walk::pause(delayToEnter), co_return);
    sendEnter();
    STEP_OR(Walk::pause(delayCommand), co_return);
    co_await Walk::reset();
}

} // namespace brenlow
