#pragma once

// The application over the real serial stack, against the device simulator on
// the virtual serial port (tests made with brenlow_virtual_serial_test). SetUp
// skips where the port is missing, composes the application in English (United
// States) with the source tree's assets, starts the simulator and connects over
// USB; TearDown disconnects and waits until the connection has wound down.
//
// The program runs on a WaitClock (virtual time that moves only while the test
// waits): its time limits run out while the test waits for them, never while
// it clicks, types or reads the screen, however busy the machine.
//
// A fixture adjusts the start through the hooks: configure() the composition's
// parts, composed() once the services exist (before the simulator starts),
// simulatorOptions() for devsim's command line, and started() once it runs.

#include "app/Composition.h"
#include "core/Registry.h"
#include "device/DeviceController.h"
#include "device/usb/UsbConnection.h"
#include "protocol/Strings.h"
#include "support/SimulatedDevice.h"
#include "support/TestPaths.h"
#include "support/WaitClock.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace brenlow::test {

class SimulatorFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const QString why = SimulatedDevice::unavailableReason(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        startApplication();
        if (Strings::isEmpty()) {
            ASSERT_TRUE(Strings::readJsonToDataMap(assetsDir()));
        }
        CompositionParts parts;
        parts.scheduler = std::make_unique<WaitClock>();
        parts.assetsDir = assetsDir();
        parts.systemLocale = QLocale(QLocale::English, QLocale::UnitedStates);
        configure(parts);
        if (HasFatalFailure())
            return;
        composeApplication(std::move(parts));
        device = &DeviceController::to();
        usb = &UsbConnection::to();
        composed();
        simulator = std::make_unique<SimulatedDevice>(simulatorOptions());
        ASSERT_TRUE(simulator->start()) << simulator->error().toStdString();
        started();
    }

    void TearDown() override
    {
        if (!usb)
            return;
        usb->disconnect();
        EXPECT_TRUE(waitUntil([&] { return !usb->isConnecting(); }));
    }

    virtual void startApplication() { ensureCoreApplication(); }
    virtual void configure(CompositionParts &) {}
    virtual void composed() {}
    virtual QStringList simulatorOptions() const { return {}; }
    virtual void started() { connectUsb(); }

    // Connects as the application would and waits until the device has answered the handshake.
    void connectUsb()
    {
        usb->connect();
        ASSERT_TRUE(waitUntil([&] { return device->isReady() && !usb->isConnecting(); }));
    }

    // How many frames with this opcode the simulator has received.
    int count(const char *opcode) { return simulator->number(QStringLiteral("count ") + opcode); }
    // Runs a simulator control command that must succeed.
    void ok(const QString &command) { ASSERT_TRUE(simulator->command(command).startsWith("ok")) << command.toStdString(); }

    Registry registry;
    QTemporaryDir temp;
    DeviceController *device = nullptr;
    UsbConnection *usb = nullptr;
    std::unique_ptr<SimulatedDevice> simulator;
};

} // namespace brenlow::test
