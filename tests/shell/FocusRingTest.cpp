// The focus ring shows where the keyboard stands, and only there. A click on
// a page's buttons leaves no focus mark on whatever holds the focus after it:
// the clicked button, the control the focus passes on to when the clicked one
// hides or greys out, the page that opens, the button that a dialog hands the
// focus back to. Tab onto the same button draws the ring. The dialogs' pill
// buttons show the ring along their own outline, and on a dark fill the ring
// stands out from it.

#include "KeyboardPagesFixture.h"

#include "art/ArtController.h"
#include "art/ArtFrame.h"
#include "device/DeviceController.h"
#include "sensing/SensingController.h"

#include "protocol/CommonFunctions.h"
#include "protocol/DeviceStatus.h"
#include "protocol/ExperimentInformation.h"
#include "shell/widgets/FocusRing.h"
#include "shell/widgets/IconButtonWidget.h"
#include "support/FocusMarks.h"
#include "support/UserInput.h"
#include "support/WidgetNames.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QHash>
#include <QImage>
#include <QPointer>
#include <QRegularExpression>

#include <cmath>
#include <functional>
#include <vector>

namespace brenlow::test {
namespace {

// The ring runs along the inside of the control's outline: its colour at the
// middles of the four edges, one pixel in.
bool ringAlongOutline(const QImage &image)
{
    const int w = image.width(), h = image.height(), cx = w / 2, cy = h / 2;
    int onRing = 0;
    for (int k = -2; k <= 2; ++k)
        for (const QPoint p : {QPoint(cx + k, 1), QPoint(cx + k, h - 2), QPoint(1, cy + k), QPoint(w - 2, cy + k)})
            onRing += nearRingColour(image.pixelColor(p));
    return onRing >= 16;
}

double luminance(const QColor &c)
{
    const auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool sameColour(const QColor &a, const QColor &b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// How far inside the outline of a rounded rectangle of that corner radius the
// pixel's centre lies.
double depthInside(QPoint p, QSize size, double radius)
{
    const double hx = size.width() / 2.0, hy = size.height() / 2.0;
    const double qx = std::abs(p.x() + 0.5 - hx) - (hx - radius);
    const double qy = std::abs(p.y() + 0.5 - hy) - (hy - radius);
    const double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
    return radius - outside - std::min(std::max(qx, qy), 0.0);
}

class KeyboardFocusRing : public KeyboardPagesFixture {
protected:
    // In the window, or in a window of its own (a dialog, a menu).
    static QWidget *named(const QString &name) { return visibleNamed(nullptr, name).value(0); }

    // Back to the home page with nothing open, then the route.
    void open(const QString &route)
    {
        home();
        if (route != QLatin1String("/"))
            shell->router().push(route);
        settle();
    }

    // Tab until the control holds the focus, else Shift+Tab (an editor that
    // takes Tab as text stands between); false when it never does.
    bool tabTo(const QPointer<QWidget> &control)
    {
        // At least one key: a control that holds the focus already is left and reached again.
        bool pressed = false;
        for (const Qt::KeyboardModifiers modifiers : {Qt::NoModifier, Qt::ShiftModifier})
            for (int i = 0; i < 30 && control && (!pressed || !control->hasFocus()); ++i) {
                pressKey(root.get(), modifiers ? Qt::Key_Backtab : Qt::Key_Tab, modifiers);
                settle();
                pressed = true;
            }
        return control && control->hasFocus();
    }

};

// How many of the widget's pixels are of the ring's colour.
int ringPixels(QWidget *widget)
{
    const QImage image = widget->grab().toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += nearRingColour(image.pixelColor(x, y), 20);
    return count;
}

// Each button clicked through the window, in each language and at both window
// sizes: whatever holds the focus after the clicks shows no mark of it. Then
// Tab onto the button draws the ring along its outline.
TEST_F(KeyboardFocusRing, AClickLeavesNoRingAndTabDrawsIt)
{
    struct Case {
        const char *route;
        QStringList clicks; // in turn, each found anew
        const char *target; // the button Tab then reaches
        std::function<void()> prepare = {};
    } cases[] = {
        {"/Art", {"ArtHome"}, "HeaderConfigurationButton"},
        {"/Art", {"ArtUndo"}, "ArtUndo"},
        {"/DataLoggingView", {"ToolbarFiles", "FilesDownload", "DownloadClose"}, "ToolbarFiles"},
        // Play and Stop hide themselves: the focus passes on to the tools.
        {"/Art", {"ArtPlay", "ArtStop"}, "ArtPlay"},
        {"/Art", {"ArtTool_fill"}, "ArtTool_fill"},
        // Round the three layouts, back to the blocks (the Python editor takes Tab as text).
        {"/CodingView", {"CodingLayoutSwitch", "CodingLayoutSwitch", "CodingLayoutSwitch"}, "CodingLayoutSwitch"},
        // With a program on the device: Play greys out once pressed, and the
        // focus passes on to the layout toggle.
        {"/CodingView", {"CodingPlay"}, "CodingLayoutSwitch", [this] {
             coding->setIsRunning(false);
             coding->setIsInsertedCode(true);
         }},
        {"/DataLoggingView", {"SubToolbarSetup", "SetupApply"}, "SubToolbarSetup"},
        {"/DataLoggingView", {"ToolbarHome"}, "HeaderUsbButton"},
    };
    const struct {
        const char *language;
        QSize size;
    } looks[] = {{"en", {1400, 760}}, {"de", {1400, 760}}, {"he", {1400, 760}}, {"ar", {1400, 760}},
                 {"en", {1100, 700}}, {"de", {1100, 700}}, {"he", {1100, 700}}, {"ar", {1100, 700}}};
    startShell();
    settle();
    for (const auto &look : looks) {
        landing->setLanguage(QString::fromLatin1(look.language));
        root->resize(look.size);
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(look.language) + " " + std::to_string(look.size.width()) + " " + c.route + " " +
                         c.clicks.join(' ').toStdString());
            if (c.prepare)
                c.prepare();
            open(QString::fromLatin1(c.route));
            for (const QString &name : c.clicks) {
                QWidget *button = named(name);
                ASSERT_NE(button, nullptr) << name.toStdString();
                click(button);
                settle();
            }
            if (QWidget *focus = QApplication::focusWidget(); focus && focus->window() == root.get()) {
                EXPECT_FALSE(focusMarked(focus)) << "a focus mark on " << nameOf(focus).toStdString();
            }

            QPointer<QWidget> target = named(QString::fromLatin1(c.target));
            ASSERT_NE(target, nullptr) << c.target;
            const QImage unfocused = target->grab().toImage();
            ASSERT_TRUE(tabTo(target)) << c.target;
            const QImage focused = target->grab().toImage();
            EXPECT_NE(focused, unfocused) << "no ring on " << c.target;
            if (qobject_cast<IconButtonWidget *>(target.data())) {
                EXPECT_TRUE(ringAlongOutline(focused)) << "no ring along the outline of " << c.target;
            }
        }
    }
}

// The dialogs' pill buttons: Tab onto the range dialog's Apply or the set-up
// dialog's Apply draws the ring along the pill and nothing else on it (no
// square frame inside); on the title dialog's dark green confirm button the
// ring stands out from the fill by at least 3:1.
TEST_F(KeyboardFocusRing, DialogButtonsShowTheRingAlongTheirOutlineAndClearOfTheirFill)
{
    struct Case {
        const char *opener, *target;
        // The pill's corner radius; negative: read against the button's own
        // fill (a round button on a dark fill, a pill filled in the ring's colour).
        double radius;
        const char *route = "/DataLoggingView";
        std::function<void()> prepare = {};
    };
    const std::vector<Case> cases = {
        {"SplineValueAxisZone", "RangeApply", 20},
        {"SubToolbarSetup", "SetupApply", 25},
        {"SplineTitleBar", "TitleConfirm", -1},
        {"GaugeSensorIcon", "ApplySettings", -1, "/Sensing",
         [] { SensingController::to().setActiveDisplay(QStringLiteral("Gauges")); }},
        // The device holds one animation, its picture read already.
        {"ArtDownload", "DownloadArtClearAll", 25, "/Art",
         [] {
             QString map(60, QLatin1Char('0'));
             map.replace(0, 2, QStringLiteral("01"));
             DeviceController::to().setInfoAnimationsMemory(map);
             ArtController::to().resetDownloadFramesList();
             ArtController::to().addDownloadFrameToList(ArtFrames::blankFrame());
         }},
    };
    startShell();
    settle();
    for (const char *language : {"en", "ar"}) {
        landing->setLanguage(QString::fromLatin1(language));
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(language) + " " + c.target);
            if (c.prepare)
                c.prepare();
            open(QString::fromLatin1(c.route));
            QWidget *opener = named(QString::fromLatin1(c.opener));
            ASSERT_NE(opener, nullptr);
            click(opener);
            settle();
            QPointer<QWidget> target = named(QString::fromLatin1(c.target));
            ASSERT_NE(target, nullptr);
            const QImage before = target->grab().toImage();
            ASSERT_TRUE(tabTo(target));
            const QImage after = target->grab().toImage();
            if (c.radius >= 0) {
                EXPECT_TRUE(ringAlongOutline(after)) << "no ring along the pill";
                int inside = 0;
                for (int y = 0; y < after.height(); ++y)
                    for (int x = 0; x < after.width(); ++x)
                        if (after.pixelColor(x, y) != before.pixelColor(x, y) &&
                            depthInside(QPoint(x, y), after.size(), c.radius) >
                                FocusRing::kWidth + FocusRing::kInnerWidth + 1)
                            ++inside;
                EXPECT_EQ(inside, 0) << "a focus frame inside the pill";
            } else {
                const QColor fill = before.pixelColor(before.width() / 2, 4);
                int standingOut = 0;
                for (int y = 0; y < after.height(); ++y)
                    for (int x = 0; x < after.width(); ++x)
                        if (sameColour(before.pixelColor(x, y), fill, 6) &&
                            contrast(after.pixelColor(x, y), fill) >= 3)
                            ++standingOut;
                EXPECT_GT(standingOut, after.width()) << "the ring is faint on the fill";
            }
            pressKey(root.get(), Qt::Key_Escape);
            settle();
        }
    }
}

