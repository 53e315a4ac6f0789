/*
 * Checks the if/then rules of Control mode from the stored rows to the bytes on the wire and back,
 * and the upload that carries them to the device. Rows pass through the controller's edit calls,
 * the view encodes them into frames, and replies are fed to the decoders or the reply parser. An
 * upload is a chain: the if rows, their echo, the then rows, their echo, then the start command.
 * The tests share one controller, a recorded link and a virtual clock, so a frame is held until
 * the one before it is answered and the clock has moved. Notices, unit switches and the saved form
 * of a rule are checked on the same objects.
 */
#include "support/ModeFixture.h"
#include "support/QtPrinters.h"

#include "control/ControlView.h"
#include "control/StopAction.h"
#include "core/MessageTime.h"
#include "device/ResponseTimer.h"
#include "device/replies/Velmora.h"

#include <nlohmann/json.hpp>

namespace brenlow::test {
namespace {

// Then rows and connectors hold translated text rather than keys, so expected values go through
// the same translation before they are compared.
QString tr(const char *key) { return translate(QString::fromLatin1(key)); }

// Builds an if row as the editors would store it. A null bound or connector leaves that field
// unset, which is not the same as an empty string. The connector comes last, so a row with one
// bound passes nullptr for the second bound to reach it.
IfObject ifRow(qint64 id, qint64 sensor, const char *op, const char *a, const char *b = nullptr,
               const char *connector = nullptr)
{
    IfObject row;
    row.id = id;
    row.chosenSensor = sensor;
    row.chosenCondition = QString::fromLatin1(op);
    if (connector)
        row.orAndStr = tr(connector);
    row.valueA = QString::fromLatin1(a);
    if (b)
        row.valueB = QString::fromLatin1(b);
    return row;
}

class ControlTest : public ModeFixture {
protected:
    // Sets the then rows: the first replaces the initial row, the others are added.
    void thenRows(const QList<QStringList> &rows)
    {
        for (qsizetype i = 0; i < rows.size(); ++i) {
            if (i > 0)
                control->addThenItem();
            // Works on the last row, so the first entry replaces the initial row only when the
            // list holds a single row. Reset the then rows before a second call on the same
            // controller.
            ThenObject row = control->thenItems().last();
            row.chosenOutput = tr(rows[i][0].toLatin1().constData());
            row.chosenCondition = tr(rows[i][1].toLatin1().constData());
            // The output is taken in an edit of its own, flagged true. The local row is a copy, so
            // the second edit below passes the output and condition again together with the
            // values.
            control->editThenItem(row, true);
            // Strings from the third on become value1 to value3. A shorter list leaves the
            // remaining values unset, which is how a test builds an incomplete row.
            for (int v = 2; v < rows[i].size(); ++v) {
                std::optional<QString> &value = v == 2 ? row.value1 : v == 3 ? row.value2 : row.value3;
                value = rows[i][v];
            }
            control->editThenItem(row);
        }
    }
    // The map and flags are taken by value because the coroutine can outlive the call that starts
    // it, and references to the caller's temporaries would dangle. The result is written through
    // the pointer only when the load has finished, so the pointed-to bool must live until then.
    QCoro::Task<> openFile(nlohmann::ordered_json map, QString flags, bool *opened)
    {
        *opened = co_await control->getDataFromFile(std::move(map), std::move(flags));
    }
    QStringList messages;
    void SetUp() override
    {
        // The base set-up comes first because the connection below needs its controller.
        ModeFixture::SetUp();
        QObject::connect(control, &ControlController::messageRequested,
                         [this](const QString &title, const QString &text) { messages.append(title + ": " + text); });
    }
};

TEST_F(ControlTest, IfRowsOnTheWire)
{
    struct Case {
        QList<IfObject> rows;
        bool celsius;
        const char *frame;
    };
    // After the two head bytes and the opcode 66 comes the length of the whole frame, checksum
    // included: 09 for nine bytes. A row is operator (a1 ">", a2 "<", a3 "> / <"), sensor id and
    // one or two 16-bit bounds. Sensor 51 sends tenths, so 25 becomes 250 = 00fa and -17 becomes
    // -170 = ff56. Sensor 54 sends 10 as 000a, and sensor 82 sends thousandths, 2.5 as 09c4.
    // Between two rows 00 means Or and ff means And. The checksum brings the byte sum to zero
    // modulo 256.
    const Case cases[] = {
        {{ifRow(1, 51, ">", "25")}, true, "47146609a13300fa68"},
        {{ifRow(1, 51, ">", "10"), ifRow(2, 21, "<", "55", nullptr, "Or")}, true, "4714660ea133006400a21502261a"},
        {{ifRow(1, 51, ">", "10"), ifRow(2, 21, "<", "55", nullptr, "And")}, true, "4714660ea1330064ffa21502261b"},
        {{ifRow(1, 54, "> / <", "10", "20")}, true, "4714660ba336000a00143d"},
        {{ifRow(1, 51, ">", "77")}, false, "47146609a13300fa68"},
        {{ifRow(1, 51, "<", "-17")}, true, "47146609a233ff560c"},
        {{ifRow(1, 82, ">", "2.5")}, true, "47146609a15209c476"},
    };
    // One complete then row keeps the rule whole while only the if half varies.
    thenRows({{"Voltage_right", "On"}});
    for (const Case &c : cases) {
        // The unit is set before the rows, because a switch rewrites the bounds already stored.
        // With Fahrenheit in force 77 goes out as 25 °C, the same frame as the first case.
        landing->setTemperatureUnitIsC(c.celsius);
        control->setIfItems(c.rows);
        ControlView::writeSensorsConditions();
        const QStringList sent = takeWritten();
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent[0], QString::fromLatin1(c.frame));
        // The echo to expect is the frame without its head, opcode and checksum, but with the
        // length byte: 09a13300fa for the first case.
        EXPECT_EQ(ControlController::to().pendingConditionsEcho.sent, sent[0].mid(6).chopped(2));
        // Sending the if rows starts a wait for their echo. It is cancelled so that no case
        // inherits the wait of the one before.
        control->uploadWait.cancel();
        scheduler->advance(1); // the device answers before the next
    }
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(ControlTest, ThenRowsOnTheWire)
{
    struct Case {
        QList<QStringList> rows;
        const char *frame;
    };
    // A then row starts with one byte that stands for output and condition together, followed by
    // its values. The animation number is sent from zero, so 1 becomes 00. An angle is a signed
    // byte, -90 as a6. In a speed sweep the direction ff negates both speeds, so 5 and 10 become
    // fb and f6. Volume 50 shrinks to level 03.
    const Case cases[] = {
        {{{"Display", "Animation_speed", "1", "5", "25"}}, "47146709b100051966"},
        {{{"Servo_right", "Angle", "-90"}, {"Voltage_right", "On"}}, "47146708d1a6c2fd"},
        {{{"Sound", "Note", "5", "50"}, {"Servo_left", "Speed_sweep", "5", "10", "ff"}}, "4714670bb30503d8fbf6af"},
        // Volume levels 0, 1 and 7.
        {{{"Sound", "Note", "0", "13"}, {"Sound", "Note", "0", "14"}, {"Sound", "Note", "0", "92"}},
         "4714670eb30000b30001b300070f"},
    };
    control->setIfItems({ifRow(1, 51, ">", "10")});
    for (const Case &c : cases) {
        // Back to one blank row, which the helper needs to replace the first row instead of adding
        // to the previous case.
        control->resetThenItems();
        thenRows(c.rows);
        // The outputs are written here without the first half of Play, so the conditions are
        // marked as echoed by hand.
        control->pendingConditionsEcho.confirmed = true;
        ControlView::writeOutputs();
        EXPECT_EQ(takeWritten(), QStringList{QString::fromLatin1(c.frame)});
        control->uploadWait.cancel();
        scheduler->advance(1); // the device answers before the next
    }
}

// Walks the upload by hand, one echo at a time, to show that each half is written only after the
// echo of the step before it.
TEST_F(ControlTest, PlayChainsTheTwoEchoesAndStarts)
{
    control->setIfItems({ifRow(1, 51, "> / <", "10", "30")});
    thenRows({{"Display", "Animation_frame", "1", "1", "60"}});
    ControlView::play();
    const QStringList conditions = takeWritten();
    EXPECT_EQ(conditions, QStringList{"4714660ba3330064012ccd"});
    // Letter case aside, the echo matches (it arrives 1 ms later).
    scheduler->advance(1);
    Velmora::setSensorCondition(QStringLiteral("0BA3330064012C"));
    const QStringList outputs = takeWritten();
    // Both frame numbers are sent from zero: 1, 1 and 60 go out as 00, 00 and 3b (59).
    EXPECT_EQ(outputs, QStringList{"47146709b200003b48"});
    scheduler->advance(1);
    Velmora::setOutputs(QStringLiteral("09b200003b"));
    // The start command follows the second echo only, and by then both waits have ended and the
    // expected conditions are cleared.
    EXPECT_EQ(takeWritten(), QStringList{"47146a3b"});
    EXPECT_TRUE(ControlController::to().pendingConditionsEcho.isEmpty());
    EXPECT_FALSE(control->uploadWait.isWaiting());
    EXPECT_TRUE(control->pendingOutputsEcho.echoed.isEmpty());

    // An echo that differs ends the upload quietly.
    scheduler->advance(1); // the start is answered
    ControlView::play();
    EXPECT_EQ(takeWritten(), QStringList{"4714660ba3330064012ccd"});
    scheduler->advance(1);
    Velmora::setSensorCondition(QStringLiteral("00"));
    EXPECT_TRUE(takeWritten().isEmpty());
    EXPECT_FALSE(control->uploadWait.isWaiting());
    // Running past the echo time-out proves that the mismatch really ended the wait: a wait left
    // behind would report a missing answer here.
    scheduler->advance(ControlView::kEchoTimeoutMs);
    EXPECT_TRUE(messages.isEmpty());

    ControlView::stop();
    EXPECT_EQ(takeWritten(), QStringList{"47146b3a"});
}

TEST_F(ControlTest, ChecksStopTheUploadWithANote)
{
    // A sweep needs exactly one "> / <" condition; a speed sweep does not.
    control->setIfItems({ifRow(1, 51, ">", "10")});
    thenRows({{"Display", "Animation_frame", "1", "1", "2"}});
    ControlView::play();
    EXPECT_TRUE(takeWritten().isEmpty());
    control->resetThenItems();
    thenRows({{"Servo_left", "Speed_sweep", "1", "2", "00"}});
    ControlView::play();
    // One frame means the checks passed and the if rows went out; the then rows would wait for an
    // echo that this test does not send.
    EXPECT_EQ(takeWritten().size(), 1);

    // An empty bound, a range with one bound and no if row at all are each refused before a byte
    // is written.
    control->setIfItems({ifRow(1, 51, ">", "")});
    ControlView::play();
    control->setIfItems({ifRow(1, 51, "> / <", "1")});
    ControlView::play();
    control->setIfItems({});
    ControlView::play();
    EXPECT_TRUE(takeWritten().isEmpty());

    // A then row without its values stops the upload before the if rows go out.
    control->setIfItems({ifRow(1, 51, ">", "10")});
    control->resetThenItems();
    thenRows({{"Servo_left", "Speed_sweep", "1"}});
    ControlView::play();
    EXPECT_TRUE(takeWritten().isEmpty());
    control->resetThenItems();
    ControlView::writeOutputs(); // a single empty row
    EXPECT_TRUE(takeWritten().isEmpty());

    // One message for each refused attempt, in order: the sweep first, then the three incomplete
    // if halves, the then row without its values and the empty then row.
    EXPECT_EQ(messages, (QStringList{"Error: The conditions are not valid", "Error: Fill all data", "Error: Fill all data",
                                     "Error: Fill all data", "Error: Fill all data", "Error: Fill all data"}));
}

TEST_F(ControlTest, ValuesThatDoNotFitTheirBytesAreNotSent)
{
    // 70000 is above 65535, the largest number two bytes hold, and "abc" is no number. Both must
    // stop the upload, as a truncated bound would run a different rule on the device.
    control->setIfItems({ifRow(1, 54, ">", "70000")});
    ControlView::play();
    control->setIfItems({ifRow(1, 54, ">", "abc")});
    ControlView::play();
    EXPECT_TRUE(takeWritten().isEmpty());
    thenRows({{"Servo_right", "Angle", "200"}});
    // Values share one signed byte on the wire, where -90 is a6, so 200 yields no payload.
    EXPECT_FALSE(ControlView::outputsPayload());
    // An unknown name comes back as an error text, not as an empty string, so a caller must not
    // append the result to a frame unchecked.
    EXPECT_EQ(ControlView::getHexFromConditionIfStr(QStringLiteral("=")), "Error: Condition not exist");
    EXPECT_EQ(ControlView::getHexFromChosenOutput(QStringLiteral("Lamp")), "Error: output not exist");
}

TEST_F(ControlTest, IfRowsReadBack)
{
    // The payload is what follows the opcode, without the checksum: length 0e, then a1 33 00fa for
    // "51 > 25", 00 for Or, and a2 15 0226 for "21 < 55", since 0226 is 550 tenths.
    control->getDataFromDevice_ifWidget(QStringLiteral("0ea13300fa00a2150226"));
    const auto &rows = control->ifItems();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0], ifRow(1, 51, ">", "25"));
    EXPECT_EQ(rows[1], ifRow(2, 21, "<", "55", nullptr, "Or"));
    // Sensors 51 and 21 are now held by the two rows, so neither is offered for another row.
    EXPECT_EQ(control->allowedChosenSensorList(), (QList<qint64>{30, 54, 84, 82, 83}));

