#pragma once

#include "RequestQueue.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <coroutine>
#include <memory>
#include <optional>

namespace brenlow::Helpers {

inline constexpr int kDefaultResponseTimerMs = 400;

// The one way to send a command: over the link of the current connection, and,
// unless told otherwise, with the response timer that resends it until any reply
// arrives. A command with the timer goes through the request queue: while the
// reply to another is awaited it waits its turn (true: it will go). False
// (nothing written, no timer) when no device is connected or when the text is
// not whole hex bytes (with isAscii false).
bool writeValue(const QString &text, int durationTimer = kDefaultResponseTimerMs, bool isAscii = false,
                bool responseTimerActive = true);

// As writeValue with the response timer, for a caller whose own wait for the
// reply (an echo, an acknowledgement, a time-out) must count from the moment the
// request goes out: request.onWritten tells it (see RequestQueue::Request).
bool writeInTurn(RequestQueue::Request request);

// The awaited request asked again by the resend machinery (a watchdog, a
// damaged reply): written now, ahead of the requests waiting their turn, with
// the awaited one's wait replaced by its own. False when it could not be sent.
bool askAgain(const QString &text, int durationTimer = kDefaultResponseTimerMs);

// Writes a request now and arms the response timer for it (`armed`): the
// request queue's own write, when the request's turn has come (everything else
// goes through writeValue). False when nothing went to a link.
bool writeAwaitingReply(const RequestQueue::Request &request, bool &armed);

// `Helpers::WrittenInTurn write(text); const bool written = co_await write;`
// (a named local, never a temporary inside the co_await): gives the request to
// the queue as writeValue does and resumes once it has been written (true: a
// wait for its reply may start now) or will never be (false).
class WrittenInTurn {
public:
    explicit WrittenInTurn(const QString &text, int durationTimer = kDefaultResponseTimerMs, bool isAscii = false);
    // The queue's later word resumes nothing once the coroutine that waits
    // here has gone (the awaiter it suspended on ends with it).
    ~WrittenInTurn()
    {
        if (m_suspended && m_state->handle == m_suspended)
            m_state->handle = {};
    }
    bool await_ready() const noexcept { return m_state->done; }
    void await_suspend(std::coroutine_handle<> handle) { m_state->handle = m_suspended = handle; }
    bool await_resume() const noexcept { return m_state->written; }

private:
    struct State {
        bool done = false;
        bool written = false;
        std::coroutine_handle<> handle;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
    // The coroutine suspended on this awaiter (the compiler may await a copy).
    std::coroutine_handle<> m_suspended;
};

// Sends several requests one at a time, each through writeValue with its
// response timer: the next goes out once the wait for the one before has ended,
// answered or given up, so each keeps its own resends. For a request the
// application adds after another; false when the first could not be sent.
bool writeValuesInTurn(const QList<RequestQueue::Request> &requests);

// Writes straight to the link of the current connection, without any timer (the
// resends of the response timer, the USB handshake).
bool sendThroughTransport(const QString &text, bool isAscii = false);

// True when the firmware of the last status reply is a decimal number above 1.05.
bool isNewFirmwareVersion();

// The bytes of a text sent as characters (isAscii): its UTF-8 encoding, which
// is how the device's Python reads its source. Every link sends them so.
QByteArray characterBytes(const QString &text);

// The bytes of one Bluetooth write to a device with firmware above 1.05: in
// Python mode a CODING_MESSAGE envelope numbered by the coding counter, otherwise
// the text's bytes. A text sent as characters goes out as characterBytes(), its
// length byte counting those bytes. Empty when the text cannot be sent (not
// hex, too long for one envelope).
std::optional<QByteArray> getDataForWriteValueBle(const QString &text, bool isAscii);

} // namespace brenlow::Helpers
