/*
 * Serial port access built on libserialport, with each library result code turned into a return
 * value plus a stored error text. A single handle, m_port, carries the state: open() sets it only
 * once the port is really open, the transfer calls refuse to run without it, and close() releases
 * it. configure() needs an open port and is a separate step, so a caller runs it after open() and
 * before moving bytes. Failures go through fail() or failNotOpen(), while a write or drain that
 * merely runs out of time returns a normal value and leaves its explanation in m_error.
 */
#include "LibSerialPortBackend.h"

#include <libserialport.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

namespace brenlow {

namespace {

// The library's own text for the last operating-system error of this thread.
QString systemErrorText()
{
    // Must run before any other system call on this thread, which could replace the error it
    // reads. The library allocates the text, so it is copied into a QString before being freed.
    char *message = sp_last_error_message();
    const QString text = message ? QString::fromLocal8Bit(message) : QStringLiteral("unknown error");
    sp_free_error_message(message);
    return text;
}

// Only SP_ERR_FAIL has a system error behind it; the other codes are explained by the code alone.
QString reasonFor(int code)
{
    switch (code) {
    case SP_ERR_ARG:
        return QStringLiteral("invalid argument");
    case SP_ERR_FAIL:
        return systemErrorText();
    case SP_ERR_MEM:
        return QStringLiteral("out of memory");
    case SP_ERR_SUPP:
        return QStringLiteral("not supported by this port");
    default:
        return QStringLiteral("error %1").arg(code);
    }
}

// The system's error code of a failed open says that the user may not use
// the port. On Windows a port is refused when another program holds it,
// which no permission of the user's changes: not taken as such there.
bool refusedByPermissions(int code)
{
#ifdef Q_OS_WIN
    Q_UNUSED(code);
    return false;
#else
    return code == EACCES || code == EPERM;
#endif
}

// Frees a configuration however the configuring steps end.
struct ConfigGuard {
    // Stays null if sp_new_config() fails, and the destructor then frees nothing.
    sp_port_config *config = nullptr;
    ~ConfigGuard()
    {
        if (config)
            sp_free_config(config);
    }
};

} // namespace

LibSerialPortBackend::~LibSerialPortBackend()
{
    close();
}

// The constant false lets bool methods return this call directly. Methods returning an optional
// must return std::nullopt themselves: in drain(), a returned false would mean a time-out, not a
// failure.
bool LibSerialPortBackend::fail(const QString &what, int code)
{
    m_error = what + QStringLiteral(": ") + reasonFor(code);
    return false;
}

bool LibSerialPortBackend::failNotOpen()
{
    m_error = QStringLiteral("no serial port is open");
    return false;
}

std::optional<std::vector<SerialPortInfo>> LibSerialPortBackend::listPorts()
{
    sp_port **list = nullptr;
    if (const int rc = sp_list_ports(&list); rc != SP_OK) {
        fail(QStringLiteral("cannot list the serial ports"), rc);
        return std::nullopt;
    }
    std::vector<SerialPortInfo> ports;
    // The library ends the array with a null pointer. Names and descriptions belong to the list
    // entries, so they are copied before the list is freed.
    for (sp_port **p = list; *p; ++p) {
        const char *name = sp_get_port_name(*p);
        const char *description = sp_get_port_description(*p);
        ports.push_back({QString::fromLocal8Bit(name ? name : ""),
                         QString::fromLocal8Bit(description ? description : "")});
    }
    sp_free_port_list(list);
    return ports;
}

bool LibSerialPortBackend::open(const QString &name)
{
    // Cleared before the first exit, so that an attempt failing for another reason does not
    // inherit an earlier refusal.
    m_openRefused = false;
    if (m_port) {
        m_error = QStringLiteral("cannot open %1: %2 is still open").arg(name, m_name);
        return false;
    }
    sp_port *port = nullptr;
    const QByteArray path = name.toLocal8Bit();
    if (const int rc = sp_get_port_by_name(path.constData(), &port); rc != SP_OK)
        return fail(QStringLiteral("cannot find serial port %1").arg(name), rc);
    if (const int rc = sp_open(port, SP_MODE_READ_WRITE); rc != SP_OK) {
        // The system code is read first, because building the message or freeing the port could
        // overwrite it. Outside Windows, SP_ERR_FAIL with EACCES gives true; SP_ERR_ARG gives
        // false without looking at the system code.
        m_openRefused = rc == SP_ERR_FAIL && refusedByPermissions(sp_last_error_code());
        fail(QStringLiteral("cannot open serial port %1").arg(name), rc);
        sp_free_port(port);
        return false;
    }
    m_port = port;
    m_name = name;
    return true;
}

bool LibSerialPortBackend::configure()
{
    if (!m_port)
        return failNotOpen();
    const QString what = QStringLiteral("cannot configure %1").arg(m_name);
    ConfigGuard guard;
    if (const int rc = sp_new_config(&guard.config); rc != SP_OK)
        return fail(what, rc);
    if (const int rc = sp_get_config(m_port, guard.config); rc != SP_OK)
        return fail(what + QStringLiteral(" (reading the current settings)"), rc);
    // These setters change only the configuration in memory; the port sees nothing until
    // sp_set_config(). Each step runs only while rc is SP_OK, so rc ends up holding the first
    // failure. The port stays open on failure, and closing it is left to the caller.
    int rc = sp_set_config_baudrate(guard.config, kBaudRate);
    if (rc == SP_OK)
        rc = sp_set_config_bits(guard.config, kDataBits);
    if (rc == SP_OK)
        rc = sp_set_config_parity(guard.config, SP_PARITY_NONE);
    if (rc == SP_OK)
        rc = sp_set_config_stopbits(guard.config, kStopBits);
    if (rc == SP_OK)
        rc = sp_set_config_flowcontrol(guard.config, SP_FLOWCONTROL_NONE);
    if (rc == SP_OK)
        rc = sp_set_config(m_port, guard.config);
    if (rc != SP_OK)
        return fail(what + QStringLiteral(" (115200 8N1, no flow control)"), rc);
    return true;
}

std::optional<int> LibSerialPortBackend::bytesWaiting()
{
    if (!m_port) {
        failNotOpen();
        return std::nullopt;
    }
    const int n = sp_input_waiting(m_port);
    if (n < 0) {
        fail(QStringLiteral("cannot ask %1 for waiting bytes").arg(m_name), n);
        return std::nullopt;
    }
    return n;
}

std::optional<QByteArray> LibSerialPortBackend::read(int maxBytes)
{
    if (!m_port) {
        failNotOpen();
        return std::nullopt;
    }
    // A negative count would become a huge size_t in the read below.
    if (maxBytes <= 0)
        return QByteArray();
    QByteArray buffer(maxBytes, Qt::Uninitialized);
    const int n = sp_nonblocking_read(m_port, buffer.data(), size_t(maxBytes));
    if (n < 0) {
        fail(QStringLiteral("cannot read from %1").arg(m_name), n);
        return std::nullopt;
    }
    // Cuts off the uninitialized tail: with maxBytes 64 and 10 bytes received, 10 remain. With
    // none received the result is an empty array, not an empty optional.
    buffer.truncate(n);
    return buffer;
}

std::optional<qsizetype> LibSerialPortBackend::write(QByteArrayView bytes, int timeoutMs)
{
    if (!m_port) {
        failNotOpen();
        return std::nullopt;
    }
    if (bytes.isEmpty())
        return 0;
    // libserialport reads a time-out of 0 as "wait for ever"; the shortest wait
    // this interface offers is 1 ms.
    const unsigned timeout = unsigned(std::max(timeoutMs, 1));
    const int n = sp_blocking_write(m_port, bytes.data(), size_t(bytes.size()), timeout);
    if (n < 0) {
        fail(QStringLiteral("cannot write to %1").arg(m_name), n);
        return std::nullopt;
    }
    // A short write is still a success with a count: if 4 of 10 bytes went out, 4 is returned and
    // the caller must send the other 6 again.
    if (n < bytes.size())
        m_error = QStringLiteral("cannot write to %1: timed out after %2 ms with %3 of %4 bytes written")
                      .arg(m_name)
                      .arg(timeoutMs)
                      .arg(n)
                      .arg(bytes.size());
    return qsizetype(n);
}

std::optional<bool> LibSerialPortBackend::drain(int timeoutMs)
{
    if (!m_port) {
        failNotOpen();
        return std::nullopt;
    }
    // The library's own drain waits without a limit (for ever on a device
    // that has stopped reading): the bytes still to leave are asked for
    // instead, until none are left or the time is up.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    for (;;) {
        // Asked before the clock is checked, so even a time-out of 0 returns true when nothing is
        // left to send.
        const int waiting = sp_output_waiting(m_port);
        if (waiting < 0) {
            fail(QStringLiteral("cannot drain %1").arg(m_name), waiting);
            return std::nullopt;
        }
        if (waiting == 0)
            return true;
        if (std::chrono::steady_clock::now() >= deadline) {
            m_error = QStringLiteral("cannot drain %1: %2 bytes still leaving after %3 ms")
                          .arg(m_name)
                          .arg(waiting)
                          .arg(timeoutMs);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Leaves m_error and m_openRefused alone, so the reason for a failure can still be read after
// closing.
void LibSerialPortBackend::close()
{
    if (!m_port)
        return;
    sp_close(m_port); // a port that vanished cannot be closed cleanly; it is freed all the same
    sp_free_port(m_port);
    m_port = nullptr;
    m_name.clear();
}

} // namespace brenlow
