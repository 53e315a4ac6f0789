/*
 * Drives the controllers through their setters and checks what spreads from one to another: chart
 * titles, dialogs, sensor labels and change signals. Time comes from a scheduler that moves only
 * when a test advances it, so titles and polling give exact results. Most tests share the
 * controllers of the fixture; the language test builds its own registry, because it needs a
 * translation folder of its own. The label tests plant outdated names or units first, then trigger
 * a refresh and read the same records back.
 */
#include "app/AppFixture.h"

#include "datalogging/DataLoggingReplyHooks.h"
#include "device/UnitLabelRefresh.h"
#include "protocol/Sensors.h"
#include "protocol/SensorTables.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace brenlow;
using namespace brenlow::test;

using DeviceStore = AppFixture;

TEST_F(DeviceStore, MainModeTitleUsesTheSchedulerClock)
{
    // The title is compared as literal text, so the zone is fixed before the first title is
    // formatted; a local offset would otherwise shift the hour.
    qputenv("TZ", "UTC");
    // The row has to exist before the mode changes, since what happens to it tells the two ways
    // into "01" apart: from "02" it stays, from "00" it is dropped.
    device->addOnlineData(onlineRow(0, {{51, 1.0}}));
    device->setMainMode("02");
    EXPECT_TRUE(dataLogging->barIsAfterRun());
    device->setMainMode("01");
    EXPECT_EQ(device->onlineData().size(), 1) << "from control mode the rows stay";
    EXPECT_EQ(dataLogging->loggingChartTitle(), "13:07:09, 05-03-2024");
    // Runs what is already due without moving the clock; the flags below are read only after that.
    scheduler->advance(0);
    EXPECT_TRUE(dataLogging->isBarNeedReset());
    EXPECT_FALSE(dataLogging->isDilutionDataActive());

    device->setMainMode("00");
    // 61000 ms is one minute and one second, which takes the title from 13:07:09 to 13:08:10.
    scheduler->advance(61000);
    device->setMainMode("01");
    EXPECT_TRUE(device->onlineData().isEmpty()) << "a recording from idle starts empty";
    EXPECT_EQ(dataLogging->loggingChartTitle(), "13:08:10, 05-03-2024");
}

TEST_F(DeviceStore, AnimationMemoryClosesAnEmptyDownloadDialog)
{
    art->setIsShowDownloadArtModal(true);
    // A memory of sixty zeros counts as empty, and that closes the open dialog.
    device->setInfoAnimationsMemory(QString(60, '0'));
    EXPECT_FALSE(art->isShowDownloadArtModal());

    int raised = 0;
    // The handler counts every event, whatever its arguments, so the expected 1 also rules out a
    // second, unrelated one.
    MyApp::to().eventHandler.subscribe([&](const EventArgs &) { ++raised; });
    art->setIsOnRemoveDownload(true);
    device->setInfoAnimationsMemory("0100");
    EXPECT_EQ(raised, 1);
}

TEST_F(DeviceStore, LabelRefreshAfterALanguageOrUnitChange)
{
    device->setSensorsId({54, 30});
    for (qint64 id : device->sensorsId()) {
        SensorData entry = Sensors::getSensorData(id);
        entry.name = "stale";
        // The wrong name is planted so that a correct label afterwards can only come from the
        // refresh.
        device->appendSensorData(entry);
    }
    OnlineData r = onlineRow(0, {{54, 100.0}, {54, 120.0}});
    // These are copies, so the edits reach the row only through the set calls below. The second
    // value of sensor 54 takes the id 1000154, which the refresh must trace back to sensor 54 and
    // label with " (1)".
    SensorData joined = r.data[1], stale = r.data[0];
    joined.ID = 1000154;
    stale.name = "stale";
    r.data.set(1, joined);
    r.data.set(0, stale);
    device->addOnlineData(r);
    // The joined series comes first, so index 0 below is 1000154 and index 1 is the plain sensor
    // 54. Both start with "?" as unit and must end with "lx".
    dataLogging->setLoggingData({series(1000154, "?", "stale"), series(54, "?", "stale")});

    Helpers::refreshLocalizedUnitCaches();
    const QString light = Sensors::getSensorDisplayName(54);
    EXPECT_EQ(device->sensorsData()[0].name, light);
    EXPECT_EQ(device->onlineData()[0].data[0].name, light);
    EXPECT_EQ(device->onlineData()[0].data[1].name, light + " (1)");
    EXPECT_EQ(dataLogging->loggingData()[0].name, light + " (1)");
    EXPECT_EQ(dataLogging->loggingData()[0].unit, "lx") << "the unit of the real sensor";
    EXPECT_EQ(dataLogging->loggingData()[1].unit, "lx");
    EXPECT_EQ(Strings::text("sec"), "s");
}

