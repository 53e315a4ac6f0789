#include "ServiceRoutes.h"

#include "ManagementCommandView.h"
#include "SerialNumberView.h"

#include "shell/Router.h"

namespace brenlow {

namespace {
// The argument map of the push under way; the router's factories take none.
QMap<QString, QString> g_pendingArguments;
} // namespace

void installServiceRoutes(Router &router)
{
    router.setRoute(QStringLiteral("/ManagementCommand"),
                    [] { return new ManagementCommandView(std::exchange(g_pendingArguments, {})); });
    router.setRoute(QStringLiteral("/SerialNumber"), [] { return new SerialNumberView; });
}

QWidget *pushManagementCommand(Router &router, const QMap<QString, QString> &arguments)
{
    g_pendingArguments = arguments;
    QWidget *page = router.push(QStringLiteral("/ManagementCommand"));
    g_pendingArguments.clear();
    return page;
}

} // namespace brenlow
