#pragma once

#include <QCoroTask>
#include <QString>

namespace brenlow {

// The device-shell actions of the coding page's header, callable without the
// page. Keys go out through the send path; the "_handshake" variants are
// acknowledged coding messages (Bluetooth, firmware above 1.05): they send with
// the response timer and yield whether the device acknowledged within 1300 ms.
//
// The walks pause after each key and then read CodingController::to().lastTerminalStatus,
// which the receive path keeps up to date from what the shell prints.
class CodingViewHeader {
public:
    static constexpr int delayCommand = 500;
    static constexpr int delayToEnter = 50;
    static constexpr int delayBeforeReset = 1500;

    static bool sendEnter();
    static bool sendCtrlC();
    static bool sendCtrlD();
    static bool sendCtrlE();
    // The text's characters, one byte each.
    static bool sendAscii(const QString &text);
    static QCoro::Task<bool> sendEnter_handshake();
    static QCoro::Task<bool> sendCtrlC_handshake();
    static QCoro::Task<bool> sendCtrlD_handshake();
    static QCoro::Task<bool> sendCtrlE_handshake();
    static QCoro::Task<bool> sendAscii_handshake(QString text);

    // Pastes a program into the shell's paste mode, walking the shell to its
    // Python prompt first (a silent shell is asked to start Python, and the
    // upload goes on when the device reports it, within 15 s). uploadPercent
    // counts from 0 and returns to -1 at every end, the link's loss included;
    // success leaves isInsertedCode set.
    static QCoro::Task<> uploadCoding(QString program);
    // The most characters of one line that a coding message carries.
    static constexpr int kMaxCodingLine = 247;
    // The same with acknowledged writes; a missing acknowledgement ends it. A
    // program with a line longer than kMaxCodingLine is refused with a notice
    // naming the line, before anything is sent.
    static QCoro::Task<> uploadCoding_v2(QString program);

    // Runs the pasted program.
    static void play();
    // Runs the pasted program once the device acknowledges Ctrl-D.
    static QCoro::Task<> play_v2();

    // Leaves Python mode with fixed waits (USB, or firmware up to 1.05), then
    // clears the coding flags, the terminal and the receive buffer. A stop that
    // does not reach the prompts it needs ends with only stopInAction cleared.
    static QCoro::Task<> stopPythonMode();
    // The same over an acknowledged link (firmware above 1.05, Bluetooth); a
    // missing acknowledgement ends it.
    static QCoro::Task<> stopPythonMode_v2();
};

} // namespace brenlow
