// The application library's entry points, called by the velmora host.

#include "HostWindowControl.h"
#include "InterimCore.h"

#include "core/Registry.h"
#include "device/ble/BluetoothController.h"
#include "host/HostApi.h"
#include "shell/Application.h"
#include "shell/ShellServices.h"

#include <QDir>
#include <QFileInfo>

#include <dlfcn.h>
#include <memory>

namespace {
std::unique_ptr<brenlow::Application> g_application;

// The folder of this library: the assets lie beside it.
QString libraryDir()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(&libraryDir), &info) && info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
    return QDir::currentPath();
}
} // namespace

extern "C" __attribute__((visibility("default"))) QWidget *brenlow_app_main(int argc, const char *const *argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromUtf8(argv[i]));
    brenlow::Application::WindowFactory window;
    if (brenlow::HostWindowControl::available())
        window = [](QWidget *view) { return std::make_unique<brenlow::HostWindowControl>(view); };
    g_application = std::make_unique<brenlow::Application>(arguments, window, libraryDir(), [] {
        brenlow::registerInterimCore();
        brenlow::installShellServices();
    });
    return g_application->rootView();
}

extern "C" __attribute__((visibility("default"))) void brenlow_app_stop()
{
    if (!g_application)
        return;
    if (auto *bluetooth = brenlow::Registry::find<brenlow::BluetoothController>())
        bluetooth->dispose();
    g_application.reset();
}
