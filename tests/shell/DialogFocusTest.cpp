// The keyboard stays in what is open over a page. Every dialog, popup and
// overlay of every page is opened as a user opens it (its opener reached by
// Tab and pressed with Space where the opener is a stop, else clicked): it
// holds the keyboard at once, so that Space reaches nothing of the page under
// it; Tab and Shift+Tab, pressed more often than it has stops, never leave it,
// also after a choice made with Space that builds its content anew; and
// closed by Escape, and again by its close button (or a click outside it),
// it gives the keyboard back to what opened it. The stop-first notice, which
// stands over every page, is a stop while it is shown. In English and Hebrew.

#include "KeyboardPagesFixture.h"

#include "art/ArtController.h"
#include "art/DownloadArtBoxState.h"
#include "art/screens/DownloadArtBox.h"
#include "protocol/DeviceStatus.h"
#include "sensing/SensingController.h"
#include "settings/LanguageHelpers.h"
#include "shell/DialogFilePicker.h"
#include "shell/Shell.h"
#include "shell/widgets/FocusRing.h"
#include "shell/widgets/NoticeBar.h"
#include "shell/widgets/TabStops.h"
#include "support/FocusMarks.h"
#include "support/UserInput.h"
#include "support/WidgetNames.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTimer>

namespace brenlow::test {
namespace {

// One thing a page opens over itself.
struct Case {
    const char *label;
    const char *route;
    // Clicked in turn; the last is the opener.
    QStringList opens;
    // What must hold the keyboard while it is open (a popup: its layer).
    const char *dialog;
    // Its close button; null: a click outside its panel closes it.
    const char *closeButton = nullptr;
    // Where the keyboard goes back to when that is not the opener (an entry
    // of a menu that closed as the dialog opened: the menu's button).
    const char *returnsTo = nullptr;
    // A control of the dialog chosen with Space before Tab is pressed again.
    const char *choice = nullptr;
    std::function<void()> prepare = {};
};

void gauges() { SensingController::to().setActiveDisplay(QStringLiteral("Gauges")); }
void bars() { SensingController::to().setActiveDisplay(QStringLiteral("Bars")); }
void pictographs() { SensingController::to().setActiveDisplay(QStringLiteral("Pictographs")); }

// The device holds one animation, so that Download opens the device's animations.
void animationOnDevice()
{
    QString map(60, QLatin1Char('0'));
    map.replace(0, 2, QStringLiteral("01"));
    DeviceController::to().setInfoAnimationsMemory(map);
}

class DialogFocus : public KeyboardPagesFixture {
protected:
    void SetUp() override
    {
        KeyboardPagesFixture::SetUp();
        // One stored experiment, so that the download dialog opens.
        DeviceStatus status;
        status.experimentsCount = 1;
        device->setDeviceStatus(status);
    }

    QWidget *shown(const QString &name) { return visibleNamed(root.get(), name).value(0); }

    void openRoute(const QString &route)
    {
        home();
        // Through the section page a user passes on the way, left under the mode's page.
        if (route == QLatin1String("/Sensing") || route == QLatin1String("/DataLoggingView"))
            shell->router().push(QStringLiteral("/ScienceNavigationView"));
        else if (route == QLatin1String("/Control") || route == QLatin1String("/CodingView"))
            shell->router().push(QStringLiteral("/EngineeringNavigationView"));
        else if (route == QLatin1String("/Art") || route == QLatin1String("/ComposerView"))
            shell->router().push(QStringLiteral("/ArtNavigationView"));
        settle();
        shell->router().push(route);
        settle();
    }

    // Tab until the control holds the keyboard; false when a round of the
    // page never reaches it.
    bool tabTo(const QPointer<QWidget> &control)
    {
        for (int i = 0; i < 150 && control; ++i) {
            pressKey(root.get(), Qt::Key_Tab);
            settle();
            if (control && control->hasFocus())
                return true;
        }
        return false;
    }