// The control that takes the keyboard for a named one: itself, else the
// first of its children that Tab reaches (the button inside a wrapper).
QWidget *stopOf(QWidget *named)
{
    if (!named || (named->focusPolicy() & Qt::TabFocus))
        return named;
    for (QWidget *child : named->findChildren<QWidget *>())
        if (child->focusPolicy() & Qt::TabFocus)
            return child;
    return named;
}

// What Tab drew on a control, read against its shape: a rounded rectangle of
// that corner radius, or (negative) the circle of a round control.
struct RingReading {
    double orange;  // share of the outer band (the ring's 3 px) in the ring's colour
    double white;   // share of the band just inside it in white
    int offTheRing; // pixels Tab changed outside both bands: another mark
};

RingReading readRing(const QImage &before, const QImage &after, double radius)
{
    const QSize size = after.size();
    const double r = std::min(radius < 0 ? 1e9 : radius, std::min(size.width(), size.height()) / 2.0);
    const double ring = FocusRing::kWidth, inner = FocusRing::kWidth + FocusRing::kInnerWidth;
    int outer = 0, outerOrange = 0, band = 0, bandWhite = 0, off = 0;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const double depth = depthInside(QPoint(x, y), size, r);
            const QColor c = after.pixelColor(x, y);
            if (depth >= 0.75 && depth <= ring - 0.75) {
                ++outer;
                outerOrange += nearRingColour(c, 40);
            } else if (depth >= ring + 0.75 && depth <= inner - 0.75) {
                ++band;
                bandWhite += sameColour(c, Qt::white, 40);
            }
            if ((depth < -1 || depth > inner + 1.5) && c != before.pixelColor(x, y))
                ++off;
        }
    return {outer ? double(outerOrange) / outer : 0, band ? double(bandWhite) / band : 0, off};
}

