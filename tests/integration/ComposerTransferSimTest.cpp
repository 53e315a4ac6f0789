// The melody slot end to end: the composer's upload and download through the
// application's USB link, reply parser and status handling on the real event
// loop, against the device simulator on the virtual serial port.

#include "support/SimulatedDevice.h"
#include "support/TestPaths.h"

#include "app/Composition.h"
#include "composer/ComposerController.h"
#include "composer/ComposerTransfer.h"
#include "core/Registry.h"
#include "device/DeviceController.h"
#include "device/usb/UsbConnection.h"
#include "protocol/Strings.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace brenlow;
using namespace brenlow::test;

namespace {

class ComposerTransferSim : public ::testing::Test {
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
        composer = &ComposerController::to();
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
        usb->disconnect();
        EXPECT_TRUE(waitUntil([&] { return !usb->isConnecting(); }));
    }

    bool transfersIdle() const { return !composer->isOnUpload() && !composer->isOnDownload(); }

    void download()
    {
        ComposerTransfer::downloadComposer();
        EXPECT_TRUE(composer->isOnDownload());
        ASSERT_TRUE(waitUntil([&] { return !composer->isOnDownload(); }));
        EXPECT_EQ(composer->presentDownload(), 100);
    }

    Registry registry;
    DeviceController *device = nullptr;
    ComposerController *composer = nullptr;
    UsbConnection *usb = nullptr;
    std::unique_ptr<SimulatedDevice> simulator;
};

// Every length the device carries, a rest, the lowest and the highest grid row.
const QList<Tone> kMelody = {{6, 4}, {0, 2}, {13, 8}, {21, 16}, {9, 3}, {0, 5}, {17, 6}, {10, 12}};

TEST_F(ComposerTransferSim, AnUploadedMelodyComesBackAfterTheComposerIsReset)
{
    composer->replaceState(kMelody, 0, 0, 4, 0.7);
    ComposerTransfer::uploadComposer();
    EXPECT_TRUE(composer->isOnUpload());
    // The device's status reply completes the upload.
    ASSERT_TRUE(waitUntil([&] { return !composer->isOnUpload(); }));
    EXPECT_EQ(composer->presentUpload(), 100);
    EXPECT_EQ(simulator->number(QStringLiteral("count 71")), 1);

    composer->resetTonsList();
    composer->setVolume(ComposerController::kDefaultVolume);
    ASSERT_TRUE(composer->tonsList().isEmpty());

    download();
    EXPECT_EQ(composer->tonsList(), kMelody);
    EXPECT_DOUBLE_EQ(composer->volume(), 0.7);
    // 56 sixteenths.
    EXPECT_DOUBLE_EQ(composer->composerRate(), 3.5);
    EXPECT_TRUE(transfersIdle());
}

TEST_F(ComposerTransferSim, ADeviceWithoutAMelodyLeavesTheComposersMelody)
{
    composer->replaceState(kMelody, 0, 3.5, 4, 0.6);
    download();
    EXPECT_EQ(composer->tonsList(), kMelody);
    EXPECT_DOUBLE_EQ(composer->volume(), 0.6);
    EXPECT_EQ(simulator->number(QStringLiteral("count 72")), 1);
    EXPECT_TRUE(transfersIdle());
}

} // namespace
