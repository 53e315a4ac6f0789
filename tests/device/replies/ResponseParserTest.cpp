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

// A thumbnail no reading waits for (8 packets, each a frame) is dropped
// alone: the reply that follows it is read, and nothing is sent (the device
// is told to end the transfer only after the user ended a reading: the art
// mode's tests show that).
TEST_F(ReplyDispatch, UnaskedThumbnailsAreDroppedAlone)
{
    connectUsb();
    QString thumbnail;
    for (int k = 0; k < 8; ++k)
        thumbnail += reply("77" + QString("05") + QString::number(k, 16).rightJustified(2, '0') + QString(260, '0'));
    feed(thumbnail.left(3 * 272 + 20));
    EXPECT_TRUE(usb.frames.isEmpty());
    const QString map = "0101" + QString(56, '0');
    feed(thumbnail.mid(3 * 272 + 20) + reply("70" + map));
    EXPECT_TRUE(usb.frames.isEmpty());
    EXPECT_EQ(device->infoAnimationsMemory(), map) << "the reply behind it is read";
    EXPECT_EQ(parser->receiveBuffer(), "");
}

// A download packet cut short, a sensor list behind it, and nothing more: the
// list is read once the packet has waited the bound, not before. A list whose
// own text comes slowly, within the bound, is read whole.
TEST_F(ReplyDispatch, AReplyThatStopsComingHalfwayGivesWayToTheRepliesBehindIt)
{
    connectUsb();
    const QString list = reply("82" + QStringLiteral("1e15") + QString(30, '0'));
    feed(reply("54" + QString(1526, '3')).left(600) + list);
    scheduler->advance(ResponseParser::kStalledReplyMs - 1);
    EXPECT_TRUE(device->sensorsId().isEmpty()) << "a packet still arriving holds what follows";
    scheduler->advance(1);
    EXPECT_EQ(device->sensorsId(), (QList<qint64>{30, 21}));
    EXPECT_EQ(parser->receiveBuffer(), "");

    device->setSensorsId({});
    feed(list.left(20));
    scheduler->advance(ResponseParser::kStalledReplyMs - 1);
    feed(list.mid(20));
    EXPECT_EQ(device->sensorsId(), (QList<qint64>{30, 21}));
}
