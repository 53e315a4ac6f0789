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

} // namespace
