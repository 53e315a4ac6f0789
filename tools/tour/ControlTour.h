#pragma once

// The Control page's states for the tour, each set through the controller as
// the editors would, then shown by the page's own rebuild.

#include "TourInput.h"
#include "TourSteps.h"

#include "control/ControlController.h"
#include "device/DeviceController.h"
#include "control/screens/ControlPage.h"
#include "control/screens/IfWidget.h"
#include "control/screens/ThenWidget.h"
#include "control/screens/ControlRowParts.h"
#include "settings/Translations.h"

#include <QApplication>
#include <QTimer>

namespace brenlow::tour {

namespace control_tour {

inline QString t(const char *key) { return translate(QString::fromLatin1(key)); }

inline void emptyRule()
{
    auto &control = ControlController::to();
    control.resetIfItems();
    control.resetThenItems();
}

inline void thenRow(int index, const char *output, const char *condition, std::optional<QString> v1 = {},
                    std::optional<QString> v2 = {}, std::optional<QString> v3 = {})
{
    auto &control = ControlController::to();
    while (control.thenItems().size() <= index)
        control.addThenItem();
    ThenObject r = control.thenItems()[index];
    r.chosenOutput = t(output);
    control.editThenItem(r, true);
    r = control.thenItems()[index];
    r.chosenCondition = t(condition);
    control.editThenItem(r);
    r = control.thenItems()[index];
    r.value1 = v1;
    r.value2 = v2;
    r.value3 = v3;
    control.editThenItem(r);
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

inline ControlPage *page(QWidget *p) { return qobject_cast<ControlPage *>(p); }

inline void controlEmpty(QWidget *) { emptyRule(); }
inline void controlFull(QWidget *) { fullRule(false); }
inline void controlFullNote(QWidget *) { fullRule(true); }

// Runs fn once the page has rebuilt from the rule.
inline void later(QWidget *p, std::function<void(ControlPage *)> fn)
{
    QTimer::singleShot(100, p, [p, fn] {
        if (auto *cp = page(p))
            fn(cp);
    });
}

inline void controlFilesMenu(QWidget *p)
{
    emptyRule();
    later(p, [](ControlPage *cp) { clickNamed(cp, QStringLiteral("ControlFiles")); });
}

inline void controlOperatorPopup(QWidget *p)
{
    fullRule(false);
    later(p, [](ControlPage *cp) {
        if (!cp->ifWidgets().isEmpty())
            clickNamed(cp->ifWidgets().first(), QStringLiteral("IfOperator"));
    });
}

inline void controlOrAndPopup(QWidget *p)
{
    fullRule(false);
    later(p, [](ControlPage *cp) {
        if (cp->ifWidgets().size() > 1)
            clickNamed(cp->ifWidgets()[1], QStringLiteral("IfOrAnd"));
    });
}

inline void controlDirectionPopup(QWidget *p)
{
    fullRule(true);
    thenRow(2, "Voltage_right", "Toggle", QStringLiteral("500"), QStringLiteral("00"));
    later(p, [](ControlPage *cp) {
        if (cp->thenWidgets().size() > 2)
            clickNamed(cp->thenWidgets()[2], QStringLiteral("ThenDirection"));
    });
}

inline void controlOperatorChooser(QWidget *)
{
    emptyRule();
    auto &control = ControlController::to();
    IfObject first = control.ifItems().first();
    first.chosenSensor = 21;
    control.editIfItem(first, true);
    thenRow(0, "Servo_left", "Speed", "40");
}

inline void controlSensorMenu(QWidget *p)
{
    emptyRule();
    later(p, [](ControlPage *cp) {
        if (!cp->ifWidgets().isEmpty())
            clickAt(cp->ifWidgets().first()->sensorDropdown(), test::centreOf(cp->ifWidgets().first()->sensorDropdown()));
    });
}

inline void controlColorDialog(QWidget *p)
{
    fullRule(false);
    later(p, [](ControlPage *cp) {
        if (!cp->thenWidgets().isEmpty())
            clickNamed(cp->thenWidgets().first(), QStringLiteral("ThenColor"));
    });
}

// Presses the page's buttons in turn as a user does, each once the notice
// that the one before brought is up; the picture waits for the last notice.
inline void pressForNotices(QWidget *p, QList<std::pair<QString, QString>> pressesAndNotices)
{
    ++preparing();
    later(p, [pressesAndNotices](ControlPage *cp) {
        auto &device = DeviceController::to();
        auto running = [&device] { return device.mainMode() == QLatin1String("02"); };
        // A rule still running from an earlier picture is stopped first.
        if (running() && waitFor("the Stop button", [cp] {
                const QWidget *stop = cp->findChild<QWidget *>(QStringLiteral("ControlStop"));
                return stop && stop->isEnabled();
            }) && clickNamed(cp, QStringLiteral("ControlStop")))
            waitFor("the rule stopped", [&] { return !running(); });
        ControlController::to().closeNotice();
        for (const auto &[button, notice] : pressesAndNotices) {
            // Stop is offered once the device's status says that the rule runs.
            if (button == QLatin1String("ControlStop") && !waitFor("the rule running", [&] {
                    const QWidget *stop = cp->findChild<QWidget *>(QStringLiteral("ControlStop"));
                    return running() && stop && stop->isEnabled();
                }))
                break;
            if (!clickNamed(cp, button)
                || !waitFor("the device's notice", [notice] { return ControlController::to().notice().text == notice; }))
                break;
        }
        --preparing();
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
