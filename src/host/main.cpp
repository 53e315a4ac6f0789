// velmora: the host executable. It prepares the process, opens the top-level
// window, loads the application library from its data folder, embeds the
// application's root view and runs the event loop until the window closes.

#include "HostIcon.h"
#include "HostWindow.h"
#include "WindowApi.h"
#include "platform/Platform.h"

#include <QApplication>
#include <QDir>
#include <QLibrary>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace platform = brenlow::host::platform;

namespace {

#if !defined(_WIN32)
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
#else
void quitOnTerminateSignals(QApplication &) {}
#endif

} // namespace

int main(int argc, char *argv[])
{
    platform::prepareConsole();
    platform::initApartment();
    // Copied before QApplication removes the options it knows (-platform, -style…).
    const std::vector<std::string> arguments = platform::collectArguments(argc, argv);

    // The coding page's web view (loaded later with the application library)
    // shares its drawing contexts with the window's.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(BRENLOW_VERSION_TEXT));
    quitOnTerminateSignals(app);

    HostWindow window;
    window.setWindowIcon(hostWindowIcon());
    window.createWindow(QString::fromLatin1(kHostWindowTitle), kHostWindowOrigin, kHostWindowSize);
    setHostWindow(&window);
    QObject::connect(&window, &HostWindow::shown, &window,
                     [] { std::fprintf(stderr, "velmora: window shown\n"); }, Qt::SingleShotConnection);
    QObject::connect(&window, &HostWindow::firstFramePainted, &window,
                     [] { std::fprintf(stderr, "velmora: first frame painted\n"); });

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

    std::vector<const char *> argumentPointers;
    for (const auto &argument : arguments)
        argumentPointers.push_back(argument.c_str());
    QWidget *root = appMain(int(argumentPointers.size()), argumentPointers.data());
    if (!root) {
        std::fprintf(stderr, "velmora: the application could not start\n");
        appStop();
        return 1;
    }
    window.embedView(root);
    window.requestShow();

    const int code = app.exec();
    // The application's objects go before QApplication does.
    window.releaseView();
    setHostWindow(nullptr);
    appStop();
    platform::uninitApartment();
    return code;
}
