#pragma once

#include "SerialBackend.h"

#include <QStringList>

#include <map>

namespace brenlow {

// Byte-level stand-in for the serial port in unit tests: the test sets the ports
// to list, feeds the bytes the device sends, reads back what was written, and
// makes any operation fail. It behaves like the real backend in everything the
// transport can observe: one port open at a time, reads never block and return
// at most what was asked for, and a port that is unplugged vanishes from the list
// while every operation on it fails.
class FakeSerialBackend final : public SerialBackend {
public:
    enum class Operation { List, Open, Configure, BytesWaiting, Read, Write, Drain };
    static constexpr int kForever = -1;

    // The ports listPorts() returns, in this order.
    void setPorts(std::vector<SerialPortInfo> ports) { m_ports = std::move(ports); }
    const std::vector<SerialPortInfo> &ports() const { return m_ports; }

    // Bytes the device sends: they wait until read.
    void feed(QByteArrayView bytes) { m_input.append(bytes.data(), bytes.size()); }
    // Every byte written so far, and each write call's bytes.
    QByteArray written() const { return m_written; }
    const QList<QByteArray> &writes() const { return m_writes; }
    void clearWritten();

    // The next `times` calls of op fail with the text (kForever: until
    // stopFailing); a failing Open leaves nothing open, a failing Write is
    // refused by the port (as an input/output error is).
    void failNext(Operation op, const QString &error, int times = 1);
    // The next `times` opens are refused by the system's permissions (the
    // user may not use serial ports).
    void refuseNextOpen(int times = 1);
    void stopFailing(Operation op) { m_failures.erase(op); }

    // The next `times` write calls take at most `bytes` bytes each and time out
    // with the rest (a slow port; 0: nothing goes out in time; kForever: until
    // stopSlowWrites).
    void slowNextWrites(qsizetype bytes, int times = 1) { m_slowWrites = {bytes, times}; }
    void stopSlowWrites() { m_slowWrites = {}; }
    // The next `times` drains time out with bytes still leaving (kForever:
    // until stopHoldingDrains).
    void holdNextDrains(int times = 1) { m_heldDrains = times; }
    void stopHoldingDrains() { m_heldDrains = 0; }
    // The longest time-out any write or drain was given so far: how long the
    // caller let the port hold it.
    int longestWaitMs() const { return m_longestWaitMs; }

    // The open port leaves the system: it disappears from the list, and every
    // operation on it fails until it is closed.
    void unplug();

    // What the backend was asked to do, in order: "list", "open <name>",
    // "configure", "read <max>", "write <hex>", "drain", "close". Reads of
    // nothing and bytesWaiting() are not recorded, so that polling does not
    // drown the sequence.
    const QStringList &calls() const { return m_calls; }
    void clearCalls() { m_calls.clear(); }
    bool isConfigured() const { return m_configured; }

    std::optional<std::vector<SerialPortInfo>> listPorts() override;
    bool open(const QString &name) override;
    bool lastOpenWasRefused() const override { return m_openRefused; }
    bool configure() override;
    bool isOpen() const override { return !m_openName.isEmpty(); }
    QString openPortName() const override { return m_openName; }
    std::optional<int> bytesWaiting() override;
    std::optional<QByteArray> read(int maxBytes) override;
    std::optional<qsizetype> write(QByteArrayView bytes, int timeoutMs) override;
    std::optional<bool> drain(int timeoutMs) override;
    void close() override;
    QString lastError() const override { return m_error; }

private:
    // True (and the error recorded) when op must fail now.
    bool injectedFailure(Operation op);
    // True (and the error recorded) when no usable port is open.
    bool portUnusable();

    struct Failure {
        QString error;
        int remaining;
        bool refused = false;
    };
    std::vector<SerialPortInfo> m_ports;
    std::map<Operation, Failure> m_failures;
    struct SlowWrites {
        qsizetype bytes = 0;
        int remaining = 0;
    } m_slowWrites;
    int m_heldDrains = 0;
    int m_longestWaitMs = 0;
    QByteArray m_input;
    QByteArray m_written;
    QList<QByteArray> m_writes;
    QStringList m_calls;
    QString m_openName;
    QString m_error;
    bool m_configured = false;
    bool m_unplugged = false;
    bool m_openRefused = false;
    bool m_failureRefused = false; // the last injected failure was a refusal
};

} // namespace brenlow
