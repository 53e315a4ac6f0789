// The melody slot end to end: the composer's upload and download through the
// application's USB link, reply parser and status handling on the real event
// loop, against the device simulator on the virtual serial port.

#include "support/SimulatorFixture.h"

#include "composer/ComposerController.h"
#include "composer/ComposerTransfer.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace brenlow;
using namespace brenlow::test;

namespace {

class ComposerTransferSim : public SimulatorFixture {
protected:
    void composed() override { composer = &ComposerController::to(); }

    bool transfersIdle() const { return !composer->isOnUpload() && !composer->isOnDownload(); }

    void download()
    {
        ComposerTransfer::downloadComposer();
        EXPECT_TRUE(composer->isOnDownload());
        ASSERT_TRUE(waitUntil([&] { return !composer->isOnDownload(); }));
        EXPECT_EQ(composer->presentDownload(), 100);
    }

    ComposerController *composer = nullptr;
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

TEST_F(ComposerTransferSim, AnUnplugEndsTheMelodyTransfers)
{
    ok("silent on");
    composer->replaceState(kMelody, 0, 0, 4, 0.7);
    ComposerTransfer::uploadComposer();
    ASSERT_TRUE(waitUntil([&] { return count("71") >= 1; }));
    ComposerTransfer::downloadComposer();
    ASSERT_TRUE(composer->isOnUpload() && composer->isOnDownload());

    simulator->unplug();
    ASSERT_TRUE(waitUntil([&] { return device->deviceId().isEmpty() && !usb->isConnecting(); }));
    EXPECT_TRUE(waitUntil([&] { return transfersIdle(); }));
    EXPECT_EQ(composer->presentDownload(), 0);
}
