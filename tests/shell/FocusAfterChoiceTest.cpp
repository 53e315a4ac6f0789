// After a choice made by keys the keyboard stays where it acted. On every
// page a drop-down, a popup menu or a choice that makes its part of the page
// anew (a dialog's list, a toolbar, a rule row, the coding header) is reached
// by Tab and used by keys through the window; then the control that acted
// (made anew with the same name) holds the focus with its mark, and the next
// Tab goes on to the stop after it in reading order, in English and in Hebrew.
// And on a first visit to the control page in Hebrew, Tab from an if row's
// value field goes on through the row, the then rows and Play.

#include "KeyboardPagesFixture.h"

#include "control/ControlController.h"
#include "datalogging/model/DataLoggingController.h"
#include "sensing/SensingController.h"
#include "shell/widgets/A11y.h"
#include "settings/Translations.h"
#include "shell/widgets/FocusRing.h"
#include "shell/widgets/IconButtonWidget.h"
#include "support/Replies.h"
#include "support/UserInput.h"
#include "support/WidgetNames.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QPointer>

#include <algorithm>
#include <functional>
#include <vector>

namespace brenlow::test {
namespace {

// The focus widget's name, or that of the nearest named widget it is a part of
// (a field's line edit).
QString focusName()
{
    QWidget *w = QApplication::focusWidget();
    while (w && w->objectName().isEmpty() && !w->isWindow())
        w = w->parentWidget();
    return nameOf(w);
}

class FocusAfterChoice : public KeyboardPagesFixture {
protected:
    // Back home with nothing open, then to the route through the section page
    // a user passes on the way.
    void open(const QString &route)
    {
        home();
        if (route == QLatin1String("/"))
            return;
        if (route == QLatin1String("/Sensing") || route == QLatin1String("/DataLoggingView"))
            shell->router().push(QStringLiteral("/ScienceNavigationView"));
        else if (route == QLatin1String("/Control") || route == QLatin1String("/CodingView"))
            shell->router().push(QStringLiteral("/EngineeringNavigationView"));
        settle();
        shell->router().push(route);
        settle();
    }

