/*
 * Runs a melody upload against a test link in virtual time and watches what it leaves behind: the
 * packets written, the upload flag on the composer and the subscribers of the shared upload event.
 * One test answers the upload by raising that event, the other lets it run out unanswered. Order
 * matters in both: the device is set before the upload starts, and the scheduler must be advanced
 * before the flag is expected to drop.
 */
#include "ComposerFixture.h"

#include "composer/ComposerTransfer.h"
#include "device/replies/ResponseParser.h"
#include "protocol/SenderParser.h"
#include "settings/Translations.h"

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
    // One handler is the test's own, the other is the wait that the upload added; the raise below
    // must bring the count back to one.
    EXPECT_EQ(MyApp::to().eventUploadComposerHandler.handlerCount(), 2u);

    MyApp::to().eventUploadComposerHandler.raise();
    EXPECT_EQ(other, 1);
    EXPECT_EQ(MyApp::to().eventUploadComposerHandler.handlerCount(), 1u);
    scheduler->advance(50);
    EXPECT_FALSE(composer->isOnUpload());
    MyApp::to().eventUploadComposerHandler.raise();
    EXPECT_EQ(other, 2);
}

// A melody packet the device never answers ends after its resends, and the
// window says what is known: a packet the link took may well be in the
// device (only its answer is missing); one the link never took did not reach it.
TEST_F(Transfer, AnUnansweredUploadSaysWhatIsKnown)
{
    const struct {
        bool linkTakesWrites;
        const char *said;
    } cases[] = {{true, "Melody_upload_unanswered"}, {false, "Melody_did_not_reach_the_device"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.said);
        Registry::get<DeviceController>().setDevice(QStringLiteral("dev-1"), QStringLiteral("Velmora"),
                                                    QStringLiteral("USB"));
        link.accept = c.linkTakesWrites;
        QStringList said;
        // The lambda refers to this round's list, so the connection is cut before the round ends;
        // left in place, it would write to a dead list in the next round.
        const auto connection = QObject::connect(composer, &ComposerController::windowMessage,
                                                 [&said](const QString &text) { said.append(text); });
        ComposerTransfer::uploadComposer();
        ASSERT_TRUE(composer->isOnUpload());
        scheduler->advance(10'000);
        QObject::disconnect(connection);
        EXPECT_FALSE(composer->isOnUpload());
        EXPECT_EQ(said, QStringList{translate(QLatin1String(c.said))});
        EXPECT_EQ(link.written.size(), 6) << "written once and resent five times";
        link.written.clear();
    }
}
