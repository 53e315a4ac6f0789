// The Control screen end to end: the real serial stack, the shell's router and
// the page's own editors and buttons, against the device simulator on the
// virtual serial port.

#include "art/ArtController.h"
#include "art/screens/ArtView.h"
#include "composer/ComposerController.h"
#include "composer/screens/ComposerView.h"
#include "control/ControlController.h"
#include "control/screens/ControlPage.h"
#include "control/screens/ControlRowParts.h"
#include "control/screens/IfWidget.h"
#include "control/screens/ThenWidget.h"
#include "core/Registry.h"
#include "device/DeviceController.h"
#include "device/SendPath.h"
#include "device/usb/UsbConnection.h"
#include "protocol/SenderParser.h"
#include "settings/Translations.h"
#include "shell/Router.h"
#include "shell/header/HeaderUsbBluetooth.h"
#include "shell/landing/LandingView.h"
#include "shell/widgets/Dropdowns.h"
#include "shell/widgets/IconButtonWidget.h"
#include "shell/widgets/LottieButton.h"
#include "shell/widgets/NoticeBar.h"
#include "support/QtPrinters.h"
#include "support/SimulatorScreensFixture.h"
#include "support/UserInput.h"

#include <QElapsedTimer>
#include <QLineEdit>

#include <gtest/gtest.h>

using namespace brenlow;
using namespace brenlow::test;

namespace {

QString tr(const char *key) { return translate(QString::fromLatin1(key)); }

class ControlPageSim : public SimulatorScreensFixture {
protected:
    // Typed into the field once a click has focused it; Tab leaves it.
    static void typeAndLeave(ControlValueField *field, const QString &text)
    {
        ASSERT_NE(field, nullptr);
        ASSERT_TRUE(wheelIntoView(field->edit()));
        click(field->edit());
        ASSERT_TRUE(waitUntil([&] { return field->edit()->hasFocus(); }));
        pressKey(field->edit(), Qt::Key_A, Qt::ControlModifier);
        typeText(field->edit(), text);
        pressKey(field->edit(), Qt::Key_Tab);
        ASSERT_TRUE(waitUntil([&] { return !field->edit()->hasFocus(); }));
    }

    // Chooses the entry with this id in an icon drop-down from its open list.
    static void choose(ControlIconDropdown *menu, const QVariant &id)
    {
        ASSERT_NE(menu, nullptr);
        const int index = menu->findData(id);
        ASSERT_GE(index, 0) << id.toString().toStdString();
        ASSERT_TRUE(chooseItem(menu, menu->itemText(index)));
    }
    static void choose(DropdownControl *menu, const QString &text)
    {
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(chooseItem(menu, text));
    }

    // Connects over USB from the landing page's header and opens the Control page.
    ControlPage *openControlPage()
    {
        auto *home = qobject_cast<LandingView *>(shell->router().top());
        if (!home)
            return nullptr;
        if (!connectByUsb())
            return nullptr;
        test::click(tile(home, QStringLiteral("ENGINEERING")));
        if (!waitUntil([&] { return shell->router().currentRoute() == "/EngineeringNavigationView"; }))
            return nullptr;
        test::click(tile(shell->router().top(), QStringLiteral("CONTROL")));
        if (!waitUntil([&] { return shell->router().currentRoute() == "/Control"; }))
            return nullptr;
        return qobject_cast<ControlPage *>(shell->router().top());
    }