    void press(Qt::Key key)
    {
        pressKey(root.get(), key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        settle();
    }

    // Tab until a control whose name starts with `prefix` holds the focus.
    bool tabTo(const QString &prefix)
    {
        for (int i = 0; i < 120; ++i) {
            press(Qt::Key_Tab);
            if (focusName().startsWith(prefix))
                return true;
        }
        return false;
    }
};

// Each choice by keys, in English and Hebrew: the control that acted keeps the
// focus and its mark, and Tab goes on from it.
TEST_F(FocusAfterChoice, TheControlThatActedKeepsTheFocusAndTabGoesOnFromIt)
{
    using Keys = std::vector<Qt::Key>;
    const Keys openAndTakeNext{Qt::Key_Space, Qt::Key_Down, Qt::Key_Return};
    struct Case {
        const char *name;
        const char *route;
        const char *opener;  // clicked first: the dialog that holds the keyboard
        const char *control; // the start of the name of the control used
        Keys keys;           // the choice
        const char *next;    // the stop after it once chosen; null: the one before the choice
        std::function<QString()> state; // what the choice changes
        std::function<void()> prepare = {}; // once the page is open
        const char *after = nullptr; // the acting control's name once made anew; null: the same
    };
    const std::vector<Case> cases = {
        {"set-up rate", "/DataLoggingView", "SubToolbarSetup", "SetupRate", openAndTakeNext, nullptr,
         [this] { return device->onlineRate().code; }},
        {"set-up samples", "/DataLoggingView", "SubToolbarSetup", "SetupSamples", openAndTakeNext, nullptr,
         [this] { return QString::number(device->onlineSamples()); }},
        // With no experiment on screen, whose columns the dialog would show.
        {"set-up sensor", "/DataLoggingView", "SubToolbarSetup", "SetupTile30", {Qt::Key_Space}, nullptr,
         [this] { return QString::number(device->onlineSensorsId().size()); }, [this] { device->resetOnlineData(); }},
        {"view menu", "/DataLoggingView", nullptr, "ToolbarView",
         {Qt::Key_Space, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Space}, nullptr,
         [this] { return dataLogging->activeFunction(); },
         [this] { dataLogging->setActiveFunction(QStringLiteral("Line")); }},
        {"sensing display menu", "/Sensing", nullptr, "SensingDisplayButton", {Qt::Key_Space, Qt::Key_Tab, Qt::Key_Space},
         nullptr, [] { return SensingController::to().activeDisplay(); },
         [] { SensingController::to().setActiveDisplay(QStringLiteral("Gauges")); }},
        {"bar chart sensor", "/Sensing", nullptr, "BarChartSensorChooser",
         {Qt::Key_Space, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Space}, nullptr,
         [] { return QString::number(SensingController::to().data().barChart.id); },
         [] { SensingController::to().setActiveDisplay(QStringLiteral("Bars")); }},
        {"configuration auto off", "/", "HeaderConfigurationButton", "ConfigurationAutoOff", openAndTakeNext, nullptr,
         [this] {
             const auto *field =
                 qobject_cast<QComboBox *>(visibleNamed(root.get(), QStringLiteral("ConfigurationAutoOff")).value(0));
             return field ? field->currentText() : QString();
         }},
        // Once a sensor is chosen, the operators to choose from follow it.
        {"if sensor", "/Control", nullptr, "DropdownControlIfWidget", openAndTakeNext, "Above",
         [this] { return QString::number(control->ifItems().first().chosenSensor.value_or(-1)); }},
        // The offered comparison pressed gives way to the chosen one, which
        // keeps the keyboard; its value field comes next.
        {"if comparison", "/Control", nullptr, "Above", {Qt::Key_Space}, "IfBoundA",
         [this] { return control->ifItems().first().chosenCondition.value_or(QString()); },
         [this] {
             IfObject condition = control->ifItems().first();
             condition.chosenSensor = 54;
             control->editIfItem(condition, true);
         },
         "IfOperator"},
        // Once an output is chosen, its conditions follow it.
        {"then output", "/Control", nullptr, "DropdownControlThenWidget", openAndTakeNext, "ThenCondition",
         [this] { return control->thenItems().first().chosenOutput.value_or(QString()); }},
        {"coding layout", "/CodingView", nullptr, "CodingLayoutSwitch", {Qt::Key_Space}, nullptr,
         [this] {
             const QWidget *layout = visibleNamed(root.get(), QStringLiteral("CodingLayoutSwitch")).value(0);
             return layout ? layout->property("codeMode").toString() : QString();
         }},
    };
    startShell();
    settle();
    for (const char *language : {"en", "he"}) {
        landing->setLanguage(QString::fromLatin1(language));
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(language) + " " + c.name);
            control->resetIfItems();
            control->resetThenItems();
            open(QString::fromLatin1(c.route));
            if (c.prepare) {
                c.prepare();
                settle();
            }
            if (c.opener) {
                QWidget *opener = visibleNamed(root.get(), QString::fromLatin1(c.opener)).value(0);
                ASSERT_NE(opener, nullptr) << c.opener;
                click(opener);
                settle();
            }
            ASSERT_TRUE(tabTo(QString::fromLatin1(c.control))) << "Tab never reaches " << c.control;
            const std::string acting = focusName().toStdString();
            std::string next = c.next ? c.next : "";
            if (next.empty()) {
                press(Qt::Key_Tab);
                next = focusName().toStdString();
                press(Qt::Key_Backtab);
                ASSERT_EQ(focusName().toStdString(), acting) << "Backtab goes back";
            }
            const std::string before = c.state().toStdString();
            for (const Qt::Key key : c.keys)
                press(key);
            EXPECT_NE(c.state().toStdString(), before) << "the choice was made";

            QWidget *focus = QApplication::focusWidget();
            EXPECT_EQ(focusName().toStdString(), c.after ? std::string(c.after) : acting) << "the focus after the choice";
            EXPECT_TRUE(focus && FocusRing::keyboardFocusOn(focus)) << "no mark on " << nameOf(focus).toStdString();
            press(Qt::Key_Tab);
            EXPECT_EQ(focusName().toStdString(), next) << "Tab after the choice";
        }
    }
}

// A rule made before the page's first visit (opened from a file, say), in
// Hebrew: a value typed into the if row's field, then Tab goes on through the
// row's own buttons, the then rows and Play before it comes back round to
// the header.
TEST_F(FocusAfterChoice, HebrewFirstVisitTabGoesOnFromTheIfValueField)
{
    startShell();
    settle();
    landing->setLanguage(QStringLiteral("he"));
    control->resetIfItems();
    control->resetThenItems();
    IfObject condition = control->ifItems().first();
    condition.chosenSensor = 54;
    control->editIfItem(condition, true);
    condition = control->ifItems().first();
    condition.chosenCondition = QStringLiteral(">");
    condition.valueA = QStringLiteral("100");
    control->editIfItem(condition);
    ThenObject action = control->thenItems().first();
    action.chosenOutput = translate(QStringLiteral("Voltage_left"));
    control->editThenItem(action, true);
    action = control->thenItems().first();
    action.chosenCondition = translate(QStringLiteral("On"));
    control->editThenItem(action);
    open(QStringLiteral("/Control"));

    ASSERT_TRUE(tabTo(QStringLiteral("IfBoundA")));
    typeText(root.get(), QStringLiteral("5"));
    settle();
    const QStringList header{"ControlHome", "ControlFiles", "HeaderUsbButton", "HeaderBluetoothButton",
                             "HeaderConfigurationButton"};
    QStringList stops;
    for (int i = 0; i < 40; ++i) {
        press(Qt::Key_Tab);
        if (header.contains(focusName()))
            break;
        stops << focusName();
    }
    EXPECT_EQ(control->ifItems().first().valueA.value_or(QString()).toStdString(), "5") << "the typed value is kept";
    for (const char *stop : {"IfDelete", "ControlIfPanelAdd", "DropdownControlThenWidget", "ThenDelete", "ControlPlay"})
        EXPECT_TRUE(stops.contains(QString::fromLatin1(stop)))
            << stop << " is skipped; Tab from the field went to " << stops.join(' ').toStdString() << " then "
            << focusName().toStdString();
}

// A menu opened by keys holds the keyboard itself until an arrow takes it in:
// Down goes to its first entry, with its mark, Down again to the next one;
// Escape gives the keyboard back to the button that opened it. In English and Hebrew, on every page's menus.
TEST_F(FocusAfterChoice, ArrowsGoIntoAMenuOpenedByKeys)
{
    struct Case {
        const char *route;
        const char *opener;
    };
    const std::vector<Case> cases = {
        {"/DataLoggingView", "ToolbarView"},
        {"/DataLoggingView", "ToolbarFiles"},
        {"/Sensing", "SensingDisplayButton"},
        {"/Control", "ControlFiles"},
    };
    const auto entryWithFocus = [] {
        auto *button = qobject_cast<QAbstractButton *>(QApplication::focusWidget());
        return button && button->isVisible() ? button : nullptr;
    };
    startShell();
    settle();
    for (const char *language : {"en", "he"}) {
        landing->setLanguage(QString::fromLatin1(language));
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(language) + " " + c.opener);
            open(QString::fromLatin1(c.route));
            ASSERT_TRUE(tabTo(QString::fromLatin1(c.opener))) << "Tab never reaches " << c.opener;
            QWidget *opener = QApplication::focusWidget();
            press(Qt::Key_Space);
            ASSERT_NE(QApplication::focusWidget(), opener) << "the menu takes the keyboard";

            press(Qt::Key_Down);
            QAbstractButton *first = entryWithFocus();
            ASSERT_NE(first, nullptr) << "Down leaves the keyboard on " << focusName().toStdString();
            EXPECT_NE(first, opener);
            EXPECT_TRUE(FocusRing::keyboardFocusOn(first)) << "no mark on " << nameOf(first).toStdString();
            press(Qt::Key_Down);
            EXPECT_NE(entryWithFocus(), first) << "Down again goes on";
            EXPECT_NE(entryWithFocus(), opener);
            press(Qt::Key_Escape);
            EXPECT_EQ(QApplication::focusWidget(), opener) << "Escape gives the keyboard back to the menu's button";
        }
    }
}

