// Recording, experiment files and the stored-experiment download end to end:
// the application's USB link, reply parser, device store and data-logging state
// on the real event loop, against the device simulator on the virtual serial port.

#include "support/SimulatedDevice.h"
#include "support/TestPaths.h"
#include "support/WaitClock.h"

#include "app/Composition.h"
#include "core/Registry.h"
#include "datalogging/actions/DataLoggingView.h"
#include "datalogging/actions/DownloadModal.h"
#include "datalogging/file/ExperimentFile.h"
#include "datalogging/model/DataLoggingController.h"
#include "device/DeviceController.h"
#include "device/SendPath.h"
#include "device/usb/LibSerialPortBackend.h"
#include "device/usb/UsbConnection.h"
#include "protocol/CommonFunctions.h"
#include "device/replies/ResponseParser.h"
#include "protocol/SenderParser.h"
#include "protocol/Strings.h"
#include "settings/LandingController.h"
#include "settings/Translations.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace brenlow;
using namespace brenlow::test;

namespace {

// libserialport with a hook called with each command before it goes out.
class HookedPort final : public SerialBackend {
public:
    std::optional<std::vector<SerialPortInfo>> listPorts() override { return m_port.listPorts(); }
    bool open(const QString &name) override { return m_port.open(name); }
    bool lastOpenWasRefused() const override { return m_port.lastOpenWasRefused(); }
    bool configure() override { return m_port.configure(); }
    bool isOpen() const override { return m_port.isOpen(); }
    QString openPortName() const override { return m_port.openPortName(); }
    std::optional<int> bytesWaiting() override { return m_port.bytesWaiting(); }
    std::optional<QByteArray> read(int maxBytes) override { return m_port.read(maxBytes); }
    std::optional<qsizetype> write(QByteArrayView bytes, int timeoutMs) override
    {
        if (beforeWrite)
            beforeWrite(QString::fromLatin1(bytes.toByteArray().toHex()));
        return m_port.write(bytes, timeoutMs);
    }
    std::optional<bool> drain(int timeoutMs) override { return m_port.drain(timeoutMs); }
    void close() override { m_port.close(); }
    QString lastError() const override { return m_port.lastError(); }

    std::function<void(const QString &)> beforeWrite;

private:
    LibSerialPortBackend m_port;
};

class RecordingLink : public ::testing::Test {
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
        auto backend = std::make_unique<HookedPort>();
        port = backend.get();
        CompositionParts parts;
        // Virtual time that runs while the test waits (see WaitClock.h).
        parts.scheduler = std::make_unique<WaitClock>();
        parts.usbBackend = std::move(backend);
        parts.assetsDir = brenlow::test::assetsDir();
        parts.systemLocale = QLocale(QLocale::English, QLocale::UnitedStates);
        composeApplication(std::move(parts));
        device = &DeviceController::to();
        dataLogging = &Registry::get<DataLoggingController>();
        parser = &Registry::get<ResponseParser>();
        usb = &UsbConnection::to();
    }

    void TearDown() override
    {
        if (!usb)
            return;
        port->beforeWrite = nullptr;
        usb->disconnect();
        EXPECT_TRUE(waitUntil([&] { return !usb->isConnecting(); }));
    }

    // Starts a simulator, runs `before` on it (experiments stored before the
    // connection show in its status), then connects.
    void connectTo(const QStringList &options, const QStringList &before = {})
    {
        simulator = std::make_unique<SimulatedDevice>(options);
        ASSERT_TRUE(simulator->start()) << simulator->error().toStdString();
        for (const QString &command : before)
            ok(command);
        usb->connect();
        ASSERT_TRUE(waitUntil([&] { return device->isReady() && !usb->isConnecting(); }));
        ASSERT_TRUE(waitUntil([&] { return !device->snNumber().isEmpty(); }));
    }

    void ok(const QString &command) { ASSERT_TRUE(simulator->command(command).startsWith("ok")) << command.toStdString(); }

    // Opens the download dialog, which asks for the list and the status that
    // counts it, and waits until it holds `count`, read whole.
    bool listHolds(int count)
    {
        dataLogging->setShowDownloadModal(true);
        DownloadModal::initState();
        return waitUntil([&] { return device->experimentsInfo().size() == count && dataLogging->downloadListRead(); });
    }

    // Stops the device's answers when the application asks for the packet
    // after `packets` packets, as a device that falls silent mid-download.
    void silenceAfter(int packets)
    {
        const QString next = Command::frame(Command::DOWNLOADING_NEXT_PACKET);
        auto requests = std::make_shared<int>(0);
        port->beforeWrite = [this, next, requests, packets](const QString &hex) {
            if (hex == next && ++*requests == packets) {
                EXPECT_EQ(simulator->command(QStringLiteral("silent on")), "ok");
            }
        };
    }

