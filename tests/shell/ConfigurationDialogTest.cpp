// The Configuration dialog: its working copy, Apply in virtual time, the
// failed write, Restore defaults and Clear all, over a recording link.

#include "ShellFixture.h"

#include "art/ArtController.h"
#include "settings/DeviceSettingsBytes.h"
#include "shell/configuration/ConfigurationDialog.h"
#include "shell/header/HeaderUsbBluetooth.h"
#include "shell/widgets/FocusRing.h"
#include "shell/start/LandingStart.h"
#include "shell/widgets/A11y.h"
#include "shell/widgets/Dropdowns.h"
#include "shell/widgets/IconButtonWidget.h"

#include "support/DropdownReading.h"
#include "support/FocusMarks.h"
#include "support/MenuChecks.h"
#include "support/QtPrinters.h"
#include "support/InkChecks.h"
#include "support/UserInput.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTest>

namespace brenlow::test {
namespace {

TEST(DialogData, SliderAndSwitchRules)
{
    DialogData d;
    const DialogData off = d.withVolumePosition(0);
    EXPECT_FALSE(off.speaker);
    EXPECT_EQ(off.speakerVolume, "000");
    EXPECT_EQ(off.volumePosition(), 0);
    const DialogData loudest = d.withVolumePosition(8);
    EXPECT_TRUE(loudest.speaker);
    EXPECT_EQ(loudest.speakerVolume, "111");
    EXPECT_EQ(loudest.volumePosition(), 8);
    // Off and on again: the volume stays "000", which is position 1.
    const DialogData again = loudest.withSpeaker(false).withSpeaker(true);
    EXPECT_EQ(again.speakerVolume, "000");
    EXPECT_EQ(again.volumePosition(), 1);

    const std::pair<int, const char *> brightness[] = {{1, "00"}, {2, "01"}, {3, "10"}};
    for (auto [position, code] : brightness) {
        EXPECT_EQ(d.withBrightnessPosition(position).displayBrightness, code);
        EXPECT_EQ(d.withBrightnessPosition(position).brightnessPosition(), position);
    }
    d.displayBrightness = "11"; // outside the slider: shown at its end
    EXPECT_EQ(d.brightnessPosition(), 3);

    DialogData changed;
    changed.language = "Deutsch";
    changed.autoDim = "00";
    changed.speaker = false;
    const DialogData restored = changed.restored();
    EXPECT_EQ(restored.language, "Deutsch");
    EXPECT_EQ(restored.autoDim, "10");
    EXPECT_EQ(deviceSettingsCommand(restored.deviceValues()), "4714dd51096e");
}

TEST(DialogData, RestoreButtonWidthByLanguage)
{
    const QString text = "Restore defaults"; // 16 characters
    const std::pair<const char *, double> widths[] = {
        {"en", 192}, {"English", 192}, {"de", 192}, {"sk", 168}, {"ro", 168}, {"da", 168}, {"el", 272}};
    for (auto [code, width] : widths)
        EXPECT_DOUBLE_EQ(ConfigurationDialog::restoreButtonWidth(text, code), width) << code;
}

// A status reply carrying the two settings bytes.
QString statusFrame(const QString &byte1, const QString &byte2)
{
    const QString payload = "00a301060000000702" "01" + QString(16, '0') + "23070001" "01" "07" + QString(6, '0') +
                            byte1 + byte2;
    return *SenderParser::withChecksum("2e6983" + payload);
}

class ConfigurationDialogTest : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        QCoreApplication::setApplicationVersion("4.13.0+25");
        landing->setLanguage("en");
    }
    void TearDown() override
    {
        dialog.reset();
        ShellFixture::TearDown();
    }

