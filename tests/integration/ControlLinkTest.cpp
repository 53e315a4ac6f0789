// A control rule end to end: the application's composition, USB link, reply
// parser and control state on the real event loop, against the device
// simulator on the virtual serial port.

#include "support/QtPrinters.h"
#include "support/SimulatorFixture.h"

#include "control/ControlController.h"
#include "control/ControlView.h"
#include "device/SendPath.h"
#include "protocol/SenderParser.h"
#include "settings/Translations.h"

#include <gtest/gtest.h>

using namespace brenlow;
using namespace brenlow::test;

namespace {

class ControlLink : public SimulatorFixture {
protected:
    void composed() override
    {
        control = &ControlController::to();
        QObject::connect(control, &ControlController::messageRequested,
                         [this](const QString &title, const QString &text) { messages.append(title + ": " + text); });
    }

    // Waits until the application's status shows the main mode; the
    // application asks for the status itself.
    bool reportsMode(const QString &mode)
    {
        return waitUntil([&] { return device->mainMode() == mode; });
    }
    bool simulatorInMode(const QString &mode)
    {
        return waitUntil([&] { return simulator->command("state").contains(" mode=" + mode + " "); });
    }

    void thenRow(const char *output, const char *condition, QList<const char *> values)
    {
        if (control->thenItems().last().chosenOutput)
            control->addThenItem();
        ThenObject row = control->thenItems().last();
        row.chosenOutput = translate(output);
        row.chosenCondition = translate(condition);
        control->editThenItem(row, true);
        std::optional<QString> *fields[] = {&row.value1, &row.value2, &row.value3};
        for (qsizetype i = 0; i < values.size(); ++i)
            *fields[i] = QString::fromLatin1(values[i]);
        control->editThenItem(row);
    }

    ControlController *control = nullptr;
    QStringList messages;
};

TEST_F(ControlLink, ARuleIsUploadedStartedReadBackAndStopped)
{
    IfObject first{1, 51, QStringLiteral(">"), std::nullopt, QStringLiteral("25"), std::nullopt};
    IfObject second{2, 21, QStringLiteral("<"), translate("Or"), QStringLiteral("55"), std::nullopt};
    control->setIfItems({first, second});
    thenRow("Servo_right", "Angle", {"-90"});
    thenRow("Voltage_right", "On", {});
    thenRow("Sound", "Note", {"5", "52"});
    const QList<ThenObject> thenRows = control->thenItems();

    ControlView::play();
    ASSERT_TRUE(waitUntil([&] { return messages.contains("Note: Started"); })) << messages.join(", ").toStdString();
    EXPECT_EQ(messages, QStringList{"Note: Started"});
    EXPECT_EQ(simulator->number("count 66"), 1);
    EXPECT_EQ(simulator->number("count 67"), 1);
    EXPECT_EQ(simulator->command("rule"), "ok 0ea13300fa00a2150226 0bd1a6c2b30503");
    EXPECT_TRUE(simulatorInMode("02"));
    EXPECT_TRUE(reportsMode("02"));

    // The rule as the device holds it, read into a reset controller.
    control->resetIfItems();
    control->resetThenItems();
    for (quint8 opcode : {Command::READ_SENSORS_CONDITIONS, Command::READ_OUTPUTS, Command::READ_CONTROL_TIME})
        Helpers::writeValue(Command::frame(opcode));
    ASSERT_TRUE(waitUntil([&] { return control->thenItems().size() == 3 && !control->startH().isEmpty(); }));
    EXPECT_EQ(control->ifItems(), (QList<IfObject>{first, second}));
    for (qsizetype i = 0; i < thenRows.size(); ++i) {
        ThenObject expected = thenRows[i];
        expected.id = i + 1;
        expected.isFirstItem = false;
        EXPECT_EQ(control->thenItems()[i], expected) << "row " << i;
    }
    EXPECT_EQ(control->allowedChosenSensorList(), (QList<qint64>{30, 54, 84, 82, 83}));

    ControlView::stop();
    ASSERT_TRUE(waitUntil([&] { return messages.contains("Note: Stopped"); }));
    EXPECT_TRUE(simulatorInMode("00"));
    EXPECT_TRUE(reportsMode("00"));
}

TEST_F(ControlLink, AnAlteredEchoEndsTheUploadQuietly)
{
    control->setIfItems({IfObject{1, 54, QStringLiteral(">"), std::nullopt, QStringLiteral("300"), std::nullopt}});
    thenRow("Contact_left", "Close", {});
    ASSERT_EQ(simulator->command("badecho"), "ok");
    ControlView::play();
    ASSERT_TRUE(waitUntil([&] { return simulator->number("count 66") == 1 && !control->uploadWait.isWaiting(); }));
    // Nothing more goes out: a status round trip shows the link is idle. The
    // request is the test's own barrier; the application has nothing to ask here.
    const int statusBefore = count("10");
    Helpers::writeValue(Command::frame(Command::GET_STATUS));
    ASSERT_TRUE(waitUntil([&] { return count("10") > statusBefore && !device->needGetResponse(); }));
    EXPECT_EQ(simulator->number("count 67"), 0);
    EXPECT_EQ(simulator->number("count 6a"), 0);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(ControlLink, ARuleTheDeviceCannotTakeSendsNothing)
{
    // A "Color" row can only come from a file and has no code on the wire.
    control->setIfItems({IfObject{1, 54, QStringLiteral(">"), std::nullopt, QStringLiteral("300"), std::nullopt}});
    thenRow("Display", "Color", {"1", "2", "3"});
    ControlView::play();
    EXPECT_EQ(messages, QStringList{"Error: The conditions are not valid"});

    // The rule put right goes out whole: its first frame is the only 0x66 the device got.
    control->resetThenItems();
    thenRow("Contact_left", "Close", {});
    ControlView::play();
    ASSERT_TRUE(waitUntil([&] { return messages.contains("Note: Started"); })) << messages.join(", ").toStdString();
    EXPECT_EQ(count("66"), 1);
    EXPECT_EQ(count("67"), 1);
}

} // namespace
