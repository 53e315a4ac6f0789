#pragma once

// The Control page's states for the tour, each set through the controller as
// the editors would, then shown by the page's own rebuild: every step waits
// until the page shows the rule's rows before it clicks or settles.

#include "TourInput.h"
#include "TourSteps.h"

#include "support/ControlRuleEdits.h"

#include "control/ControlController.h"
#include "device/DeviceController.h"
#include "control/screens/ControlPage.h"
#include "control/screens/IfWidget.h"
#include "control/screens/ThenWidget.h"
#include "control/screens/ControlRowParts.h"
#include "settings/Translations.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

namespace brenlow::tour {

namespace control_tour {

inline void emptyRule()
{
    auto &control = ControlController::to();
    control.resetIfItems();
    control.resetThenItems();
}

inline void thenRow(int index, const char *output, const char *condition, std::optional<QString> v1 = {},
                    std::optional<QString> v2 = {}, std::optional<QString> v3 = {})
{
    test::setThenRow(ControlController::to(), index, output, condition, v1, v2, v3);
}

// Two if rows and eight then rows with every kind of editor.
inline void fullRule(bool note)
{
    auto &control = ControlController::to();
    emptyRule();
    IfObject first = control.ifItems().first();
    first.chosenSensor = 54;
    control.editIfItem(first, true);
    first.chosenCondition = QStringLiteral("> / <");
    first.valueA = QStringLiteral("100");
    first.valueB = QStringLiteral("500");
    control.editIfItem(first);
    control.addIfItem();
    IfObject second = control.ifItems().last();
    second.chosenSensor = 51;
    control.editIfItem(second, true);
    second.chosenCondition = QStringLiteral(">");
    second.valueA = QStringLiteral("25");
    control.editIfItem(second);

    thenRow(0, "Display", "Animation_speed", "3", "2", "5");
    if (note)
        thenRow(1, "Sound", "Note", "13", "50");
    else
        thenRow(1, "Sound", "Sound", "1000", "5", "04");
    thenRow(2, "Voltage_right", "Toggle", "500");
    thenRow(3, "Voltage_left", "On");
    thenRow(4, "Contact_right", "Toggle", "250", "ff");
    thenRow(5, "Contact_left", "Close");
    thenRow(6, "Servo_right", "Speed_sweep", "10", "60", "00");
    thenRow(7, "Servo_left", "Angle", "45");
    if (!note) {
        // A colour (only a file brings one) in place of the animation.
        thenRow(0, "Display", "Color", "e7", "a9", "00");
    }
}

inline ControlPage *page(const QPointer<QWidget> &p) { return qobject_cast<ControlPage *>(p.data()); }

// The page shows the rule as the controller holds it now: a row for each if
// and then item, each showing its item, each shown (a row the rebuild has just
// made is shown on a later turn).
inline bool rowsShown(const QPointer<QWidget> &p)
{
    const ControlPage *cp = page(p);
    if (!cp || !cp->isVisible())
        return false;
    const auto &control = ControlController::to();
    const auto &ifItems = control.ifItems();
    const auto &thenItems = control.thenItems();
    if (cp->ifWidgets().size() != ifItems.size() || cp->thenWidgets().size() != thenItems.size())
        return false;
    for (qsizetype i = 0; i < ifItems.size(); ++i)
        if (!cp->ifWidgets()[i]->isVisible() || !(cp->ifWidgets()[i]->row() == ifItems[i]))
            return false;
    for (qsizetype i = 0; i < thenItems.size(); ++i)
        if (!cp->thenWidgets()[i]->isVisible() || !(cp->thenWidgets()[i]->row() == thenItems[i]))
            return false;
    return true;
}

// The if and then rows of the page as it is now (found again on every turn:
// the page's rebuild replaces them).
inline Scope ifRowScope(const QPointer<QWidget> &p, int index)
{
    return [p, index]() -> QWidget * {
        const ControlPage *cp = page(p);
        return cp ? cp->ifWidgets().value(index) : nullptr;
    };
}
inline Scope thenRowScope(const QPointer<QWidget> &p, int index)
{
    return [p, index]() -> QWidget * {
        const ControlPage *cp = page(p);
        return cp ? cp->thenWidgets().value(index) : nullptr;
    };
}

// Runs fn once the page shows the rule just set (counted in preparing(), so
// that the picture waits for it; the step fails when the rows never show).
inline void whenRowsShown(QWidget *p, std::function<void(const QPointer<QWidget> &)> fn = {})
{
    QPointer<QWidget> held(p);
    when(p, QStringLiteral("the rule's rows shown"), [held] { return rowsShown(held); }, [held, fn] {
        if (fn)
            fn(held);
    });
}

inline void controlEmpty(QWidget *p)
{
    emptyRule();
    whenRowsShown(p);
}
inline void controlFull(QWidget *p)
{
    fullRule(false);
    whenRowsShown(p);
}
inline void controlFullNote(QWidget *p)
{
    fullRule(true);
    whenRowsShown(p);
}

inline void controlFilesMenu(QWidget *p)
{
    emptyRule();
    whenRowsShown(p, [](const QPointer<QWidget> &held) { clickNamed(held, QStringLiteral("ControlFiles")); });
}

inline void controlOperatorPopup(QWidget *p)
{
    fullRule(false);
    whenRowsShown(p, [](const QPointer<QWidget> &held) { clickNamed(ifRowScope(held, 0), QStringLiteral("IfOperator")); });
}

inline void controlOrAndPopup(QWidget *p)
{
    fullRule(false);
    whenRowsShown(p, [](const QPointer<QWidget> &held) { clickNamed(ifRowScope(held, 1), QStringLiteral("IfOrAnd")); });
}

inline void controlDirectionPopup(QWidget *p)
{
    fullRule(true);
    thenRow(2, "Voltage_right", "Toggle", QStringLiteral("500"), QStringLiteral("00"));
    whenRowsShown(p,
                  [](const QPointer<QWidget> &held) { clickNamed(thenRowScope(held, 2), QStringLiteral("ThenDirection")); });
}

inline void controlOperatorChooser(QWidget *p)
{
    emptyRule();
    auto &control = ControlController::to();
    IfObject first = control.ifItems().first();
    first.chosenSensor = 21;
    control.editIfItem(first, true);
    thenRow(0, "Servo_left", "Speed", "40");
    whenRowsShown(p);
}

// The sensor drop-down of the first if row, clicked where it shows.
inline void controlSensorMenu(QWidget *p)
{
    emptyRule();
    whenRowsShown(p, [](const QPointer<QWidget> &held) {
        clickWhenUncovered("the sensor drop-down uncovered", [held]() -> QWidget * {
            const ControlPage *cp = page(held);
            return cp && !cp->ifWidgets().isEmpty() ? cp->ifWidgets().first()->sensorDropdown() : nullptr;
        });
    });
}

inline void controlColorDialog(QWidget *p)
{
    fullRule(false);
    whenRowsShown(p, [](const QPointer<QWidget> &held) { clickNamed(thenRowScope(held, 0), QStringLiteral("ThenColor")); });
}

// Presses the page's buttons in turn as a user does, each once the notice
// that the one before brought is up; the picture waits for the last notice.
inline void pressForNotices(QWidget *p, QList<std::pair<QString, QString>> pressesAndNotices)
{
    whenRowsShown(p, [pressesAndNotices](const QPointer<QWidget> &held) {
        auto &device = DeviceController::to();
        auto running = [&device] { return device.mainMode() == QLatin1String("02"); };
        auto offered = [held](const char *name) {
            const ControlPage *cp = page(held);
            const QWidget *button = cp ? cp->findChild<QWidget *>(QLatin1String(name)) : nullptr;
            return button && button->isEnabled();
        };
        // A rule still running from an earlier picture is stopped first.
        if (running() && waitFor("the Stop button", [&] { return offered("ControlStop"); })
            && clickNamed(held, QStringLiteral("ControlStop")))
            waitFor("the rule stopped", [&] { return !running(); });
        ControlController::to().closeNotice();
        for (const auto &[button, notice] : pressesAndNotices) {
            // Stop is offered once the device's status says that the rule runs.
            if (button == QLatin1String("ControlStop")
                && !waitFor("the rule running", [&] { return running() && offered("ControlStop"); }))
                break;
            if (!clickNamed(held, button)
                || !waitFor("the device's notice", [notice] { return ControlController::to().notice().text == notice; }))
                break;
        }
    });
}

// A rule that the device takes: the light between two bounds runs an
// animation and plays a note.
inline void playableRule()
{
    auto &control = ControlController::to();
    emptyRule();
    IfObject first = control.ifItems().first();
    first.chosenSensor = 54;
    control.editIfItem(first, true);
    first.chosenCondition = QStringLiteral("> / <");
    first.valueA = QStringLiteral("100");
    first.valueB = QStringLiteral("500");
    control.editIfItem(first);
    thenRow(0, "Display", "Animation_speed", "3", "2", "5");
    thenRow(1, "Sound", "Note", "13", "50");
}

// Play sends the rule; the device's echoes lead to its start and its answer to the notice.
inline void controlStarted(QWidget *p)
{
    playableRule();
    pressForNotices(p, {{QStringLiteral("ControlPlay"), QStringLiteral("Started")}});
}
inline void controlStopped(QWidget *p)
{
    playableRule();
    pressForNotices(p, {{QStringLiteral("ControlPlay"), QStringLiteral("Started")},
                        {QStringLiteral("ControlStop"), QStringLiteral("Stopped")}});
}
// Play with an if row that has no bounds: nothing is sent.
inline void controlError(QWidget *p)
{
    emptyRule();
    pressForNotices(p, {{QStringLiteral("ControlPlay"), QStringLiteral("Fill all data")}});
}

} // namespace control_tour

inline void appendControlTourSteps(std::vector<TourStep> &steps)
{
    using namespace control_tour;
    // (The empty page in English is the main list's "control" picture.)
    const std::vector<TourStep> control = {
        {"control-full", "/Control", "en", controlFull},
        {"control-full-note", "/Control", "en", controlFullNote},
        {"control-operator-chooser", "/Control", "en", controlOperatorChooser},
        {"control-empty-arabic", "/Control", "ar", controlEmpty},
        {"control-full-arabic", "/Control", "ar", controlFull},
        {"control-files-menu", "/Control", "en", controlFilesMenu, 600},
        {"control-operator-popup", "/Control", "en", controlOperatorPopup, 600},
        {"control-or-and-popup", "/Control", "en", controlOrAndPopup, 600},
        {"control-direction-popup", "/Control", "en", controlDirectionPopup, 600},
        {"control-sensor-menu", "/Control", "en", controlSensorMenu, 600, true},
        {"control-sensor-menu-hebrew", "/Control", "he", controlSensorMenu, 600, true},
        {"control-color-dialog", "/Control", "en", controlColorDialog, 600},
        {"control-notice-started", "/Control", "en", controlStarted, 500},
        {"control-notice-stopped", "/Control", "en", controlStopped, 500},
        {"control-notice-error", "/Control", "en", controlError, 500},
        {"control-notice-busy", "notice:busy", "en", {}, 500},
    };
    steps.insert(steps.end(), control.begin(), control.end());
}

} // namespace brenlow::tour
