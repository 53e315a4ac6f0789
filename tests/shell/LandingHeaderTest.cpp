// Tile sizes, back-button radius, label bars and the header's look.

#include "shell/header/HeaderUsbBluetooth.h"
#include "shell/landing/LandingView.h"
#include "shell/widgets/LottieButton.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QColor>

namespace brenlow::test {
namespace {

TEST(LandingRules, TileSizeAndBackButtonRadiusTable)
{
    // The expected sizes fit one formula: base = (w - 2 * margin) / 3, width = base, height = base
    // * w / h, each no less than 50. For 1920 x 1040 with margin 60 the base is 1800 / 3 = 600 and
    // the height 600 * 1920 / 1040 = 1107.69. For 60 x 100 the base is 20 and the height 12, so
    // both rise to 50.
    struct Case {
        double w, h, margin, tileW, tileH;
    };
    const Case cases[] = {
        {1920, 1040, 60, 600, 1107.69},     // landing page
        {1920, 1040, 40, 613.33, 1132.31},  // section page
        {150, 100, 10, 50, 65},             // base 43.3: width clamped, height from the unclamped base
        {60, 100, 0, 50, 50},               // both clamped
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " margin " << c.margin);
        const QSizeF size = LottieButton::sizeFor(c.w, c.h, c.margin);
        // The table rounds repeating decimals to two places (1840 / 3 is given as 613.33), hence
        // the tolerance.
        EXPECT_NEAR(size.width(), c.tileW, 0.01);
        EXPECT_NEAR(size.height(), c.tileH, 0.01);
    }
    // The radii follow (width - 500) / 10 with a floor of 20: 1920 gives 142 and 701 gives 20.1,
    // while 699 would give 19.9 and is held at 20. The widths 699, 700 and 701 pin the point where
    // the floor takes over.
    const std::pair<double, double> radii[] = {{1920, 142}, {1000, 50}, {700, 20}, {699, 20}, {300, 20}, {701, 20.1}};
    for (auto [width, radius] : radii)
        EXPECT_NEAR(landingBackButtonRadius(width), radius, 1e-9) << width;
}

TEST(LandingRules, ArrowNudgeFollowsTheReadingDirection)
{
    // The nudge is a twentieth of the radius, 142 / 20 = 7.1, along x alone; right to left changes
    // only its sign.
    EXPECT_EQ(LandingBackButton::arrowOffset(142, Qt::LeftToRight), QPointF(7.1, 0));
    EXPECT_EQ(LandingBackButton::arrowOffset(142, Qt::RightToLeft), QPointF(-7.1, 0));
}

TEST(LandingRules, LabelBarSitsAtTheFootCentred)
{
    const QSizeF tile(600, 800);
    const QRectF animator = LottieButton::labelBarRect(tile, QStringLiteral("ANIMATOR"));
    const QRectF art = LottieButton::labelBarRect(tile, QStringLiteral("ART"));
    // The bar's width depends on the label and does not grow with the word: ANIMATOR takes 0.6 of
    // the 600 wide tile, the shorter ART 0.9.
    EXPECT_DOUBLE_EQ(animator.width(), 360);
    EXPECT_DOUBLE_EQ(art.width(), 540);
    for (const QRectF &bar : {animator, art}) {
        // The height is 0.13 of the tile's 800, the same for both labels. With the bottom at 800
        // the bar starts at y = 696, and with the centre at 300 the ART bar runs from x = 30 to
        // 570.
        EXPECT_DOUBLE_EQ(bar.height(), 104);
        EXPECT_DOUBLE_EQ(bar.bottom(), 800);
        EXPECT_DOUBLE_EQ(bar.center().x(), 300);
    }
}

// Route × serial-number page × main mode × link × adapter flag.
TEST(HeaderLook, Table)
{
    const QColor on = HeaderUsbBluetooth::kConnected;
    const QColor off = HeaderUsbBluetooth::kIdle;
    // One header state and the look it must give. A row still fills configEnabled and bleColor
    // when the button they describe is hidden, but those values are then not compared.
    struct Case {
        const char *name;
        HeaderState state;
        bool configShown, configEnabled, bleShown;
        QColor bleColor, usbColor;
        QString title;
    };
    // Builds a state from the inputs the table varies, in the order route, serial-number page,
    // main mode, device name, sensor data, sensor ids, adapter flag. Height matters to few rows,
    // so it comes last and defaults to 0.
    auto state = [](QString route, bool serial, QString mode, QString name, bool data, bool ids, bool available,
                    double height = 0) {
        HeaderState s;
        s.route = route;
        s.serialNumberView = serial;
        s.mainMode = mode;
        s.deviceName = name;
        s.hasSensorsData = data;
        s.hasSensorsId = ids;
        s.bluetoothAvailable = available;
        s.height = height;
        return s;
    };
    const QString serialTitle = QStringLiteral("Serial Number programming");
    // The Bluetooth colour turns on only in the row with a device name other than "usb" and both
    // sensor flags set; the two rows after it each lack at least one flag and stay idle. Modes
    // "01" and "02" disable the configuration button without hiding it. The serial-number page
    // hides both buttons and sets its own title, even over a mode screen, whose title is otherwise
    // empty.
    const Case cases[] = {
        {"landing, idle, nothing", state("/", false, "00", "", false, false, true), true, true, true, off, off, "BrenLow"},
        {"section page", state("/ScienceNavigationView", false, "00", "", false, false, true), true, true, true, off,
         off, "BrenLow"},
        {"engineering page", state("/EngineeringNavigationView", false, "00", "", false, false, false), true, true,
         false, off, off, "BrenLow"},
        {"art page", state("/ArtNavigationView", false, "00", "", false, false, true), true, true, true, off, off,
         "BrenLow"},
        {"landing while recording", state("/", false, "01", "", false, false, true), true, false, true, off, off,
         "BrenLow"},
        {"landing while control runs", state("/", false, "02", "", false, false, true), true, false, true, off, off,
         "BrenLow"},
        {"usb link", state("/", false, "00", "usb", true, true, true), true, true, true, off, on, "BrenLow"},
        {"bluetooth ready", state("/", false, "00", "Velmora-1", true, true, true), true, true, true, on, off,
         "BrenLow"},
        {"bluetooth, sensor lists empty", state("/", false, "00", "Velmora-1", false, false, true), true, true, true,
         off, off, "BrenLow"},
        {"bluetooth, only sensor ids", state("/", false, "00", "Velmora-1", false, true, true), true, true, true, off,
         off, "BrenLow"},
        {"adapter flag not yet set", state("/", false, "00", "", false, false, false), true, true, false, off, off,
         "BrenLow"},
        {"serial-number page", state("/", true, "00", "usb", true, true, true), false, true, false, off, on,
         serialTitle},
        {"mode screen", state("/Sensing", false, "00", "", false, false, true, 110), false, true, true, off, off, ""},
        {"serial-number page over a mode screen", state("/Control", true, "00", "", false, false, true, 80), false,
         true, false, off, off, serialTitle},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const HeaderLook look = HeaderUsbBluetooth::look(c.state);
        EXPECT_EQ(look.configurationShown, c.configShown);
        // The enabled flag is compared only for a button that is shown, so look() is free to leave
        // any value there for a hidden one.
        if (look.configurationShown) {
            EXPECT_EQ(look.configurationEnabled, c.configEnabled);
        }
        EXPECT_EQ(look.bluetoothShown, c.bleShown);
        if (look.bluetoothShown) {
            EXPECT_EQ(look.bluetoothColor, c.bleColor);
        }
        // The USB colour and the title are compared in every row, also on pages that hide both
        // buttons: the serial-number page with a USB link still expects the connected colour.
        EXPECT_EQ(look.usbColor, c.usbColor);
        EXPECT_EQ(look.title, c.title);
    }
}

} // namespace
} // namespace brenlow::test