    // Opens the case's dialog as a user does; what the keyboard must go back
    // to when it closes.
    QPointer<QWidget> open(const Case &c)
    {
        for (qsizetype i = 0; i + 1 < c.opens.size(); ++i) {
            QWidget *w = shown(c.opens[i]);
            EXPECT_NE(w, nullptr) << "no " << c.opens[i].toStdString() << " to click";
            if (!w)
                return nullptr;
            click(w);
            settle();
        }
        QPointer<QWidget> opener = shown(c.opens.last());
        EXPECT_NE(opener, nullptr) << "no " << c.opens.last().toStdString() << " to open with";
        if (!opener)
            return nullptr;
        QPointer<QWidget> back;
        if ((opener->focusPolicy() & Qt::TabFocus) && tabTo(opener)) {
            back = opener;
            pressKey(root.get(), Qt::Key_Space);
        } else {
            // A click: the keyboard goes back to whatever the press left it on.
            press(opener, centreOf(opener));
            back = QApplication::focusWidget();
            release(opener, centreOf(opener));
        }
        settle();
        if (c.returnsTo)
            back = shown(QString::fromLatin1(c.returnsTo));
        return back;
    }

    bool inside(const Case &c, const QWidget *w)
    {
        QWidget *dialog = shown(QString::fromLatin1(c.dialog));
        return w && dialog && (w == dialog || dialog->isAncestorOf(w));
    }