    struct Case {
        const char *payload;
        bool celsius;
        const char *a;
        const char *b;
    };
    // ff56 is -170 tenths, so -17 °C; in Fahrenheit that is 1.4, shown as 1. For sensor 82, 0802
    // is 2050 thousandths, 2.05, and 1388 is 5000, so 5. The last payload has an odd number of hex
    // digits.
    for (const Case &c : {Case{"09a133ff56", true, "-17", nullptr}, Case{"09a133ff56", false, "1", nullptr},
                          Case{"0ba3520802138800", true, "2.05", "5"}, Case{"09a15413880", true, nullptr, nullptr}}) {
        // Bounds are decoded into the unit in force, so it must be chosen before the payload is
        // read.
        landing->setTemperatureUnitIsC(c.celsius);
        control->getDataFromDevice_ifWidget(QString::fromLatin1(c.payload));
        if (!c.a)
            continue; // not hex: ignored
        ASSERT_EQ(control->ifItems().size(), 1) << c.payload;
        EXPECT_EQ(control->ifItems()[0].valueA, QString::fromLatin1(c.a));
        EXPECT_EQ(control->ifItems()[0].valueB, c.b ? std::optional<QString>(QString::fromLatin1(c.b)) : std::nullopt);
    }

    // The length byte alone changes nothing; a row cut short ends the rows.
    control->getDataFromDevice_ifWidget(QStringLiteral("0e"));
    EXPECT_EQ(control->ifItems().size(), 1);
    control->getDataFromDevice_ifWidget(QStringLiteral("0ea13300fa00a215"));
    // The second row stops after its sensor byte 15. It is dropped whole, and the complete row
    // before it is kept.
    ASSERT_EQ(control->ifItems().size(), 1);
    EXPECT_EQ(control->ifItems()[0].chosenSensor, 51);
}

