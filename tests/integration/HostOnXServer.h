#pragma once
// The real velmora on a virtual X server of the test's own: the server, the
// process's environment there, and what it writes to its standard error.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QProcess>
#include <QSize>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>

namespace brenlow::test {

inline constexpr int kHostGenerousMs = 60000;

// A process of the test's own, ended (and waited for) with the case.
struct HostChild {
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
    ~HostChild()
    {
        if (process->state() != QProcess::NotRunning) {
            process->terminate();
            if (!process->waitForFinished(kHostGenerousMs)) {
                process->kill();
                process->waitForFinished(kHostGenerousMs);
            }
        }
    }
};

// Starts Xvfb of that screen size in `server`: the display's name once it
// accepts clients, empty when it did not start.
inline QByteArray startXServer(QProcess &server, QSize size)
{
    // Xvfb writes the display it took to the descriptor named, here its output.
    server.start(QStringLiteral("Xvfb"), {"-displayfd", "1", "-screen", "0",
                                          QStringLiteral("%1x%2x24").arg(size.width()).arg(size.height()),
                                          "-nolisten", "tcp"});
    QDeadlineTimer deadline(kHostGenerousMs);
    QByteArray number;
    while (!number.endsWith('\n') && !deadline.hasExpired() && server.state() != QProcess::NotRunning) {
        server.waitForReadyRead(int(std::min<qint64>(deadline.remainingTime(), 1000)));
        number += server.readAllStandardOutput();
    }
    return number.endsWith('\n') ? ":" + number.trimmed() : QByteArray();
}

// velmora's environment on that display, with a home of its own.
inline QProcessEnvironment hostEnvironment(const QByteArray &display, const QTemporaryDir &home)
{
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", QString::fromLatin1(display));
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    env.insert("XDG_RUNTIME_DIR", home.filePath("runtime"));
    env.remove("SESSION_MANAGER");
    return env;
}

// Reads the process's standard error into `output` until it holds `text` or
// the process ends.
inline bool readErrorUntil(QProcess &process, QByteArray &output, const QByteArray &text)
{
    QDeadlineTimer deadline(kHostGenerousMs);
    while (!output.contains(text) && !deadline.hasExpired() && process.state() != QProcess::NotRunning) {
        process.waitForReadyRead(int(std::min<qint64>(deadline.remainingTime(), 1000)));
        output += process.readAllStandardError();
    }
    output += process.readAllStandardError();
    return output.contains(text);
}

} // namespace brenlow::test
