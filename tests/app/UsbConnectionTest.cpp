// The USB link over the byte-level fake port, in virtual time: which port it
// opens, the order of the connection steps, the read poll, writes, and what an
// unplug or a disconnect leaves behind.

#include "device/usb/UsbConnectionFixture.h"

#include "app/Composition.h"
#include "control/ControlController.h"
#include "datalogging/file/ExperimentFile.h"
#include "datalogging/model/DataLoggingController.h"
#include "protocol/Sensors.h"
#include "settings/Translations.h"
#include "support/QtPrinters.h"

using namespace brenlow;
using namespace brenlow::test;

namespace {

using Op = FakeSerialBackend::Operation;

const QList<qint64> kPlaceholderSensors{54, 82, 83, 51, 23, 84, 21, 33, 33, 30, 85, 24};

QByteArray sampleOfFirstAndThird(int sampleNumber, int first, int third);

class UsbConnectionTest : public UsbConnectionFixture {
protected:
    Scheduler &compose(CompositionParts parts) override
    {
        Scheduler &clock = composeApplication(std::move(parts));
        dataLogging = &Registry::get<DataLoggingController>();
        return clock;
    }

    // connectReady, and the device's answer to the connection's status
    // request: idle. Until that answer a sample's run is nobody's yet.
    void connectIdle()
    {
        connectReady();
        port->feed(Hex::decode(StatusFields().frame()).value());
        scheduler->advance(UsbConnection::kReadPollMs);
        ASSERT_FALSE(device->deviceStatus() == DeviceStatus());
    }

    // A run of sensors 30 and 84 (positions 0 and 2), three samples, from
    // its start to its end.
    void recordThreeSamples()
    {
        StatusFields recording;
        recording.mainMode = QStringLiteral("01");
        recording.sensorsMask = QStringLiteral("0005");
        port->feed(Hex::decode(recording.frame()).value());
        for (int n = 0; n < 3; ++n)
            port->feed(sampleOfFirstAndThird(n, 200 + n, 1000 + n));
        StatusFields ended = recording;
        ended.mainMode = QStringLiteral("00");
        port->feed(Hex::decode(ended.frame()).value());
        scheduler->advance(UsbConnection::kReadPollMs);
        ASSERT_EQ(device->mainMode(), "00");
    }

