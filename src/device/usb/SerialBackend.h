#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>
#include <vector>

namespace brenlow {

// One serial port as the system enumerates it. The description is the adapter's
// product text when the system knows one, else the bare port name; "" when the
// port has none at all.
struct SerialPortInfo {
    QString name;
    QString description;

    friend bool operator==(const SerialPortInfo &, const SerialPortInfo &) = default;
};

// The narrow serial-port layer under the USB transport: enumerate, open one port,
// configure it for the device link, and move bytes. At most one port is open at a
// time. Every call runs on the caller's thread; reads never block, and a write
// or a drain blocks for at most the time-out the caller gives it.
//
// Failures are returned (false or an empty optional) and described by
// lastError(), which keeps the text of the most recent failure until the next one.
class SerialBackend {
public:
    // The device link's line settings: 115200 baud, 8 data bits, no parity,
    // 1 stop bit, no flow control.
    static constexpr int kBaudRate = 115200;
    static constexpr int kDataBits = 8;
    static constexpr int kStopBits = 1;

    virtual ~SerialBackend() = default;

    // Every serial port of the system, in enumeration order.
    virtual std::optional<std::vector<SerialPortInfo>> listPorts() = 0;

    // Opens the named port for reading and writing. Fails when a port is already
    // open (close it first) or when the port cannot be found or opened; on failure
    // nothing stays open.
    virtual bool open(const QString &name) = 0;
    // The last open() failed because the system does not let this user use
    // the port (its permissions); false after any other outcome.
    virtual bool lastOpenWasRefused() const = 0;
    // Applies the line settings above to the open port.
    virtual bool configure() = 0;
    virtual bool isOpen() const = 0;
    // The name given to the successful open(), or "" when no port is open.
    virtual QString openPortName() const = 0;

    // Bytes received and not yet read.
    virtual std::optional<int> bytesWaiting() = 0;
    // Reads what is already there, at most maxBytes, without waiting; an empty
    // array when nothing is waiting.
    virtual std::optional<QByteArray> read(int maxBytes) = 0;
    // Writes the bytes, waiting at most timeoutMs (at least 1 ms) for room, and
    // returns how many went out: fewer than given when the time ran out first
    // (a slow port; lastError() says so). Empty when the port refused the write
    // (it has gone, an input/output error): nothing more will go out on it.
    virtual std::optional<qsizetype> write(QByteArrayView bytes, int timeoutMs) = 0;
    // Waits at most timeoutMs until every written byte has left: true when
    // they have, false when some are still leaving at the time-out (they go
    // on by themselves), empty when the port refused.
    virtual std::optional<bool> drain(int timeoutMs) = 0;
    // Closes and releases the open port; does nothing when none is open.
    virtual void close() = 0;

    virtual QString lastError() const = 0;
};

} // namespace brenlow