// Every control that takes the keyboard wears the one ring when Tab reaches
// it, whatever its look: orange along its own outline, a white line inside
// that parts it from the control's own fill (a red one too), and no other
// mark of the focus (no pale square of the style's, no square ring around a
// round swatch). In a left-to-right and a right-to-left language.
TEST_F(KeyboardFocusRing, EveryControlWearsTheOneRingAlongItsOutline)
{
    struct Case {
        const char *route;
        QStringList clicks; // in turn, each found anew
        const char *target;
        double radius; // negative: round
        std::function<void()> prepare = {};
    };
    // The device holds three experiments, so that the download dialog's Clear all can act.
    const auto threeStored = [this] {
        device->clearExperimentsInfo();
        for (int i = 0; i < 3; ++i) {
            ExperimentInformation info;
            info.date = QStringLiteral("05 Mar 2024");
            info.dateTime = QStringLiteral("13:07:0%1").arg(i);
            info.rateData = CommonFunctions::getRate(QStringLiteral("02"));
            info.samples = 100;
            info.expNum = i + 1;
            info.expNumHex = QStringLiteral("0%1").arg(i + 1);
            info.sensIds = {30, 54};
            device->addExperimentInfo(info);
        }
        DeviceStatus status;
        status.experimentsCount = 3;
        device->setDeviceStatus(status);
    };
    const std::vector<Case> cases = {
        {"/", {"HeaderConfigurationButton"}, "ConfigurationCelsius", 22},
        {"/", {"HeaderConfigurationButton"}, "ConfigurationFahrenheit", 22},
        {"/", {"HeaderConfigurationButton"}, "ConfigurationCentimetre", 22},
        {"/", {"HeaderConfigurationButton"}, "ConfigurationInch", 22},
        {"/", {"HeaderConfigurationButton"}, "ConfigurationClearAll", 25},
        {"/", {"HeaderConfigurationButton"}, "ConfigurationLanguage", 30},
        {"/Art", {}, "ArtChooseSound", 30},
        {"/Art", {}, "ArtPaletteColor0", -1},
        {"/DataLoggingView", {"ToolbarFiles", "FilesDownload"}, "ClearAllButton", 25, threeStored},
        {"/DataLoggingView", {"GraphSettingsButton"}, "LegendColor30", -1},
    };
    startShell();
    settle();
    for (const char *language : {"en", "he"}) {
        landing->setLanguage(QString::fromLatin1(language));
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(language) + " " + c.target);
            open(QString::fromLatin1(c.route));
            for (const QString &name : c.clicks) {
                QWidget *button = named(name);
                ASSERT_NE(button, nullptr) << name.toStdString();
                click(button);
                settle();
            }
            if (c.prepare) {
                c.prepare();
                settle();
            }
            QPointer<QWidget> target = stopOf(named(QString::fromLatin1(c.target)));
            ASSERT_NE(target, nullptr);
            const QImage before = target->grab().toImage();
            ASSERT_TRUE(tabTo(target));
            const QImage after = target->grab().toImage();
            const RingReading ring = readRing(before, after, c.radius);
            EXPECT_GT(ring.orange, 0.85) << "no ring along the outline";
            EXPECT_GT(ring.white, 0.85) << "no white line inside the ring";
            EXPECT_EQ(ring.offTheRing, 0) << "another mark of the focus";
            pressKey(root.get(), Qt::Key_Escape);
            settle();
        }
    }
    landing->setLanguage(QStringLiteral("en"));
}

