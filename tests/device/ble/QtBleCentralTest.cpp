// The Qt Bluetooth central on a machine without an adapter: every call returns
// and the event loop keeps running.

#include "device/ble/BluetoothConnection.h"
#include "device/ble/BluetoothController.h"
#include "device/ble/QtBleCentral.h"

#include "core/QtScheduler.h"
#include "core/Registry.h"
#include "device/DeviceController.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

#include <gtest/gtest.h>

using namespace brenlow;

namespace {

QCoreApplication &app()
{
    static int argc = 1;
    static char name[] = "ble_qt_tests";
    static char *argv[] = {name, nullptr};
    static QCoreApplication instance(argc, argv);
    return instance;
}

// Runs the event loop until the condition holds or a generous time-out passes.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 20000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

// Every line logged, as "category: text".
QStringList g_logged;
void keepLine(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    g_logged << QStringLiteral("%1: %2").arg(QLatin1String(context.category ? context.category : "default"), message);
}

TEST(QtBleCentral, WithoutAnAdapterEveryCallReturnsAndTheLoopRuns)
{
    app();
    const QtMessageHandler previous = qInstallMessageHandler(&keepLine);
    Registry registry;
    Registry::put<Scheduler>(std::make_unique<QtScheduler>());
    installBluetooth(std::make_unique<QtBleCentral>());
    Registry::create<DeviceController>();
    auto &controller = BluetoothController::to();
    auto &link = BluetoothConnection::to();
    controller.init();
    EXPECT_TRUE(controller.isBluetoothAvailable());
    if (link.isAvailable()) {
        qInstallMessageHandler(previous);
        GTEST_SKIP() << "this machine has a powered Bluetooth adapter";
    }

    link.startScan();
    EXPECT_TRUE(controller.isScanning());
    bool ticked = false;
    QTimer::singleShot(10, [&] { ticked = true; });
    EXPECT_TRUE(waitUntil([&] { return ticked; }));
    link.stopScan();
    EXPECT_FALSE(controller.isScanning());
    link.connect("00:11:22:33:44:55");
    EXPECT_FALSE(link.writeValue("4714aafb"));
    EXPECT_FALSE(link.setNotifiable());
    ticked = false;
    QTimer::singleShot(10, [&] { ticked = true; });
    EXPECT_TRUE(waitUntil([&] { return ticked; }));
    controller.dispose();

    // Qt Bluetooth's own account of the missing adapter is folded into one
    // line of ours; nothing else speaks but the application's categories.
    qInstallMessageHandler(previous);
    EXPECT_EQ(g_logged.filter(QStringLiteral("no Bluetooth adapter")).size(), 1) << g_logged.join(u'\n').toStdString();
    for (const QString &line : std::as_const(g_logged))
        EXPECT_TRUE(line.startsWith(QLatin1String("brenlow."))) << line.toStdString();
}

} // namespace
