#pragma once

// The steps shared by the walks over the device's Python shell (stop, upload):
// pauses, the prompt last seen, and typed lines. Internal to the coding library.

#include "CodingController.h"
#include "CodingViewHeader.h"

#include "core/Registry.h"
#include "core/Scheduler.h"
#include "device/replies/ResponseParser.h"

#include <QCoroTask>

// GCC 12 miscompiles a co_await inside a condition (the awaiting frame is
// resumed after it is gone), so every awaited step is bound to a local first:
// STEP_OR(step, what to do when it fails).
#define STEP_OR(step, onFailure)                                                                                       \
    do {                                                                                                               \
        const bool stepDone_ = co_await (step);                                                                        \
        if (!stepDone_)                                                                                                \
            onFailure;                                                                                                 \
    } while (false)

namespace brenlow::ShellWalk {

// Waits; false when the application has gone meanwhile (the walk then ends).
inline QCoro::Task<bool> pause(int ms)
{
    auto *scheduler = Registry::find<Scheduler>();
    if (!scheduler)
        co_return false;
    co_await scheduler->delay(ms);
    co_return Registry::find<CodingController>() != nullptr;
}

inline const QString &status() { return CodingController::to().lastTerminalStatus; }
inline bool at(const QString &prompt) { return status() == prompt; }

// Empties the reply parser's receive buffer, so that the shell's plain text
// does not hold up later replies.
inline void clearBuffers()
{
    if (auto *parser = Registry::find<ResponseParser>())
        parser->clearBuffer();
}

// A key, then 500 ms.
inline QCoro::Task<bool> key(bool (*send)())
{
    send();
    const bool paused = co_await pause(CodingViewHeader::delayCommand);
    co_return paused;
}

// Text, 50 ms, Enter, 500 ms.
inline QCoro::Task<bool> type(QString text)
{
    CodingViewHeader::sendAscii(text);
    STEP_OR(pause(CodingViewHeader::delayToEnter), co_return false);
    CodingViewHeader::sendEnter();
    const bool paused = co_await pause(CodingViewHeader::delayCommand);
    co_return paused;
}

// An acknowledged key, then 500 ms; false when it went unacknowledged.
inline QCoro::Task<bool> keyAck(QCoro::Task<bool> (*send)())
{
    STEP_OR(send(), co_return false);
    const bool paused = co_await pause(CodingViewHeader::delayCommand);
    co_return paused;
}

// The same as type() with acknowledged writes; false when an acknowledgement
// is missing. With checkText false only the Enter's acknowledgement counts.
inline QCoro::Task<bool> typeAck(QString text, bool checkText = true)
{
    const bool textOk = co_await CodingViewHeader::sendAscii_handshake(text);
    STEP_OR(pause(CodingViewHeader::delayToEnter), co_return false);
    const bool enterOk = co_await CodingViewHeader::sendEnter_handshake();
    STEP_OR(pause(CodingViewHeader::delayCommand), co_return false);
    co_return (textOk || !checkText) && enterOk;
}

} // namespace brenlow::ShellWalk
