// Where the application adds a request of its own after an acknowledgement, the
// requests go out one at a time: the added one only after the one before it has
// been answered, so that a lost reply to either is asked for again.

#include "AppFixture.h"

#include "art/ArtDeviceTransfer.h"
#include "art/ArtFrame.h"
#include "control/ControlView.h"

#include <functional>

using namespace brenlow;
using namespace brenlow::test;

namespace {

using RequestsAfterAnAcknowledgement = AppFixture;

TEST_F(RequestsAfterAnAcknowledgement, TheSecondGoesAfterTheFirstReplyAndKeepsItsResends)
{
    auto feedStatus = [this](const QString &event) {
        StatusFields status;
        status.eventCode = event;
        feed(status.frame());
    };
    struct Site {
        const char *name;
        // The user's action, and the device's replies up to the acknowledgement;
        // it empties the record of sent frames just before the acknowledgement.
        std::function<void()> act;
        quint8 first;
        QString firstReply;
        quint8 second;
        int secondPeriodMs;
    };
    const QList<Site> sites = {
        {"art upload end",
         [&] {
             device->setInfoAnimationsMemory(QString(60, QLatin1Char('0')));
             art->resetFramesList_zero();
             art->addFrameToFinishListByFrame(ArtFrames::blankFrame());
             ArtDeviceTransfer().sendAnimationToDevice();
             while (art->isOnUpload()) {
                 usb.frames.clear();
                 feedStatus("71");
             }
         },
         Command::GET_STATUS, StatusFields().frame(), Command::INFO_ANIMATIONS_MEMORY,
         ArtDeviceTransfer::kMemoryMapAfterUploadResponseTimerMs},
        {"art page without status and map", [] { ArtDeviceTransfer().requestStatusAndMemoryIfNeeded(); },
         Command::GET_STATUS, StatusFields().frame(), Command::INFO_ANIMATIONS_MEMORY,
         Helpers::kDefaultResponseTimerMs},
        {"control rule start", [] { ControlView::start(); }, Command::START_CONTROL, replyFrame(0x6a),
         Command::GET_STATUS, Helpers::kDefaultResponseTimerMs},
        {"control rule stop", [] { ControlView::stop(); }, Command::STOP_CONTROL, replyFrame(0x6b),
         Command::GET_STATUS, Helpers::kDefaultResponseTimerMs},
    };

    for (const Site &site : sites) {
        SCOPED_TRACE(site.name);
        SetUp();
        connectUsb();
        const QString first = frame(site.first);
        const QString second = frame(site.second);

        site.act();
        EXPECT_EQ(usb.frames, QStringList{first}) << "the second waits for the first's reply";
        scheduler->advance(Helpers::kDefaultResponseTimerMs);
        EXPECT_EQ(usb.frames, QStringList(2, first)) << "the first keeps its resends";

        usb.frames.clear();
        feed(site.firstReply);
        scheduler->runDue();
        EXPECT_EQ(usb.frames, QStringList{second});

        // The reply to the second is lost: it is asked for again at its own period.
        usb.frames.clear();
        scheduler->advance(site.secondPeriodMs - 1);
        EXPECT_TRUE(usb.frames.isEmpty());
        scheduler->advance(1);
        EXPECT_EQ(usb.frames, QStringList{second});
    }
}


// An upload started while the art page's status request is awaited: its first
// packet waits for that reply, so a lost reply is asked for again, and the
// status that comes is not taken for the packet's answer.
TEST_F(RequestsAfterAnAcknowledgement, AnUploadPacketWaitsForTheStatusRequestBeforeIt)
{
    connectUsb();
    device->setInfoAnimationsMemory(QString(60, QLatin1Char('0'))); // the map is known: only the status is asked
    ArtDeviceTransfer().requestStatusAndMemoryIfNeeded();
    const QString status = frame(Command::GET_STATUS);
    ASSERT_EQ(usb.frames, QStringList{status});

    art->resetFramesList_zero();
    art->addFrameToFinishListByFrame(ArtFrames::blankFrame());
    ArtDeviceTransfer().sendAnimationToDevice();
    ASSERT_TRUE(art->isOnUpload());
    EXPECT_EQ(usb.frames, QStringList{status}) << "the upload packet waits for the status request's reply";

    // The status reply is lost: the status request is asked for again.
    scheduler->advance(Helpers::kDefaultResponseTimerMs);
    EXPECT_EQ(usb.frames, QStringList(2, status));

    usb.frames.clear();
    feed(StatusFields().frame());
    scheduler->runDue();
    ASSERT_EQ(usb.frames.size(), 1);
    const QString packet = usb.frames.first();
    EXPECT_TRUE(packet.startsWith(Command::prefix(Command::SEND_ANIMATION_TO_VELMORA))) << "then the upload packet goes";
    EXPECT_TRUE(art->isOnUpload()) << "the status answered the request before the packet, not the packet";
    scheduler->advance(ArtDeviceTransfer::kUploadPacketResponseTimerMs);
    EXPECT_EQ(usb.frames, QStringList(2, packet)) << "with resends of its own";

    // The device takes every packet: the upload ends whole.
    StatusFields taken;
    taken.eventCode = "71";
    for (int reply = 0; art->isOnUpload() && reply < 100; ++reply) {
        feed(taken.frame());
        scheduler->runDue();
    }
    EXPECT_FALSE(art->isOnUpload());
    EXPECT_FALSE(art->uploadRefused());
}

} // namespace
