// Upload, Play and Stop of a Python program end to end over USB: the
// application's serial link, reply parser and coding walks on the real event
// loop, against the simulator's Python shell on the virtual serial port.

#include "support/SimulatedDevice.h"
#include "support/TestPaths.h"

#include "app/Composition.h"
#include "coding/CodingController.h"
#include "coding/CodingViewHeader.h"
#include "core/MyApp.h"
#include "core/Registry.h"
#include "device/DeviceController.h"
#include "device/usb/UsbConnection.h"
#include "protocol/Strings.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

using namespace brenlow;
using namespace brenlow::test;

namespace {

class CodingShellLink : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (Strings::isEmpty()) {
            ASSERT_TRUE(Strings::readJsonToDataMap(brenlow::test::assetsDir()));
        }
    }

    void SetUp() override
    {
        if (const QString why = SimulatedDevice::unavailableReason(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        ensureCoreApplication();
        CompositionParts parts;
        parts.assetsDir = brenlow::test::assetsDir();
        parts.systemLocale = QLocale(QLocale::English, QLocale::UnitedStates);
        composeApplication(std::move(parts));
        device = &DeviceController::to();
        coding = &CodingController::to();
        usb = &UsbConnection::to();
        simulator = std::make_unique<SimulatedDevice>();
        ASSERT_TRUE(simulator->start()) << simulator->error().toStdString();
        usb->connect();
        ASSERT_TRUE(waitUntil([&] { return device->isReady() && !usb->isConnecting(); }));
    }

    void TearDown() override
    {
        if (!usb)
            return;
        // No walk may outlive the test's application.
        EXPECT_TRUE(waitUntil([&] { return !coding->stopInAction() && coding->uploadPercent() == -1; }));
        usb->disconnect();
        EXPECT_TRUE(waitUntil([&] { return !usb->isConnecting(); }));
    }

    QStringList linesOnTheDevice()
    {
        const QString answer = simulator->command(QStringLiteral("shell lines"));
        QStringList lines;
        for (const auto &value : QJsonDocument::fromJson(answer.mid(3).toUtf8()).array())
            lines << value.toString();
        return lines;
    }

    static QString program()
    {
        QStringList lines;
        for (int i = 1; i <= 10; ++i)
            lines << QStringLiteral("print(%1)").arg(i);
        lines[4] = QStringLiteral("print(\"a\\nb\")");
        return lines.join(QLatin1Char('\n'));
    }

    Registry registry;
    DeviceController *device = nullptr;
    CodingController *coding = nullptr;
    UsbConnection *usb = nullptr;
    std::unique_ptr<SimulatedDevice> simulator;
};

TEST_F(CodingShellLink, UploadPlayAndStopFromTheShellPrompt)
{
    ASSERT_EQ(simulator->command(QStringLiteral("shell msh")), "ok");
    CodingViewHeader::uploadCoding(program());
    ASSERT_TRUE(waitUntil([&] { return coding->isInsertedCode(); }));
    EXPECT_EQ(coding->uploadPercent(), -1);
    EXPECT_EQ(linesOnTheDevice(), program().split(QLatin1Char('\n')));
    EXPECT_EQ(simulator->command(QStringLiteral("shell")), "ok paste");

    CodingViewHeader::play();
    EXPECT_TRUE(coding->isRunning());
    ASSERT_TRUE(waitUntil([&] { return coding->terminalStatus() == QLatin1String("Running code"); }));
    EXPECT_EQ(simulator->command(QStringLiteral("shell")), "ok running");

    CodingViewHeader::stopPythonMode();
    ASSERT_TRUE(waitUntil([&] { return !coding->stopInAction(); }));
    EXPECT_FALSE(coding->isPythonMode());
    EXPECT_FALSE(coding->isRunning());
    EXPECT_FALSE(coding->isInsertedCode());
    EXPECT_TRUE(coding->terminalText().isEmpty());
    EXPECT_TRUE(coding->terminalStatus().isEmpty());
    EXPECT_EQ(simulator->command(QStringLiteral("shell")), "ok off");
}

TEST_F(CodingShellLink, SilentShellIsStartedByTheDeviceAndTheUploadCompletes)
{
    ASSERT_EQ(simulator->command(QStringLiteral("shell")), "ok off");
    int started = 0;
    const auto wait = MyApp::to().eventHandlerRunPython.subscribe([&](const EventArgs &) { ++started; });
    CodingViewHeader::uploadCoding(program());
    ASSERT_TRUE(waitUntil([&] { return coding->isInsertedCode(); }));
    EXPECT_EQ(started, 1) << "status event 34 came once";
    EXPECT_EQ(simulator->number(QStringLiteral("count 34")), 1);
    EXPECT_EQ(coding->uploadPercent(), -1);
    EXPECT_EQ(linesOnTheDevice(), program().split(QLatin1Char('\n')));
    MyApp::to().eventHandlerRunPython.remove(wait);
}

} // namespace