TEST_F(ControlTest, ThenRowsAndTimeReadBack)
{
    control->getDataFromDevice_thenWidget(QStringLiteral("08d1a6c2"));
    auto rows = control->thenItems();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].chosenOutput, tr("Servo_right"));
    EXPECT_EQ(rows[0].chosenCondition, tr("Angle"));
    EXPECT_EQ(rows[0].value1, "-90");
    EXPECT_EQ(rows[1].chosenCondition, tr("On"));
    // Rows read from the device are numbered from 1 in the order of the payload.
    EXPECT_EQ(rows[1].id, 2);
    EXPECT_FALSE(rows[1].isFirstItem);
    EXPECT_FALSE(control->allowedOutputChosenList().contains(tr("Servo_right")));
    EXPECT_FALSE(control->allowedOutputChosenList().contains(tr("Voltage_right")));
    // Eight outputs less the two the rows have taken.
    EXPECT_EQ(control->allowedOutputChosenList().size(), 6);

    struct Case {
        const char *payload;
        const char *condition;
        QList<std::optional<QString>> values;
    };
    // The inverse of the encoding: fb and f6 are negative, so they read as speeds 5 and 10 with
    // direction ff. Volume does not survive the trip exactly: 50 is sent as level 03, and 03 reads
    // back as 52. The leading byte is not held against the frame's real length: the first payload
    // says 05 where a full frame would have eight bytes, and it still decodes.
    const Case cases[] = {
        {"05d8fbf6", "Speed_sweep", {QStringLiteral("5"), QStringLiteral("10"), QStringLiteral("ff")}},
        {"05b30503", "Note", {QStringLiteral("5"), QStringLiteral("52"), std::nullopt}},
        {"06b1000519", "Animation_speed", {QStringLiteral("1"), QStringLiteral("5"), QStringLiteral("25")}},
        {"04ee", "Off", {std::nullopt, std::nullopt, std::nullopt}},
    };
    for (const Case &c : cases) {
        control->getDataFromDevice_thenWidget(QString::fromLatin1(c.payload));
        ASSERT_EQ(control->thenItems().size(), 1) << c.payload;
        const ThenObject &row = control->thenItems()[0];
        EXPECT_EQ(row.chosenCondition, tr(c.condition));
        EXPECT_EQ((QList<std::optional<QString>>{row.value1, row.value2, row.value3}), c.values) << c.payload;
    }
    control->getDataFromDevice_thenWidget(QStringLiteral("08c2d2a6"));
    EXPECT_EQ(control->thenItems().size(), 1); // the sweep lacks its second byte

    // Hours and minutes are plain bytes shown with two digits: 08 1e gives 08:30 and 11 05 gives
    // 17:05. The byte after each pair does not appear in these four fields.
    control->getDataFromDevice_timer(QStringLiteral("081e00110500"));
    EXPECT_EQ(control->startH(), "08");
    EXPECT_EQ(control->startM(), "30");
    EXPECT_EQ(control->stopH(), "17");
    EXPECT_EQ(control->stopM(), "05");
}

