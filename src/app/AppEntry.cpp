// The application library's entry points, called by the velmora host.

#include "app/Composition.h"
#include "core/Registry.h"
#include "host/HostApi.h"
#include "shell/Application.h"

#include <QDir>
#include <QFileInfo>

#include <dlfcn.h>

#include <memory>

namespace {

// One run: the registry with the whole core, then the screens on top of it.
struct Run {
    std::unique_ptr<brenlow::Registry> registry;
    std::unique_ptr<brenlow::Application> application;
};
std::unique_ptr<Run> g_run;

// The assets ship beside the application library, in "assets".
QString assetsDir()
{
    Dl_info info{};
    if (::dladdr(reinterpret_cast<const void *>(&assetsDir), &info) && info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absoluteDir().filePath(QStringLiteral("assets"));
    return QStringLiteral("assets");
}

} // namespace

extern "C" __attribute__((visibility("default"))) QWidget *brenlow_app_main(int argc, const char *const *argv,
                                                                          const BrenlowWindowApi *windowApi)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromUtf8(argv[i]));
    g_run.reset();
    auto run = std::make_unique<Run>();
    run->registry = std::make_unique<brenlow::Registry>();
    brenlow::CompositionParts parts;
    parts.assetsDir = assetsDir();
    brenlow::composeApplication(std::move(parts));
    run->application = std::make_unique<brenlow::Application>(arguments, windowApi);
    g_run = std::move(run);
    return g_run->application->rootView();
}

extern "C" __attribute__((visibility("default"))) void brenlow_app_stop()
{
    if (!g_run)
        return;
    // The screens go before the controllers they read.
    g_run->application.reset();
    g_run.reset();
}
