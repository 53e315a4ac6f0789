#pragma once

#include "shell/widgets/FilesMenuPopup.h"

#include <QObject>

class QAbstractButton;
class QWidget;

namespace brenlow {

class ArtController;
class CustomPointedPopup2;

// The art screen's Files menu: "Share" and "Local" save and open of project
// files, GIF export and import, and the lesson plans. The saves and the lesson
// plans close it first; the opens, the export and the import close it through
// the MyApp::eventHandler broadcast of their file actions, so a cancelled export
// leaves it open. Closing removes only its own subscription.
class ArtFilesMenu : public QObject {
    Q_OBJECT
public:
    explicit ArtFilesMenu(ArtController &art, QObject *parent = nullptr);
    ~ArtFilesMenu() override;

    void open(QWidget *anchor);
    void close();
    bool isOpen() const;
    CustomPointedPopup2 *popup() const;
    // The menu's entries while it is open (null otherwise).
    QAbstractButton *button(const QString &objectName) const;

    void shareSave();
    void shareOpen();
    void saveLocal();
    void openLocal();
    void exportAnimation();
    void importAnimation();
    void openLessonPlans();

private:
    ArtController &m_art;
    FilesMenuPopup m_menu;
};

} // namespace brenlow