    // Presses `key` `count` times; the faults met (the keyboard outside the dialog).
    QStringList keysStayInside(const Case &c, Qt::Key key, int count)
    {
        QStringList faults;
        for (int i = 0; i < count; ++i) {
            pressKey(root.get(), key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
            settle();
            QWidget *focus = QApplication::focusWidget();
            if (!inside(c, focus)) {
                faults << QStringLiteral("%1 %2 reached %3")
                              .arg(key == Qt::Key_Tab ? QStringLiteral("Tab") : QStringLiteral("Shift+Tab"))
                              .arg(i + 1)
                              .arg(pathOf(focus));
                break;
            }
        }
        return faults;
    }

    // Opens the case's dialog, walks it with the keyboard (after the Escape
    // way only: once is enough) and closes it by Escape or by its button.
    void openWalkAndClose(const Case &c, bool byEscape)
    {
        if (c.prepare)
            c.prepare();
        openRoute(QString::fromLatin1(c.route));
        const QPointer<QWidget> back = open(c);
        QPointer<QWidget> dialog = shown(QString::fromLatin1(c.dialog));
        ASSERT_NE(dialog, nullptr) << "it did not open";
        ASSERT_NE(back, nullptr);

        QWidget *focus = QApplication::focusWidget();
        EXPECT_TRUE(inside(c, focus)) << "it did not take the keyboard: " << pathOf(focus).toStdString()
                                      << " holds it";
        if (byEscape) {
            // Space on what took the keyboard leaves the dialog open; but a
            // menu opened from the keyboard gives it to an entry, which Space
            // presses.
            if (inside(c, focus) && !qobject_cast<QAbstractButton *>(focus)) {
                pressKey(root.get(), Qt::Key_Space);
                settle();
                ASSERT_NE(shown(QString::fromLatin1(c.dialog)), nullptr) << "Space closed it";
            }
            const int count = std::clamp(int(TabStops::inReadingOrder(dialog).size()) + 3, 4, 40);
            QStringList faults = keysStayInside(c, Qt::Key_Tab, count);
            faults += keysStayInside(c, Qt::Key_Backtab, count);
            if (c.choice && faults.isEmpty()) {
                QPointer<QWidget> choice = shown(QString::fromLatin1(c.choice));
                ASSERT_NE(choice, nullptr) << c.choice;
                for (int i = 0; i < count && choice && !choice->hasFocus(); ++i)
                    faults += keysStayInside(c, Qt::Key_Tab, 1);
                ASSERT_TRUE(choice && choice->hasFocus()) << "Tab never reached " << c.choice;
                pressKey(root.get(), Qt::Key_Space);
                settle();
                faults += keysStayInside(c, Qt::Key_Tab, count);
            }
            EXPECT_TRUE(faults.isEmpty()) << faults.join(QStringLiteral("; ")).toStdString();
            pressKey(root.get(), Qt::Key_Escape);
        } else if (c.closeButton) {
            QWidget *close = shown(QString::fromLatin1(c.closeButton));
            ASSERT_NE(close, nullptr) << c.closeButton;
            click(close);
        } else {
            const std::optional<QPoint> outside = outsidePanel(dialog);
            ASSERT_TRUE(outside) << "no place outside its panel";
            click(dialog, *outside);
        }
        settle();
        EXPECT_EQ(shown(QString::fromLatin1(c.dialog)), nullptr) << "it stayed open";
        EXPECT_EQ(QApplication::focusWidget(), back.data())
            << "the keyboard went to " << pathOf(QApplication::focusWidget()).toStdString() << ", not back to "
            << pathOf(back).toStdString();
    }

    // A point of the dialog's layer outside its panel, where a click reaches the layer itself.
    static std::optional<QPoint> outsidePanel(QWidget *layer)
    {
        const QList<QPoint> points = {{5, layer->height() / 2}, {layer->width() - 5, layer->height() / 2},
                                      {layer->width() / 2, layer->height() - 5}, {5, 5}};
        for (const QPoint &p : points)
            if (widgetAt(layer, p) == layer)
                return p;
        return std::nullopt;
    }
};

TEST_F(DialogFocus, EveryDialogKeepsTheKeyboardAndGivesItBackToItsOpener)
{
    const std::vector<Case> cases = {
        // The header of every page.
        {"configuration", "/ScienceNavigationView", {"HeaderConfigurationButton"}, "ConfigurationDialog",
         "ConfigurationClose"},
        // Live sensing: the view menu, a gauge card's dialog (a sensor chosen
        // with Space builds it anew), the bar chart's range, the pictographs' menu.
        {"sensing view menu", "/Sensing", {"SensingDisplayButton"}, "CustomPointedPopup2"},
        {"choose sensor", "/Sensing", {"GaugeSensorIcon"}, "GaugeSettingsDialog", "DialogClose", nullptr,
         "DialogSensor54", gauges},
        {"bar chart range", "/Sensing", {"BarChartAxisTapArea"}, "BarChartRangeDialog", "DialogClose", nullptr,
         nullptr, bars},
        {"pictograph menu", "/Sensing", {"PictographRowMenu"}, "CustomPointedPopup2", nullptr, nullptr, nullptr,
         pictographs},
        // Data logging: the Files menu, the download, set-up and legend dialogs.
        {"data-logging files menu", "/DataLoggingView", {"ToolbarFiles"}, "CustomPointedPopup2"},
        {"download dialog", "/DataLoggingView", {"ToolbarFiles", "FilesDownload"}, "DownloadDialog", "DownloadClose",
         "ToolbarFiles"},
        {"set-up dialog", "/DataLoggingView", {"SubToolbarSetup"}, "SetupModal", "SetupModalClose"},
        {"legend dialog", "/DataLoggingView", {"GraphSettingsButton"}, "LegendModal", "LegendModalClose"},
        // The control, coding and composer pages' Files menus.
        {"control files menu", "/Control", {"ControlFiles"}, "CustomPointedPopup2"},
        {"coding files menu", "/CodingView", {"CodingFiles"}, "CustomPointedPopup2"},
        {"composer files menu", "/ComposerView", {"ComposerMenu"}, "CustomPointedPopup2"},
        // Art: the Files menu, the palette's custom colour, the device's animations.
        {"art files menu", "/Art", {"ArtFiles"}, "CustomPointedPopup2"},
        {"art colour", "/Art", {"ArtPaletteCustom"}, "ArtColorDialog"},
        {"device animations", "/Art", {"ArtDownload"}, "DownloadArtModal", "DownloadArtClose", nullptr, nullptr,
         [] {
             animationOnDevice();
             // Its picture read already: the dialog opens with no transfer to wait for.
             ArtController::to().resetDownloadFramesList();
             ArtController::to().addDownloadFrameToList(ArtFrames::blankFrame());
         }},
    };
    startShell();
    settle();
    for (const char *language : {"en", "he"}) {
        landing->setLanguage(QString::fromLatin1(language));
        for (const Case &c : cases)
            for (const bool byEscape : {true, false}) {
                SCOPED_TRACE(std::string(language) + " " + c.label +
                             (byEscape ? " closed by Escape" : " closed by its button"));
                openWalkAndClose(c, byEscape);
            }
    }
}

// The device's animations are one stop of their dialog, marked: the arrows
// choose among them as they stand (three a row, from the start edge of the
// language), so Download can act, and Return downloads the chosen one.
TEST_F(DialogFocus, TheDeviceAnimationsAreOneStopThatTheArrowsChooseIn)
{
    startShell();
    settle();
    const auto press = [this](Qt::Key key) {
        pressKey(root.get(), key);
        settle();
    };
    // Four animations stored, their pictures read already; the dialog opened
    // and Tab pressed until the animations hold the keyboard.
    const auto openAndReach = [this]() -> DownloadArtBox * {
        QString map(60, QLatin1Char('0'));
        map.replace(0, 8, QStringLiteral("01020304"));
        DeviceController::to().setInfoAnimationsMemory(map);
        ArtController::to().resetDownloadFramesList();
        for (int i = 0; i < 4; ++i)
            ArtController::to().addDownloadFrameToList(ArtFrames::blankFrame());
        openRoute(QStringLiteral("/Art"));
        click(shown(QStringLiteral("ArtDownload")));
        settle();
        auto *box = qobject_cast<DownloadArtBox *>(shown(QStringLiteral("DownloadArtBox")));
        const QPointer<QWidget> grid = shown(QStringLiteral("DownloadArtGridArea"));
        EXPECT_TRUE(box && tabTo(grid)) << "Tab never reaches the animations";
        return box && grid && grid->hasFocus() ? box : nullptr;
    };
    for (const char *language : {"en", "he"}) {
        SCOPED_TRACE(language);
        landing->setLanguage(QString::fromLatin1(language));
        DownloadArtBox *box = openAndReach();
        ASSERT_NE(box, nullptr);
        const QPointer<QWidget> grid = QApplication::focusWidget();
        EXPECT_TRUE(FocusRing::keyboardFocusOn(grid));
        EXPECT_FALSE(box->downloadButton()->isEnabled());
        struct Step {
            Qt::Key key;
            int chosen;
        };
        // The rows read from the start edge: right to left the arrows turn with them.
        const bool rtl = QString::fromLatin1(language) == QLatin1String("he");
        ASSERT_GE(box->cells().size(), 2);
        EXPECT_EQ(box->cells().at(0)->x() > box->cells().at(1)->x(), rtl) << "the first animation at the start edge";
        const Qt::Key onward = rtl ? Qt::Key_Left : Qt::Key_Right;
        const Qt::Key back = rtl ? Qt::Key_Right : Qt::Key_Left;
        for (const Step step : {Step{onward, 0}, Step{onward, 1}, Step{back, 0}, Step{Qt::Key_Down, 3},
                                Step{Qt::Key_Down, 3}, Step{Qt::Key_Up, 0}, Step{back, 0}}) {
            press(step.key);
            EXPECT_EQ(box->state().selectedIndex(), step.chosen) << "after key " << step.key;
            EXPECT_TRUE(grid && grid->hasFocus()) << "the keyboard stays on the animations";
        }
        EXPECT_TRUE(box->downloadButton()->isEnabled());
        press(Qt::Key_Escape);
    }

    DownloadArtBox *box = openAndReach();
    ASSERT_NE(box, nullptr);
    press(Qt::Key_Right);
    usb.written.clear();
    press(Qt::Key_Return);
    EXPECT_TRUE(ArtController::to().isOnDownloadingSingle()) << "Return downloads the chosen animation";
    EXPECT_FALSE(usb.written.isEmpty());
}

// While the stop-first notice is shown its Stop button is a stop of the page
// in sight, and Space on it stops the device.
TEST_F(DialogFocus, TheStopFirstNoticeIsAStopWhileShown)
{
    startShell();
    settle();
    for (const char *language : {"en", "he"}) {
        SCOPED_TRACE(language);
        landing->setLanguage(QString::fromLatin1(language));
        animationOnDevice();
        device->setMainMode(QStringLiteral("02"));
        openRoute(QStringLiteral("/Art"));
        // Download while the device runs something asks to stop it first.
        click(shown(QStringLiteral("ArtDownload")));
        settle();
        NoticeBar *bar = shell->noticeBar();
        ASSERT_TRUE(bar && bar->isVisible());
        // Slid into place, as a user sees it.
        for (auto *slide : bar->findChildren<QPropertyAnimation *>())
            slide->setCurrentTime(slide->duration());
        settle();
        const QPointer<QWidget> stop = bar->stopButton();
        ASSERT_NE(stop, nullptr);
        QWidget *page = shell->router().top();
        bool reached = false;
        for (int i = 0; i < 80 && !reached; ++i) {
            pressKey(root.get(), Qt::Key_Tab);
            settle();
            QWidget *focus = QApplication::focusWidget();
            ASSERT_TRUE(focus && (page->isAncestorOf(focus) || bar->isAncestorOf(focus)))
                << "Tab left the page for " << pathOf(focus).toStdString();
            reached = stop && stop->hasFocus();
        }
        ASSERT_TRUE(reached) << "Tab never reached the notice's Stop button";
        // Tab goes on from it among the page's stops, and Shift+Tab comes back.
        pressKey(root.get(), Qt::Key_Tab);
        settle();
        EXPECT_TRUE(page->isAncestorOf(QApplication::focusWidget()) || bar->isAncestorOf(QApplication::focusWidget()))
            << pathOf(QApplication::focusWidget()).toStdString();
        pressKey(root.get(), Qt::Key_Backtab, Qt::ShiftModifier);
        settle();
        EXPECT_TRUE(stop && stop->hasFocus()) << pathOf(QApplication::focusWidget()).toStdString();

        usb.written.clear();
        pressKey(root.get(), Qt::Key_Space);
        settle();
        EXPECT_FALSE(control->notice().isShown());
        EXPECT_EQ(usb.written, QStringList{withCs("47146b")});
        // Its buttons gone, the keyboard stays on the page.
        pressKey(root.get(), Qt::Key_Tab);
        settle();
        EXPECT_TRUE(page->isAncestorOf(QApplication::focusWidget())) << pathOf(QApplication::focusWidget()).toStdString();
        device->setMainMode(QStringLiteral("00"));
    }
}

// What goes by itself gives the keyboard back to what opened it, marked: the
// stop-first notice once its Stop or its close button is pressed by keys (also
// when a menu's entry asked it and the menu closed under it: Files, then Tab
// goes on from there), and
// Qt's own file dialog closed by Escape, after which no window manager hands
// the window the keyboard back (the menu that opened it closed before it, its
// button takes the keyboard). In English and Hebrew.
TEST_F(DialogFocus, WhatGoesByItselfGivesTheKeyboardBackToWhatOpenedIt)
{
    struct Case {
        const char *label;
        const char *route;
        QStringList keys; // the stops pressed with Space in turn; the first opens
        const char *back; // what holds the keyboard once it is gone
        bool fileDialog = false;
        bool recording = false; // the device records (else it runs control rules)
    };
    const std::vector<Case> cases = {
        {"notice stop", "/Art", {"ArtDownload", "NoticeStopButton"}, "ArtDownload"},
        {"notice close", "/Art", {"ArtDownload", "NoticeCloseButton"}, "ArtDownload"},
        {"notice stop from the Files menu", "/DataLoggingView", {"ToolbarFiles", "FilesDownload", "NoticeStopButton"},
         "ToolbarFiles", false, true},
        {"notice close from the Files menu", "/DataLoggingView",
         {"ToolbarFiles", "FilesDownload", "NoticeCloseButton"}, "ToolbarFiles", false, true},
        {"open dialog", "/DataLoggingView", {"ToolbarFiles", "FilesLocalOpen"}, "ToolbarFiles", true},
        {"share save dialog", "/DataLoggingView", {"ToolbarFiles", "FilesShareSave"}, "ToolbarFiles", true},
    };
    DialogFilePicker dialogs;
    scripted->real = &dialogs;
    startShell();
    settle();
    for (const char *language : {"en", "he"}) {
        landing->setLanguage(QString::fromLatin1(language));
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(language) + " " + c.label);
            animationOnDevice();
            device->setMainMode(c.fileDialog  ? QStringLiteral("00")
                                : c.recording ? QStringLiteral("01")
                                              : QStringLiteral("02"));
            openRoute(QString::fromLatin1(c.route));
            // Qt's dialog, once it shows, is closed by Escape.
            bool dialogShown = false;
            QTimer closer;
            QObject::connect(&closer, &QTimer::timeout, [&] {
                auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
                if (!dialog || !dialog->isVisible())
                    return;
                dialogShown = true;
                pressKey(dialog, Qt::Key_Escape);
            });
            if (c.fileDialog)
                closer.start(0);
            for (const QString &name : c.keys) {
                ASSERT_TRUE(tabTo(shown(name))) << "Tab never reaches " << name.toStdString();
                pressKey(root.get(), Qt::Key_Space);
                settle();
                // The notice slid into place, as a user sees it.
                for (auto *slide : shell->noticeBar()->findChildren<QPropertyAnimation *>())
                    slide->setCurrentTime(slide->duration());
                settle();
            }
            closer.stop();
            EXPECT_EQ(dialogShown, c.fileDialog);
            EXPECT_FALSE(control->notice().isShown());
            QWidget *focus = QApplication::focusWidget();
            EXPECT_EQ(nameOf(focus).toStdString(), c.back) << pathOf(focus).toStdString() << " holds the keyboard";
            EXPECT_TRUE(focus && FocusRing::keyboardFocusOn(focus)) << "no mark on " << pathOf(focus).toStdString();
            if (c.recording) {
                // Tab goes on to the stop after it.
                const QList<QWidget *> stops = TabStops::inReadingOrder(shell->router().top());
                const qsizetype at = stops.indexOf(focus);
                ASSERT_TRUE(at >= 0 && at + 1 < stops.size());
                const QPointer<QWidget> next = stops.at(at + 1);
                pressKey(root.get(), Qt::Key_Tab);
                settle();
                focus = QApplication::focusWidget();
                EXPECT_TRUE(next && focus == next && FocusRing::keyboardFocusOn(focus))
                    << "Tab went to " << pathOf(focus).toStdString() << ", not to " << pathOf(next).toStdString();
            }
        }
    }
    device->setMainMode(QStringLiteral("00"));
}

// A file dialog opened with the mouse (Files, then its Open or Save entry,
// clicked) and answered from the keyboard (Escape, Return) gives the keyboard
// back to Files, ringed, as the keyboard acts there: Return then opens the
// Files menu again. In English and Hebrew.
TEST_F(DialogFocus, AFileDialogOpenedByTheMouseAndAnsweredByAKeyRingsWhereTheKeyboardActs)
{
    const struct {
        const char *entry;
        Qt::Key answer;
    } cases[] = {{"FilesLocalOpen", Qt::Key_Escape}, {"FilesLocalSave", Qt::Key_Escape},
                 {"FilesLocalSave", Qt::Key_Return}};
    DialogFilePicker dialogs;
    scripted->real = &dialogs;
    startShell();
    settle();
    for (const char *language : {"en", "he"}) {
        landing->setLanguage(QString::fromLatin1(language));
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(language) + " " + c.entry + " " + (c.answer == Qt::Key_Return ? "Return" : "Escape"));
            openRoute(QStringLiteral("/DataLoggingView"));
            const QPointer<QWidget> files = shown(QStringLiteral("ToolbarFiles"));
            ASSERT_NE(files, nullptr);
            const QImage unringed = files->grab().toImage();
            bool dialogShown = false;
            QTimer answerer;
            QObject::connect(&answerer, &QTimer::timeout, [&] {
                auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
                if (!dialog || !dialog->isVisible())
                    return;
                dialogShown = true;
                pressKey(dialog, c.answer);
            });
            click(files);
            settle();
            QWidget *entry = shown(QString::fromLatin1(c.entry));
            ASSERT_NE(entry, nullptr) << "the Files menu did not open";
            answerer.start(0);
            click(entry);
            settle();
            answerer.stop();
            ASSERT_TRUE(dialogShown);
            ASSERT_EQ(shown(QStringLiteral("FilesMenu")), nullptr) << "the Files menu stayed";

            QWidget *focus = QApplication::focusWidget();
            ASSERT_EQ(focus, files.data()) << pathOf(focus).toStdString() << " holds the keyboard";
            EXPECT_GT(ringPixelsAdded(unringed, files->grab().toImage()), files->width())
                << "no ring where the keyboard acts";
            pressKey(root.get(), Qt::Key_Return);
            settle();
            EXPECT_NE(shown(QStringLiteral("FilesMenu")), nullptr) << "Return did not act on the ringed Files";
            pressKey(root.get(), Qt::Key_Escape);
            settle();
        }
    }
}