// The pixels that differ between two pictures of one widget.
QList<QPoint> changedPixels(const QImage &before, const QImage &after)
{
    QList<QPoint> changed;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x)
            if (after.pixelColor(x, y) != before.pixelColor(x, y))
                changed.append(QPoint(x, y));
    return changed;
}

// The colour that most of `points` in `image` have.
QColor mostCommonColour(const QImage &image, const QList<QPoint> &points)
{
    QHash<QRgb, int> counts;
    for (const QPoint p : points)
        ++counts[image.pixel(p)];
    QRgb most = 0;
    int best = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > best)
            best = it.value(), most = it.key();
    return QColor::fromRgb(most);
}

// How many of `points` in `image` are near `colour`.
int nearCount(const QImage &image, const QList<QPoint> &points, const QColor &colour)
{
    int count = 0;
    for (const QPoint p : points)
        count += sameColour(image.pixelColor(p), colour, 40);
    return count;
}

// The keyboard's ring is its own sign, in a left-to-right and a right-to-left
// language: on a tool that is on (Notes, ringed thin and teal) the pixels that
// Tab adds are of another colour than the tool's on ring; on a set-up tile of
// a sensor in the run (a teal pill) they are of another colour than its
// border, and follow the pill: none in the corners outside it.
TEST_F(KeyboardFocusRing, TheRingIsToldApartFromAToolsOnRingAndATilesBorder)
{
    startShell();
    settle();
    for (const char *language : {"en", "ar"}) {
        SCOPED_TRACE(language);
        landing->setLanguage(QString::fromLatin1(language));
        open(QStringLiteral("/DataLoggingView"));
        QWidget *notes = named(QStringLiteral("ToolbarAnnotation"));
        ASSERT_NE(notes, nullptr);
        const QImage off = notes->grab().toImage();
        click(notes);
        settle();
        QPointer<QWidget> on = named(QStringLiteral("ToolbarAnnotation"));
        ASSERT_TRUE(on && dataLogging->noteActive());
        const QImage onPicture = on->grab().toImage();
        const QList<QPoint> onRing = changedPixels(off, onPicture);
        ASSERT_GT(onRing.size(), on->width()) << "no on ring";
        const QColor onColour = mostCommonColour(onPicture, onRing);
        ASSERT_TRUE(tabTo(on));
        const QImage ringed = on->grab().toImage();
        const QList<QPoint> ring = changedPixels(onPicture, ringed);
        ASSERT_GT(ring.size(), on->width()) << "no ring";
        EXPECT_LT(nearCount(ringed, ring, onColour), ring.size() / 10) << "the ring has the colour of the on ring";
        click(on); // Notes off again
        settle();

        open(QStringLiteral("/DataLoggingView"));
        click(named(QStringLiteral("SubToolbarSetup")));
        settle();
        QPointer<QWidget> tile;
        for (QWidget *w : root->findChildren<QWidget *>())
            if (!tile && w->isVisible()
                && QRegularExpression(QStringLiteral("^SetupTile\\d+$")).match(w->objectName()).hasMatch()) {
                const QImage picture = w->grab().toImage();
                // In the run: its pill's border is teal.
                if (sameColour(picture.pixelColor(w->width() / 2, 0), QColor(0x56, 0x9F, 0xA8), 40))
                    tile = w;
            }
        ASSERT_NE(tile, nullptr) << "no tile of a sensor in the run";
        const QImage plain = tile->grab().toImage();
        const QColor border = plain.pixelColor(tile->width() / 2, 0);
        ASSERT_TRUE(tabTo(tile));
        const QImage focused = tile->grab().toImage();
        const QList<QPoint> tileRing = changedPixels(plain, focused);
        ASSERT_GT(tileRing.size(), tile->width()) << "no ring on the tile";
        EXPECT_LT(nearCount(focused, tileRing, border), tileRing.size() / 10) << "the ring has the colour of the border";
        int outside = 0;
        for (const QPoint p : tileRing)
            outside += depthInside(p, focused.size(), focused.height() / 2.0) < -1;
        EXPECT_EQ(outside, 0) << "the ring leaves the pill at its corners";
        pressKey(root.get(), Qt::Key_Escape);
        settle();
    }
    landing->setLanguage(QStringLiteral("en"));
}