TEST_F(ControlTest, EditingRowsKeepsEachSensorAndOutputToOneRow)
{
    control->initAllowedChosenSensorList();
    control->addIfItem();
    ASSERT_EQ(control->ifItems().size(), 2);
    EXPECT_EQ(control->ifItems()[1].orAndStr, tr("Or"));
    IfObject second = control->ifItems()[1];
    second.chosenSensor = 54;
    control->editIfItem(second, true);
    EXPECT_FALSE(control->allowedChosenSensorList().contains(54));
    // The row that moves up to first place loses its connector, since no row is left before it to
    // join.
    control->removeIfItem(control->ifItems()[0].id, std::nullopt);
    ASSERT_EQ(control->ifItems().size(), 1);
    EXPECT_FALSE(control->ifItems()[0].orAndStr);
    // The second argument is the sensor to give back. It returns at the end of the list, while a
    // row without a sensor passes nullopt.
    control->removeIfItem(second.id, 54);
    EXPECT_EQ(control->allowedChosenSensorList().last(), 54);

    control->resetThenItems();
    EXPECT_FALSE(control->thenItems()[0].isFirstItem);
    thenRows({{"Display", "Animation_speed", "1", "2", "3"}});
    ThenObject row = control->thenItems()[0];
    control->editThenItem(row, true); // the same output: nothing changes
    EXPECT_EQ(control->thenItems()[0].value3, "3");
    row.chosenCondition = tr("Animation_frame");
    // A new condition drops the values, as numbers typed for an animation's speed would mean
    // something else for its frames.
    control->editThenItem(row);
    EXPECT_FALSE(control->thenItems()[0].value1);
    row = control->thenItems()[0];
    row.chosenOutput = tr("Sound");
    // A new output also drops the condition, gives Display back to the list and takes Sound out of
    // it.
    control->editThenItem(row, true);
    EXPECT_FALSE(control->thenItems()[0].chosenCondition);
    EXPECT_TRUE(control->allowedOutputChosenList().contains(tr("Display")));
    EXPECT_FALSE(control->allowedOutputChosenList().contains(tr("Sound")));

    // Tones snap to steps of 200 Hz, 100 going down.
    row = control->thenItems()[0];
    row.chosenCondition = tr("Sound");
    control->editThenItem(row);
    // 300 lies exactly between two steps and goes down to 200, 301 goes up to 400, and 10000 is
    // already a step and stays.
    for (const auto &[tone, snapped] : {std::pair{"300", "200"}, {"301", "400"}, {"10000", "10000"}}) {
        row = control->thenItems()[0];
        row.value1 = QString::fromLatin1(tone);
        control->editThenItem(row);
        EXPECT_EQ(control->thenItems()[0].value1, QString::fromLatin1(snapped));
    }
    control->addThenItem();
    // The flag is true on the row just appended, while the row left by a reset had it false.
    EXPECT_TRUE(control->thenItems().last().isFirstItem);
}

