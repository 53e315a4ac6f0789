#pragma once

#include <QMap>
#include <QString>

class QWidget;

namespace brenlow {

class Router;

// The two service pages' routes, "/ManagementCommand" and "/SerialNumber".
void installServiceRoutes(Router &router);

// Pushes "/ManagementCommand" with its argument map ("deviceId").
QWidget *pushManagementCommand(Router &router, const QMap<QString, QString> &arguments);

} // namespace brenlow
