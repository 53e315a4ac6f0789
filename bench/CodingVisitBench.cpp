// Visits to the coding page and back to the landing page, as a user makes
// them: the whole application (its real composition, shell and screens, no
// device) in this process, linked to the application library (libapp.so) so
// that the coding page's block editor is the application's own: under X
// (run it under xvfb-run) the editor's own process (velmora-blocks), started
// on each visit and ended on leaving; on a platform that cannot embed
// another program's window, the web view's module loaded into this process.
//
// It reports:
// - on the landing page before any visit: RSS of this process and all its
//   descendants (the editor's process, the web engine's helpers), and their
//   CPU time over a wall-clock window as a share of one core;
// - for each visit, the timed region: from the route's push of the coding
//   page to its block editor ready (the editor's process started where it has
//   one, the web view created, the page loaded and Blockly's workspace up, as
//   a script evaluated through the application answers); then, back on the
//   landing page once the settle time has passed, the same RSS and CPU share,
//   and how many of the editor's and the web engine's processes still run.
// The settle time outlasts the tiles' first loop, in which each frame is
// drawn once before it is kept.
//
//   xvfb-run -a -s "-screen 0 1400x760x24" coding_visit_bench [--visits N] [--settle-ms MS] [--idle-ms MS]

#include "RunFigures.h"
#include "support/ProcessTree.h"

#include "app/Composition.h"
#include "app/ModeRoutes.h"
#include "coding/screens/BlockEditor.h"
#include "core/Registry.h"
#include "settings/Locations.h"
#include "shell/Router.h"
#include "shell/Shell.h"
#include "shell/ShellServices.h"
#include "shell/WindowControl.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <unistd.h>

using namespace brenlow;

namespace {

class BenchLocations : public Locations {
public:
    explicit BenchLocations(QString root) : m_root(std::move(root)) {}
    QString documents() const override { return m_root + QStringLiteral("/Documents"); }
    QString downloads() const override { return m_root + QStringLiteral("/Downloads"); }

private:
    QString m_root;
};

// Runs the event loop for a while without spinning (this process is the one measured).
void waitMs(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool waitFor(const std::function<bool()> &condition, int ms)
{
    QDeadlineTimer until(ms);
    while (!condition()) {
        if (until.hasExpired())
            return false;
        waitMs(20);
    }
    return true;
}

bool blocksReady()
{
    bool answered = false, ready = false;
    BlockEditor::ensure().evaluate(QStringLiteral("!!window.isBlockEditorReady && window.isBlockEditorReady()"),
                                   [&](const QVariant &value) {
                                       answered = true;
                                       ready = value.toBool();
                                   });
    waitFor([&] { return answered; }, 5000);
    return ready;
}

struct Idle {
    double rssMb;
    double cpuShare;
};

Idle measureIdle(int settleMs, int idleMs)
{
    waitMs(settleMs);
    const qint64 self = ::getpid();
    Idle idle{test::rssMb(test::processTree(self)), 0};
    const double before = test::cpuSeconds(test::processTree(self));
    QElapsedTimer clock;
    clock.start();
    waitMs(idleMs);
    idle.cpuShare = (test::cpuSeconds(test::processTree(self)) - before) / (double(clock.nsecsElapsed()) / 1e9);
    return idle;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox"); // the sandbox cannot start as root
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("brenlow.*=false"));
    int visits = 5, settleMs = 5000, idleMs = 5000;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--visits"))
            visits = std::max(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--settle-ms"))
            settleMs = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--idle-ms"))
            idleMs = std::max(500, args[i + 1].toInt());
    }
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/.local/share")).toUtf8());

    Registry registry;
    CompositionParts parts;
    parts.dataDir = QStringLiteral(BRENLOW_DATA_DIR);
    parts.shellServices = [&home] {
        Registry::put<Locations>(std::make_unique<BenchLocations>(home.path()));
        installShellServices();
    };
    composeApplication(std::move(parts));

    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    QWidget *root = new QWidget(&window);
    layout->addWidget(root);
    Shell shell(root, installModeRoutes);
    shell.showHome(QStringLiteral("en_US"));
    window.resize(kWindowMinimumSize);
    window.show();

    const Idle landing = measureIdle(settleMs, idleMs);
    std::printf("landing page: RSS %.1f MB, idle CPU %.2f %% of a core\n", landing.rssMb, landing.cpuShare * 100);
    std::vector<double> loads, rss, cpu, leftovers;
    for (int visit = 1; visit <= visits; ++visit) {
        QElapsedTimer clock;
        clock.start();
        if (!shell.router().push(QStringLiteral("/CodingView")))
            return 1;
        if (!waitFor(blocksReady, 60000)) {
            std::fprintf(stderr, "coding_visit_bench: the block editor did not start\n");
            return 1;
        }
        loads.push_back(double(clock.nsecsElapsed()) / 1e6);
        waitMs(1000); // a moment on the page, as a user looks at it
        shell.router().maybePop();
        const Idle after = measureIdle(settleMs, idleMs);
        // Every process below this one: the editor's, its engine's helpers.
        const double left = double(test::processTree(::getpid()).size() - 1);
        std::printf("visit %d: ready in %.0f ms; back on the landing page: RSS %.1f MB, idle CPU %.2f %% of a core, "
                    "%.0f processes below it\n",
                    visit, loads.back(), after.rssMb, after.cpuShare * 100, left);
        std::fflush(stdout);
        rss.push_back(after.rssMb);
        cpu.push_back(after.cpuShare);
        leftovers.push_back(left);
    }
    std::printf("landing page before any visit      RSS %.1f MB, idle CPU %.2f %% of a core\n", landing.rssMb,
                landing.cpuShare * 100);
    bench::reportRuns("coding page ready", loads, "ms");
    bench::reportRuns("RSS after a visit", rss, "MB");
    bench::reportRuns("idle CPU after a visit", cpu, "% of a core", 100);
    bench::reportRuns("processes left after a visit", leftovers, "");
    return 0;
}