    ConfigurationDialog &open()
    {
        dialog = std::make_unique<ConfigurationDialog>();
        dialog->resize(1400, 760);
        dialog->show();
        return *dialog;
    }
    template <typename T = QWidget>
    T *child(const char *name) const
    {
        auto *w = dialog->findChild<T *>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    void press(const char *name) { click(child(name)); }
    QString settingsFile() const
    {
        QFile file(LandingStart::settingsFilePath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    std::unique_ptr<ConfigurationDialog> dialog;
};

TEST_F(ConfigurationDialogTest, ClosingAppliesNothing)
{
    open();
    click(child<QAbstractButton>("ConfigurationFahrenheit"));
    click(child<QAbstractButton>("ConfigurationSpeaker"));
    child<QSlider>("ConfigurationBrightness")->setValue(3);
    EXPECT_FALSE(dialog->data().temperatureUnitIsC);
    EXPECT_FALSE(dialog->data().speaker);
    EXPECT_EQ(dialog->data().speakerVolume, "000") << "switching the speaker off";
    EXPECT_EQ(child<QSlider>("ConfigurationVolume")->value(), 0);
    EXPECT_EQ(dialog->data().displayBrightness, "10");
    auto *autoDim = child<QComboBox>("ConfigurationAutoDim");
    chooseItem(autoDim, autoDim->itemText(3));
    EXPECT_EQ(dialog->data().autoDim, "11");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(child<QComboBox>("ConfigurationAutoDim")->currentText(), "10 min");

    press("ConfigurationClose");
    scheduler->advance(1000);
    EXPECT_TRUE(dialog->isClosed());
    EXPECT_TRUE(landing->temperatureUnitIsC());
    EXPECT_TRUE(landing->speaker());
    EXPECT_EQ(landing->displayBrightness(), "01");
    EXPECT_EQ(landing->autoDim(), "00");
    EXPECT_TRUE(takeWritten().isEmpty());
    EXPECT_EQ(settingsFile(), "");

    // The next opening copies the controller again.
    open();
    EXPECT_EQ(dialog->data(), DialogData::fromController(*landing));
}

// The minutes of auto-off and auto-dim and the seconds of the bar display
// rate are written in the language, with the word the art and composer pages
// use for seconds, in the form the language gives each count: Arabic writes 3,
// 5 and 10 minutes in the plural, 1 and 30 minutes with the singular.
TEST_F(ConfigurationDialogTest, TimeUnitsOfTheDropDownsReadInTheLanguage)
{
    struct Case {
        const char *code, *fewMinutes, *otherMinutes, *second;
    };
    for (const Case &c : {Case{"ar", "دقائق", "دقيقة", "ث"}, Case{"th", "นาที", "นาที", "วินาที"},
                          Case{"uk", "хв", "хв", "с"}, Case{"ru", "мин", "мин", "с"}, Case{"he", "דק'", "דק'", "שנ'"}}) {
        SCOPED_TRACE(c.code);
        landing->setLanguage(c.code);
        open();
        QApplication::processEvents();
        const auto minutes = [&c](int count, bool few) {
            return QString::number(count) + QLatin1Char(' ') + QString::fromUtf8(few ? c.fewMinutes : c.otherMinutes);
        };
        auto *autoOff = child<QComboBox>("ConfigurationAutoOff");
        EXPECT_EQ(autoOff->itemText(1), minutes(3, true));
        EXPECT_EQ(autoOff->itemText(3), minutes(30, false));
        auto *autoDim = child<QComboBox>("ConfigurationAutoDim");
        EXPECT_EQ(autoDim->itemText(1), minutes(1, false));
        EXPECT_EQ(autoDim->itemText(2), minutes(5, true));
        ASSERT_TRUE(wheelIntoView(autoOff));
        ASSERT_TRUE(chooseItem(autoOff, minutes(10, true)));
        const QString threeSeconds = QStringLiteral("3 ") + QString::fromUtf8(c.second);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        auto *barRate = child<QComboBox>("ConfigurationBarDisplayRate");
        ASSERT_TRUE(wheelIntoView(barRate));
        ASSERT_TRUE(chooseItem(barRate, threeSeconds));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(child<QComboBox>("ConfigurationAutoOff")->currentText(), minutes(10, true));
        EXPECT_EQ(child<QComboBox>("ConfigurationBarDisplayRate")->currentText(), threeSeconds);
        dialog.reset();
    }
}

// At the smallest window each list opens inside it with no blank block, and
// its last entry is reached with the wheel and chosen with a click.
TEST_F(ConfigurationDialogTest, EveryDropDownOpensInsideTheWindowAndReachesItsLastEntry)
{
    open();
    QApplication::processEvents();
    QStringList names;
    for (QComboBox *dropdown : dialog->findChildren<QComboBox *>())
        names << dropdown->objectName();
    ASSERT_GE(names.size(), 4);
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        // A choice rebuilds a drop-down: found again each time.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        auto *dropdown = dialog->findChild<QComboBox *>(name);
        ASSERT_TRUE(dropdown);
        ASSERT_TRUE(dropdown->isEnabled());
        ASSERT_TRUE(wheelIntoView(dropdown));
        ASSERT_TRUE(assertHitOwner(dropdown));
        click(dropdown);
        ASSERT_TRUE(dropdown->view()->isVisible()) << "a click opens the list";
        expectMenuFitsWindow(dropdown);
        click(dropdown); // a second click closes it
        ASSERT_FALSE(dropdown->view()->isVisible());
        const QString chosen = dropdown->itemText(dropdown->count() - 1);
        QPointer<QWidget> menu = dropdown->view()->window();
        ASSERT_TRUE(chooseItem(dropdown, chosen));
        // The choice may build the drop-down again.
        EXPECT_TRUE(!menu || !menu->isVisible()) << "choosing closes the list";
        if (name == "ConfigurationLanguage") {
            EXPECT_EQ(dialog->data().language, chosen);
        }
    }
    EXPECT_EQ(dialog->data().autoDim, "11");
}

TEST_F(ConfigurationDialogTest, ApplyWaitsThenStoresWritesTheFileAndSends)
{
    struct Case {
        const char *language;
        int closesAfterMs;
        const char *code;
    };
    for (const Case &c : {Case{"English", 150, "en"}, Case{"Deutsch", 650, "de"}}) {
        SCOPED_TRACE(c.language);
        landing->setLanguage("en");
        open();
        DialogData d = dialog->data();
        d.language = c.language;
        d.temperatureUnitIsC = false;
        d.autoOff = "11";
        d = d.withVolumePosition(5);
        dialog->setData(d);
        QString fileWhenSent;
        usb.onWrite = [&](const QString &, bool) {
            fileWhenSent = settingsFile();
            answerSoon();
        };
        const qint64 start = scheduler->now();

        dialog->apply();
        EXPECT_FALSE(landing->temperatureUnitIsC()) << "set before the first wait";
        EXPECT_EQ(landing->language(), c.code);
        EXPECT_EQ(landing->speakerVolume(), "001") << "not before 150 ms";
        scheduler->advance(149);
        EXPECT_TRUE(takeWritten().isEmpty());
        scheduler->advance(1);
        EXPECT_EQ(landing->speakerVolume(), "100");
        EXPECT_EQ(landing->autoOff(), "11");
        EXPECT_EQ(takeWritten(), QStringList{deviceSettingsCommand(d.deviceValues())});
        EXPECT_EQ(fileWhenSent, QString(LandingStart::settingsFileText(c.code))) << "the file before the frame";
        if (c.closesAfterMs > 150) {
            EXPECT_FALSE(dialog->isClosed());
            scheduler->advance(c.closesAfterMs - 150 - 1);
            EXPECT_FALSE(dialog->isClosed());
            scheduler->advance(1);
        }
        EXPECT_TRUE(dialog->isClosed());
        EXPECT_EQ(scheduler->now() - start, c.closesAfterMs);
        landing->setTemperatureUnitIsC(true);
        landing->setToDefault();
    }
}

TEST_F(ConfigurationDialogTest, ApplyGoesOnWhenTheDialogIsClosedDuringItsWait)
{
    open();
    const DialogData d = dialog->data().withVolumePosition(7);
    dialog->setData(d);
    dialog->apply();
    scheduler->advance(100);
    dialog.reset(); // Escape removes the dialog
    scheduler->advance(1000);
    EXPECT_EQ(landing->speakerVolume(), "110");
    EXPECT_EQ(takeWritten(), QStringList{deviceSettingsCommand(d.deviceValues())});
}

TEST_F(ConfigurationDialogTest, WithoutADeviceApplyWritesTheFileAndSendsNothing)
{
    device->clearDevice();
    open();
    // Labels of rows 3 to 10 grey; units, speaker and code drop-downs disabled; sliders move.
    const QStringList rows = {"Language", "Animations", "TemperatureUnits", "DistanceUnits", "Speaker",
                              "AutoOff",  "AutoDim",    "SpeakerVolume",    "DisplayBrightness", "BarDisplayRate"};
    for (int i = 0; i < rows.size(); ++i) {
        auto *label = child(qPrintable("ConfigurationRow_" + rows[i]))->findChild<QLabel *>("ConfigurationLabel");
        EXPECT_EQ(label->styleSheet().contains("#9E9E9E"), i >= 2) << qPrintable(rows[i]);
    }
    for (const char *name : {"ConfigurationCelsius", "ConfigurationFahrenheit", "ConfigurationCentimetre",
                             "ConfigurationInch", "ConfigurationSpeaker", "ConfigurationAutoOff", "ConfigurationAutoDim",
                             "ConfigurationBarDisplayRate"})
        EXPECT_FALSE(child(name)->isEnabled()) << name;
    click(child<QAbstractButton>("ConfigurationFahrenheit"));
    EXPECT_TRUE(dialog->data().temperatureUnitIsC);
    child<QSlider>("ConfigurationVolume")->setValue(8);
    EXPECT_EQ(dialog->data().speakerVolume, "111");
    EXPECT_EQ(dialog->footerText(), "Software: 4.13.0   ");

    DialogData d = dialog->data();
    d.language = "Français";
    dialog->setData(d);
    press("ConfigurationApply");
    scheduler->advance(650);
    EXPECT_TRUE(dialog->isClosed());
    EXPECT_EQ(landing->speakerVolume(), "111");
    EXPECT_EQ(settingsFile(), QString(LandingStart::settingsFileText("fr")));
    EXPECT_TRUE(takeWritten().isEmpty());
}

TEST_F(ConfigurationDialogTest, AFailedFileWriteKeepsTheDialogOpenAndSaysWhy)
{
    // A file where the settings folder must be.
    QDir(locations->documentsDir).mkpath("Corbanel");
    QFile blocker(QDir(locations->documentsDir).filePath("Corbanel/Brenlow"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    open();
    dialog->setData(dialog->data().withVolumePosition(3));
    dialog->apply();
    scheduler->advance(1000);
    EXPECT_FALSE(dialog->isClosed());
    EXPECT_FALSE(dialog->failureText().isEmpty());
    EXPECT_EQ(landing->speakerVolume(), "010") << "the values already set stay";
    EXPECT_TRUE(takeWritten().isEmpty());

    // A later Apply that can write clears the line and closes.
    ASSERT_TRUE(blocker.remove());
    dialog->apply();
    EXPECT_TRUE(dialog->failureText().isEmpty());
    scheduler->advance(150);
    EXPECT_TRUE(dialog->isClosed());
}

TEST_F(ConfigurationDialogTest, RestoreDefaultsSendsTheDefaultsAndStaysOpen)
{
    landing->setAutoDim("00");
    landing->setSpeaker(false);
    open();
    press("ConfigurationRestore");
    EXPECT_EQ(landing->autoDim(), "10");
    EXPECT_TRUE(landing->speaker());
    EXPECT_EQ(dialog->data().autoDim, "10");
    EXPECT_EQ(takeWritten(), QStringList{"4714dd51096e"});
    EXPECT_FALSE(dialog->isClosed());
    EXPECT_EQ(settingsFile(), "");

    device->clearDevice();
    press("ConfigurationRestore");
    EXPECT_TRUE(takeWritten().isEmpty());
}

TEST_F(ConfigurationDialogTest, ClearAllResetsTheDeviceWithoutTimerAndEmptiesBothLists)
{
    for (bool connected : {true, false}) {
        SCOPED_TRACE(connected ? "device" : "no device");
        if (!connected)
            device->clearDevice();
        device->addExperimentInfo({});
        auto &art = ArtController::to();
        art.addDownloadFrameToList(ArtFrame{});
        open();
        usb.onWrite = {};
        press("ConfigurationClearAll");
        EXPECT_EQ(takeWritten(), connected ? QStringList{withCs("471498")} : QStringList{});
        EXPECT_FALSE(device->needGetResponse()) << "no response timer";
        scheduler->advance(2000);
        EXPECT_TRUE(takeWritten().isEmpty()) << "nothing resent";
        EXPECT_TRUE(device->experimentsInfo().isEmpty());
        EXPECT_TRUE(art.downloadFramesList().isEmpty());
        EXPECT_FALSE(dialog->isClosed());
    }
}

TEST_F(ConfigurationDialogTest, AStatusReplyChangesTheControllerButNotTheWorkingCopy)
{
    open();
    const DialogData before = dialog->data();
    parser->pushBuffer(statusFrame("7e", "77"));
    scheduler->advance(10);
    EXPECT_EQ(landing->speakerVolume(), "111");
    EXPECT_FALSE(landing->speaker());
    EXPECT_EQ(dialog->data(), before);

    // Apply writes the working copy over what the device reported.
    dialog->apply();
    scheduler->advance(150);
    EXPECT_EQ(landing->speakerVolume(), before.speakerVolume);
    EXPECT_TRUE(landing->speaker());
}

TEST_F(ConfigurationDialogTest, AnimationsButtonActsAtOnceAndFooterNamesTheDevice)
{
    open();
    EXPECT_TRUE(landing->lottieAnimationsEnabled());
    auto *label = child("ConfigurationRow_Animations")->findChild<QLabel *>("ConfigurationLabel");
    EXPECT_EQ(label->text(), "Pause navigation animations");
    click(child<QAbstractButton>("ConfigurationAnimations"));
    EXPECT_FALSE(landing->lottieAnimationsEnabled());
    EXPECT_EQ(label->text(), "Resume navigation animations");
    press("ConfigurationClose");
    EXPECT_FALSE(landing->lottieAnimationsEnabled()) << "not part of Apply";

    parser->pushBuffer(statusFrame("51", "09"));
    scheduler->advance(10);
    open();
    EXPECT_EQ(dialog->footerText(), "Software: 4.13.0   Firmware: 1.06   Hardware: 3.01");
}

TEST_F(ConfigurationDialogTest, TheHeaderButtonOpensTheDialogOverThePageAndEscapeClosesIt)
{
    startShell();
    auto *header = home->findChild<HeaderUsbBluetooth *>();
    ASSERT_NE(header, nullptr);
    click(header->configurationButton());
    auto *shown = qobject_cast<ConfigurationDialog *>(shell->router().top());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shell->router().currentRoute(), "/");
    const QRect panel = shown->findChild<QWidget *>("ConfigurationPanel")->geometry();
    EXPECT_EQ(panel.width(), ConfigurationDialog::kWidth);
    EXPECT_EQ(panel.height(), int(0.9 * 760));
    EXPECT_EQ(shown->findChild<QWidget *>("ConfigurationRows")->height(), ConfigurationDialog::rowsHeight(760));

    pressKey(shown, Qt::Key_Escape);
    EXPECT_EQ(shell->router().depth(), 1);
}

// What a settings slider shows in a picture of the window: its groove across
// its width, and its handle: the columns of its round fill above the groove,
// the handle's colour at its centre.
struct SliderPicture {
    double groove = 0; // the share of the slider's columns with the groove's ink
    int handleLeft = -1, handleRight = -1; // in window pixels; -1 when no handle
    QColor centre;
    QColor leftOfHandle, rightOfHandle; // the groove's colour 6 px beside the handle; invalid past its end
    int ringPixels = 0;
    int handleCentre() const { return (handleLeft + handleRight + 1) / 2; }
};

SliderPicture readSlider(const QImage &window, QRect slider)
{
    const auto ink = [](const QColor &c) { return c.red() < 235 || c.green() < 235 || c.blue() < 235; };
    SliderPicture seen;
    const int cy = slider.center().y();
    int grooved = 0;
    for (int x = slider.left(); x <= slider.right(); ++x) {
        grooved += ink(window.pixelColor(x, cy));
        // Just above the groove (6 high) only the handle (a disc of 16 inside
        // its white border) is drawn, and with the keyboard's focus its ring.
        const QColor above = window.pixelColor(x, cy - 4);
        if (ink(above) && !nearRingColour(above)) {
            if (seen.handleLeft < 0)
                seen.handleLeft = x;
            seen.handleRight = x;
        }
    }
    for (int y = slider.top(); y <= slider.bottom(); ++y)
        for (int x = slider.left(); x <= slider.right(); ++x)
            seen.ringPixels += nearRingColour(window.pixelColor(x, y), 20);
    seen.groove = double(grooved) / slider.width();
    if (seen.handleLeft >= 0) {
        seen.centre = window.pixelColor(seen.handleCentre(), cy - 2);
        if (seen.handleLeft - 6 > slider.left() + 3)
            seen.leftOfHandle = window.pixelColor(seen.handleLeft - 6, cy);
        if (seen.handleRight + 6 < slider.right() - 3)
            seen.rightOfHandle = window.pixelColor(seen.handleRight + 6, cy);
    }
    return seen;
}

// The Configuration dialog's two sliders, shown in the window at both sizes,
// left to right and right to left: each draws its groove and its handle at its
// value's place, the groove filled from the row's start edge to the handle
// (from the right, right to left); a click on the groove moves the value a step towards it and
// the handle with it; Tab rings the handle, which stays drawn under the ring,
// and an arrow moves it (Right towards the right edge, whichever way the row
// reads). Greyed, the slider is still drawn, in grey.
TEST_F(ConfigurationDialogTest, TheSlidersAreDrawnAtTheirValueInEveryState)
{
    const QColor teal(QStringLiteral("#569FA8")), grey(QStringLiteral("#BDBDBD"));
    const QColor groove(QStringLiteral("#CDE1E2")), greyGroove(QStringLiteral("#E0E0E0"));
    const auto sameColour = [](const QColor &a, const QColor &b) {
        return std::abs(a.red() - b.red()) <= 12 && std::abs(a.green() - b.green()) <= 12 &&
               std::abs(a.blue() - b.blue()) <= 12;
    };
    startShell();
    for (const QSize size : {QSize(1400, 760), QSize(1100, 700)})
        for (const char *language : {"en", "ar"}) {
            SCOPED_TRACE(std::string(language) + " at " + std::to_string(size.width()));
            const bool rtl = QLatin1String(language) == QLatin1String("ar");
            landing->setLanguage(QString::fromLatin1(language));
            root->resize(size);
            for (int i = 0; i < 4; ++i)
                QApplication::processEvents();
            auto *header = home->findChild<HeaderUsbBluetooth *>();
            ASSERT_NE(header, nullptr);
            click(header->configurationButton());
            auto *shown = qobject_cast<ConfigurationDialog *>(shell->router().top());
            ASSERT_NE(shown, nullptr);
            for (const char *name : {"ConfigurationVolume", "ConfigurationBrightness"}) {
                SCOPED_TRACE(name);
                const QPointer<QSlider> slider = shown->findChild<QSlider *>(QLatin1String(name));
                ASSERT_NE(slider, nullptr);
                ASSERT_TRUE(wheelIntoView(slider));
                // Where it stands in the window (Tab scrolls the rows).
                const auto sliderBox = [&] { return QRect(slider->mapTo(root.get(), QPoint(0, 0)), slider->size()); };
                // Where the handle's centre stands for a value: 11 in from the
                // groove's ends (half the handle), from the row's start edge.
                const auto handleAt = [&](int value) {
                    const QRect box = sliderBox();
                    const double share = double(value - slider->minimum()) / (slider->maximum() - slider->minimum());
                    const double along = 11 + share * (box.width() - 22);
                    return int(std::lround(rtl ? box.right() + 1 - along : box.left() + along));
                };
                const auto expectDrawnAt = [&](const char *when, const QColor &fill, bool ringed) {
                    SCOPED_TRACE(when);
                    QApplication::processEvents();
                    const SliderPicture seen = readSlider(root->grab().toImage(), sliderBox());
                    EXPECT_GT(seen.groove, 0.9) << "no groove";
                    ASSERT_GE(seen.handleLeft, 0) << "no handle";
                    const int across = seen.handleRight - seen.handleLeft + 1;
                    EXPECT_TRUE(across >= 6 && across <= 24) << across << " px: not a handle";
                    EXPECT_NEAR(seen.handleCentre(), handleAt(slider->value()), 3)
                        << "the handle is not at the value " << slider->value();
                    EXPECT_TRUE(sameColour(seen.centre, fill)) << "the handle's centre is " << seen.centre.name().toStdString();
                    // Filled on the start side of the handle, empty on its end side.
                    const QColor start = rtl ? seen.rightOfHandle : seen.leftOfHandle;
                    const QColor end = rtl ? seen.leftOfHandle : seen.rightOfHandle;
                    const QColor empty = fill == grey ? greyGroove : groove;
                    if (start.isValid()) {
                        EXPECT_TRUE(sameColour(start, fill)) << "the start side is " << start.name().toStdString();
                    }
                    if (end.isValid()) {
                        EXPECT_TRUE(sameColour(end, empty)) << "the end side is " << end.name().toStdString();
                    }
                    if (ringed) {
                        EXPECT_GT(seen.ringPixels, 40) << "no ring";
                    } else {
                        EXPECT_EQ(seen.ringPixels, 0) << "a ring without the keyboard";
                    }
                };
                expectDrawnAt("as opened", teal, false);

                // A click on the groove at its far end from the handle.
                const int before = slider->value();
                const bool up = before < slider->maximum();
                const bool atRight = up != rtl;
                const QPoint groove(atRight ? slider->width() - 4 : 3, slider->height() / 2);
                click(slider, groove);
                EXPECT_EQ(slider->value(), before + (up ? 1 : -1)) << "the click did not move the value";
                expectDrawnAt("after a click on the groove", teal, false);

                // By the keyboard: Tab onto it, then Right.
                bool reached = false;
                for (int i = 0; i < 30 && !reached; ++i) {
                    pressKey(root.get(), Qt::Key_Tab);
                    QApplication::processEvents();
                    reached = slider->hasFocus();
                }
                ASSERT_TRUE(reached) << "Tab never reaches the slider";
                ASSERT_TRUE(FocusRing::keyboardFocusOn(slider));
                if (slider->value() == (rtl ? slider->minimum() : slider->maximum()))
                    pressKey(root.get(), Qt::Key_Left);
                const int keyed = slider->value();
                pressKey(root.get(), Qt::Key_Right);
                EXPECT_EQ(slider->value(), keyed + (rtl ? -1 : 1)) << "Right did not move the value";
                expectDrawnAt("ringed, after Right", teal, true);

                // Greyed (no control of the dialog greys it today; drawn all the same).
                slider->clearFocus();
                slider->setEnabled(false);
                expectDrawnAt("greyed", grey, false);
                slider->setEnabled(true);
            }
            pressKey(root.get(), Qt::Key_Escape);
            QApplication::processEvents();
            ASSERT_EQ(shell->router().depth(), 1);
        }
    landing->setLanguage("en");
}

// Scrolling the rows with the wheel passes over the drop-downs without
// changing them, also over one that a click has given the keyboard.
TEST_F(ConfigurationDialogTest, TheWheelScrollsTheRowsPastTheDropDownsEvenOneWithTheKeyboard)
{
    startShell();
    auto *header = home->findChild<HeaderUsbBluetooth *>();
    ASSERT_NE(header, nullptr);
    click(header->configurationButton());
    auto *shown = qobject_cast<ConfigurationDialog *>(shell->router().top());
    ASSERT_NE(shown, nullptr);
    // Rebuilt with each new value: found again each time.
    auto autoDim = [shown] { return shown->findChild<QComboBox *>("ConfigurationAutoDim"); };
    QScrollBar *rows = shown->findChild<QScrollArea *>("ConfigurationRows")->verticalScrollBar();
    ASSERT_GT(rows->maximum(), 0) << "the rows do not scroll at this size";
    ASSERT_TRUE(autoDim() && autoDim()->isEnabled());
    const QString before = shown->data().autoDim;
    const QString shownBefore = autoDim()->currentText();
    const auto expectWheelScrollsPast = [&](const char *when) {
        SCOPED_TRACE(when);
        ASSERT_TRUE(wheelIntoView(autoDim()));
        const int at = rows->value();
        wheel(autoDim(), centreOf(autoDim()), at < rows->maximum() ? -120 : 120);
        EXPECT_EQ(shown->data().autoDim, before);
        EXPECT_EQ(autoDim()->currentText(), shownBefore);
        EXPECT_NE(rows->value(), at) << "the wheel over the drop-down did not scroll the rows";
    };
    expectWheelScrollsPast("unfocused");
    EXPECT_FALSE(autoDim()->hasFocus());

    // A click focuses it and opens its list; a second click closes the list.
    ASSERT_TRUE(wheelIntoView(autoDim()));
    click(autoDim());
    ASSERT_TRUE(autoDim()->view()->isVisible());
    click(autoDim());
    ASSERT_FALSE(autoDim()->view()->isVisible());
    ASSERT_TRUE(autoDim()->hasFocus());
    expectWheelScrollsPast("closed by a second click");
}

// The language list, opened by a click: a framed card under its field and no
// wider, its rows scrolling with a visible bar, and no row shown cut.
TEST_F(ConfigurationDialogTest, TheLanguageListOpensFramedUnderItsFieldWithWholeRows)
{
    open();
    QApplication::processEvents();
    auto *dropdown = child<QComboBox>("ConfigurationLanguage");
    ASSERT_TRUE(dropdown);
    click(dropdown);
    ASSERT_TRUE(dropdown->view()->isVisible());
    QAbstractItemView *view = dropdown->view();
    QWidget *menu = view->window();
    const QRect field(dropdown->mapToGlobal(QPoint(0, 0)), dropdown->size());
    const QRect placed = menu->geometry();
    EXPECT_GE(placed.top(), field.bottom()) << "under its field";
    EXPECT_GE(placed.left(), field.left());
    EXPECT_LE(placed.right(), field.right()) << "no wider than its field";

    const QImage card = menu->grab().toImage();
    const int middle = card.height() / 2;
    EXPECT_LT(card.pixelColor(0, middle).lightness(), 220) << "an outline on its start side";
    EXPECT_LT(card.pixelColor(card.width() - 1, middle).lightness(), 220) << "an outline on its end side";

    ASSERT_GT(dropdown->count() * view->sizeHintForRow(0), view->viewport()->height()) << "the list scrolls";
    EXPECT_TRUE(view->verticalScrollBar()->isVisible());
    const QRect viewport = view->viewport()->rect();
    for (const int y : {1, viewport.height() - 1}) {
        const QModelIndex row = view->indexAt(QPoint(viewport.width() / 2, y));
        ASSERT_TRUE(row.isValid()) << y;
        EXPECT_TRUE(viewport.contains(view->visualRect(row))) << "row " << row.row() << " is shown cut";
    }
}

// Under Hebrew every field's value stands at its right (start) edge, the
// Language field's as the others', and the language list opened by a click
// shows its names at the right too.
TEST_F(ConfigurationDialogTest, UnderHebrewTheFieldsAndTheLanguageListStartAtTheRight)
{
    landing->setLanguage("he");
    open();
    QApplication::processEvents();
    // The gap between the value's ink and the field's right and left edges.
    auto gaps = [](QWidget *field) {
        const QImage image = field->grab().toImage();
        // Inside the rounded ends and the border.
        const QRect ink = inkBox(image, QRect(24, image.height() / 4, image.width() - 48, image.height() / 2));
        return std::pair{image.width() - 1 - ink.right(), ink.left()};
    };
    auto *language = child<QComboBox>("ConfigurationLanguage");
    auto *autoOff = child<QComboBox>("ConfigurationAutoOff");
    ASSERT_TRUE(language && autoOff);
    const auto [languageEnd, languageStart] = gaps(language);
    const auto [autoOffEnd, autoOffStart] = gaps(autoOff);
    EXPECT_LT(languageEnd, languageStart);
    EXPECT_LT(autoOffEnd, autoOffStart);
    EXPECT_NEAR(languageEnd, autoOffEnd, 2);

    click(language);
    QAbstractItemView *view = language->view();
    ASSERT_TRUE(view->isVisible());
    const QImage rows = view->viewport()->grab().toImage();
    const QRect first = view->visualRect(view->currentIndex());
    const QRect ink = inkBox(rows, first);
    ASSERT_FALSE(ink.isNull());
    EXPECT_LT(first.right() - ink.right(), ink.left() - first.left());
}

// Right to left, a chosen time reads alike in its closed field and in the open
// list: "10 דק'" with its number at the right in both.
TEST_F(ConfigurationDialogTest, RightToLeftAChosenTimeReadsAlikeInTheFieldAndItsList)
{
    struct Case {
        const char *code, *field, *entry;
    };
    for (const Case &c : {Case{"he", "ConfigurationAutoOff", "10 דק'"}, Case{"ar", "ConfigurationAutoOff", "10 دقائق"},
                          Case{"ar", "ConfigurationBarDisplayRate", "3 ث"}}) {
        SCOPED_TRACE(std::string(c.code) + " " + c.entry);
        landing->setLanguage(c.code);
        open();
        QApplication::processEvents();
        auto *field = child<QComboBox>(c.field);
        ASSERT_TRUE(wheelIntoView(field));
        ASSERT_TRUE(chooseItem(field, QString::fromUtf8(c.entry)));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        field = child<QComboBox>(c.field);
        ASSERT_EQ(field->currentText(), QString::fromUtf8(c.entry));
        expectChosenReadsRightToLeft(field, QRect(24, field->height() / 4, field->width() - 48, field->height() / 2));
        dialog.reset();
    }
    landing->setLanguage("en");
}

} // namespace
} // namespace brenlow::test
