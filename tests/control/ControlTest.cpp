#include "support/ModeFixture.h"
#include "support/QtPrinters.h"

#include "control/ControlView.h"
#include "control/StopAction.h"
#include "device/replies/Velmora.h"

#include <nlohmann/json.hpp>

namespace brenlow::test {
namespace {

QString tr(const char *key) { return translate(QString::fromLatin1(key)); }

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
            ThenObject row = control->thenItems().last();
            row.chosenOutput = tr(rows[i][0].toLatin1().constData());
            row.chosenCondition = tr(rows[i][1].toLatin1().constData());
            control->editThenItem(row, true);
            for (int v = 2; v < rows[i].size(); ++v) {
                std::optional<QString> &value = v == 2 ? row.value1 : v == 3 ? row.value2 : row.value3;
                value = rows[i][v];
            }
            control->editThenItem(row);
        }
    }
    QCoro::Task<> openFile(nlohmann::ordered_json map, QString flags, bool *opened)
    {
        *opened = co_await control->getDataFromFile(std::move(map), std::move(flags));
    }
    QStringList messages;
    void SetUp() override
    {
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
    const Case cases[] = {
        {{ifRow(1, 51, ">", "25")}, true, "47146609a13300fa68"},
        {{ifRow(1, 51, ">", "10"), ifRow(2, 21, "<", "55", nullptr, "Or")}, true, "4714660ea133006400a21502261a"},
        {{ifRow(1, 51, ">", "10"), ifRow(2, 21, "<", "55", nullptr, "And")}, true, "4714660ea1330064ffa21502261b"},
        {{ifRow(1, 54, "> / <", "10", "20")}, true, nullptr},
        {{ifRow(1, 51, ">", "77")}, false, "47146609a13300fa68"},
        {{ifRow(1, 51, "<", "-17")}, true, "47146609a233ff56b6"},
        {{ifRow(1, 82, ">", "2.5")}, true, "47146609a15209c4e4"},
    };
    for (const Case &c : cases) {
        landing->setTemperatureUnitIsC(c.celsius);
        control->setIfItems(c.rows);
        ControlView::writeSensorsConditions();
        const QStringList sent = takeWritten();
        ASSERT_EQ(sent.size(), 1);
        if (c.frame)
            EXPECT_EQ(sent[0], withCs(QString::fromLatin1(c.frame).chopped(2)));
        else
            EXPECT_EQ(sent[0], withCs("4714660ba336000a0014"));
        EXPECT_EQ(withCs("471466" + ControlController::to().pendingConditionsEcho.sent), sent[0]);
        MyApp::to().clearAllEvents();
    }
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(ControlTest, ThenRowsOnTheWire)
{
    struct Case {
        QList<QStringList> rows;
        const char *frame;
    };
    const Case cases[] = {
        {{{"Display", "Animation_speed", "1", "5", "25"}}, "47146709b100051966"},
        {{{"Servo_right", "Angle", "-90"}, {"Voltage_right", "On"}}, "47146708d1a6c2fd"},
        {{{"Sound", "Note", "5", "50"}, {"Servo_left", "Speed_sweep", "5", "10", "ff"}}, "4714670bb30503d8fbf6af"},
        {{{"Sound", "Note", "0", "13"}, {"Sound", "Note", "0", "14"}, {"Sound", "Note", "0", "92"}}, nullptr},
    };
    for (const Case &c : cases) {
        control->resetThenItems();
        thenRows(c.rows);
        if (c.frame) {
            EXPECT_EQ(ControlView::outputsPayload(), QString::fromLatin1(c.frame).mid(6).chopped(2));
        } else {
            // Volume levels 0, 1 and 7.
            EXPECT_EQ(ControlView::outputsPayload(), "0eb30000b30001b30007");
        }
    }
}

TEST_F(ControlTest, PlayChainsTheTwoEchoesAndStarts)
{
    control->setIfItems({ifRow(1, 51, "> / <", "10", "30")});
    thenRows({{"Display", "Animation_frame", "1", "1", "60"}});
    ControlView::play();
    const QStringList conditions = takeWritten();
    ASSERT_EQ(conditions.size(), 1);
    // Another part of the program raising the event first ends the upload.
    Velmora::setSensorCondition(conditions[0].mid(6).chopped(2).toUpper());
    const QStringList outputs = takeWritten();
    ASSERT_EQ(outputs.size(), 1);
    EXPECT_EQ(outputs[0], withCs("47146709b200003b"));
    Velmora::setOutputs(outputs[0].mid(6).chopped(2));
    EXPECT_EQ(takeWritten(), QStringList{withCs("47146a")});
    EXPECT_TRUE(ControlController::to().pendingConditionsEcho.isEmpty());
    EXPECT_TRUE(MyApp::to().eventHandler.isEmpty());
    EXPECT_TRUE(MyApp::to().eventHandler2.isEmpty());

    // An echo that differs ends the upload quietly.
    ControlView::play();
    takeWritten();
    Velmora::setSensorCondition(QStringLiteral("00"));
    EXPECT_TRUE(takeWritten().isEmpty());
    EXPECT_TRUE(MyApp::to().eventHandler.isEmpty());
    EXPECT_TRUE(messages.isEmpty());

    ControlView::stop();
    EXPECT_EQ(takeWritten(), QStringList{withCs("47146b")});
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
    EXPECT_EQ(takeWritten().size(), 1);

    control->setIfItems({ifRow(1, 51, ">", "")});
    ControlView::play();
    control->setIfItems({ifRow(1, 51, "> / <", "1")});
    ControlView::play();
    control->setIfItems({});
    ControlView::play();
    EXPECT_TRUE(takeWritten().isEmpty());

    // A then row without its values stops after the if rows are written.
    MyApp::to().clearAllEvents();
    control->setIfItems({ifRow(1, 51, ">", "10")});
    control->resetThenItems();
    thenRows({{"Servo_left", "Speed_sweep", "1"}});
    ControlView::play();
    Velmora::setSensorCondition(ControlController::to().pendingConditionsEcho.sent);
    EXPECT_EQ(takeWritten().size(), 1);
    control->resetThenItems();
    ControlView::writeOutputs(); // a single empty row
    EXPECT_TRUE(takeWritten().isEmpty());

    EXPECT_EQ(messages, (QStringList{"Error: The conditions are not valid", "Error: Fill all data", "Error: Fill all data",
                                     "Error: Fill all data", "Error: Fill all data", "Error: Fill all data"}));
}

TEST_F(ControlTest, ValuesThatDoNotFitTheirBytesAreNotSent)
{
    control->setIfItems({ifRow(1, 54, ">", "70000")});
    ControlView::play();
    control->setIfItems({ifRow(1, 54, ">", "abc")});
    ControlView::play();
    EXPECT_TRUE(takeWritten().isEmpty());
    thenRows({{"Servo_right", "Angle", "200"}});
    EXPECT_FALSE(ControlView::outputsPayload());
    EXPECT_EQ(ControlView::getHexFromConditionIfStr(QStringLiteral("=")), "Error: Condition not exist");
    EXPECT_EQ(ControlView::getHexFromChosenOutput(QStringLiteral("Lamp")), "Error: output not exist");
}

TEST_F(ControlTest, IfRowsReadBack)
{
    control->getDataFromDevice_ifWidget(QStringLiteral("0ea13300fa00a2150226"));
    const auto &rows = control->ifItems();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0], ifRow(1, 51, ">", "25"));
    EXPECT_EQ(rows[1], ifRow(2, 21, "<", "55", nullptr, "Or"));
    EXPECT_EQ(control->allowedChosenSensorList(), (QList<qint64>{30, 54, 84, 82, 83}));

    struct Case {
        const char *payload;
        bool celsius;
        const char *a;
        const char *b;
    };
    for (const Case &c : {Case{"09a133ff56", true, "-17", nullptr}, Case{"09a133ff56", false, "1", nullptr},
                          Case{"0ba3520802138800", true, "2.05", "5"}, Case{"09a15413880", true, nullptr, nullptr}}) {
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
    EXPECT_EQ(rows[1].id, 2);
    EXPECT_FALSE(rows[1].isFirstItem);
    EXPECT_FALSE(control->allowedOutputChosenList().contains(tr("Servo_right")));
    EXPECT_FALSE(control->allowedOutputChosenList().contains(tr("Voltage_right")));
    EXPECT_EQ(control->allowedOutputChosenList().size(), 6);

    struct Case {
        const char *payload;
        const char *condition;
        QList<std::optional<QString>> values;
    };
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
    control->removeIfItem(control->ifItems()[0].id, std::nullopt);
    ASSERT_EQ(control->ifItems().size(), 1);
    EXPECT_FALSE(control->ifItems()[0].orAndStr);
    control->removeIfItem(second.id, 54);
    EXPECT_EQ(control->allowedChosenSensorList().last(), 54);

    control->resetThenItems();
    EXPECT_FALSE(control->thenItems()[0].isFirstItem);
    thenRows({{"Display", "Animation_speed", "1", "2", "3"}});
    ThenObject row = control->thenItems()[0];
    control->editThenItem(row, true); // the same output: nothing changes
    EXPECT_EQ(control->thenItems()[0].value3, "3");
    row.chosenCondition = tr("Animation_frame");
    control->editThenItem(row);
    EXPECT_FALSE(control->thenItems()[0].value1);
    row = control->thenItems()[0];
    row.chosenOutput = tr("Sound");
    control->editThenItem(row, true);
    EXPECT_FALSE(control->thenItems()[0].chosenCondition);
    EXPECT_TRUE(control->allowedOutputChosenList().contains(tr("Display")));
    EXPECT_FALSE(control->allowedOutputChosenList().contains(tr("Sound")));

    // Tones snap to steps of 200 Hz, 100 going down.
    row = control->thenItems()[0];
    row.chosenCondition = tr("Sound");
    control->editThenItem(row);
    for (const auto &[tone, snapped] : {std::pair{"300", "200"}, {"301", "400"}, {"10000", "10000"}}) {
        row = control->thenItems()[0];
        row.value1 = QString::fromLatin1(tone);
        control->editThenItem(row);
        EXPECT_EQ(control->thenItems()[0].value1, QString::fromLatin1(snapped));
    }
    control->addThenItem();
    EXPECT_TRUE(control->thenItems().last().isFirstItem);
}

