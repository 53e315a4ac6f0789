// A small application library for the velmora process tests. It reports on
// standard error what reached its entry point; the environment variable
// HOST_TEST_APP chooses what it does:
//   "no-view": returns no root view;
//   "close":   closes the window once the event loop runs.

#include "app/WindowActions.h"
#include "host/HostApi.h"

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {
std::unique_ptr<QWidget> g_root;
}

extern "C" __attribute__((visibility("default"))) QWidget *brenlow_app_main(int argc, const char *const *argv)
{
    std::fprintf(stderr, "test-app: argc %d\n", argc);
    for (int i = 0; i < argc; ++i)
        std::fprintf(stderr, "test-app: arg %s\n", QByteArray(argv[i]).toHex().constData());
    std::fprintf(stderr, "test-app: version %s\n", qPrintable(QCoreApplication::applicationVersion()));
    const BrenlowWindowApi *api = brenlow::WindowActions::table();
    std::fprintf(stderr, "test-app: table %s\n",
                 api && api->publicTable->isConfigured() && api->publicTable->mainWindow() ? "found" : "missing");

    const QByteArray mode = qgetenv("HOST_TEST_APP");
    if (mode == "no-view")
        return nullptr;
    g_root = std::make_unique<QWidget>();
    if (mode == "close") {
        QTimer::singleShot(0, g_root.get(), [] {
            std::fprintf(stderr, "test-app: closing\n");
            g_root->window()->close();
        });
    }
    return g_root.get();
}

extern "C" __attribute__((visibility("default"))) void brenlow_app_stop()
{
    g_root.reset();
}