TEST_F(ControlTest, NamesAndFileIds)
{
    EXPECT_EQ(ControlController::getIdOfChosenCondition(tr("Off")), "1");
    EXPECT_EQ(ControlController::getIdOfChosenCondition(tr("Toggle")), "13");
    // Ids and names are not one to one: "Off" is written as 1, yet 17 reads as "Off" too. An id
    // without a name gives no value instead of an error text.
    EXPECT_EQ(ControlController::getChosenConditionFromId("17"), tr("Off"));
    EXPECT_FALSE(ControlController::getChosenConditionFromId("22"));
    EXPECT_EQ(ControlController::getIdOfChosenOutput(tr("Servo_left")), "8");
    EXPECT_EQ(ControlController::getIdOfChosenOutput(QString()), "Error: output not exist");
    EXPECT_FALSE(ControlController::getChosenOutputFromId("9"));
}

TEST_F(ControlTest, ControlFileHalfRoundTripsAndConvertsBounds)
{
    control->initAllowedChosenSensorList();
    control->initAllowedOutputChosenList();
    // Setting the rows directly does not take their sensors out of the offered list, which is why
    // 51 and 84 still stand in the saved list below.
    control->setIfItems({ifRow(1, 51, ">", "77"), ifRow(2, 84, "> / <", "10", "20", "And")});
    const auto half = control->getDataToFile();
    ASSERT_TRUE(half);
    const auto text = Helpers::MapToJson(*half);
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->startsWith(R"({"allowedChosenSensorList":[51,21,54,84,82,83],"allowedOutputChosenList":["6","5","1","8","7","2","4","3"],)"));
    // A then row without an output is saved with the error texts in place of ids. Opening the file
    // turns them back into an unset output.
    EXPECT_TRUE(text->contains(R"("chosenOutput":"Error: output not exist","chosenCondition":"Error: output condition not exist","isFirstItem":false)"));
    // The ordered type keeps the keys in the order they were written; the plain json type would
    // sort them.
    const auto map = nlohmann::ordered_json::parse(text->toStdString());

    // Saved in Fahrenheit and inches, opened in Celsius and centimetres.
    control->resetIfItems();
    bool opened = false;
    // The task starts at the call and is not awaited; advancing the clock lets it finish before
    // its result is read.
    openFile(map, QStringLiteral("11"), &opened);
    scheduler->advance(10);
    ASSERT_TRUE(opened);
    ASSERT_EQ(control->ifItems().size(), 2);
    EXPECT_EQ(control->ifItems()[0].valueA, "25");
    // Converted bounds are cut to whole numbers, not rounded: 10 inches are 25.4 cm and give 25,
    // 20 inches are 50.8 cm and give 50.
    EXPECT_EQ(control->ifItems()[1].valueA, "25");
    EXPECT_EQ(control->ifItems()[1].valueB, "50");
    EXPECT_EQ(control->thenItems().size(), 1);
    EXPECT_FALSE(control->thenItems()[0].chosenOutput);
    EXPECT_EQ(control->allowedOutputChosenList().size(), 8);

    // A malformed half changes nothing.
    auto bad = map;
    // No output has the id 9, so the list cannot be read.
    bad["allowedOutputChosenList"] = {"9"};
    openFile(bad, QStringLiteral("00"), &opened);
    scheduler->advance(10);
    // The flag was still true from the first load, so false shows that this load ran to its end
    // and refused the file.
    EXPECT_FALSE(opened);
    EXPECT_EQ(control->ifItems().size(), 2);
}