// The drop-downs, the controls whose style sheets draw their focus mark (the
// configuration dialog's buttons) and the dialog's self-painted speaker switch:
// a click on the control leaves it with the focus and no mark of it, also once
// a click closed its list again; Escape closing its list, or Tab onto the
// control, draws the mark.
TEST_F(KeyboardFocusRing, StyleSheetFocusMarksShowOnlyAfterTab)
{
    const struct Case {
        const char *route;
        QStringList openers;
        const char *control;
    } cases[] = {
        {"/", {"HeaderConfigurationButton"}, "ConfigurationLanguage"},
        {"/", {"HeaderConfigurationButton"}, "ConfigurationRestore"},
        {"/", {"HeaderConfigurationButton"}, "ConfigurationClearAll"},
        {"/", {"HeaderConfigurationButton"}, "ConfigurationSpeaker"},
        {"/Control", {}, "DropdownControlIfWidget"},
        {"/Control", {}, "DropdownControlThenWidget"},
    };
    startShell();
    settle();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.control);
        open(QString::fromLatin1(c.route));
        for (const QString &name : c.openers) {
            QWidget *opener = named(name);
            ASSERT_NE(opener, nullptr) << name.toStdString();
            click(opener);
            settle();
        }
        QWidget *control = named(QString::fromLatin1(c.control));
        ASSERT_NE(control, nullptr);
        click(control);
        settle();
        // A drop-down's list opens on the click; another click closes it, the
        // focus stays.
        const bool list = QApplication::activePopupWidget();
        if (list) {
            click(control);
            settle();
            ASSERT_EQ(QApplication::activePopupWidget(), nullptr) << "the list did not close";
        }
        QPointer<QWidget> focus = QApplication::focusWidget();
        ASSERT_TRUE(focus && (focus == control || control->isAncestorOf(focus)))
            << "the focus is on " << nameOf(focus).toStdString();
        EXPECT_FALSE(focusMarked(focus)) << "a focus mark after a click";
        if (list) {
            // The list closed from the keyboard hands back a marked focus.
            click(control);
            settle();
            ASSERT_NE(QApplication::activePopupWidget(), nullptr) << "the list did not open again";
            pressKey(root.get(), Qt::Key_Escape);
            settle();
            ASSERT_EQ(QApplication::focusWidget(), focus.data());
            EXPECT_TRUE(focusMarked(focus)) << "no focus mark after Escape closed the list";
        }

        ASSERT_TRUE(tabTo(focus));
        EXPECT_TRUE(focusMarked(focus)) << "no focus mark after Tab";
        pressKey(root.get(), Qt::Key_Escape);
        settle();
    }
}

