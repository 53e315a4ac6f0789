#pragma once

#include "shell/widgets/FilesMenuPopup.h"

#include <QObject>

class QAbstractButton;
class QWidget;

namespace brenlow {

class ComposerController;

// The composer's Files menu: "Share" and "Local" save and open, and the lesson
// plans. While shown it closes on any MyApp::eventHandler broadcast; closing
// removes only its own subscription.
class ComposerFilesMenu : public QObject {
    Q_OBJECT
public:
    explicit ComposerFilesMenu(ComposerController &composer, QObject *parent = nullptr);
    ~ComposerFilesMenu() override;

    void open(QWidget *anchor);
    void close();
    bool isOpen() const;
    // The menu's entries while it is open (null otherwise).
    QAbstractButton *button(const QString &objectName) const;

    void shareSave();
    void shareOpen();
    void saveLocal();
    void openLocal();
    void openLessonPlans();

private:
    ComposerController &m_composer;
    FilesMenuPopup m_menu;
};

} // namespace brenlow
