#pragma once

#include "core/Event.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QAbstractButton;
class QWidget;

namespace brenlow {

class CustomPointedPopup2;

// The Control screen's Files menu, a pointed popup at the Files button: "Share"
// and "Local" save and open, then "Lesson_Plans". Each entry closes the menu and
// then runs its control-file action; the registered FilePicker shows the
// dialogs. While shown it closes on any MyApp::eventHandler broadcast and on
// Escape.
class ControlFilesMenu : public QObject {
    Q_OBJECT
public:
    // showLessonPlan is called once a lesson plan was chosen (the page then
    // shows it if it is still on screen).
    ControlFilesMenu(std::function<void()> showLessonPlan, QObject *parent = nullptr);
    ~ControlFilesMenu() override;

    void open(QWidget *anchor);
    void close();
    bool isOpen() const;
    QAbstractButton *button(const QString &objectName) const;

    void shareSave();
    void shareOpen();
    void localSave();
    void localOpen();
    void openLessonPlan();

private:
    QWidget *buildContent();

    std::function<void()> m_showLessonPlan;
    QPointer<CustomPointedPopup2> m_popup;
    QPointer<QWidget> m_content;
    Event<>::Subscription m_subscription;
};

} // namespace brenlow