// An open drop-down's list lights the entry the keyboard is on: opened from
// the keyboard the lit entry is ringed, and an arrow moves the ring with it;
// opened by a click it is lit only.
TEST_F(KeyboardFocusRing, AnOpenDropDownRingsItsLitEntryForTheKeyboard)
{
    startShell();
    settle();
    for (const char *language : {"en", "he"}) {
        SCOPED_TRACE(language);
        landing->setLanguage(QString::fromLatin1(language));
        open(QStringLiteral("/DataLoggingView"));
        click(named(QStringLiteral("SubToolbarSetup")));
        settle();
        QPointer<QComboBox> rate = qobject_cast<QComboBox *>(named(QStringLiteral("SetupRate")));
        ASSERT_NE(rate, nullptr);

        click(rate);
        settle();
        ASSERT_TRUE(rate && rate->view()->isVisible()) << "a click opens the list";
        EXPECT_EQ(ringPixels(rate->view()), 0) << "a ring in a list opened by a click";
        pressKey(root.get(), Qt::Key_Escape);
        settle();

        ASSERT_TRUE(tabTo(QPointer<QWidget>(rate.data())));
        pressKey(root.get(), Qt::Key_Space);
        settle();
        ASSERT_TRUE(rate && rate->view()->isVisible()) << "Space opens the list";
        const int lit = rate->view()->currentIndex().row();
        EXPECT_GT(ringPixels(rate->view()), 100) << "no ring on the lit entry";
        const QRect litBox = rate->view()->visualRect(rate->view()->currentIndex());
        pressKey(root.get(), lit + 1 < rate->count() ? Qt::Key_Down : Qt::Key_Up);
        settle();
        const QRect nextBox = rate->view()->visualRect(rate->view()->currentIndex());
        ASSERT_NE(nextBox, litBox) << "the arrow moved nothing";
        const QImage image = rate->view()->viewport()->grab().toImage();
        int onNext = 0, onLit = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (nearRingColour(image.pixelColor(x, y), 20)) {
                    onNext += nextBox.contains(x, y);
                    onLit += litBox.contains(x, y);
                }
        EXPECT_GT(onNext, 100) << "the ring did not follow the arrow";
        EXPECT_EQ(onLit, 0) << "the ring stayed behind";
        pressKey(root.get(), Qt::Key_Escape);
        settle();
        pressKey(root.get(), Qt::Key_Escape);
        settle();
    }
}

