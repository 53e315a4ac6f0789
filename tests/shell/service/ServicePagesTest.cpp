// The developer command page and the serial-number page with its log, over a
// link that records every frame.

#include "shell/ShellFixture.h"
#include "support/UserInput.h"

#include "shell/service/ManagementCommandView.h"
#include "shell/service/ManagementCommands.h"
#include "shell/service/SerialNumberView.h"
#include "shell/service/SerialSnLog.h"
#include "shell/service/ServiceRoutes.h"
#include "shell/header/HeaderUsbBluetooth.h"
#include "shell/landing/LandingView.h"

#include "device/ble/BluetoothController.h"

#include "device/DeviceSensorTables.h"
#include "device/service/SerialNumberController.h"
#include "protocol/CommonFunctions.h"
#include "protocol/ExperimentInformation.h"

#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace brenlow::test {
namespace {

// Adds access to the log file and user-like input to the shell fixture. The helpers that use
// ASSERT macros return void, and a failed assertion leaves just the helper: the calling test goes
// on.
class ServicePagesTest : public ShellFixture {
protected:
    QString logPath() const
    {
        return locations->documentsDir + QStringLiteral("/Corbanel/Brenlow/SerialSnLog/SerialSnLog.json");
    }
    // A file that cannot be opened reads as "<missing>", so it is never mistaken for an empty log.
    QByteArray logBytes() const
    {
        QFile file(logPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    // Replaces the whole log, valid or not. The log is asked for its path first because QFile does
    // not create missing folders; Truncate drops the old content so that no tail of a longer log
    // remains.
    void writeLog(const QByteArray &bytes)
    {
        ASSERT_TRUE(SerialSnLog(locations->documentsDir).getFileDataPath());
        QFile file(logPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    static void showPage(QWidget &page)
    {
        page.resize(1400, 760);
        page.show();
    }
    // Replaces the field's text as a user does: select all, then type.
    static void retype(QLineEdit *field, const QString &text)
    {
        brenlow::test::click(field);
        pressKey(field, Qt::Key_A, Qt::ControlModifier);
        // Typing an empty text sends no key and would leave the selected text in place, so
        // clearing needs a Backspace.
        if (text.isEmpty())
            pressKey(field, Qt::Key_Backspace);
        else
            typeText(field, text);
    }
    // Scrolls the button into view and checks that the click point belongs to it before clicking,
    // so a covered button fails here. This member hides the free click function, hence the
    // qualified call.
    void click(QPushButton *button)
    {
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(wheelIntoView(button));
        ASSERT_TRUE(assertHitOwner(button));
        brenlow::test::click(button);
    }
};

// The exact text of a newly created log, with its first number. The writer uses another layout,
// without these spaces and with one number per line, so this constant matches only a log that has
// not been added to.
constexpr const char *kNewLog = "{\n  \"password\" : \"8406\",\n  \"data\" : [2023070000]\n}";

TEST_F(ServicePagesTest, EveryCommandButtonSendsItsRowWithChecksumAndTimer)
{
    struct Case {
        const char *label;
        QString frame;
        bool timer;
    };
    // Three ids are set, but the setup frame below encodes 20 and 30 and not 40. The ids must be
    // in place before the click, since that frame is built from them.
    device->setSensorsId({20, 30, 40});
    const std::vector<Case> cases = {
        {"Get status", "471410", true},
        {"setup", "471411" + Helpers::getSensValueBySensorsID({20, 30}) + "0301000000000000000000", true},
        {"clear all", "471499", true},
        {"clear last", "471488", true},
        {"Start login", "471422", true},
        {"Stop login", "471433", true},
        {"Set Fennick SN", "47149b23010009", true},
        {"clear animation num: '00'", "47147500", true},
        {"clear all animations", "471498", false},
        {"Get all sensors ID", "4714aa", true},
        {"Get all sensors values", "471455", true},
        {"DOWNLOAD_STORED_DATA", "47144417", true},
        {"DOWNLOAD_ALL_RECORDING_INFORMATION", "471445", true},
        {"DOWNLOADING_NEXT_PACKET", "471446", true},
        {"DOWNLOADING_PREVIOUS_PACKET", "471447", true},
        {"DOWNLOADING_TERMINATE", "471448", true},
    };
    ManagementCommandView page({{"deviceId", "AA:BB"}});
    showPage(page);
    EXPECT_EQ(page.deviceId(), "AA:BB");
    // Every row of the table is checked here ("Set date & time" below).
    ASSERT_EQ(managementCommands().size(), cases.size() + 1);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        // The device answers at once; the timer of the last frame ends.
        scheduler->advance(1000);
        ASSERT_EQ(device->responseTimer(), Scheduler::kNoTimer);
        // Empties the record of frames, so that the check after the click sees this row's frame
        // and nothing sent earlier.
        takeWritten();
        click(page.button(QString::fromLatin1(c.label)));
        EXPECT_EQ(takeWritten(), QStringList{withCs(c.frame)});
        // Compares both ways: a command marked true must start the response timer, and "clear all
        // animations", the one marked false, must leave it unset.
        EXPECT_EQ(device->responseTimer() != Scheduler::kNoTimer, c.timer);
    }
}

TEST_F(ServicePagesTest, TypedFrameStartsAtGetAllSensorsIdAndBadTextSendsNothing)
{
    ManagementCommandView page;
    showPage(page);
    EXPECT_EQ(page.commandField()->text(), "4714aa");
    click(page.button("writeValue"));
    // The page appends the checksum to the typed bytes: 47 + 14 + aa is 105 in hex, and fb is what
    // brings the low byte 05 to zero.
    EXPECT_EQ(takeWritten(), QStringList{"4714aafb"});
    auto *error = page.findChild<QLabel *>("binaryCodeError");
    EXPECT_TRUE(error->text().isEmpty());
    // An odd number of digits, letters that are not hex, and an empty field: none may put a frame
    // on the link, and an error text must be showing.
    for (const char *bad : {"4714a", "47zz", ""}) {
        retype(page.commandField(), QString::fromLatin1(bad));
        // Confirms that the field accepted the text as typed. If it filtered the input, the click
        // would test some other frame.
        ASSERT_EQ(page.commandField()->text(), QString::fromLatin1(bad));
        click(page.button("writeValue"));
        EXPECT_TRUE(takeWritten().isEmpty()) << bad;
        EXPECT_FALSE(error->text().isEmpty()) << bad;
    }
}

TEST_F(ServicePagesTest, ActionsBeforeSending)
{
    ManagementCommandView page;
    showPage(page);
    // setup: rate code 03 and 100 samples, whatever the device answered before.
    device->setOnlineRate(CommonFunctions::getRate("01"));
    // The rate and sample count start at values other than 03 and 100, so the checks can pass only
    // if the click sets them.
    device->setOnlineSamples(7);
    click(page.button("setup"));
    scheduler->advance(10);
    EXPECT_EQ(device->onlineRate().code, "03");
    EXPECT_EQ(device->onlineSamples(), 100);

    // clear all animations: the stored-experiment list goes first.
    ExperimentInformation info;
    // The list needs an entry before the click; an empty one would pass without being cleared.
    info.expNum = 1;
    device->addExperimentInfo(info);
    click(page.button("clear all animations"));
    EXPECT_TRUE(device->experimentsInfo().isEmpty());

    // The download flag is set and cleared without the controller-wide change.
    QSignalSpy changed(dataLogging, &DataLoggingController::changed);
    // The flag has its own signal, expected once for setting and once for clearing, while the
    // general changed signal stays silent. Code that follows the download state has to listen to
    // the former.
    QSignalSpy flag(dataLogging, &DataLoggingController::isOnDownloadingChanged);
    click(page.button("DOWNLOAD_STORED_DATA"));
    EXPECT_TRUE(dataLogging->isOnDownloading());
    click(page.button("DOWNLOADING_TERMINATE"));
    EXPECT_FALSE(dataLogging->isOnDownloading());
    EXPECT_EQ(flag.count(), 2);
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(ServicePagesTest, SetDateAndTimeSendsTheVirtualClock)
{
    const QDateTime at(QDate(2026, 2, 3), QTime(9, 5, 7), Qt::UTC);
    // Moves the virtual clock by the distance to the wanted moment, so the frame does not depend
    // on the time the test runs.
    scheduler->advance(scheduler->currentDateTimeUtc().msecsTo(at));
    ASSERT_EQ(scheduler->currentDateTimeUtc(), at);
    ManagementCommandView page;
    showPage(page);
    click(page.button("Set date & time"));
    // After 4714cc come day, month, two-digit year, hour, minute and second, written as decimal
    // digits: 03 02 26 09 05 07. The checksum follows.
    EXPECT_EQ(takeWritten(), QStringList{withCs("4714cc030226090507")});
}

TEST_F(ServicePagesTest, NewLogIsByteExactAndGrowsThroughTheWriter)
{
    SerialSnLog log(locations->documentsDir);
    // No log exists at this point, so reading the last number also leaves a new log behind, with
    // 2023070000 as its only entry.
    EXPECT_EQ(log.getLastDataFromFile(), 2023070000);
    EXPECT_EQ(logBytes(), QByteArray(kNewLog));
    // Adding a number rewrites the file in the writer's layout while keeping the earlier entry.
    // The second write then starts from that layout, which shows that the writer can read its own
    // output.
    ASSERT_TRUE(log.writeSNNumberToFile(2023070001));
    EXPECT_EQ(logBytes(), QByteArray("{\"password\":\"8406\",\"data\":[\n2023070000,\n2023070001\n]\n}"));
    ASSERT_TRUE(log.writeSNNumberToFile(2023070002));
    EXPECT_EQ(logBytes(),
              QByteArray("{\"password\":\"8406\",\"data\":[\n2023070000,\n2023070001,\n2023070002\n]\n}"));
    EXPECT_EQ(log.getLastDataFromFile(), 2023070002);
}

TEST_F(ServicePagesTest, LoadLastTakesTheNextNumberAndLeavesTheFieldOnABadLog)
{
    SerialNumberView page;
    showPage(page);
    EXPECT_EQ(logBytes(), QByteArray(kNewLog)); // opening the page creates it
    // Load last offers the number after the last one logged: 2023070000 gives 2023070001.
    click(page.loadLastButton());
    EXPECT_EQ(page.newSnField()->text(), "2023070001");
    // In turn: no entries, a file cut off in the middle, a number stored as a string, and a number
    // with a fraction. None counts as a last number, and none may be repaired or replaced by the
    // page.
    for (const char *bad : {"{\"password\":\"8406\",\"data\":[]}", "{\"password\":\"8406\",\"data\":[",
                            "{\"password\":\"8406\",\"data\":[\"2023070005\"]}",
                            "{\"password\":\"8406\",\"data\":[2023070005.5]}"}) {
        SCOPED_TRACE(bad);
        writeLog(bad);
        // The field is given a number that Load last would not produce from these logs, so finding
        // it unchanged shows that the click wrote nothing into it.
        retype(page.newSnField(), QStringLiteral("2023070009"));
        click(page.loadLastButton());
        EXPECT_EQ(page.newSnField()->text(), "2023070009");
        EXPECT_EQ(logBytes(), QByteArray(bad)); // the log keeps its content
    }
}

TEST_F(ServicePagesTest, UnwritableLogFolderIsReported)
{
    // A file where the folder should be.
    QFile blocker(locations->documentsDir + "/Corbanel");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    // The file has to exist before the page is built, because the page tries to create the log as
    // it opens. With a file of that name in the way, the folder cannot be made.
    blocker.close();
    SerialNumberView page;
    showPage(page);
    EXPECT_FALSE(page.logErrorLine()->isHidden());
    EXPECT_FALSE(page.logErrorLine()->text().isEmpty());
    page.newSnField()->setText("2023070009");
    click(page.loadLastButton());
    EXPECT_EQ(page.newSnField()->text(), "2023070009");

    // A confirmed flash still counts up, and says the number is not logged.
    device->setSnNumber("2023070042");
    // Read and flash are called directly to get a flash pending; the event raised next stands in
    // for the device's confirmation of 2023070009. The field then moves on to 2023070010 although
    // the log write fails.
    page.read();
    page.flash();
    MyApp::to().snNumberEventHandler.raise(SnNumberArgs("2023070009"));
    EXPECT_EQ(page.newSnField()->text(), "2023070010");
    EXPECT_TRUE(page.logErrorLine()->text().contains("2023070009"));
}

TEST_F(ServicePagesTest, FlashNeedsTwoTenDigitNumbersAndLogsOnlyTheFirstMatchingEvent)
{
    SerialNumberView page;
    showPage(page);
    page.newSnField()->setText("2023070001");
    click(page.flashButton()); // no device number yet
    EXPECT_TRUE(takeWritten().isEmpty());
    EXPECT_FALSE(page.isFlashPending());

    device->setSnNumber("2023070042");
    click(page.readButton());
    EXPECT_EQ(page.hardwareSnField()->text(), "2023070042");
    // Nine digits. The device number is known by now, so the length of the new number is what
    // stops the flash.
    page.newSnField()->setText("202307000");
    click(page.flashButton());
    EXPECT_TRUE(takeWritten().isEmpty());

    // A different number: nothing logged, the field stays, the listener goes.
    page.newSnField()->setText("2023070001");
    click(page.flashButton());
    // The frame carries the number without its leading "20", as 23 07 00 01. The bytes before the
    // checksum add up to 121 in hex, and df brings the low byte 21 to zero.
    EXPECT_EQ(takeWritten(), QStringList{"47149b23070001df"});
    EXPECT_TRUE(page.isFlashPending());
    // An event ends the pending flash even when its number is not the one sent. The number
    // reported here is the device's old one, so the flash counts as not done and has to be started
    // again.
    MyApp::to().snNumberEventHandler.raise(SnNumberArgs("2023070042"));
    EXPECT_FALSE(page.isFlashPending());
    EXPECT_EQ(page.newSnField()->text(), "2023070001");
    EXPECT_EQ(logBytes(), QByteArray(kNewLog));

    // The matching number is logged and the field counts up; a second event
    // after it counts for nothing.
    click(page.flashButton());
    MyApp::to().snNumberEventHandler.raise(SnNumberArgs("2023070001"));
    EXPECT_EQ(page.newSnField()->text(), "2023070002");
    // This event carries the very number now in the field. A listener still in place would take it
    // as a match, log it and count up to 2023070003, so the unchanged field and log prove that it
    // is gone.
    MyApp::to().snNumberEventHandler.raise(SnNumberArgs("2023070002"));
    EXPECT_EQ(page.newSnField()->text(), "2023070002");
    EXPECT_EQ(logBytes(), QByteArray("{\"password\":\"8406\",\"data\":[\n2023070000,\n2023070001\n]\n}"));
    scheduler->advance(10);
}

TEST_F(ServicePagesTest, RoutesOpenThePagesAndTheFlagFollowsTheSerialNumberPage)
{
    startShell();
    auto &serialNumber = Registry::get<SerialNumberController>();
    // The arguments given to the route reach the page, which takes its device id from them.
    auto *management = pushManagementCommand(shell->router(), {{"deviceId", "dev-1"}});
    ASSERT_NE(qobject_cast<ManagementCommandView *>(management), nullptr);
    EXPECT_EQ(static_cast<ManagementCommandView *>(management)->deviceId(), "dev-1");
    shell->router().pop();

    auto *page = qobject_cast<SerialNumberView *>(shell->router().push("/SerialNumber"));
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(serialNumber.isSerialNumberView());
    EXPECT_EQ(page->findChild<QWidget *>("SerialNumberCard")->size(), QSize(460, 460));
    device->setDevType("Velmora");
    device->setSnNumber("2023070042");
    // The page picks up the device's new number by itself, without Read being pressed, once
    // pending events have been processed.
    QCoreApplication::processEvents();
    EXPECT_EQ(page->hardwareSnField()->text(), "2023070042");
    shell->router().pop();
    // The flag must drop as part of the pop, before any event is processed. The page object may
    // live a little longer, and the change below checks that it does not set the flag again.
    EXPECT_FALSE(serialNumber.isSerialNumberView());
    // A device change between the close and the page's deletion leaves it closed.
    device->setSnNumber("2023070043");
    QCoreApplication::processEvents();
    EXPECT_FALSE(serialNumber.isSerialNumberView());
}

// The shared header bar shows the page title and only the USB button while the
// page is open, and the landing page's bar is itself again once it closes.
TEST_F(ServicePagesTest, HeaderShowsThePageWhileOpenAndReturnsToNormalAfterItCloses)
{
    // Runs before the shell is built, so the landing bar is created with the Bluetooth check
    // already made.
    Registry::get<BluetoothController>().checkBluetoothAvailability();
    startShell();
    auto *landing = qobject_cast<LandingView *>(home);
    ASSERT_NE(landing, nullptr);
    auto *homeHeader = landing->header();
    // Used before the page opens and after it closes, so both states meet the same checks. The
    // buttons are fetched from the bar at each call, since a rebuild may have replaced them.
    const auto expectNormal = [&] {
        EXPECT_EQ(homeHeader->titleText(), "BrenLow");
        EXPECT_NE(homeHeader->configurationButton(), nullptr);
        EXPECT_NE(homeHeader->bluetoothButton(), nullptr);
        EXPECT_NE(homeHeader->usbButton(), nullptr);
    };
    expectNormal();

    auto *page = qobject_cast<SerialNumberView *>(shell->router().push("/SerialNumber"));
    ASSERT_NE(page, nullptr);
    HeaderUsbBluetooth *header = page->header();
    ASSERT_NE(header, nullptr);
    // Right from its first build, before any event-loop turn.
    EXPECT_EQ(header->titleText(), "Serial Number programming");
    EXPECT_EQ(header->configurationButton(), nullptr);
    EXPECT_EQ(header->bluetoothButton(), nullptr);
    ASSERT_NE(header->usbButton(), nullptr);
    EXPECT_EQ(header->height(), 100); // 80 high, top margin 20
    EXPECT_EQ(header->layout()->contentsMargins(), QMargins(35, 20, 35, 0));

    // A device change rebuilds the bar; it stays the page's bar.
    device->setDevice("device", "usb", "USB");
    QCoreApplication::processEvents();
    EXPECT_EQ(header->titleText(), "Serial Number programming");
    EXPECT_EQ(header->bluetoothButton(), nullptr);
    // The bar is still the same object after the rebuild, but its button is asked for anew. The
    // fill now shows the connected colour for the USB device set above.
    EXPECT_EQ(header->usbButton()->fillColor(), HeaderUsbBluetooth::kConnected);

    shell->router().pop();
    // Lets the closed page be cleaned up and pending rebuilds run before the landing bar is
    // checked again.
    QCoreApplication::processEvents();
    expectNormal();
}

// Every text on both pages comes from the translation table (English here).
TEST_F(ServicePagesTest, PageTextsAreTheTranslatedEnglishTexts)
{
    SerialNumberView serial;
    EXPECT_EQ(serial.loadLastButton()->text(), "Load last");
    EXPECT_EQ(serial.readButton()->text(), "Read");
    EXPECT_EQ(serial.flashButton()->text(), "Flash");
    EXPECT_EQ(serial.newSnField()->placeholderText(), "Enter a New S/N ");
    QStringList captions;
    // Only a label with a buddy is the caption of a field; the filter leaves out other labels on
    // the page. The expected list follows the order in which findChildren returns them.
    for (auto *label : serial.findChildren<QLabel *>())
        if (label->buddy())
            captions.append(label->text());
    EXPECT_EQ(captions, (QStringList{"Detected unit", "Hardware S/N", "New S/N"}));

    ManagementCommandView management;
    QStringList labels;
    // Labels come from the command table, so a new row is covered without a change here. The
    // page's own buttons are not in the table and are listed by hand below.
    for (const auto &command : managementCommands())
        labels.append(command.label);
    labels << "writeValue" << "readValue" << "setNotifiable (Read)" << "print device data" << "print full sensors ID"
           << "print sensors ID" << "print online data" << "print experimentsInfo";
    for (const QString &label : labels) {
        QPushButton *button = management.button(label);
        ASSERT_NE(button, nullptr) << label.toStdString();
        // Qt reads a single & in button text as a shortcut mark, so "Set date & time" is stored
        // with && and has to be turned back before comparing.
        EXPECT_EQ(button->text().replace("&&", "&"), label);
    }
    EXPECT_EQ(management.commandField()->placeholderText(), "Enter a binaryCode");
}

} // namespace
} // namespace brenlow::test