    DataLoggingController *dataLogging = nullptr;
};

TEST_F(UsbConnectionTest, ConnectsInOrderAndAsksForTheSensorIdsUntilTheDeviceAnswers)
{
    device->setSensorsId({99});
    dataLogging->setShowDownloadModal(true);
    dataLogging->noteAnnotationsRef().append(NoteData{});
    CropData marker;
    marker.id = 3;
    dataLogging->setMarkBarAnnotation(marker);
    const QString idRequest = writeCall(Command::GET_ALL_SENSORS_ID);
    ASSERT_EQ(idRequest, "write 4714aafb");

    usb->connect();
    // Opened and configured, the previous device's state cleared, and the
    // first request goes out; no device is recorded before one has answered.
    EXPECT_EQ(port->calls(), (QStringList{"list", "open /dev/ttyUSB0", "configure", idRequest, "drain"}));
    EXPECT_TRUE(port->isConfigured());
    EXPECT_EQ(device->deviceId(), "");
    EXPECT_EQ(device->deviceName(), "");
    EXPECT_EQ(device->connectionType(), "");
    EXPECT_TRUE(device->isConnectingUsb());
    EXPECT_TRUE(device->sensorsId().isEmpty()) << "the previous device's state is cleared";
    EXPECT_FALSE(dataLogging->showDownloadModal());
    EXPECT_TRUE(dataLogging->noteAnnotations().isEmpty());
    EXPECT_EQ(dataLogging->markBarAnnotation(), CropData::empty());
    EXPECT_TRUE(usb->isConnecting());

    // No answer: the request again every 150 ms, and nothing else.
    port->clearCalls();
    scheduler->advance(UsbConnection::kSensorIdRetryMs - 1);
    EXPECT_TRUE(port->calls().isEmpty());
    scheduler->advance(1);
    scheduler->advance(3 * UsbConnection::kSensorIdRetryMs);
    EXPECT_EQ(port->calls(), (QStringList{idRequest, "drain", idRequest, "drain", idRequest, "drain", idRequest, "drain"}));

    // A second connect while the handshake runs changes nothing.
    port->clearCalls();
    usb->connect();
    EXPECT_TRUE(port->calls().isEmpty());

    // The reply records the connection and fills both lists; the next turn
    // of the loop asks for the status.
    port->feed(idsReply({30, 51, 84}));
    scheduler->advance(UsbConnection::kReadPollMs);
    EXPECT_EQ(device->deviceId(), "usb");
    EXPECT_EQ(device->deviceName(), "usb");
    EXPECT_EQ(device->connectionType(), "USB");
    EXPECT_FALSE(device->isConnectingUsb());
    EXPECT_EQ(device->sensorsId(), (QList<qint64>{30, 51, 84}));
    EXPECT_EQ(device->sensorsData().size(), 3);
    port->clearCalls();
    scheduler->advance(UsbConnection::kSensorIdRetryMs);
    EXPECT_EQ(port->calls(), (QStringList{writeCall(Command::GET_STATUS), "drain"}));

    scheduler->advance(UsbConnection::kStatusWaitMs);
    EXPECT_TRUE(dataLogging->isBaseDataPollRunning());
    scheduler->advance(UsbConnection::kSettleMs);
    EXPECT_FALSE(usb->isConnecting());
    DeviceStatus status;
    status.devTypeCode = QStringLiteral("a3");
    device->setDeviceStatus(status); // the status has arrived

    // Ready: the base-data poll finds both lists and stops without a word, and
    // the unplug check finds the port still there.
    port->clearCalls();
    scheduler->advance(UsbConnection::kUnplugCheckMs);
    EXPECT_EQ(port->calls(), QStringList{"list"});
    EXPECT_FALSE(dataLogging->isBaseDataPollRunning());
    EXPECT_EQ(device->deviceId(), "usb");

    // A second connect while connected changes nothing either.
    port->clearCalls();
    usb->connect();
    EXPECT_TRUE(port->calls().isEmpty());
    EXPECT_TRUE(usb->isOpen());
}

TEST_F(UsbConnectionTest, UnplugIsFoundAtTheNextCheckAndClearsTheConnection)
{
    const qint64 connectedAt = scheduler->now();
    connectReady();
    dataLogging->setShowDownloadModal(true);
    port->feed(idsReply({30, 51, 84}).left(10)); // half a reply waits in the buffer
    scheduler->advance(UsbConnection::kReadPollMs);
    ASSERT_FALSE(parser->receiveBuffer().isEmpty());

    // Found by the next unplug check, or sooner by a write that the vanished
    // port fails (the base data's poll writes meanwhile).
    port->unplug();
    port->clearCalls();
    scheduler->advance(connectedAt + UsbConnection::kUnplugCheckMs - scheduler->now());

    EXPECT_EQ(port->calls().count(QStringLiteral("close")), 1) << port->calls().join(", ").toStdString();
    EXPECT_FALSE(usb->isOpen());
    EXPECT_EQ(usb->portName(), "");
    EXPECT_EQ(device->deviceId(), "");
    EXPECT_EQ(device->deviceName(), "");
    EXPECT_EQ(device->connectionType(), "");
    EXPECT_EQ(parser->receiveBuffer(), "");
    EXPECT_FALSE(dataLogging->showDownloadModal());
    EXPECT_EQ(device->sensorsId(), kPlaceholderSensors) << "the sensing screen falls back to its placeholders";
    EXPECT_EQ(device->sensorsData().size(), kPlaceholderSensors.size());

    // Nothing polls the closed port any more.
    port->clearCalls();
    scheduler->advance(2 * UsbConnection::kUnplugCheckMs);
    EXPECT_TRUE(port->calls().isEmpty()) << port->calls().join(", ").toStdString();
}

TEST_F(UsbConnectionTest, DisconnectWithNothingOpenStillClearsTheConnection)
{
    device->setDevice(QStringLiteral("usb"), QStringLiteral("usb"), QStringLiteral("USB"));
    device->setSensorsId({30});
    dataLogging->setShowDownloadModal(true);
    parser->pushBuffer(QStringLiteral("2e6983"));

    usb->disconnect();

    EXPECT_TRUE(port->calls().isEmpty());
    EXPECT_EQ(device->deviceId(), "");
    EXPECT_EQ(device->connectionType(), "");
    EXPECT_EQ(parser->receiveBuffer(), "");
    EXPECT_FALSE(dataLogging->showDownloadModal());
    EXPECT_EQ(device->sensorsId(), kPlaceholderSensors);
}

// A recording sample (0x84) of the sensors at positions 0 and 2 of the device's
// list, two bytes each.
QByteArray sampleOfFirstAndThird(int sampleNumber, int first, int third)
{
    const auto hex4 = [](int v) { return QString::number(v, 16).rightJustified(4, QLatin1Char('0')); };
    const QString body = QStringLiteral("0005") + hex4(sampleNumber) + hex4(first) + hex4(third);
    // LEN counts the whole frame: header, opcode, LEN, body and checksum.
    const int length = 5 + int(body.size() / 2);
    return reply(QStringLiteral("84"), QString::number(length, 16).rightJustified(2, QLatin1Char('0')) + body);
}

TEST_F(UsbConnectionTest, AnUnplugLeavesTheRecordedExperimentAsItWas)
{
    ASSERT_NO_FATAL_FAILURE(connectIdle()); // sensors 30, 51, 84
    // The base-data poll finds both lists and lays out the series, then stops.
    scheduler->advance(500);
    ASSERT_FALSE(dataLogging->isBaseDataPollRunning());
    ASSERT_NO_FATAL_FAILURE(recordThreeSamples());
    ASSERT_EQ(device->onlineData().size(), 3);
    const QList<qint64> columns = device->onlineSensorsId();
    ASSERT_EQ(columns, (QList<qint64>{30, 84}));
    const QList<OnlineData> rows = device->onlineData();
    const ExperimentFile file(*device, *dataLogging);
    const auto before = file.text();
    ASSERT_TRUE(before.has_value());

    port->unplug();
    scheduler->advance(UsbConnection::kUnplugCheckMs);
    ASSERT_EQ(device->deviceId(), "");

    EXPECT_EQ(device->sensorsId(), kPlaceholderSensors) << "the sensing screen has its placeholders";
    EXPECT_FALSE(device->isReady()) << "placeholders are no device";
    EXPECT_EQ(device->onlineSensorsId(), columns);
    EXPECT_EQ(device->onlineData(), rows);
    EXPECT_EQ(file.text(), before) << "the file written after the unplug is the one from before";
}

// The cable back in after a run of two of the device's three sensors, and the
// device now with a fourth sensor and another set-up: the live screens have
// the device's sensors, the experiment keeps its columns, rows, catalogue,
// markers and notes, and writes the same file.
TEST_F(UsbConnectionTest, AReplugLeavesTheRecordedExperimentAndItsAnnotationsAsTheyWere)
{
    ASSERT_NO_FATAL_FAILURE(connectIdle()); // sensors 30, 51, 84
    scheduler->advance(500);
    ASSERT_NO_FATAL_FAILURE(recordThreeSamples());
    ASSERT_EQ(device->onlineData().size(), 3);
    const QList<qint64> columns = device->onlineSensorsId();
    ASSERT_EQ(columns, (QList<qint64>{30, 84}));
    const QList<OnlineData> rows = device->onlineData();
    dataLogging->addMarkAnnotations(CropData(1, 1, 1, 200, QStringLiteral("°C"), 1, 30));
    dataLogging->AddNoteAnnotations(NoteData{1.0, 1.0, 1.0, QStringLiteral("peak"), 9, 84, true, true, false, std::nullopt, std::nullopt});
    const ExperimentFile file(*device, *dataLogging);
    const auto before = file.text();
    ASSERT_TRUE(before.has_value());

    port->unplug();
    scheduler->advance(UsbConnection::kUnplugCheckMs);
    ASSERT_EQ(device->deviceId(), "");
    port->setPorts({{QStringLiteral("/dev/ttyUSB0"), QStringLiteral("USB to UART Bridge")}});
    usb->connect();
    port->feed(idsReply({30, 51, 84, 21}));
    StatusFields status;
    status.sensorsMask = QStringLiteral("000f");
    status.rateCode = QStringLiteral("02");
    port->feed(Hex::decode(status.frame()).value());
    scheduler->advance(UsbConnection::kSensorIdRetryMs + UsbConnection::kStatusWaitMs + UsbConnection::kSettleMs + 500);
    ASSERT_TRUE(device->isReady());
    ASSERT_FALSE(device->deviceStatus() == DeviceStatus()) << "the status reply was read";

    EXPECT_EQ(device->sensorsId(), (QList<qint64>{30, 51, 84, 21})) << "the live screens have the device's sensors";
    EXPECT_EQ(device->sensorsData().size(), 4);
    EXPECT_EQ(device->onlineSensorsId(), columns);
    EXPECT_EQ(device->onlineData(), rows);
    EXPECT_EQ(dataLogging->markAnnotations().size(), 1);
    EXPECT_EQ(dataLogging->noteAnnotations().size(), 1);
    EXPECT_TRUE(device->experimentIsConsistent());
    EXPECT_EQ(file.text(), before) << "the file written after the re-plug is the one from before";

    // A new run is the device's again: its set-up names the columns.
    dataLogging->clearExp();
    port->feed(Hex::decode(status.frame()).value());
    scheduler->advance(UsbConnection::kReadPollMs);
    EXPECT_EQ(device->onlineSensorsId(), (QList<qint64>{30, 51, 84, 21}));
    EXPECT_EQ(device->onlineSensorsData().size(), 4);
}

// Nothing on screen, and a device that records sensors 30 and 84 (positions 0
// and 2 of its list) fast enough that samples come before its sensor list and
// before the connection's first status: the run is shown from its first sample
// on, every row with both readings under their columns, titled by its start,
// and its later samples keep coming in until it ends.
TEST_F(UsbConnectionTest, ADeviceFoundRecordingWithNothingOnScreenIsShownFromItsFirstSample)
{
    ASSERT_TRUE(device->onlineData().isEmpty());
    usb->connect();
    port->feed(sampleOfFirstAndThird(0, 200, 1000));
    port->feed(sampleOfFirstAndThird(1, 201, 1001));
    scheduler->advance(UsbConnection::kReadPollMs);
    EXPECT_TRUE(device->onlineData().isEmpty()) << "a sample before the sensor list is no row yet";
    port->feed(idsReply({30, 51, 84}));
    port->feed(sampleOfFirstAndThird(2, 202, 1002));
    scheduler->advance(UsbConnection::kSensorIdRetryMs);
    ASSERT_TRUE(port->calls().contains(writeCall(Command::GET_STATUS)));
    EXPECT_TRUE(device->onlineData().isEmpty()) << "a sample before the first status is no row yet";

    StatusFields recording;
    recording.mainMode = QStringLiteral("01");
    recording.sensorsMask = QStringLiteral("0005");
    recording.rateCode = QStringLiteral("05");
    recording.samplesCode = QStringLiteral("02");
    port->feed(sampleOfFirstAndThird(3, 203, 1003));
    port->feed(Hex::decode(recording.frame()).value());
    port->feed(sampleOfFirstAndThird(4, 204, 1004));
    const QDateTime before = scheduler->currentDateTime().addSecs(-1);
    scheduler->advance(UsbConnection::kReadPollMs);
    const QDateTime after = scheduler->currentDateTime().addSecs(1);
    ASSERT_EQ(device->mainMode(), "01");
    EXPECT_EQ(device->onlineSensorsId(), (QList<qint64>{30, 84}));
    const QDateTime titled = QDateTime::fromString(dataLogging->loggingChartTitle(), QStringLiteral("HH:mm:ss, dd-MM-yyyy"));
    EXPECT_TRUE(titled.isValid() && titled >= before && titled <= after)
        << "title: " << dataLogging->loggingChartTitle().toStdString();

    // The run goes on after the status, then ends.
    port->feed(sampleOfFirstAndThird(5, 205, 1005));
    port->feed(sampleOfFirstAndThird(6, 206, 1006));
    StatusFields ended = recording;
    ended.mainMode = QStringLiteral("00");
    port->feed(Hex::decode(ended.frame()).value());
    scheduler->advance(UsbConnection::kReadPollMs);
    ASSERT_EQ(device->mainMode(), "00");
    const QList<OnlineData> &rows = device->onlineData();
    ASSERT_EQ(rows.size(), 7);
    for (int n = 0; n < rows.size(); ++n) {
        const OnlineData &row = rows[n];
        EXPECT_EQ(row.sampleNumber, n);
        ASSERT_EQ(row.data.size(), 2) << "sample " << n;
        EXPECT_EQ(row.data.id(0), 30);
        EXPECT_EQ(row.data.value(0), Sensors::convert(200 + n, Sensors::getSensorData(30))) << "sample " << n;
        EXPECT_EQ(row.data.id(1), 84);
        EXPECT_EQ(row.data.value(1), Sensors::convert(1000 + n, Sensors::getSensorData(84))) << "sample " << n;
    }
    EXPECT_TRUE(device->experimentIsConsistent());
}

// The same device, 100 samples a second, whose status replies are lost past
// the connection's own requests: every sample ends a status request's wait, so
// the status is asked for again for as long as samples are held; when it comes,
// the run is shown from its first sample, none lost.
TEST_F(UsbConnectionTest, ADeviceFoundRecordingIsAskedForItsStatusUntilItComes)
{
    usb->connect();
    port->feed(idsReply({30, 51, 84}));
    const QString statusRequest = writeCall(Command::GET_STATUS);
    int samples = 0;
    while (port->calls().count(statusRequest) < 6 && samples < 3000) {
        port->feed(sampleOfFirstAndThird(samples, 200 + samples, 1000 + samples));
        ++samples;
        scheduler->advance(10);
    }
    ASSERT_EQ(port->calls().count(statusRequest), 6) << "after " << samples << " samples";
    EXPECT_TRUE(device->onlineData().isEmpty());

    StatusFields recording;
    recording.mainMode = QStringLiteral("01");
    recording.sensorsMask = QStringLiteral("0005");
    recording.rateCode = QStringLiteral("05");
    recording.samplesCode = QStringLiteral("03");
    port->feed(Hex::decode(recording.frame()).value());
    scheduler->advance(UsbConnection::kReadPollMs);
    ASSERT_EQ(device->mainMode(), "01");
    const QList<OnlineData> &rows = device->onlineData();
    ASSERT_EQ(rows.size(), samples);
    for (int n = 0; n < rows.size(); ++n)
        ASSERT_EQ(rows[n].sampleNumber, n);
    EXPECT_EQ(device->onlineSensorsId(), (QList<qint64>{30, 84}));
}

// A run whose readings spell the control rules' start answer ("2e696aff"),
// each sample split by the link right after those readings: every sample is
// a row with its readings, and no answer the device never sent is shown or
// acted on.
TEST_F(UsbConnectionTest, SamplesWhoseReadingsSpellAnotherReplyAreReadWholeWhereverTheLinkSplitsThem)
{
    ASSERT_NO_FATAL_FAILURE(connectIdle()); // sensors 30, 51, 84
    scheduler->advance(500);
    QStringList notes;
    QObject::connect(&Registry::get<ControlController>(), &ControlController::messageRequested,
                     [&notes](const QString &, const QString &text) { notes << text; });
    StatusFields recording;
    recording.mainMode = QStringLiteral("01");
    recording.sensorsMask = QStringLiteral("0005");
    port->feed(Hex::decode(recording.frame()).value());
    scheduler->advance(UsbConnection::kReadPollMs);
    ASSERT_EQ(device->mainMode(), "01");
    port->clearCalls();

    const int samples = 10;
    for (int n = 0; n < samples; ++n) {
        const QByteArray sample = sampleOfFirstAndThird(n, 0x2e69, 0x6aff);
        ASSERT_TRUE(Hex::encode(sample).toLower().chopped(2).endsWith("2e696aff"));
        port->feed(sample.chopped(1));
        scheduler->advance(UsbConnection::kReadPollMs);
        port->feed(sample.right(1));
        scheduler->advance(UsbConnection::kReadPollMs);
    }

    EXPECT_TRUE(notes.isEmpty()) << notes.join(", ").toStdString();
    EXPECT_FALSE(port->calls().contains(writeCall(Command::GET_STATUS))) << port->calls().join(", ").toStdString();
    const QList<OnlineData> &rows = device->onlineData();
    ASSERT_EQ(rows.size(), samples);
    for (int n = 0; n < samples; ++n) {
        EXPECT_EQ(rows[n].sampleNumber, n);
        ASSERT_EQ(rows[n].data.size(), 2);
        EXPECT_EQ(rows[n].data.value(0), Sensors::convert(0x2e69, Sensors::getSensorData(30)));
        EXPECT_EQ(rows[n].data.value(1), Sensors::convert(0x6aff, Sensors::getSensorData(84)));
    }
}

} // namespace
