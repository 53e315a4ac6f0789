#include "ComposerFixture.h"

#include "composer/ComposerTransfer.h"
#include "device/replies/ResponseParser.h"
#include "protocol/SenderParser.h"

using namespace brenlow;
using namespace brenlow::test;

class Transfer : public ComposerFixture {};

TEST_F(Transfer, TheUploadWaitRemovesOnlyItsOwnHandler)
{
    Registry::get<DeviceController>().setDevice(QStringLiteral("dev-1"), QStringLiteral("Velmora"),
                                                QStringLiteral("USB"));
    int other = 0;
    MyApp::to().eventUploadComposerHandler.subscribe([&other](const EventArgs &) { ++other; });
    setMelody({{6, 4}});
    ComposerTransfer::uploadComposer();
    ASSERT_FALSE(link.written.isEmpty());
    EXPECT_TRUE(link.written.last().startsWith("4714718000000001" "41" + QString("ff").repeated(126)));
    EXPECT_TRUE(composer->isOnUpload());
    EXPECT_EQ(MyApp::to().eventUploadComposerHandler.handlerCount(), 2u);

    MyApp::to().eventUploadComposerHandler.raise();
    EXPECT_EQ(other, 1);
    EXPECT_EQ(MyApp::to().eventUploadComposerHandler.handlerCount(), 1u);
    scheduler->advance(50);
    EXPECT_FALSE(composer->isOnUpload());
    MyApp::to().eventUploadComposerHandler.raise();
    EXPECT_EQ(other, 2);
}
