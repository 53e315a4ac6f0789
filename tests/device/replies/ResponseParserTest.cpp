#include "device/DeviceFixture.h"

#include "core/Hex.h"

using namespace brenlow;
using namespace brenlow::test;

using ReplyDispatch = DeviceFixture;

TEST_F(ReplyDispatch, AnyValidFrameEndsTheWait)
{
    connectUsb();
    Helpers::writeValue(frame(Command::GET_STATUS));
    feed(reply("70" + QString(60, '0')));
    EXPECT_FALSE(device->needGetResponse());
    scheduler->advance(5000);
    EXPECT_EQ(usb.frames.size(), 1) << "answered before the first tick: never resent";
}

TEST_F(ReplyDispatch, UnaskedThumbnailsEndTheTransfer)
{
    connectUsb();
    feed(reply("77" + QString(2168, '0')) + "2e69");
    EXPECT_EQ(usb.frames, QStringList{frame(Command::DOWNLOADING_TERMINATE)});
    EXPECT_EQ(parser->receiveBuffer(), "") << "what followed is emptied";
}
