#pragma once

#include "shell/widgets/FilesMenuPopup.h"

#include <QObject>

#include <functional>

class QAbstractButton;
class QWidget;

namespace brenlow {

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
    // The open menu's popup (null while closed).
    CustomPointedPopup2 *popup() const { return m_menu.popup(); }

    void shareSave();
    void shareOpen();
    void localSave();
    void localOpen();
    void openLessonPlan();

private:
    std::function<void()> m_showLessonPlan;
    FilesMenuPopup m_menu;
};

} // namespace brenlow
