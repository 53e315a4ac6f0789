// Starting the application and leaving it on its landing page, as a user
// does: the real velmora executable under the offscreen platform, in a home
// folder of its own, started several times.
//
// Each run reports:
// - start: wall time from just before the process is started to the line
//   "velmora: first frame painted", which the host prints on the event-loop
//   turn after the first paint of the application's page (the landing page
//   with its tiles); process creation, library loading, the composition of
//   the application and the first layout and paint are inside it.
// - RSS: the process's resident memory once it has idled on the landing
//   page for the settle time (VmRSS, plus any child process). The settle
//   time outlasts the tiles' first loop, in which each frame is drawn once
//   before it is kept.
// - idle CPU: the process's user + system CPU time (all its threads, and any
//   child process) over a wall-clock window on the landing page, as a share
//   of one core. The tiles animate during it unless the desktop asks for
//   reduced animations.
// One warm-up run before the measured ones fills the file cache and the home
// folder's settings, as on any start after the first.
//
//   start_bench [--runs N] [--settle-ms MS] [--idle-ms MS] [--velmora PATH]

#include "RunFigures.h"
#include "support/ProcessTree.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include <csignal>
#include <unistd.h>

using namespace brenlow;

namespace {

constexpr int kGenerousMs = 60000;

struct Run {
    double startMs = 0;
    double rssMb = 0;
    double cpuShare = 0;
};

std::optional<Run> runOnce(const QString &velmora, const QString &home, int settleMs, int idleMs)
{
    QProcess process;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    process.setProcessEnvironment(env);
    QElapsedTimer clock;
    clock.start();
    process.start(velmora, {});
    if (!process.waitForStarted(kGenerousMs)) {
        std::fprintf(stderr, "start_bench: cannot start %s\n", qPrintable(velmora));
        return std::nullopt;
    }
    QByteArray output;
    QDeadlineTimer deadline(kGenerousMs);
    while (!output.contains("velmora: first frame painted") && !deadline.hasExpired() &&
           process.state() == QProcess::Running) {
        process.waitForReadyRead(50);
        output += process.readAllStandardError();
    }
    Run run;
    run.startMs = double(clock.nsecsElapsed()) / 1e6;
    if (!output.contains("velmora: first frame painted")) {
        std::fprintf(stderr, "start_bench: no first frame:\n%s\n", output.constData());
        process.kill();
        process.waitForFinished(kGenerousMs);
        return std::nullopt;
    }
    // Standard error keeps being read, so that the process never blocks on it.
    QObject::connect(&process, &QProcess::readyReadStandardError, &process,
                     [&process] { process.readAllStandardError(); });
    auto wait = [](int ms) {
        QDeadlineTimer until(ms);
        while (!until.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, int(std::max<qint64>(1, until.remainingTime())));
    };
    wait(settleMs);
    const qint64 pid = process.processId();
    run.rssMb = test::rssMb(test::processTree(pid));
    const double cpuBefore = test::cpuSeconds(test::processTree(pid));
    QElapsedTimer window;
    window.start();
    wait(idleMs);
    run.cpuShare = (test::cpuSeconds(test::processTree(pid)) - cpuBefore) / (double(window.nsecsElapsed()) / 1e9);
    ::kill(pid_t(pid), SIGTERM);
    if (!process.waitForFinished(kGenerousMs))
        process.kill();
    return run;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int runs = 5;
    int settleMs = 5000;
    int idleMs = 6000;
    QString velmora = QStringLiteral(BRENLOW_VELMORA_PATH);
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--runs"))
            runs = std::max(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--settle-ms"))
            settleMs = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--idle-ms"))
            idleMs = std::max(500, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--velmora"))
            velmora = args[i + 1];
    }
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    QDir(home.path()).mkpath(QStringLiteral(".config"));
    std::vector<double> start, rss, cpu;
    for (int i = 0; i <= runs; ++i) {
        const auto run = runOnce(velmora, home.path(), settleMs, idleMs);
        if (!run)
            return 1;
        if (i == 0)
            continue; // the warm-up run
        std::printf("run %d: start %.1f ms, RSS %.1f MB, idle CPU %.2f %% of a core\n", i, run->startMs, run->rssMb,
                    run->cpuShare * 100);
        std::fflush(stdout);
        start.push_back(run->startMs);
        rss.push_back(run->rssMb);
        cpu.push_back(run->cpuShare);
    }
    bench::reportRuns("start to first frame", start, "ms");
    bench::reportRuns("RSS on the landing page", rss, "MB");
    bench::reportRuns("idle CPU on the landing page", cpu, "% of a core", 100);
    return 0;
}