TEST_F(DeviceStore, SettersTellOnlyOfAChange)
{
    int changes = 0, ids = 0, modes = 0, statuses = 0, connections = 0;
    QObject::connect(device, &DeviceController::changed, [&] { ++changes; });
    QObject::connect(device, &DeviceController::sensorsIdChanged, [&] { ++ids; });
    QObject::connect(device, &DeviceController::mainModeChanged, [&] { ++modes; });
    QObject::connect(device, &DeviceController::deviceStatusChanged, [&] { ++statuses; });
    QObject::connect(device, &DeviceController::connectionChanged, [&] { ++connections; });

    connectUsb();
    connectUsb();
    EXPECT_EQ(connections, 1);
    device->setSensorsId({30, 21});
    // The 0 is filtered out before the comparison, which leaves {30, 21}, equal to the list
    // already held.
    device->setSensorsId({30, 0, 21});
    EXPECT_EQ(ids, 1) << "the same ids once filtered";
    device->setMainMode("00");
    EXPECT_EQ(modes, 0) << "already idle";
    feed(StatusFields().frame());
    feed(StatusFields().frame());
    EXPECT_EQ(statuses, 1) << "a second identical status reply";
    // The steps above may have raised the general signal too, so the count restarts here.
    changes = 0;
    device->setDevType(device->devType());
    device->setSnNumber(device->snNumber());
    ASSERT_EQ(device->onlineSamples(), 100) << "from the status reply";
    // 100 to 500 is the one change counted; the calls with 1000 and 999 must raise no signal.
    device->setOnlineSamples(500);
    device->setOnlineSamples(1000);
    device->setOnlineSamples(999);
    EXPECT_EQ(changes, 1) << "only the first sample count moved";

    int speaker = 0, units = 0;
    QObject::connect(landing, &LandingController::speakerChanged, [&] { ++speaker; });
    QObject::connect(landing, &LandingController::temperatureUnitIsCChanged, [&] { ++units; });
    landing->setSpeaker(!landing->speaker());
    landing->setSpeaker(landing->speaker());
    EXPECT_EQ(speaker, 1);
    // The second argument forces the unit cascade to run although the value is the same; the
    // signal still depends on the value alone.
    landing->setTemperatureUnitIsC(landing->temperatureUnitIsC(), true);
    EXPECT_EQ(units, 0) << "a forced re-run of the cascade leaves the flag as it was";

    int sensingData = 0;
    // Fills the gauges read below, and runs before the connection is made so that its own signals
    // are not counted.
    sensing->initData();
    QObject::connect(sensing, &SensingController::dataChanged, [&] { ++sensingData; });
    sensing->setSelectedGauge(sensing->data().gauges[0].type, 0);
    sensing->setBarChartSelectedSensor(sensing->data().barChart.id);
    sensing->setBarChartSpeed(-1);
    EXPECT_EQ(sensingData, 0);
    // The counterpart to the three silent calls: a different gauge type must be reported, which
    // shows that the connection works.
    sensing->setSelectedGauge("DigitalGauge", 0);
    EXPECT_EQ(sensingData, 1);
}

