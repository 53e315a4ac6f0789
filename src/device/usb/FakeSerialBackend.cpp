/*
 * Simulates a serial port in memory, with a log of calls and failures set up in advance. Input is
 * served from a buffer, and written bytes are kept for inspection. Operations on the open port
 * first check that it is usable, then whether a failure is due, and leave the reason in m_error. A
 * port must be listed to be opened, and closed before another open succeeds.
 */
#include "FakeSerialBackend.h"

#include "core/Hex.h"

#include <algorithm>

namespace brenlow {

void FakeSerialBackend::clearWritten()
{
    // The call log in m_calls is kept; only the recorded bytes go.
    m_written.clear();
    m_writes.clear();
}

void FakeSerialBackend::failNext(Operation op, const QString &error, int times)
{
    if (times == 0) {
        stopFailing(op);
        return;
    }
    m_failures[op] = Failure{error, times};
}

void FakeSerialBackend::refuseNextOpen(int times)
{
    failNext(Operation::Open, QStringLiteral("cannot open serial port: Permission denied"), times);
    // With times 0, failNext stops the failures instead of storing one, so there may be no entry
    // to mark as refused.
    if (const auto it = m_failures.find(Operation::Open); it != m_failures.end())
        it->second.refused = true;
}

void FakeSerialBackend::unplug()
{
    if (m_openName.isEmpty())
        return;
    std::erase_if(m_ports, [this](const SerialPortInfo &port) { return port.name == m_openName; });
    // The name stays open: until close(), operations on the port report an input/output error,
    // while listPorts() no longer shows it.
    m_unplugged = true;
}

bool FakeSerialBackend::injectedFailure(Operation op)
{
    const auto it = m_failures.find(op);
    if (it == m_failures.end())
        return false;
    // Copied out before the erase below, which destroys the entry. With remaining at 2, two calls
    // fail, the second removes the entry and the third passes; kForever is never counted down.
    m_error = it->second.error;
    m_failureRefused = it->second.refused;
    if (it->second.remaining != kForever && --it->second.remaining == 0)
        m_failures.erase(it);
    return true;
}

bool FakeSerialBackend::portUnusable()
{
    if (m_openName.isEmpty()) {
        m_error = QStringLiteral("no serial port is open");
        return true;
    }
    if (m_unplugged) {
        m_error = QStringLiteral("%1: Input/output error").arg(m_openName);
        return true;
    }
    return false;
}

std::optional<std::vector<SerialPortInfo>> FakeSerialBackend::listPorts()
{
    m_calls << QStringLiteral("list");
    if (injectedFailure(Operation::List))
        return std::nullopt;
    return m_ports;
}

bool FakeSerialBackend::open(const QString &name)
{
    m_calls << QStringLiteral("open ") + name;
    m_openRefused = false;
    if (!m_openName.isEmpty()) {
        m_error = QStringLiteral("cannot open %1: %2 is still open").arg(name, m_openName);
        return false;
    }
    // Checked before the port list, so a planned failure is used up even when the name is not
    // listed.
    if (injectedFailure(Operation::Open)) {
        m_openRefused = m_failureRefused;
        return false;
    }
    const bool listed = std::any_of(m_ports.begin(), m_ports.end(),
                                    [&](const SerialPortInfo &port) { return port.name == name; });
    if (!listed) {
        m_error = QStringLiteral("cannot find serial port %1").arg(name);
        return false;
    }
    m_openName = name;
    m_configured = false;
    m_unplugged = false;
    return true;
}

bool FakeSerialBackend::configure()
{
    m_calls << QStringLiteral("configure");
    // portUnusable() comes first, so a closed or unplugged port does not use up a planned failure.
    if (portUnusable() || injectedFailure(Operation::Configure))
        return false;
    m_configured = true;
    return true;
}

std::optional<int> FakeSerialBackend::bytesWaiting()
{
    if (portUnusable() || injectedFailure(Operation::BytesWaiting))
        return std::nullopt;
    return int(m_input.size());
}

std::optional<QByteArray> FakeSerialBackend::read(int maxBytes)
{
    if (portUnusable() || injectedFailure(Operation::Read))
        return std::nullopt;
    // A negative maxBytes reads nothing. With 5 bytes waiting, read(3) returns 3 and leaves 2.
    // Empty reads stay out of the call log.
    const qsizetype n = std::clamp<qsizetype>(maxBytes, 0, m_input.size());
    if (n > 0)
        m_calls << QStringLiteral("read %1").arg(maxBytes);
    const QByteArray bytes = m_input.left(n);
    m_input.remove(0, n);
    return bytes;
}

std::optional<qsizetype> FakeSerialBackend::write(QByteArrayView bytes, int timeoutMs)
{
    m_calls << QStringLiteral("write ") + Hex::encode(bytes);
    m_longestWaitMs = std::max(m_longestWaitMs, timeoutMs);
    if (portUnusable() || injectedFailure(Operation::Write))
        return std::nullopt;
    qsizetype taken = bytes.size();
    if (m_slowWrites.remaining > 0 || m_slowWrites.remaining == kForever) {
        if (m_slowWrites.remaining > 0)
            --m_slowWrites.remaining;
        // A short write is a result, not a failure: with a limit of 4, a 10-byte write returns 4
        // and sets m_error, and only those 4 bytes are recorded, though the call log has all 10.
        taken = std::min(taken, m_slowWrites.bytes);
        if (taken < bytes.size())
            m_error = QStringLiteral("cannot write to %1: timed out with %2 of %3 bytes written")
                          .arg(m_openName)
                          .arg(taken)
                          .arg(bytes.size());
    }
    m_written.append(bytes.data(), taken);
    if (taken > 0)
        m_writes.append(bytes.first(taken).toByteArray());
    return taken;
}

std::optional<bool> FakeSerialBackend::drain(int timeoutMs)
{
    m_calls << QStringLiteral("drain");
    m_longestWaitMs = std::max(m_longestWaitMs, timeoutMs);
    if (portUnusable() || injectedFailure(Operation::Drain))
        return std::nullopt;
    // False means bytes are still leaving, nullopt that the drain failed. A count of 2 holds two
    // drains and lets the third through; a negative count holds them without running down.
    if (m_heldDrains == 0)
        return true;
    if (m_heldDrains > 0)
        --m_heldDrains;
    m_error = QStringLiteral("cannot drain %1: bytes still leaving").arg(m_openName);
    return false;
}

void FakeSerialBackend::close()
{
    // Closing with no port open leaves no entry in the call log.
    if (m_openName.isEmpty())
        return;
    m_calls << QStringLiteral("close");
    m_openName.clear();
    m_configured = false;
    m_unplugged = false;
}

} // namespace brenlow