TEST_F(ControlTest, StopFirstNoticeNamesAndStopsTheDevicesWork)
{
    QStringList shown;
    int closed = 0;
    QObject::connect(control, &ControlController::stopMessageRequested, [&](const QString &text) { shown.append(text); });
    QObject::connect(control, &ControlController::stopMessageClosed, [&] { ++closed; });
    control->busyCallback();
    EXPECT_EQ(shown, QStringList{QString()});
    // With nothing running the text is empty and the width is its fixed part, 145. The last number
    // is the time on show, where 0 means the notice does not go by itself.
    EXPECT_EQ(control->notice(), (Notice{Notice::Kind::StopFirst, QString(), QString(), 145, 10, 0}));
    Helpers::stopAction();
    EXPECT_TRUE(takeWritten().isEmpty());
    EXPECT_EQ(closed, 1);

    device->setMainMode(QStringLiteral("02"));
    EXPECT_EQ(Helpers::getStopText(), "Velmora_is_in_Control_mode._STOP_Control?");
    control->busyCallback();
    const QString running = translate("Velmora_is_in_Control_mode._STOP_Control?");
    // The width grows with the text, 9.8 for each character on top of the fixed 145.
    EXPECT_EQ(control->notice(), (Notice{Notice::Kind::StopFirst, QString(), running, 9.8 * running.size() + 145, 10, 0}));
    // It stays until it is closed.
    scheduler->advance(60000);
    EXPECT_TRUE(control->notice().isShown());
    Helpers::stopAction();
    EXPECT_FALSE(control->notice().isShown());
    EXPECT_EQ(takeWritten(), QStringList{"47146b3a"});
    scheduler->advance(1); // answered

    device->setMainMode(QStringLiteral("01"));
    Helpers::stopAction();
    // The stop command depends on the mode: opcode 6b ends the rules of mode 02, and opcode 33
    // ends the work of mode 01.
    EXPECT_EQ(takeWritten(), QStringList{"47143372"});

    device->setMainMode(QStringLiteral("00"));
    coding->setIsPythonMode(true);
    EXPECT_EQ(Helpers::getStopText(), "Velmora_is_in_Coding_mode._STOP_Coding?");

    control->showPythonConnectMsg();
    const QString restart = translate("Turn_Velmora_off_and_on_then_reconnect");
    // Shown at least 3 s, longer where its words need it.
    EXPECT_EQ(control->notice(), (Notice{Notice::Kind::Restart, QString(), restart, 9.8 * restart.size() + 10, 10,
                                         MessageTime::readingMs(restart, 3000)}));
    EXPECT_GT(control->notice().durationMs, 3000);
}

// The stop-first notice goes by itself once what it asks to stop is over,
// however that comes (the device's own end, Stop elsewhere, the link gone);
// while the device's work goes on, the notice stays.
TEST_F(ControlTest, TheStopFirstNoticeGoesOnceTheDevicesWorkIsOver)
{
    // Returns an action that sets the mode later. It keeps only the pointer to the text, so it
    // must be given string literals.
    const auto mode = [this](const char *m) { return [this, m] { device->setMainMode(QString::fromLatin1(m)); }; };
    struct Case {
        const char *label;
        std::function<void()> busy;
        std::function<void()> then;
        bool stays;
    };
    const Case cases[] = {
        {"the run ends", mode("01"), mode("00"), false},
        {"a status of the same run", mode("01"), mode("01"), true},
        {"the rules stop and a run starts", mode("02"), mode("01"), false},
        {"the link goes while the rules run", mode("02"), [this] { device->clearDeviceOnConnection(); }, false},
        {"the program ends", [this] { coding->setIsPythonMode(true); }, [this] { coding->setIsPythonMode(false); },
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // Both sources of busy work are cleared first, because a case may leave the device in a
        // mode that would affect the next.
        device->setMainMode(QStringLiteral("00"));
        coding->setIsPythonMode(false);
        c.busy();
        control->busyCallback();
        ASSERT_EQ(control->notice().kind, Notice::Kind::StopFirst);
        c.then();
        EXPECT_EQ(control->notice().isShown(), c.stays);
        control->closeNotice();
    }
}

// The upload in virtual time against a link that answers like the device: each
// 0x66 / 0x67 is echoed and 0x6A / 0x6B answered 1 ms later through the reply
// parser, unless the device is told to stay silent.
class ControlUploadTest : public ControlTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first, so the link's own handler is in place before it is replaced
        // here.
        ControlTest::SetUp();
        usb.onWrite = [this](const QString &text, bool) {
            const QString frame = text.toLower();
            const QString opcode = frame.mid(4, 2);
            QString reply;
            if (opcode == "66" || opcode == "67")
                reply = "2e69" + opcode + frame.mid(6).chopped(2);
            else if (opcode == "6a" || opcode == "6b")
                reply = "2e69" + opcode;
            if (opcode == silentTo)
                return;
            if (reply.isEmpty() || !echoing) {
                // Other commands, and all commands while echoing is off, still get an answer, so
                // the next frame can leave although no echo has come.
                answerSoon();
                return;
            }
            // The delay is read when the command is written, so a test must set it before Play.
            // The reply is captured by value because it is sent after this handler has returned.
            scheduler->after(replyMs, [this, reply] { parser->pushBuffer(withCs(reply)); });
        };
        control->setIfItems({ifRow(1, 51, ">", "25")});
        thenRows({{"Servo_right", "Angle", "-90"}, {"Voltage_right", "On"}});
    }
    bool noWaitLeft() const
    {
        return !control->uploadWait.isWaiting() && control->pendingConditionsEcho.echoed.isEmpty() &&
               control->pendingOutputsEcho.echoed.isEmpty();
    }
    // Stop is answered; the status request the application writes after it is
    // never answered, so the next request waits until it is given up.
    void stopAndLoseTheStatusThatFollows()
    {
        // Set before Stop, since the status request leaves as soon as the stop is answered. It
        // stays set, so later status requests in the same test go unanswered too.
        silentTo = "10";
        ControlView::stop();
        scheduler->advance(replyMs);
        ASSERT_EQ(takeWritten(), (QStringList{"47146b3a", "47141095"}));
        // Drops the note of the stop, so tests see only what their own Play reports.
        messages.clear();
    }
    bool echoing = true;
    // How long the device takes to echo or answer.
    int replyMs = 1;
    // A command (its opcode) the device never answers.
    QString silentTo;
    // The control commands on the wire, in order.
    QStringList controlCommands()
    {
        QStringList out;
        // Reading takes the whole record, so frames with other opcodes are lost to later checks.
        for (const QString &frame : takeWritten()) {
            const QString opcode = frame.mid(4, 2);
            if (opcode == "66" || opcode == "67" || opcode == "6a" || opcode == "6b")
                out.append(opcode);
        }
        return out;
    }
};