// Configuration's Apply with another language, all by keys: the header is
// made anew in that language, and the keyboard is back, marked, on its new
// Configuration button, where Space opens the dialog again. English to
// Hebrew, Hebrew to Arabic, and Arabic to Arabic (no change).
TEST_F(DialogFocus, ApplyInAnotherLanguageGivesTheKeyboardBackToConfiguration)
{
    startShell();
    settle();
    home();
    for (const char *code : {"he", "ar", "ar"}) {
        SCOPED_TRACE(code);
        ASSERT_TRUE(tabTo(shown(QStringLiteral("HeaderConfigurationButton"))));
        pressKey(root.get(), Qt::Key_Space);
        settle();
        ASSERT_NE(shown(QStringLiteral("ConfigurationDialog")), nullptr);
        const QPointer<QComboBox> language = qobject_cast<QComboBox *>(shown(QStringLiteral("ConfigurationLanguage")));
        ASSERT_TRUE(tabTo(QPointer<QWidget>(language.data())));
        // The arrows choose in the closed field.
        const QString wanted = QString::fromLatin1(code);
        const auto chosen = [&] { return Helpers::getLanguageCodeByLanguage(language->currentText()) == wanted; };
        for (int i = 0; i < 30 && language && !chosen(); ++i) {
            pressKey(root.get(), Qt::Key_Down);
            settle();
        }
        for (int i = 0; i < 30 && language && !chosen(); ++i) {
            pressKey(root.get(), Qt::Key_Up);
            settle();
        }
        ASSERT_TRUE(language && chosen());
        QWidget *apply = shown(QStringLiteral("ConfigurationApply"));
        ASSERT_NE(apply, nullptr);
        ASSERT_TRUE(tabTo(apply->focusPolicy() & Qt::TabFocus ? apply : apply->findChild<QPushButton *>()));
        pressKey(root.get(), Qt::Key_Space);
        // Its waits pass as time does: the page is made anew in the new
        // language while the dialog still shows.
        for (int i = 0; i < 20 && shown(QStringLiteral("ConfigurationDialog")); ++i)
            settle();
        ASSERT_EQ(shown(QStringLiteral("ConfigurationDialog")), nullptr) << "Apply did not close the dialog";
        EXPECT_EQ(landing->language(), wanted);
        QWidget *focus = QApplication::focusWidget();
        EXPECT_EQ(nameOf(focus).toStdString(), "HeaderConfigurationButton") << pathOf(focus).toStdString();
        EXPECT_TRUE(focus && FocusRing::keyboardFocusOn(focus)) << "no mark on " << pathOf(focus).toStdString();
        pressKey(root.get(), Qt::Key_Space);
        settle();
        EXPECT_NE(shown(QStringLiteral("ConfigurationDialog")), nullptr) << "Space did not open Configuration again";
        pressKey(root.get(), Qt::Key_Escape);
        settle();
    }
}

} // namespace
} // namespace brenlow::test