    bool unplugged()
    {
        simulator->unplug();
        return waitUntil([&] { return device->deviceId().isEmpty() && !usb->isConnecting(); });
    }

    // Downloads the list's first experiment and returns its rows.
    // Records at "02" on the connected simulator until at least `rows` rows
    // have arrived, then stops and waits for the device to be idle again.
    void record(qsizetype rows)
    {
        ok("fast on");
        // The page's series are in place once the base-data poll has seen the device.
        ASSERT_TRUE(waitUntil([&] { return !dataLogging->loggingData().isEmpty() && !dataLogging->isBaseDataPollRunning(); }));
        device->setOnlineRate(CommonFunctions::getRate(QStringLiteral("02")));
        device->setOnlineSamples(1000);
        dataLogging->callSetupCommand();
        ASSERT_TRUE(waitUntil([&] { return simulator->number(QStringLiteral("count 11")) == 1; }));
        DataLoggingView::generalFunctions(QStringLiteral("start"));
        ASSERT_TRUE(waitUntil([&] { return device->onlineData().size() >= rows; }));
        DataLoggingView::generalFunctions(QStringLiteral("stop"));
        ASSERT_TRUE(waitUntil([&] { return device->mainMode() == "00" && !device->needGetResponse(); }));
    }

    QList<OnlineData> downloadFirst()
    {
        // The download dialog is open, as when a user downloads; it closes once
        // the download has wholly ended (after the set-up that follows the rows).
        dataLogging->setShowDownloadModal(true);
        DownloadModal::selectRow(0);
        DownloadModal::downloadExp();
        const bool done = waitUntil([&] {
            return !dataLogging->isOnDownloading() && device->downloadPercentage() == 0 &&
                   device->onlineData().size() == 10000 && !dataLogging->showDownloadModal();
        });
        EXPECT_TRUE(done) << "rows: " << device->onlineData().size();
        return device->onlineData();
    }

    Registry registry;
    DeviceController *device = nullptr;
    DataLoggingController *dataLogging = nullptr;
    ResponseParser *parser = nullptr;
    HookedPort *port = nullptr;
    UsbConnection *usb = nullptr;
    std::unique_ptr<SimulatedDevice> simulator;
};

TEST_F(RecordingLink, ARecordingArrivesInOrderEndsIdleAndItsFileReadsBackByteForByte)
{
    connectTo({"--sensors", "30,51,54,21"});
    ASSERT_NO_FATAL_FAILURE(record(200));
    const QList<OnlineData> rows = device->onlineData();
    ASSERT_GE(rows.size(), 200);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        ASSERT_EQ(rows[i].sampleNumber, i) << "row " << i;
        ASSERT_EQ(rows[i].data.size(), 4) << "row " << i;
        for (const SensorData &reading : rows[i].data)
            ASSERT_TRUE(reading.value.has_value()) << "row " << i;
    }

    ExperimentFile file(*device, *dataLogging);
    QString why;
    const auto saved = file.text(&why);
    ASSERT_TRUE(saved) << why.toStdString();
    const ExperimentFile::Result opened = file.open(saved->toUtf8());
    ASSERT_TRUE(opened.ok) << opened.message.toStdString();
    EXPECT_EQ(device->onlineData().size(), rows.size());
    const auto again = file.text(&why);
    ASSERT_TRUE(again) << why.toStdString();
    qsizetype at = 0;
    while (at < again->size() && at < saved->size() && again->at(at) == saved->at(at))
        ++at;
    EXPECT_EQ(*again, *saved) << "first difference at " << at << ": "
                              << saved->mid(std::max<qsizetype>(0, at - 80), 160).toStdString() << "\n versus \n"
                              << again->mid(std::max<qsizetype>(0, at - 80), 160).toStdString();
}

