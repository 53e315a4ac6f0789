// The application library's entry points, called by the velmora host.

#include "HostWindowControl.h"
#include "ModeRoutes.h"

#include "app/Composition.h"
#include "core/Registry.h"
#include "device/ble/BluetoothController.h"
#include "device/ble/QtBleCentral.h"
#include "host/HostApi.h"
#include "shell/Application.h"
#include "shell/ShellServices.h"

#include <QFileInfo>
#include <QLoggingCategory>

#include <dlfcn.h>

#include <memory>
#include <utility>

namespace {

// One run: the registry with the whole core, then the screens on top of it.
struct Run {
    std::unique_ptr<brenlow::Registry> registry;
    std::unique_ptr<brenlow::Application> application;
};
// Ended only by brenlow_app_stop, while the host's QApplication and its window
// system live. Never a static that exit() destroys: the window system's plugin
// ends the process with exit() from inside the event loop when the display
// goes (a logout, a dropped remote session), and widgets torn down after that
// reach a window system that is gone. Reachable from here to the end, so a
// run the process leaves behind at such an exit is no leak.
Run *g_run = nullptr;

// The folder of this library: the assets ship beside it.
QString libraryDir()
{
    Dl_info info{};
    if (::dladdr(reinterpret_cast<const void *>(&libraryDir), &info) && info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
    return QStringLiteral(".");
}

void stopRun()
{
    if (!g_run)
        return;
    if (auto *bluetooth = brenlow::Registry::find<brenlow::BluetoothController>())
        bluetooth->dispose();
    std::unique_ptr<Run> run(std::exchange(g_run, nullptr));
    // The screens go before the controllers they read.
    run->application.reset();
    run.reset();
}

} // namespace

extern "C" __attribute__((visibility("default"))) QWidget *brenlow_app_main(int argc, const char *const *argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromUtf8(argv[i]));
    stopRun();
    // The web engine describes its graphics set-up in a score of lines when the
    // coding page first opens; QT_LOGGING_RULES can still bring them back.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
    auto run = std::make_unique<Run>();
    run->registry = std::make_unique<brenlow::Registry>();
    brenlow::CompositionParts parts;
    parts.dataDir = libraryDir();
    parts.ownedBleCentral = std::make_unique<brenlow::QtBleCentral>();
    parts.shellServices = [] { brenlow::installShellServices(); };
    brenlow::composeApplication(std::move(parts));
    // Bluetooth starts in the background; the application does not wait for it.
    brenlow::BluetoothController::to().init();

    brenlow::Application::WindowFactory window;
    if (brenlow::HostWindowControl::available())
        window = [](QWidget *view) { return std::make_unique<brenlow::HostWindowControl>(view); };
    run->application = std::make_unique<brenlow::Application>(arguments, window, brenlow::installModeRoutes);
    g_run = run.release();
    return g_run->application->rootView();
}

extern "C" __attribute__((visibility("default"))) void brenlow_app_stop()
{
    stopRun();
}
