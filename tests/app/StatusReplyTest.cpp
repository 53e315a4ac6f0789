/*
 * Feeds status frames and checks what their fields set off: messages, follow-up requests, upload
 * progress and the recording set-up. StatusFields supplies a full frame, a test changes the fields
 * it needs, and feed() takes the frame through the parser to the controllers. The effect also
 * depends on state set beforehand, such as an upload or a download in progress, so those flags are
 * set before the frame is fed.
 */
#include "app/AppFixture.h"

#include "protocol/CommonFunctions.h"
#include "protocol/Sensors.h"

using namespace brenlow;
using namespace brenlow::test;

using StatusReply = AppFixture;

TEST_F(StatusReply, EventCodes)
{
    connectUsb();
    // The memory's word reaches the user on any page.
    Registry::get<Navigation>().setCurrentRoute("/Control");
    QStringList shown;
    QObject::connect(dataLogging, &DataLoggingController::messageRequested, [&](const QString &t) { shown << t; });
    int runPython = 0;
    MyApp::to().eventHandlerRunPython.subscribe([&](const EventArgs &) { ++runPython; });

    struct Case {
        const char *event;
        QString message;
        QStringList sent;
    };
    const Case cases[] = {
        {"23", translate("Low_battery"), {}},
        {"24", translate("Memory_full"), {}},
        {"55", translate("Stop_run_first,_and_try_again"), {}},
        {"98", "", {frame(Command::INFO_ANIMATIONS_MEMORY)}},
        {"72", "", {frame(Command::SEND_NEXT_PKG_ANIMATION_FROM_VELMORA)}},
        {"00", "", {}},
        {"34", "", {}},
    };
    for (const auto &c : cases) {
        // The marker text tells a message that was cleared from one left alone: codes 00 and 34
        // empty it, 98 and 72 do not touch it.
        device->setStopExperimentMsg("before");
        usb.frames.clear();
        StatusFields s;
        s.eventCode = c.event;
        feed(s.frame());
        EXPECT_EQ(usb.frames, c.sent) << c.event;
        // event is a plain char pointer, so == on it would compare addresses; the wrappers compare
        // the characters.
        if (QLatin1String(c.event) == QLatin1String("98") || QLatin1String(c.event) == QLatin1String("72"))
            EXPECT_EQ(device->stopExperimentMsg(), "before") << c.event;
        else
            EXPECT_EQ(device->stopExperimentMsg(), c.message) << c.event;
    }
    EXPECT_EQ(shown, QStringList{translate("Memory_full")}) << "shown on another page too";
    EXPECT_EQ(runPython, 1);
    EXPECT_EQ(CodingController::to().codingCounter.value(), 0);
}

TEST_F(StatusReply, Event48RetriesTheExperimentListThenGivesUp)
{
    connectUsb();
    dataLogging->setShowDownloadModal(true);
    StatusFields s;
    s.eventCode = "48";
    s.experimentsCount = "02";
    art->setIsDownloadMode(true);
    feed(s.frame());
    EXPECT_FALSE(art->isDownloadMode());
    scheduler->advance(500);
    EXPECT_EQ(usb.frames, QStringList{frame(Command::DOWNLOAD_ALL_RECORDING_INFORMATION)});
    EXPECT_FALSE(device->needGetResponse()) << "the list request has no response timer";
    EXPECT_EQ(device->deviceStatus().experimentsCount, 2);

    // At a count of 4 the next event 48 gives up: the window closes, the count returns to 0, and
    // the same 500 ms pass without a request.
    dataLogging->setDownloadListRetryCount(4);
    usb.frames.clear();
    feed(s.frame());
    EXPECT_FALSE(dataLogging->showDownloadModal());
    scheduler->advance(500);
    EXPECT_TRUE(usb.frames.isEmpty());
    EXPECT_EQ(dataLogging->downloadListRetryCount(), 0);
}

TEST_F(StatusReply, UploadAcknowledgements)
{
    connectUsb();
    int finished = 0;
    MyApp::to().eventUploadAnimationHandler.subscribe([&](const EventArgs &) { ++finished; });
    art->setIsOnUpload(true);
    ArtController::to().uploadMessagesToSend = {"4714710102", "4714710203"};

    StatusFields s;
    s.eventCode = "71";
    s.uploadAck = "01";
    feed(s.frame());
    EXPECT_EQ(usb.frames, QStringList{"4714710102"}) << "the next packet goes out";
    EXPECT_EQ(finished, 0);

    s.uploadAck = "00";
    feed(s.frame());
    EXPECT_EQ(finished, 1) << "refused: the upload ends";
    EXPECT_TRUE(art->uploadRefused());
    // Between here and the 07 below, s changes just its event code and acknowledgement, so the -1
    // comes from the refusal and not from a slot sent in the frame.
    EXPECT_EQ(device->deviceStatus().animationSlot, "-1");

    composer->setIsOnUpload(true);
    int melody = 0;
    MyApp::to().eventUploadComposerHandler.subscribe([&](const EventArgs &) { ++melody; });
    art->setIsOnUpload(false);
    s.eventCode = "00";
    s.uploadAck = "01";
    feed(s.frame());
    EXPECT_EQ(composer->presentUpload(), 100);
    EXPECT_EQ(melody, 1);
    EXPECT_EQ(device->deviceStatus().animationSlot, "07");
}

TEST_F(StatusReply, RecordingSetUpFollowsTheStatus)
{
    connectUsb();
    giveSensors({51, 21, 54});
    StatusFields s;
    // 0005 has bits 0 and 2 set, which picks the first and third of the sensors given above, 51
    // and 54.
    s.sensorsMask = "0005";
    s.rateCode = "05";
    s.samplesCode = "03";
    feed(s.frame());
    EXPECT_EQ(device->onlineSensorsId(), (QList<qint64>{51, 54}));
    EXPECT_EQ(device->onlineRate().value, 0.01);
    EXPECT_EQ(device->onlineRate().code, "05");
    EXPECT_EQ(device->onlineSamples(), 10000);

    // Bit 0 alone would leave just sensor 51 in the list, so an unchanged list shows that the mask
    // was not applied.
    s.sensorsMask = "0001";
    dataLogging->setIsOnDownloading(true);
    feed(s.frame());
    EXPECT_EQ(device->onlineSensorsId(), (QList<qint64>{51, 54})) << "not during a download";
}