TEST_F(RecordingLink, ADownloadSurvivesALostAndACorruptedPacketAndTheListCanBeCleared)
{
    connectTo({"--sensors", "30,51,54,21,33,82"},
              {"store 30,54,21,82 02 10000 2024-03-05T13:07:09", "store 51 00 5"});
    ASSERT_TRUE(listHolds(2));
    EXPECT_EQ(device->experimentsInfo()[0].samples, 10000);

    const QList<OnlineData> clean = downloadFirst();
    ASSERT_EQ(clean.size(), 10000);

    // Again, with the reply to the 5th packet request lost and the 40th corrupted.
    const QString next = Command::frame(Command::DOWNLOADING_NEXT_PACKET);
    int requests = 0;
    port->beforeWrite = [&](const QString &hex) {
        if (hex != next)
            return;
        ++requests;
        if (requests == 5) {
            EXPECT_EQ(simulator->command(QStringLiteral("drop")), "ok");
        }
        if (requests == 40) {
            EXPECT_EQ(simulator->command(QStringLiteral("corrupt")), "ok");
        }
    };
    const int resendsBefore = simulator->number(QStringLiteral("count 47"));
    const QList<OnlineData> faulty = downloadFirst();
    port->beforeWrite = nullptr;
    EXPECT_GE(simulator->number(QStringLiteral("count 47")) - resendsBefore, 2) << "both packets asked for again";
    ASSERT_EQ(faulty.size(), clean.size());
    for (qsizetype i = 0; i < faulty.size(); ++i) {
        ASSERT_EQ(faulty[i].sampleNumber, i);
        ASSERT_EQ(faulty[i].data.size(), 4) << "row " << i;
        for (qsizetype j = 0; j < 4; ++j) {
            ASSERT_TRUE(faulty[i].data[j].value.has_value()) << "row " << i;
            ASSERT_EQ(faulty[i].data[j].value, clean[i].data[j].value) << "row " << i << " column " << j;
        }
    }

    // Clear last, on the list read again at the dialog's opening: the list
    // shrinks once the status the application asks for shows the smaller
    // count; clear all empties it.
    ASSERT_TRUE(listHolds(2));
    DownloadModal::clearLast();
    ASSERT_TRUE(waitUntil([&] { return device->experimentsInfo().size() == 1 && !dataLogging->isOnRemoveDownload(); }));
    EXPECT_TRUE(simulator->command(QStringLiteral("state")).contains("experiments=1 "));
    EXPECT_EQ(device->experimentsInfo()[0].samples, 10000);
    DownloadModal::clearAll();
    ASSERT_TRUE(waitUntil([&] { return simulator->command(QStringLiteral("state")).contains("experiments=0 "); }));
    EXPECT_TRUE(device->experimentsInfo().isEmpty());
    EXPECT_TRUE(listHolds(0));
}

TEST_F(RecordingLink, ADownloadThatMeetsASilentSpellEndsAndTheNextOneWorks)
{
    connectTo({"--sensors", "30,51,54,21,33,82"}, {"store 30,54,21,82 02 10000"});
    ASSERT_TRUE(listHolds(1));
    QStringList messages;
    QObject::connect(dataLogging, &DataLoggingController::messageRequested,
                     [&](const QString &text, double) { messages.append(text); });

    silenceAfter(20);
    DownloadModal::selectRow(0);
    DownloadModal::downloadExp();
    ASSERT_TRUE(waitUntil([&] { return device->downloadPercentage() > 0; }));
    // The resends go unanswered; the download gives up and says so.
    ASSERT_TRUE(waitUntil([&] { return !dataLogging->isOnDownloading(); }));
    EXPECT_EQ(device->downloadPercentage(), 0);
    EXPECT_EQ(messages, QStringList{translate("Experiment_could_not_be_read")});
    EXPECT_TRUE(device->onlineData().isEmpty());

    port->beforeWrite = nullptr;
    ok(QStringLiteral("silent off"));
    EXPECT_EQ(downloadFirst().size(), 10000);
}

TEST_F(RecordingLink, AnUnplugEndsTheDownloadAndItsProgress)
{
    const QStringList stored = {"store 30,54,21,82 02 10000"};
    connectTo({"--sensors", "30,51,54,21,33,82"}, stored);
    ASSERT_TRUE(listHolds(1));
    silenceAfter(20);
    DownloadModal::selectRow(0);
    DownloadModal::downloadExp();
    ASSERT_TRUE(waitUntil([&] { return device->downloadPercentage() > 0; }));
    port->beforeWrite = nullptr;

    ASSERT_TRUE(unplugged());
    EXPECT_FALSE(dataLogging->isOnDownloading());
    EXPECT_EQ(device->downloadPercentage(), 0);

    // Plugged in again: nothing of the old download is left, and a new one runs.
    connectTo({"--sensors", "30,51,54,21,33,82"}, stored);
    EXPECT_EQ(device->downloadPercentage(), 0);
    ASSERT_TRUE(listHolds(1));
    EXPECT_EQ(downloadFirst().size(), 10000);
}

TEST_F(RecordingLink, RowsRecordedBeforeALinkDropStayAfterTheReconnect)
{
    const QStringList sensors = {"--sensors", "30,51,54,21"};
    connectTo(sensors);
    ASSERT_NO_FATAL_FAILURE(record(100));
    const QList<OnlineData> recorded = device->onlineData();

    ASSERT_TRUE(unplugged());
    EXPECT_EQ(device->onlineData(), recorded);
    connectTo(sensors);
    ASSERT_TRUE(waitUntil([&] { return !dataLogging->isBaseDataPollRunning(); }));
    EXPECT_EQ(device->onlineData(), recorded);
    EXPECT_EQ(device->onlineSensorsId(), (QList<qint64>{30, 51, 54, 21}));
}

} // namespace