// Every page's Files menu opened from the keyboard: Tab goes round its
// entries in the language's reading order (a line of entries from its start
// edge, also in a menu beside a row laid out left to right), each ringed.
TEST_F(KeyboardFocusRing, FilesMenuEntriesAreRingedAndReadFromTheStartEdge)
{
    const struct Case {
        const char *route, *opener;
    } cases[] = {
        {"/Art", "ArtFiles"},
        {"/Control", "ControlFiles"},
        {"/ComposerView", "ComposerMenu"},
        {"/DataLoggingView", "ToolbarFiles"},
    };
    startShell();
    settle();
    for (const char *language : {"en", "he"}) {
        landing->setLanguage(QString::fromLatin1(language));
        const bool rtl = QString::fromLatin1(language) == QLatin1String("he");
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(language) + " " + c.opener);
            open(QString::fromLatin1(c.route));
            const QPointer<QWidget> opener = named(QString::fromLatin1(c.opener));
            ASSERT_TRUE(tabTo(opener));
            pressKey(root.get(), Qt::Key_Space);
            settle();
            QList<QPointer<QWidget>> entries;
            for (int i = 0; i < 30; ++i) {
                pressKey(root.get(), Qt::Key_Tab);
                settle();
                QWidget *focus = QApplication::focusWidget();
                ASSERT_NE(focus, nullptr);
                if (!entries.isEmpty() && focus == entries.first())
                    break;
                entries.append(focus);
                EXPECT_GT(ringPixels(focus), 40) << "no ring on " << nameOf(focus).toStdString();
            }
            ASSERT_GE(entries.size(), 4) << "the menu's entries are no stops";
            int sameLine = 0;
            for (qsizetype i = 0; i + 1 < entries.size(); ++i) {
                const QRect a(entries[i]->mapTo(entries[i]->window(), QPoint()), entries[i]->size());
                const QRect b(entries[i + 1]->mapTo(entries[i + 1]->window(), QPoint()), entries[i + 1]->size());
                if (std::abs(a.center().y() - b.center().y()) > 4)
                    continue;
                ++sameLine;
                EXPECT_EQ(b.center().x() < a.center().x(), rtl)
                    << nameOf(entries[i]).toStdString() << " then " << nameOf(entries[i + 1]).toStdString()
                    << " against the reading order";
            }
            if (QString::fromLatin1(c.opener) != QLatin1String("ToolbarFiles")) {
                EXPECT_GT(sameLine, 0) << "no line of entries read";
            }
            pressKey(root.get(), Qt::Key_Escape);
            settle();
        }
    }
}

// The data-logging Files menu, opened from the keyboard and closed by Escape,
// gives the keyboard back to the Files button, which shows its ring; opened
// and closed by clicks, it gives it back unringed.
TEST_F(KeyboardFocusRing, TheFilesMenuGivesTheKeyboardBackToItsButton)
{
    startShell();
    settle();
    for (const char *language : {"en", "he"}) {
        SCOPED_TRACE(language);
        landing->setLanguage(QString::fromLatin1(language));
        open(QStringLiteral("/DataLoggingView"));
        QPointer<QWidget> files = named(QStringLiteral("ToolbarFiles"));
        ASSERT_NE(files, nullptr);
        ASSERT_TRUE(tabTo(files));
        pressKey(root.get(), Qt::Key_Space);
        settle();
        ASSERT_NE(named(QStringLiteral("FilesMenu")), nullptr) << "the menu did not open";
        pressKey(root.get(), Qt::Key_Escape);
        settle();
        ASSERT_EQ(named(QStringLiteral("FilesMenu")), nullptr) << "the menu stayed";
        ASSERT_EQ(QApplication::focusWidget(), files.data())
            << "the focus went to " << nameOf(QApplication::focusWidget()).toStdString();
        EXPECT_TRUE(ringAlongOutline(files->grab().toImage())) << "no ring along its outline";

        click(files);
        settle();
        ASSERT_NE(named(QStringLiteral("FilesMenu")), nullptr) << "the menu did not open";
        click(files); // on the menu's layer, outside its panel
        settle();
        ASSERT_EQ(named(QStringLiteral("FilesMenu")), nullptr) << "the menu stayed";
        ASSERT_EQ(QApplication::focusWidget(), files.data())
            << "the focus went to " << nameOf(QApplication::focusWidget()).toStdString();
        EXPECT_FALSE(focusMarked(files)) << "a focus mark after clicks";
    }
}

} // namespace
} // namespace brenlow::test