TEST_F(ControlUploadTest, PlayWritesBothHalvesOnTheirEchoesAndStartsTheRule)
{
    ControlView::play();
    // A broadcast of another part of the program before the echo (a status
    // reply, a connection) leaves the upload waiting.
    MyApp::to().eventHandler.raise();
    EXPECT_EQ(takeWritten(), QStringList{"47146609a13300fa68"});
    scheduler->advance(1);
    EXPECT_EQ(takeWritten(), QStringList{"47146708d1a6c2fd"});
    scheduler->advance(1);
    EXPECT_EQ(takeWritten(), QStringList{"47146a3b"});
    scheduler->advance(1);
    EXPECT_EQ(messages, QStringList{"Note: Started"});
    EXPECT_EQ(takeWritten(), QStringList{"47141095"}) << "the status follows the start";
    EXPECT_TRUE(noWaitLeft());
    EXPECT_TRUE(control->pendingConditionsEcho.isEmpty());
    EXPECT_TRUE(control->pendingOutputsEcho.isEmpty());

    // The note is the brief titled notice.
    const Notice shown{Notice::Kind::Message, "Note", "Started", 250, 10, 1500};
    EXPECT_EQ(control->notice(), shown);
    scheduler->advance(1500);
    EXPECT_FALSE(control->notice().isShown());

    ControlView::stop();
    EXPECT_EQ(takeWritten(), QStringList{"47146b3a"});
    scheduler->advance(1);
    EXPECT_EQ(messages.last(), "Note: Stopped");
    EXPECT_EQ(takeWritten(), QStringList{"47141095"}) << "the status follows the stop";
}

TEST_F(ControlUploadTest, ASecondPlayReplacesTheWaitOfTheFirst)
{
    echoing = false;
    ControlView::play();
    ControlView::play();
    EXPECT_EQ(takeWritten(), QStringList{"47146609a13300fa68"});
    scheduler->advance(1);
    EXPECT_EQ(takeWritten(), QStringList{"47146609a13300fa68"}) << "the repeat once the first is answered";
    // The second Play took over the wait instead of adding its own; with two handlers one echo
    // would write the then rows twice.
    EXPECT_EQ(control->pendingConditionsEcho.echoed.handlerCount(), 1u);
    // The device answers both; only the second upload goes on, once.
    parser->pushBuffer(withCs("2e696609a13300fa"));
    parser->pushBuffer(withCs("2e696609a13300fa"));
    EXPECT_EQ(takeWritten(), QStringList{"47146708d1a6c2fd"});
}

TEST_F(ControlUploadTest, AnEchoThatNeverComesEndsTheUploadWhenTheResendsAreOver)
{
    // Not even a valid frame: the response timer resends the command.
    usb.onWrite = nullptr;
    ControlView::play();
    scheduler->advance(ControlView::kEchoTimeoutMs - 1);
    // The first write and its resends all fit inside the echo time-out, so the upload does not
    // give up while the link is still trying.
    EXPECT_EQ(takeWritten().size(), 1 + ResponseTimer::kMaxResends);
    EXPECT_TRUE(messages.isEmpty());
    scheduler->advance(1);
    EXPECT_EQ(messages, QStringList{"Error: No answer from the device"});
    EXPECT_TRUE(noWaitLeft());
    // A late echo continues nothing.
    parser->pushBuffer(withCs("2e696609a13300fa"));
    scheduler->advance(60000);
    EXPECT_TRUE(takeWritten().isEmpty());
    EXPECT_EQ(messages.size(), 1);
}