TEST_F(ControlTest, NamesAndFileIds)
{
    EXPECT_EQ(ControlController::getIdOfChosenCondition(tr("Off")), "1");
    EXPECT_EQ(ControlController::getIdOfChosenCondition(tr("Toggle")), "13");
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
    control->setIfItems({ifRow(1, 51, ">", "77"), ifRow(2, 84, "> / <", "10", "20", "And")});
    const auto half = control->getDataToFile();
    ASSERT_TRUE(half);
    const auto text = Helpers::MapToJson(*half);
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->startsWith(R"({"allowedChosenSensorList":[51,21,54,84,82,83],"allowedOutputChosenList":["6","5","1","8","7","2","4","3"],)"));
    EXPECT_TRUE(text->contains(R"("chosenOutput":"Error: output not exist","chosenCondition":"Error: output condition not exist","isFirstItem":false)"));
    const auto map = nlohmann::ordered_json::parse(text->toStdString());

    // Saved in Fahrenheit and inches, opened in Celsius and centimetres.
    control->resetIfItems();
    bool opened = false;
    openFile(map, QStringLiteral("11"), &opened);
    scheduler->advance(10);
    ASSERT_TRUE(opened);
    ASSERT_EQ(control->ifItems().size(), 2);
    EXPECT_EQ(control->ifItems()[0].valueA, "25");
    EXPECT_EQ(control->ifItems()[1].valueA, "25");
    EXPECT_EQ(control->ifItems()[1].valueB, "50");
    EXPECT_EQ(control->thenItems().size(), 1);
    EXPECT_FALSE(control->thenItems()[0].chosenOutput);
    EXPECT_EQ(control->allowedOutputChosenList().size(), 8);

    // A malformed half changes nothing.
    auto bad = map;
    bad["allowedOutputChosenList"] = {"9"};
    openFile(bad, QStringLiteral("00"), &opened);
    scheduler->advance(10);
    EXPECT_FALSE(opened);
    EXPECT_EQ(control->ifItems().size(), 2);
}