// Record pressed by keys gives way to Stop, which takes the keyboard with its
// mark, so that a second Space stops the device; Stop gives way to Record the
// same way. The device answers the start and the stop with its status. In
// English and Hebrew.
TEST_F(FocusAfterChoice, RecordAndStopPassTheKeyboardToEachOther)
{
    const QString start = withCs(QStringLiteral("471422")).toLower();
    const QString stop = withCs(QStringLiteral("471433")).toLower();
    usb.onWrite = [this, start, stop](const QString &text, bool) {
        answerSoon();
        const QString frame = text.toLower();
        if (frame != start && frame != stop)
            return;
        StatusFields status;
        status.mainMode = frame == start ? QStringLiteral("01") : QStringLiteral("00");
        scheduler->after(5, [this, reply = status.frame()] { parser->pushBuffer(reply); });
    };
    startShell();
    settle();
    for (const char *language : {"en", "he"}) {
        SCOPED_TRACE(language);
        landing->setLanguage(QString::fromLatin1(language));
        open(QStringLiteral("/DataLoggingView"));
        ASSERT_TRUE(tabTo(QStringLiteral("SubToolbarRecord")));
        const struct {
            const char *takesPlace;
            QString sent;
        } steps[] = {{"SubToolbarStop", start}, {"SubToolbarRecord", stop}};
        for (const auto &step : steps) {
            SCOPED_TRACE(step.takesPlace);
            takeWritten();
            press(Qt::Key_Space);
            EXPECT_TRUE(takeWritten().contains(step.sent)) << "the press sent nothing";
            QWidget *focus = QApplication::focusWidget();
            EXPECT_EQ(focusName().toStdString(), step.takesPlace) << "the keyboard after the press";
            EXPECT_TRUE(focus && FocusRing::keyboardFocusOn(focus)) << "no mark on " << nameOf(focus).toStdString();
        }
        EXPECT_FALSE(device->deviceRecords());
    }
}