// Play while a status request's reply is lost: the rule waits its turn, and its
// echo wait counts from the rule's write, so an echo 200 ms after it counts.
TEST_F(ControlUploadTest, TheEchoWaitCountsFromTheWriteOfTheRule)
{
    replyMs = 200;
    stopAndLoseTheStatusThatFollows();
    ControlView::play();
    // The first write and each resend wait one full period, hence the one added to the number of
    // resends.
    const int givenUp = (ResponseTimer::kMaxResends + 1) * Helpers::kDefaultResponseTimerMs;
    scheduler->advance(givenUp - 1);
    EXPECT_TRUE(controlCommands().isEmpty()) << "the rule waits behind the status request";
    scheduler->advance(1);
    EXPECT_EQ(controlCommands(), QStringList{"66"}) << "written when the status is given up";
    // Three answers of 200 ms each: the echo of the if rows at 200, that of the then rows at 400
    // and the answer to the start at 600, which brings the note.
    scheduler->advance(3 * replyMs);
    EXPECT_EQ(controlCommands(), (QStringList{"67", "6a"}));
    EXPECT_EQ(messages, QStringList{"Note: Started"});
}

// Play, Stop, Play while a reply is lost: the device ends running the rule, the
// last choice (the first Play, still waiting, goes with the second, after the
// Stop).
TEST_F(ControlUploadTest, PlayStopPlayBehindALostReplyEndsRunning)
{
    stopAndLoseTheStatusThatFollows();
    ControlView::play();
    ControlView::stop();
    ControlView::play();
    scheduler->advance(10000);
    // The rule appears once although Play was pressed twice, and it comes after the stop, so the
    // stop cannot end the rule that was chosen last.
    EXPECT_EQ(controlCommands(), (QStringList{"6b", "66", "67", "6a"}));
    EXPECT_FALSE(messages.contains("Error: No answer from the device")) << messages.join(" | ").toStdString();
    EXPECT_EQ(messages.last(), "Note: Started");
}

// Play with one rule behind a lost reply, then Play with an edited rule: the
// first rule's echo comes while the second still waits its turn and is not
// taken for its echo; the second rule is written, echoed and started.
TEST_F(ControlUploadTest, ASecondPlayWithAnEditedRuleRunsAfterTheFirstRulesEcho)
{
    stopAndLoseTheStatusThatFollows();
    ControlView::play();
    control->setIfItems({ifRow(1, 51, ">", "30")});
    ControlView::play();
    scheduler->advance(10000);
    QStringList rule = takeWritten();
    rule.removeAll("47141095"); // the lost status request's resends, and the status after the start
    // Both if halves are written, 00fa for 25 and 012c for 30, but the then rows and the start
    // follow only once, after the second rule's echo.
    EXPECT_EQ(rule, (QStringList{"47146609a13300fa68", "47146609a133012c35", "47146708d1a6c2fd", "47146a3b"}));
    EXPECT_EQ(messages, QStringList{"Note: Started"});
}

TEST_F(ControlUploadTest, TheTimeReplyIsComparedWithTheTimeEcho)
{
    // Nothing sets the time echo, so any time reply is a mismatch.
    parser->pushBuffer(QStringLiteral("2e696d000000000000fc"));
    EXPECT_EQ(messages, QStringList{"Error: Problem to saved Time"});
}

TEST_F(ControlTest, UnitChangesRewriteTheBoundsOfTheirSensors)
{
    control->setIfItems({ifRow(1, 51, ">", "26"), ifRow(2, 30, ">", "", nullptr, "Or")});
    landing->setTemperatureUnitIsC(false);
    // Each switch cuts the result to a whole number: 26 °C is 78.8 °F and becomes 78, then 78 °F
    // is 25.6 °C and becomes 25. A switch there and back can therefore lower a bound by one.
    EXPECT_EQ(control->ifItems()[0].valueA, "78");
    landing->setTemperatureUnitIsC(true);
    EXPECT_EQ(control->ifItems()[0].valueA, "25");
    EXPECT_EQ(control->ifItems()[1].valueA, "");

    // Inches are set before the rows are stored, so 10 counts as inches and the switch back gives
    // 25.4, cut to 25. Text that is no number stays as it is, and so does the bound of sensor 54,
    // which is no distance.
    landing->setDistanceIsCm(false);
    control->setIfItems({ifRow(1, 84, "> / <", "10", "abc"), ifRow(2, 54, ">", "10", nullptr, "Or")});
    landing->setDistanceIsCm(true);
    EXPECT_EQ(control->ifItems()[0].valueA, "25");
    EXPECT_EQ(control->ifItems()[0].valueB, "abc");
    EXPECT_EQ(control->ifItems()[1].valueA, "10");
}

TEST_F(ControlTest, EveryTemperatureAndDistanceSensorReadsBackAsItWasSent)
{
    // Sensor 13 at 25 °C and sensor 25 at 10 cm, as the encoder writes them.
    for (const auto &[rows, payload] : {std::pair{QList<IfObject>{ifRow(1, 13, ">", "25")}, "09a10d00fa"},
                                        std::pair{QList<IfObject>{ifRow(1, 25, ">", "10")}, "09a1190064"}}) {
        control->setIfItems(rows);
        // Both sensors send tenths: 25 °C is 250 = 00fa and 10 cm is 100 = 0064. Decoding must
        // divide by the same factor, or a rule would change each time it is read from the device.
        EXPECT_EQ(ControlView::conditionsPayload(), payload);
        control->getDataFromDevice_ifWidget(QString::fromLatin1(payload));
        EXPECT_EQ(control->ifItems()[0].valueA, rows[0].valueA);
    }
}

} // namespace
} // namespace brenlow::test
