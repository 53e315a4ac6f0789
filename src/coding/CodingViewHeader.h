#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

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
    // The text's UTF-8 bytes (Helpers::characterBytes), as the device's
    // Python reads its source.
    static bool sendAscii(const QString &text);
    static QCoro::Task<bool> sendEnter_handshake();
    static QCoro::Task<bool> sendCtrlC_handshake();
    static QCoro::Task<bool> sendCtrlD_handshake();
    static QCoro::Task<bool> sendCtrlE_handshake();
    // A coding message carries the text with a carriage return after it.
    static QCoro::Task<bool> sendAscii_handshake(QString text);
    // The text's bytes in a coding message without the carriage return: all
    // but the last piece of a line too long for one message.
    static QCoro::Task<bool> sendAsciiPart_handshake(QString text);

    // Pastes a program into the shell's paste mode, walking the shell to its
    // Python prompt first (a silent shell is asked to start Python, and the
    // upload goes on when the device reports it, within 15 s). uploadPercent
    // counts from 0 and returns to -1 at every end, the link's loss included;
    // success leaves isInsertedCode set.
    static QCoro::Task<> uploadCoding(QString program);
    // The most bytes of text that one coding message carries (its length byte
    // counts them and the 8 bytes around them).
    static constexpr int kMaxCodingLine = 247;
    // A line cut into pieces of at most maxBytes UTF-8 bytes, each of whole
    // characters, so that no character's bytes are split between two
    // messages; an empty line is one empty piece.
    static QStringList linePieces(const QString &line, int maxBytes = kMaxCodingLine);
    // The same with acknowledged writes; a missing acknowledgement ends it. A
    // line longer than one coding message goes in linePieces, the carriage
    // return only after the last.
    static QCoro::Task<> uploadCoding_v2(QString program);

    // The coding page is left while an upload walks or pastes: the device's
    // shell is taken back as Stop does (in the variant of the link), so the
    // lines typed so far are cancelled in paste mode, never run, and the shell
    // is not left half-way; the percentage goes back to -1. A program already
    // pasted stays, waiting for Play.
    static void cancelUpload();
    // The user ends the link (the header's USB button, the connected device
    // tapped in the Bluetooth list): before it closes, the shell is taken
    // back as Stop takes it. An upload under way is cancelled in paste mode,
    // nothing of it run, and a stop under way is let finish; done at once
    // when the shell is not in the middle of either.
    static QCoro::Task<> handShellBack();
    // How often handShellBack looks whether a stop under way has finished.
    static constexpr int kStopPollMs = 100;
    // The acknowledged walks: firmware above 1.05 on a link other than USB.
    static bool acknowledgedLink();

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