TEST_F(ControlTest, StopFirstNoticeNamesAndStopsTheDevicesWork)
{
    QStringList shown;
    int closed = 0;
    QObject::connect(control, &ControlController::stopMessageRequested, [&](const QString &text) { shown.append(text); });
    QObject::connect(control, &ControlController::stopMessageClosed, [&] { ++closed; });
    control->showStopMsg();
    EXPECT_EQ(shown, QStringList{QString()});
    Helpers::stopAction();
    EXPECT_TRUE(takeWritten().isEmpty());
    EXPECT_EQ(closed, 1);

    device->setMainMode(QStringLiteral("02"));
    EXPECT_EQ(Helpers::getStopText(), "Velmora_is_in_Control_mode._STOP_Control?");
    Helpers::stopAction();
    EXPECT_EQ(takeWritten(), QStringList{withCs("47146b")});

    device->setMainMode(QStringLiteral("01"));
    Helpers::stopAction();
    EXPECT_EQ(takeWritten(), QStringList{withCs("471433")});

    device->setMainMode(QStringLiteral("00"));
    coding->setIsPythonMode(true);
    EXPECT_EQ(Helpers::getStopText(), "Velmora_is_in_Coding_mode._STOP_Coding?");
}

} // namespace
} // namespace brenlow::test
