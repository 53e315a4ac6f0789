// The application library's entry points, called by the velmora host.

#include "WindowControl.h"
#include "host/HostApi.h"
#include "shell/Application.h"

#include <memory>

namespace {
std::unique_ptr<brenlow::Application> g_application;
}

extern "C" __attribute__((visibility("default"))) QWidget *brenlow_app_main(int argc, const char *const *argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromUtf8(argv[i]));
    g_application = std::make_unique<brenlow::Application>(arguments, brenlow::WindowControl::table());
    return g_application->rootView();
}

extern "C" __attribute__((visibility("default"))) void brenlow_app_stop()
{
    g_application.reset();
}
