// velmora: the host executable. It opens the top-level window, loads the
// application library from its data folder, embeds the application's root view
// and runs the event loop until the window closes.

#include "HostWindow.h"
#include "WindowApi.h"

#include <QApplication>
#include <QDir>
#include <QLibrary>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};

void onTerminateSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] auto written = ::write(g_signalPipe[0], &byte, 1);
}

// SIGTERM and SIGINT end the event loop the same way closing the window does.
void quitOnTerminateSignals(QApplication &app)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(g_signalPipe[1], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [notifier] {
        notifier->setEnabled(false);
        char byte;
        [[maybe_unused]] auto n = ::read(g_signalPipe[1], &byte, 1);
        QApplication::quit();
    });
    struct sigaction action = {};
    action.sa_handler = onTerminateSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    quitOnTerminateSignals(app);

    const QString libraryPath = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data/libapp.so"));
    QLibrary library(libraryPath);
    if (!library.load()) {
        std::fprintf(stderr, "velmora: cannot load the application library %s: %s\n", qPrintable(libraryPath),
                     qPrintable(library.errorString()));
        return 1;
    }
    auto appMain = reinterpret_cast<BrenlowAppMainFn>(library.resolve(BRENLOW_APP_MAIN_SYMBOL));
    auto appStop = reinterpret_cast<BrenlowAppStopFn>(library.resolve(BRENLOW_APP_STOP_SYMBOL));
    if (!appMain || !appStop) {
        std::fprintf(stderr, "velmora: %s has no application entry point\n", qPrintable(libraryPath));
        return 1;
    }
    std::fprintf(stderr, "velmora: application library loaded from %s\n", qPrintable(libraryPath));

    HostWindow window;
    window.setWindowTitle(QStringLiteral("BrenLow"));
    window.setGeometry(10, 10, 1280, 720);
    setHostWindow(&window);
    QObject::connect(&window, &HostWindow::shown, &window,
                     [] { std::fprintf(stderr, "velmora: window shown\n"); }, Qt::SingleShotConnection);

    // The program path is not among the application's arguments.
    QList<QByteArray> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QByteArray(argv[i]));
    std::vector<const char *> argumentPointers;
    for (const auto &a : arguments)
        argumentPointers.push_back(a.constData());

    QWidget *root = appMain(int(argumentPointers.size()), argumentPointers.data(), brenlow_window_api());
    if (!root) {
        std::fprintf(stderr, "velmora: the application could not start\n");
        return 1;
    }
    window.embedView(root);
    if (window.canBeShown() && !window.isVisible())
        window.show();

    const int code = app.exec();
    window.releaseView();
    setHostWindow(nullptr);
    appStop();
    return code;
}
