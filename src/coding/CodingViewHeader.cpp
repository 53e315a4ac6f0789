#include "CodingViewHeader.h"

#include "CodingController.h"
#include "ShellWalk.h"

#include "core/Hex.h"
#include "core/Registry.h"
#include "core/Scheduler.h"
#include "device/DeviceController.h"
#include "device/DeviceLink.h"
#include "device/SendPath.h"
#include "device/replies/ResponseParser.h"

#include <utility>

namespace brenlow {

namespace {

const QString kShell = QStringLiteral("msh >");
const QString kPaste = QStringLiteral("===");
const QString kPython = QStringLiteral(">>>");
const QString kRunning = QStringLiteral("Running code");

bool plain(const QString &key) { return Helpers::writeValue(key, Helpers::kDefaultResponseTimerMs, false, false); }

// The acknowledgement's time counts from the write: a message that waited its
// turn behind another request has its whole time. The message goes out
// numbered by the counter's value then, which its acknowledgement raises.
QCoro::Task<bool> acknowledged(QString text, bool isAscii)
{
    Helpers::WrittenInTurn write(text, Helpers::kDefaultResponseTimerMs, isAscii);
    const bool written = co_await write;
    if (!written)
        co_return false;
    Counter &counter = CodingController::to().codingCounter;
    const bool answered = co_await counter.waitForCounterChange(counter.value() + 1, Registry::get<Scheduler>());
    co_return answered;
}

using namespace ShellWalk;

// The stop did not reach a prompt it needs: Stop stays available.
void failure(bool clear = true)
{
    if (auto *coding = Registry::find<CodingController>())
        coding->clearStopInAction();
    if (clear)
        clearBuffers();
}

// Back to idle after the device has left Python.
QCoro::Task<> reset()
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
QCoro::Task<bool> CodingViewHeader::sendAsciiPart_handshake(QString text)
{
    return acknowledged(Hex::encode(Helpers::characterBytes(text)), false);
}

QStringList CodingViewHeader::linePieces(const QString &line, int maxBytes)
{
    QStringList pieces;
    QString piece;
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < line.size();) {
        // A character above U+FFFF is two UTF-16 units and goes whole.
        const qsizetype units = line[i].isHighSurrogate() && i + 1 < line.size() && line[i + 1].isLowSurrogate() ? 2 : 1;
        const QString character = line.mid(i, units);
        const qsizetype size = Helpers::characterBytes(character).size();
        if (!piece.isEmpty() && bytes + size > maxBytes) {
            pieces << std::exchange(piece, QString());
            bytes = 0;
        }
        piece += character;
        bytes += size;
        i += units;
    }
    pieces << piece;
    return pieces;
}

bool CodingViewHeader::acknowledgedLink()
{
    auto *device = Registry::find<DeviceController>();
    return device && Helpers::isNewFirmwareVersion() && device->connectionType() != ConnectionType::kUsb;
}

void CodingViewHeader::cancelUpload()
{
    auto *coding = Registry::find<CodingController>();
    if (!coding)
        return;
    // The stop takes the shell over at once: the upload's walk writes nothing more.
    if (coding->uploadUnderWay()) {
        if (acknowledgedLink())
            stopPythonMode_v2();
        else
            stopPythonMode();
    }
    // Any percentage left shown goes too.
    coding->endUpload();
}

QCoro::Task<> CodingViewHeader::handShellBack()
{
    auto *coding = Registry::find<CodingController>();
    if (!coding)
        co_return;
    if (coding->uploadUnderWay()) {
        // The stop takes the shell over at once: the upload's walk writes nothing more.
        auto stop = acknowledgedLink() ? stopPythonMode_v2() : stopPythonMode();
        co_await stop;
        co_return;
    }
    while (Registry::find<CodingController>() && CodingController::to().stopInAction())
        STEP_OR(pause(kStopPollMs), co_return);
}

void CodingViewHeader::play()
{
    sendCtrlD();
    CodingController::to().setIsRunning(true);
    clearBuffers();
}

QCoro::Task<> CodingViewHeader::play_v2()
{
    STEP_OR(sendCtrlD_handshake(), co_return);
    if (auto *coding = Registry::find<CodingController>()) {
        coding->setIsRunning(true);
        clearBuffers();
    }
}

QCoro::Task<> CodingViewHeader::stopPythonMode()
{
    CodingController::to().setStopInAction();
    STEP_OR(key(&sendEnter), co_return);

    const QString start = status();
    if (start.isEmpty()) {
        STEP_OR(key(&sendCtrlC), co_return);
        if (status().isEmpty())
            failure();
        else
            co_await reset();
        co_return;
    }

    // From a prompt: C-c out of paste mode or a running program, C-d back to
    // the shell, then "python" to reach a fresh ">>>".
    if (start == kPaste || start == kRunning) {
        STEP_OR(key(&sendCtrlC), co_return);
        if (!at(kPython)) {
            STEP_OR(key(&sendCtrlC), co_return);
        }
        if (!at(kPython))
            co_return failure();
    }
    if (start == kPaste || start == kRunning || start == kPython) {
        STEP_OR(key(&sendCtrlD), co_return);
        if (!at(kShell)) {
            STEP_OR(key(&sendCtrlD), co_return);
        }
        if (!at(kShell))
            co_return failure();
    }
    if (start == kPaste || start == kRunning || start == kPython || start == kShell) {
        STEP_OR(type(QStringLiteral("python")), co_return);
        if (!at(kPython)) {
            if (start == kPaste) {
                // From paste mode the second try is "python", Enter at once, then another Enter.
                sendAscii(QStringLiteral("python"));
                sendEnter();
                STEP_OR(pause(delayToEnter), co_return);
                STEP_OR(key(&sendEnter), co_return);
            } else {
                STEP_OR(type(QStringLiteral("python")), co_return);
            }
        }
        if (!at(kPython))
            co_return failure();
    } else {
        // Any other state: nothing to leave.
        co_await reset();
        co_return;
    }

    STEP_OR(type(QStringLiteral("import velmora")), co_return);
    if (!at(kPython)) {
        STEP_OR(key(&sendEnter), co_return);
    }
    if (!at(kPython))
        co_return failure();
    STEP_OR(type(QStringLiteral("velmora.python_exit()")), co_return);
    co_await reset();
}

QCoro::Task<> CodingViewHeader::stopPythonMode_v2()
{
    CodingController::to().setStopInAction();
    STEP_OR(sendCtrlC_handshake(), co_return failure(false));
    STEP_OR(sendEnter_handshake(), co_return failure(false));
    STEP_OR(pause(delayCommand), co_return);

    const QString start = status();
    if (start.isEmpty()) {
        STEP_OR(keyAck(&sendCtrlC_handshake), co_return failure(false));
        if (status().isEmpty())
            failure(false);
        else
            co_await reset();
        co_return;
    }
    if (start != kPaste && start != kRunning && start != kPython && start != kShell) {
        co_await reset();
        co_return;
    }

    // The walk to ">>>" with velmora imported; each step says how it ended.
    auto walk = [start]() -> QCoro::Task<Step> {
        if (start == kPaste || start == kRunning) {
            STEP_OR(keyAck(&sendCtrlC_handshake), co_return Step::NoAck);
            if (!at(kPython)) {
                STEP_OR(keyAck(&sendCtrlC_handshake), co_return Step::NoAck);
            }
            // Paste mode must have reached ">>>"; a running program goes on regardless.
            if (start == kPaste && !at(kPython))
                co_return Step::WrongPrompt;
        }
        if (start != kShell) {
            STEP_OR(key(&sendCtrlD), co_return Step::NoAck);
            if (!at(kShell)) {
                STEP_OR(key(&sendCtrlD), co_return Step::NoAck);
            }
            if (!at(kShell))
                co_return Step::WrongPrompt;
        }
        STEP_OR(typeAck(QStringLiteral("python")), co_return Step::NoAck);
        if (!at(kPython)) {
            if (start == kPaste) {
                STEP_OR(sendAscii_handshake(QStringLiteral("python")), co_return Step::NoAck);
                STEP_OR(sendEnter_handshake(), co_return Step::NoAck);
                STEP_OR(pause(delayToEnter), co_return Step::NoAck);
                STEP_OR(keyAck(&sendEnter_handshake), co_return Step::NoAck);
            } else {
                STEP_OR(typeAck(QStringLiteral("python")), co_return Step::NoAck);
            }
        }
        if (!at(kPython))
            co_return Step::WrongPrompt;
        // From paste mode the device may not acknowledge the import line itself.
        STEP_OR(typeAck(QStringLiteral("import velmora"), start != kPaste), co_return Step::NoAck);
        if (!at(kPython)) {
            STEP_OR(keyAck(&sendEnter_handshake), co_return Step::NoAck);
        }
        if (!at(kPython))
            co_return Step::WrongPrompt;
        co_return Step::Ok;
    };

    const Step outcome = co_await walk();
    switch (outcome) {
    case Step::NoAck:
        co_return failure(false);
    case Step::WrongPrompt:
        co_return failure(true);
    case Step::Ok:
        break;
    }
    if (!Registry::find<CodingController>())
        co_return;
    sendAscii(QStringLiteral("velmora.python_exit()"));
    STEP_OR(pause(delayToEnter), co_return);
    sendEnter();
    STEP_OR(pause(delayCommand), co_return);
    co_await reset();
}

} // namespace brenlow