// Record pressed by keys while the device takes 300 ms to answer its start:
// meanwhile Record keeps the keyboard and shows itself busy, and a second
// Space sends nothing; once the device records, Stop takes the keyboard.
TEST_F(FocusAfterChoice, RecordPressedAgainWhileItsStartIsAwaitedSendsOneStart)
{
    const QString start = withCs(QStringLiteral("471422")).toLower();
    usb.onWrite = [this, start](const QString &text, bool) {
        if (text.toLower() != start) {
            answerSoon();
            return;
        }
        StatusFields status;
        status.mainMode = QStringLiteral("01");
        scheduler->after(300, [this, reply = status.frame()] { parser->pushBuffer(reply); });
    };
    startShell();
    settle();
    open(QStringLiteral("/DataLoggingView"));
    ASSERT_TRUE(tabTo(QStringLiteral("SubToolbarRecord")));
    takeWritten();
    const auto isStart = [&start](const QString &frame) { return frame.toLower() == start; };
    const auto isSetUp = [](const QString &frame) { return frame.mid(4, 2) == QLatin1String("11"); };

    pressKey(root.get(), Qt::Key_Space);
    for (int turn = 0; turn < 3; ++turn) {
        scheduler->advance(50);
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(device->startBelief().awaited());
    auto *record = qobject_cast<IconButtonWidget *>(QApplication::focusWidget());
    ASSERT_NE(record, nullptr) << "the keyboard went to " << focusName().toStdString();
    EXPECT_EQ(nameOf(record).toStdString(), "SubToolbarRecord");
    EXPECT_TRUE(record->isBusy()) << "nothing shows that the start is under way";
    pressKey(root.get(), Qt::Key_Space);
    settle();

    const QStringList written = takeWritten();
    EXPECT_EQ(std::count_if(written.cbegin(), written.cend(), isStart), 1) << written.join(' ').toStdString();
    EXPECT_LE(std::count_if(written.cbegin(), written.cend(), isSetUp), 1) << written.join(' ').toStdString();
    EXPECT_TRUE(device->deviceRecords());
    EXPECT_EQ(focusName().toStdString(), "SubToolbarStop") << "the keyboard after the start was taken";
    QWidget *focus = QApplication::focusWidget();
    EXPECT_TRUE(focus && FocusRing::keyboardFocusOn(focus));
}

} // namespace
} // namespace brenlow::test