// Two starts are followed by a single stop. If the second start left the first poll running, the
// stop would end only one of them, and the other would show up as sent frames or a pending task.
TEST_F(DeviceStore, StartingThePollAgainReplacesTheRunningOne)
{
    sensing->startTimer(1);
    sensing->startTimer(2);
    sensing->stopTimer();
    // Connected only after the stop, so that a surviving poll would have a link to send over
    // during the ten seconds that follow.
    connectUsb();
    scheduler->advance(10000);
    EXPECT_TRUE(sent().isEmpty()) << sent().join(' ').toStdString();
    EXPECT_EQ(scheduler->pendingCount(), 0u);
}

// A language switch re-labels every record that holds a sensor name.
TEST(LanguageSwitch, HeldLabelsTakeTheNewLanguage)
{
    ASSERT_TRUE(loadStringTable());
    QTemporaryDir i18n;
    ASSERT_TRUE(i18n.isValid());
    ASSERT_TRUE(QFile::copy(assetsDir() + "/i18n/en.json", i18n.filePath("en.json")));
    QFile german(i18n.filePath("de.json"));
    ASSERT_TRUE(german.open(QIODevice::WriteOnly));
    // Only the two keys these sensors need are translated: "Light" for 54 and "Amb._Temperature"
    // for 30.
    german.write(R"({"Light": "Licht", "Amb._Temperature": "Umgebungstemperatur"})");
    // Closing flushes the text to disk before Translations is given the folder.
    german.close();

    // Declared after the temporary folder and therefore destroyed before it, so the folder
    // outlasts everything registered here.
    Registry registry;
    Registry::put<Scheduler>(std::make_unique<ManualScheduler>(QDateTime(QDate(2024, 3, 5), QTime(13, 7, 9), Qt::UTC)));
    Registry::create<Translations>(i18n.path());
    auto &landing = Registry::create<LandingController>();
    auto &device = Registry::create<DeviceController>();
    auto &dataLogging = Registry::create<DataLoggingController>();
    installDataLoggingReplyHooks(dataLogging);
    // There is no fixture here, so the hooks and the cascade are installed by hand before the
    // language changes.
    installUnitCascade(landing);

    device.setSensorsId({54, 30});
    QList<SensorData> entries;
    for (qint64 id : device.sensorsId())
        entries.append(Sensors::getSensorData(id));
    device.replaceSensorsData(entries);
    OnlineData r = onlineRow(0, {{54, 100.0}, {54, 120.0}, {30, 21.0}});
    SensorData joined = r.data[1];
    joined.ID = 1000154;
    r.data.set(1, joined);
    device.addOnlineData(r);
    // Sets no unit, so the unit checked at the end has to come from the refresh.
    auto series = [](qint64 id, const QString &name) {
        LoggingData s;
        s.id = id;
        s.name = name;
        return s;
    };
    dataLogging.setLoggingData({series(54, "Light"), series(1000154, "Light (1)")});
    // Confirms the English starting point; without it the German names below would not prove a
    // switch.
    ASSERT_EQ(device.sensorsData()[0].name, "Light");

    ASSERT_TRUE(landing.setLanguage("Deutsch"));
    EXPECT_EQ(device.sensorsData()[0].name, "Licht");
    EXPECT_EQ(device.sensorsData()[1].name, "Umgebungstemperatur");
    const auto &values = device.onlineData()[0].data;
    EXPECT_EQ(values[0].name, "Licht");
    // The suffix survives the translation: the base name is looked up anew and " (1)" is added to
    // it again.
    EXPECT_EQ(values[1].name, "Licht (1)");
    EXPECT_EQ(values[2].name, "Umgebungstemperatur");
    EXPECT_EQ(dataLogging.loggingData()[0].name, "Licht");
    EXPECT_EQ(dataLogging.loggingData()[1].name, "Licht (1)");
    EXPECT_EQ(dataLogging.loggingData()[1].unit, device.sensorsData()[0].unit) << "the unit of the real sensor";
}
