#pragma once

#include <QLocalSocket>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

namespace brenlow::test {

// Time-outs of the integration tests: long enough for a loaded two-core machine
// under the sanitizers, and only ever reached when something is broken.
inline constexpr int kGenerousMs = 15000;
// The harness's own start (the simulator's process, its port, the scripts that
// plug it in): reached only when a start is broken, so generous enough for any
// loaded machine.
inline constexpr int kHarnessStartMs = 120000;

// Makes sure a QCoreApplication exists, for event loops, timers and processes.
void ensureCoreApplication();

// Runs the event loop until condition() holds or timeoutMs pass; returns the
// condition's last value. The condition is checked every few milliseconds.
// With the program on a WaitClock, each check first moves that clock on by the
// turn's length (at most WaitClock::kMaxStepMs), and the wait ends unmet only
// once timeoutMs have passed on the wall clock and on the program's clock.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs = kGenerousMs);

// The device simulator on a virtual serial port: starts tools/devsim, plugs its
// pseudo-terminal in as a USB serial adapter (tests/support/virtual-serial.sh)
// and drives the simulator's control channel. Each instance has a port name of
// its own, so tests may run in parallel. The process must run under
// "virtual-serial.sh run" (CTest does that for tests made with
// brenlow_virtual_serial_test); otherwise unavailableReason() says why and the
// test should skip.
//
//   if (const QString why = SimulatedDevice::unavailableReason(); !why.isEmpty())
//       GTEST_SKIP() << why.toStdString();
//   SimulatedDevice device({"--serial", "2023070042"});
//   ASSERT_TRUE(device.start()) << device.error().toStdString();
//   backend.open(device.portPath());
//   device.command("drop");
class SimulatedDevice {
public:
    static QString unavailableReason();

    // options: devsim command-line options (--sensors, --serial, --split...).
    explicit SimulatedDevice(QStringList options = {}, QString product = QStringLiteral("USB to UART Bridge"));
    ~SimulatedDevice();
    SimulatedDevice(const SimulatedDevice &) = delete;
    SimulatedDevice &operator=(const SimulatedDevice &) = delete;

    // Starts the simulator and plugs its port in; false with error() otherwise.
    bool start();
    QString error() const { return m_error; }

    // The port as the serial library names it: /dev/<name>.
    QString portPath() const { return QStringLiteral("/dev/") + m_name; }
    QString portName() const { return m_name; }

    // One control command (see tools/devsim/ControlCommands.h); returns the
    // answer line, or "error <reason>" when the simulator could not be asked.
    QString command(const QString &line);
    // The number in an "ok <n>" answer, or -1.
    int number(const QString &line);

    // The device disappears: its pseudo-terminal closes and the port leaves the
    // system's list, as when the cable is pulled.
    void unplug();

private:
    bool runScript(const QStringList &arguments);
    void stop();

    QStringList m_options;
    QString m_product;
    QString m_name;
    QTemporaryDir m_dir;
    QProcess m_process;
    QLocalSocket m_control;
    QString m_error;
    bool m_plugged = false;
};

} // namespace brenlow::test