    // Play on and Stop off, or the other way round: what the device's last status says.
    static bool showsRunning(ControlPage *page, bool running)
    {
        return waitUntil([&] {
            return page->playButton()->isEnabled() == !running && page->stopButton()->isEnabled() == running;
        });
    }
};

TEST_F(ControlPageSim, BuildPlayStopAndReadBackTheRule)
{
    auto *home = qobject_cast<LandingView *>(shell->router().top());
    ASSERT_NE(home, nullptr);
    ASSERT_TRUE(connectByUsb());

    LottieButton *engineering = tile(home, QStringLiteral("ENGINEERING"));
    ASSERT_NE(engineering, nullptr);
    click(engineering);
    ASSERT_TRUE(waitUntil([&] { return shell->router().currentRoute() == "/EngineeringNavigationView"; }));
    LottieButton *controlTile = tile(shell->router().top(), QStringLiteral("CONTROL"));
    ASSERT_NE(controlTile, nullptr);
    click(controlTile);
    ASSERT_TRUE(waitUntil([&] { return shell->router().currentRoute() == "/Control"; }));
    auto *page = qobject_cast<ControlPage *>(shell->router().top());
    ASSERT_NE(page, nullptr);
    auto &control = ControlController::to();
    auto ifRow = [&] { return page->ifWidgets().value(0); };
    auto thenRow = [&](int i) { return page->thenWidgets().value(i); };
    auto rebuilt = [&](auto check) { return waitUntil(check); };

    // If: light above 500 (and below 2000: an animation speed sweeps between
    // the two bounds of one "> / <" condition).
    choose(ifRow()->sensorDropdown(), QVariant(qint64(54)));
    ASSERT_TRUE(rebuilt([&] { return ifRow()->chooserButtons().size() == 5; }));
    click(ifRow()->chooserButtons()[2]);
    ASSERT_TRUE(rebuilt([&] { return ifRow()->boundFields().size() == 2; }));
    typeAndLeave(ifRow()->boundFields()[0], "500");
    typeAndLeave(ifRow()->boundFields()[1], "2000");
    ASSERT_TRUE(rebuilt([&] { return control.ifItems()[0].valueB == "2000"; }));

    // Then: the display plays animation 3 at 2 to 5 frames a second...
    choose(thenRow(0)->outputDropdown(), tr("Display"));
    ASSERT_TRUE(rebuilt([&] { return thenRow(0)->conditionDropdown() != nullptr; }));
    choose(thenRow(0)->conditionDropdown(), tr("Animation_speed"));
    ASSERT_TRUE(rebuilt([&] { return thenRow(0)->valueField(3) != nullptr; }));
    typeAndLeave(thenRow(0)->valueField(1), "3");
    typeAndLeave(thenRow(0)->valueField(2), "2");
    typeAndLeave(thenRow(0)->valueField(3), "5");
    // ...and the sound plays the note "C# " at 50 %.
    click(page->thenAddButton());
    ASSERT_TRUE(rebuilt([&] { return page->thenWidgets().size() == 2; }));
    choose(thenRow(1)->outputDropdown(), tr("Sound"));
    ASSERT_TRUE(rebuilt([&] { return thenRow(1)->conditionDropdown() != nullptr; }));
    choose(thenRow(1)->conditionDropdown(), tr("Note"));
    ASSERT_TRUE(rebuilt([&] { return thenRow(1)->noteChoice() != nullptr; }));
    choose(thenRow(1)->noteChoice(), QStringLiteral("C# "));
    ASSERT_TRUE(rebuilt([&] {
        return control.thenItems()[1].value1 == "13" && thenRow(1)->noteChoice()->currentText() == "C# ";
    }));
    typeAndLeave(thenRow(1)->valueField(2), "50");
    ASSERT_TRUE(rebuilt([&] { return control.thenItems()[1].value2 == "50"; }));
    const QList<ThenObject> built = control.thenItems();
    EXPECT_EQ(built[0].value1, "3");
    EXPECT_EQ(built[0].value2, "2");
    EXPECT_EQ(built[0].value3, "5");
    EXPECT_EQ(built[1].value1, "13");

    // Play: the device holds the rule and runs it.
    ASSERT_TRUE(page->playButton()->isEnabled());
    QStringList notes;
    QObject::connect(&control, &ControlController::messageRequested,
                     [&](const QString &title, const QString &text) { notes.append(title + ": " + text); });
    click(page->playButton());
    ASSERT_TRUE(waitUntil([&] { return notes.contains("Note: Started"); })) << notes.join(", ").toStdString();
    EXPECT_EQ(simulator->number("count 66"), 1);
    EXPECT_EQ(simulator->number("count 67"), 1);
    // The application asks for the status itself once the device has started the rule.
    ASSERT_TRUE(showsRunning(page, true));
    EXPECT_EQ(device->mainMode(), "02");

    click(page->stopButton());
    ASSERT_TRUE(waitUntil([&] { return notes.contains("Note: Stopped"); })) << notes.join(", ").toStdString();
    ASSERT_TRUE(showsRunning(page, false));
    EXPECT_EQ(device->mainMode(), "00");

    // The rows deleted on screen come back from the device.
    click(thenRow(1)->deleteButton());
    ASSERT_TRUE(rebuilt([&] { return page->thenWidgets().size() == 1; }));
    click(thenRow(0)->deleteButton());
    click(ifRow()->deleteButton());
    ASSERT_TRUE(rebuilt([&] { return !control.ifItems()[0].chosenSensor && !control.thenItems()[0].chosenOutput; }));
    // Only a Bluetooth connection asks for the stored rule; over the serial port
    // the test asks as that connection would.
    for (quint8 opcode : {Command::READ_SENSORS_CONDITIONS, Command::READ_OUTPUTS, Command::READ_CONTROL_TIME})
        Helpers::writeValue(Command::frame(opcode));
    ASSERT_TRUE(waitUntil([&] {
        return page->thenWidgets().size() == 2 && ifRow() && ifRow()->row().chosenSensor == 54 &&
               ifRow()->boundFields().size() == 2;
    }));
    EXPECT_EQ(ifRow()->boundFields()[0]->text(), "500");
    EXPECT_EQ(ifRow()->boundFields()[1]->text(), "2000");
    EXPECT_EQ(thenRow(0)->row().chosenOutput, tr("Display"));
    EXPECT_EQ(thenRow(0)->valueField(2)->text(), "2");
    EXPECT_EQ(thenRow(1)->noteChoice()->currentText(), "C# ");
    // The device keeps the volume in its own steps: 50 % reads back as 52 %.
    EXPECT_EQ(control.thenItems()[1].value2, "52");
    EXPECT_EQ(thenRow(1)->valueField(2)->text(), "52");
}

TEST_F(ControlPageSim, PlayAndStopFollowTheDeviceAndAStopFromANoticeFreesTheUploads)
{
    ControlPage *page = openControlPage();
    ASSERT_NE(page, nullptr);
    auto &control = ControlController::to();
    control.setIfItems({IfObject{1, 54, QStringLiteral(">"), std::nullopt, QStringLiteral("300"), std::nullopt}});
    ThenObject row = control.thenItems().first();
    row.chosenOutput = tr("Contact_left");
    row.chosenCondition = tr("Close");
    control.editThenItem(row);
    ASSERT_TRUE(showsRunning(page, false));

    // Play and Stop from the page: each button follows the device within one status.
    test::click(page->playButton());
    ASSERT_TRUE(showsRunning(page, true));
    EXPECT_EQ(count("6a"), 1);
    test::click(page->stopButton());
    ASSERT_TRUE(showsRunning(page, false));
    EXPECT_EQ(count("6b"), 1);
    EXPECT_TRUE(simulator->command("state").contains(" mode=00 "));
    test::click(page->playButton());
    ASSERT_TRUE(showsRunning(page, true));

    // The art page's Upload while the rule runs: the stop-first notice, whose
    // stop button stops the rule.
    // Home, back from the section, then ART and its ANIMATOR tile.
    auto toLanding = [&] {
        while (shell->router().depth() > 1) {
            const int depth = shell->router().depth();
            QWidget *top = shell->router().top();
            QWidget *back = nullptr;
            if (auto *controlPage = qobject_cast<ControlPage *>(top))
                back = controlPage->homeButton();
            else if (auto *artPage = qobject_cast<ArtView *>(top))
                back = artPage->homeButton();
            else
                back = top->findChild<LandingBackButton *>();
            if (!back)
                return false;
            // A shown notice takes the first click (the back step closes it first).
            for (int tries = 0; tries < 3 && shell->router().depth() == depth; ++tries) {
                const bool notice = control.notice().isShown();
                test::click(back);
                waitUntil([&] { return shell->router().depth() < depth || (notice && !control.notice().isShown()); });
            }
            if (shell->router().depth() == depth)
                return false;
        }
        return true;
    };
    ASSERT_TRUE(toLanding());
    auto *art = qobject_cast<ArtView *>(
        openByTiles(QStringLiteral("ART"), QStringLiteral("ANIMATOR"), QStringLiteral("/Art")));
    ASSERT_NE(art, nullptr);
    ASSERT_TRUE(waitUntil([&] { return art->uploadButton()->isEnabled(); }));
    test::click(art->uploadButton());
    // The bar slides in; the pointer reaches its stop button once it is in place.
    ASSERT_TRUE(waitUntil([&] {
        QWidget *stop = shell->noticeBar()->stopButton();
        if (control.notice().kind != Notice::Kind::StopFirst || !stop || !stop->isVisible())
            return false;
        QWidget *hit = test::widgetAt(stop, test::centreOf(stop));
        return hit && (hit == stop || stop->isAncestorOf(hit));
    }));
    EXPECT_EQ(count("71"), 0);
    test::click(shell->noticeBar()->stopButton());
    ASSERT_TRUE(waitUntil([&] { return count("6b") == 2 && device->mainMode() == "00"; }));

    // Now the art upload and a melody upload reach the device.
    ASSERT_TRUE(waitUntil([&] { return art->uploadButton()->isVisible() && art->uploadButton()->isEnabled(); }));
    test::click(art->uploadButton());
    ASSERT_TRUE(waitUntil([&] { return count("71") == 9 && !ArtController::to().isOnUpload(); }));
    EXPECT_NE(control.notice().kind, Notice::Kind::StopFirst);
    ASSERT_TRUE(waitUntil([&] { return device->infoAnimationsMemory().left(2) == "01"; }));
    ASSERT_TRUE(toLanding());
    auto *composer = qobject_cast<ComposerView *>(
        openByTiles(QStringLiteral("ART"), QStringLiteral("COMPOSER"), QStringLiteral("/ComposerView")));
    ASSERT_NE(composer, nullptr);
    ASSERT_TRUE(waitUntil([&] { return composer->uploadButton()->isEnabled(); }));
    test::click(composer->uploadButton());
    ASSERT_TRUE(waitUntil([&] { return count("71") == 10 && !ComposerController::to().isOnUpload(); }));
    EXPECT_NE(control.notice().kind, Notice::Kind::StopFirst);
}

// The cable pulled while Play waits for the device's echo: the upload ends and
// the notice says so, in the page's language.
TEST_F(ControlPageSim, ACablePulledDuringTheUploadIsReported)
{
    ControlPage *page = openControlPage();
    ASSERT_NE(page, nullptr);
    auto &control = ControlController::to();
    control.setIfItems({IfObject{1, 54, QStringLiteral(">"), std::nullopt, QStringLiteral("300"), std::nullopt}});
    ThenObject row = control.thenItems().first();
    row.chosenOutput = tr("Contact_left");
    row.chosenCondition = tr("Close");
    control.editThenItem(row);
    ASSERT_TRUE(showsRunning(page, false));
    QStringList notes;
    QObject::connect(&control, &ControlController::messageRequested,
                     [&](const QString &title, const QString &text) { notes.append(title + ": " + text); });

    ok("silent on");
    test::click(page->playButton());
    ASSERT_TRUE(waitUntil([&] { return count("66") >= 1; }));
    simulator->unplug();
    // Until the application finds the port gone the user may press Play again;
    // each press starts a new wait, so the link's end, not the device's
    // silence, ends the upload.
    while (!device->deviceId().isEmpty()) {
        if (waitUntil([&] { return device->deviceId().isEmpty(); }, 1000))
            break;
        if (page->playButton()->isEnabled())
            test::click(page->playButton());
    }
    const QString expected = "Error: " + tr("Connection_Failed._Try_again!");
    ASSERT_TRUE(waitUntil([&] { return notes.contains(expected); })) << notes.join(", ").toStdString();
    EXPECT_EQ(notes, QStringList{expected}) << "the device's silence ended nothing";
    ASSERT_TRUE(waitUntil([&] { return shell->noticeBar()->isVisible(); }));
    QElapsedTimer shown;
    shown.start();
    EXPECT_EQ(shell->noticeBar()->textLabel()->text(), tr("Connection_Failed._Try_again!"));
    // Up long enough to be read: as long as the longest timed notice (3 s).
    EXPECT_TRUE(waitUntil([&] { return !shell->noticeBar()->isVisible(); }, 20'000));
    EXPECT_GE(shown.elapsed(), 2500) << "the failure went by before it could be read";
    EXPECT_FALSE(control.uploadWait.isWaiting());
    EXPECT_TRUE(waitUntil([&] { return !page->playButton()->isEnabled(); })) << "no device: Play is off";
}

} // namespace
