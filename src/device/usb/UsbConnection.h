#pragma once

#include "SerialBackend.h"

#include "core/Scheduler.h"
#include "device/DeviceLink.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <memory>

namespace brenlow {

// The link to a device on a USB serial port. It picks and opens the port, hands
// every received byte to the reply parser as lower-case hex text, writes
// commands, watches for the cable being pulled, and runs the start-up exchange
// that makes the device report its sensors.
//
// One instance, registered at start-up; it puts itself in DeviceLinks::usb. The
// serial port layer is injected: libserialport in the application, a fake in
// unit tests. Everything runs on the UI thread: the read poll and the unplug
// check are scheduler timers, and the handshake waits through the scheduler.
class UsbConnection final : public DeviceLink {
public:
    static constexpr int kReadPollMs = 20;
    // At 115200 baud about 230 bytes arrive in one poll period; the cap bounds
    // one tick's work after a stall.
    static constexpr int kMaxReadBytes = 2048;
    static constexpr int kUnplugCheckMs = 2000;
    static constexpr int kSensorIdRetryMs = 150;
    static constexpr int kStatusWaitMs = 100;
    static constexpr int kSettleMs = 300;
    // No write holds the window long: a port is given at most this long to
    // take a command's bytes, and at most kDrainTimeoutMs to send them on (a
    // command leaves in well under that at 115200 baud; what is still leaving
    // then goes on by itself).
    static constexpr int kWriteTimeoutMs = 10;
    static constexpr int kDrainTimeoutMs = 50;
    // Bytes a slow port did not take are offered again this often, in order,
    // ahead of every later command.
    static constexpr int kWriteRetryMs = 20;
    // A port that takes no byte of them for this long has stopped reading:
    // the link ends as when the cable is pulled. A port that refuses a write
    // (an input/output error, the port gone) ends it at once.
    static constexpr int kStalledWriteMs = 3000;
    // The status request is asked again when no status has arrived this long
    // after it, at most kStatusRetries times: a lost or spoilt reply would
    // otherwise leave the serial number, firmware and settings unknown.
    static constexpr int kStatusAnswerMs = 1000;
    static constexpr int kStatusRetries = 3;
    // A port is a device's only once a verified reply has come from it. A
    // port that answers nothing this long after it opened (the machine's own
    // serial port, a device that is off) is closed again and the user told.
    static constexpr int kNoAnswerMs = 4000;

    explicit UsbConnection(std::unique_ptr<SerialBackend> backend);
    ~UsbConnection() override;
    UsbConnection(const UsbConnection &) = delete;
    UsbConnection &operator=(const UsbConnection &) = delete;

    // The registered instance.
    static UsbConnection &to();

    // Opens the port of the device and runs the handshake: the sensor ids are
    // asked for every kSensorIdRetryMs until both sensor lists are filled or
    // the port goes away, then the status (again while unanswered, see
    // kStatusRetries). While the port has not answered, DeviceController
    // shows the attempt (isConnectingUsb) and no device; the connection is
    // recorded there with the port's first verified reply, before that reply
    // is read. A port silent for kNoAnswerMs is closed and the window says
    // that no device answered. Reports nothing to its caller; problems go to
    // the log. Does nothing while a port is open (a handshake running or done).
    QCoro::Task<> connect();

    // Closes and forgets the port and clears the connection state; also when
    // nothing is open. Ends a running handshake.
    void disconnect();

    // Writes one command and waits, at most kWriteTimeoutMs plus
    // kDrainTimeoutMs, until it has left. isAscii false: hex text, sent as the
    // bytes it spells; isAscii true: the text's UTF-8 bytes
    // (Helpers::characterBytes). False, with lastError(), when no port is
    // open ("USB port is not connected"), when the text is not whole hex
    // bytes (nothing is written then), or when the port refuses it or the
    // link is ending. What a slow port does not take in time is sent on later
    // turns (kWriteRetryMs), and commands written meanwhile follow it, in
    // order; the write counts as made. A port that refuses a write has lost
    // its device, also when the system still lists it (a device that died
    // behind its adapter), and so has one that takes nothing for
    // kStalledWriteMs: the link then ends as when the cable is pulled, on the
    // next turn of the event loop. A port whose device has not answered yet
    // takes nothing but the handshake's own requests: false then.
    bool writeValue(const QString &text, bool isAscii = false) override;

    // (Re)starts the 20 ms read poll.
    void startReadPolling();

    bool isOpen() const { return m_backend->isOpen(); }
    // The open port's name, "" when none.
    const QString &portName() const { return m_portName; }
    // The port names of the last enumeration.
    const QStringList &portNames() const { return m_portNames; }
    // A handshake is running. One whose connection has ended leaves at its next
    // wake-up (within kSettleMs).
    bool isConnecting() const { return m_life->handshakes > 0; }
    // A verified reply has come from the open port.
    bool hasAnswered() const { return m_answered; }
    const QString &lastError() const { return m_lastError; }

private:
    // writeValue without the answered check: the handshake's requests.
    bool write(const QString &text, bool isAscii);
    // The open port's first verified reply: its device is connected.
    void answered();
    // kNoAnswerMs passed without a reply: the port is closed and it is said.
    void noAnswer();
    // Closes the port and stops every timer of the link; the device's state
    // is left as it is.
    void closePort();
    void readTick();
    void unplugCheck();
    // Asks for the status again kStatusAnswerMs from now unless one has arrived
    // by then; `retried` requests have been repeated so far.
    void checkStatusAnswered(quint64 session, int retried);
    bool fail(const QString &error);
    // Offers the port the bytes it has not taken yet, and drains once it has
    // taken them all; false when the port refused (the link then ends).
    bool sendOutgoing();
    // The port took nothing, or took only part: the rest is offered again at
    // the next retry, unless the port has taken nothing for kStalledWriteMs.
    void retryOutgoing();
    void endLinkAfterFailedWrite();
    // A failed write has ended the link (or will on the next turn).
    bool linkEnding() const { return m_failedWriteEnd != Scheduler::kNoTimer || !m_backend->isOpen(); }

    std::unique_ptr<SerialBackend> m_backend;
    QStringList m_portNames;
    QString m_portName;
    Scheduler::TimerId m_readTimer = Scheduler::kNoTimer;
    Scheduler::TimerId m_monitorTimer = Scheduler::kNoTimer;
    Scheduler::TimerId m_statusTimer = Scheduler::kNoTimer;
    Scheduler::TimerId m_failedWriteEnd = Scheduler::kNoTimer;
    Scheduler::TimerId m_retryTimer = Scheduler::kNoTimer;
    Scheduler::TimerId m_answerTimer = Scheduler::kNoTimer;
    bool m_answered = false;
    // Bytes have come from the open port (a frame of another link is no
    // answer of this one).
    bool m_portSpoke = false;
    // Bytes written and not yet taken by the port, oldest first.
    QByteArray m_outgoing;
    // Since when the port has taken none of them (-1: it took the last offer).
    qint64 m_stalledSince = -1;
    // Counts connections; a handshake that finds another number after a wait
    // belongs to a connection that has ended.
    quint64 m_session = 0;
    QString m_lastError;
    // Shared with the running handshakes: the destructor clears `alive`, so that
    // a handshake woken later leaves at once without touching the transport.
    struct Life {
        bool alive = true;
        int handshakes = 0;
    };
    std::shared_ptr<Life> m_life = std::make_shared<Life>();
};

} // namespace brenlow
