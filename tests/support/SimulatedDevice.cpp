#include "SimulatedDevice.h"

#include "WaitClock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace brenlow::test {

namespace {

// Children of the test must not inherit its preloads: the shim is the test's own,
// and a sanitizer runtime in an uninstrumented shell would report the shell.
QProcessEnvironment childEnvironment()
{
    auto env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("LD_PRELOAD"));
    return env;
}

QString uniquePortName()
{
    static std::atomic<int> counter{0};
    return QStringLiteral("ttyVSIM%1_%2").arg(::getpid()).arg(++counter);
}

} // namespace

void ensureCoreApplication()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "brenlow-test";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

bool waitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    if (condition())
        return true;
    ensureCoreApplication();
    // With the program on a WaitClock, each turn moves its clock by the turn's
    // length (at most a step), and the wait gives up only once both the wall
    // clock and the program's clock have passed the time-out: a busy machine
    // that makes the turns long stretches the wait instead of cutting what the
    // program could do in it. Inside a timer's call the clock stands (see
    // WaitClock::advance): the wall clock alone ends such a wait.
    qint64 programTime = 0;
    bool programClockStands = false;
    const QDeadlineTimer deadline(timeoutMs);
    QElapsedTimer turn;
    turn.start();
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(2);
    bool met = false;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        // The condition is read before the clock moves: what the program's
        // timers do in this step is read on the next turn, once the screens
        // have caught up with it (their updates wait for the next turn), as
        // with timers of their own.
        met = condition();
        if (met || (deadline.hasExpired() && (programClockStands || programTime >= timeoutMs))) {
            loop.quit();
            return;
        }
        const qint64 step = std::min<qint64>(turn.restart(), WaitClock::kMaxStepMs);
        WaitClock *clock = WaitClock::active();
        if (clock && clock->advance(step))
            programTime += step;
        else
            programClockStands = true;
    });
    poll.start();
    loop.exec();
    return met;
}

QString SimulatedDevice::unavailableReason()
{
    const QString expected = qEnvironmentVariable("VSERIAL_MNT_NS");
    if (expected.isEmpty())
        return QStringLiteral("the virtual serial port needs root and a private mount namespace: "
                              "run the test through tests/support/virtual-serial.sh run");
    char target[128] = {};
    const ssize_t n = ::readlink("/proc/self/ns/mnt", target, sizeof target - 1);
    if (n <= 0 || QString::fromLatin1(target, int(n)) != expected)
        return QStringLiteral("not inside the mount namespace that virtual-serial.sh made");
    return {};
}

SimulatedDevice::SimulatedDevice(QStringList options, QString product)
    : m_options(std::move(options)), m_product(std::move(product)), m_name(uniquePortName())
{
}

SimulatedDevice::~SimulatedDevice()
{
    stop();
}

bool SimulatedDevice::runScript(const QStringList &arguments)
{
    QProcess script;
    script.setProcessEnvironment(childEnvironment());
    script.setProcessChannelMode(QProcess::MergedChannels);
    script.start(QStringLiteral(BRENLOW_VSERIAL_SCRIPT), arguments);
    if (!script.waitForFinished(kHarnessStartMs)) {
        m_error = QStringLiteral("virtual-serial.sh %1 did not finish").arg(arguments.join(QLatin1Char(' ')));
        script.kill();
        script.waitForFinished();
        return false;
    }
    if (script.exitStatus() != QProcess::NormalExit || script.exitCode() != 0) {
        m_error = QString::fromLocal8Bit(script.readAll()).trimmed();
        return false;
    }
    return true;
}

bool SimulatedDevice::start()
{
    ensureCoreApplication();
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder for the control socket");
        return false;
    }
    const QString controlPath = m_dir.filePath(QStringLiteral("control.sock"));
    m_process.setProcessEnvironment(childEnvironment());
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // A test that aborts (a failed assertion in a helper, a sanitizer report)
    // never stops its simulator: it goes with the test, since it holds the
    // test's error output open, and ctest would wait on it to its time-out.
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    m_process.start(QStringLiteral(BRENLOW_DEVSIM_PATH),
                    QStringList{QStringLiteral("--control"), controlPath} + m_options);
    if (!m_process.waitForStarted(kHarnessStartMs)) {
        m_error = QStringLiteral("devsim did not start: ") + m_process.errorString();
        return false;
    }

    // devsim prints "pty <path>" and "control <path>" once both are ready.
    QString pty;
    QByteArray output;
    const QDeadlineTimer deadline(kHarnessStartMs);
    while (!output.contains("\ncontrol ") && !deadline.hasExpired()) {
        if (m_process.state() != QProcess::Running) {
            // What it wrote before it ended says why.
            output += m_process.readAllStandardOutput();
            break;
        }
        m_process.waitForReadyRead(int(std::min<qint64>(deadline.remainingTime(), 1000)));
        output += m_process.readAllStandardOutput();
    }
    for (const QByteArray &line : output.split('\n'))
        if (line.startsWith("pty "))
            pty = QString::fromLocal8Bit(line.mid(4)).trimmed();
    if (pty.isEmpty() || !output.contains("\ncontrol ")) {
        m_error = QStringLiteral("devsim did not get ready: ") + QString::fromLocal8Bit(output);
        return false;
    }

    m_control.connectToServer(controlPath);
    if (!m_control.waitForConnected(kHarnessStartMs)) {
        m_error = QStringLiteral("no control channel: ") + m_control.errorString();
        return false;
    }
    if (!runScript({QStringLiteral("plug"), m_name, pty, m_product}))
        return false;
    m_plugged = true;
    return true;
}

QString SimulatedDevice::command(const QString &line)
{
    if (m_control.state() != QLocalSocket::ConnectedState)
        return QStringLiteral("error the control channel is closed");
    m_control.write((line + QLatin1Char('\n')).toUtf8());
    if (!m_control.waitForBytesWritten(kGenerousMs))
        return QStringLiteral("error cannot send: ") + m_control.errorString();
    const QDeadlineTimer deadline(kGenerousMs);
    while (!m_control.canReadLine()) {
        if (deadline.hasExpired() || !m_control.waitForReadyRead(int(deadline.remainingTime())))
            return QStringLiteral("error no answer: ") + m_control.errorString();
    }
    return QString::fromUtf8(m_control.readLine()).trimmed();
}

int SimulatedDevice::number(const QString &line)
{
    const QString answer = command(line);
    if (!answer.startsWith(QLatin1String("ok ")))
        return -1;
    bool ok = false;
    const int n = answer.mid(3).toInt(&ok);
    return ok ? n : -1;
}

void SimulatedDevice::unplug()
{
    command(QStringLiteral("unplug"));
    if (m_plugged && runScript({QStringLiteral("unplug"), m_name}))
        m_plugged = false;
}

void SimulatedDevice::stop()
{
    if (m_plugged)
        runScript({QStringLiteral("unplug"), m_name});
    m_plugged = false;
    if (m_process.state() == QProcess::NotRunning)
        return;
    if (m_control.state() == QLocalSocket::ConnectedState)
        command(QStringLiteral("quit"));
    if (!m_process.waitForFinished(kGenerousMs)) {
        m_process.kill();
        m_process.waitForFinished(kGenerousMs);
    }
}

} // namespace brenlow::test
