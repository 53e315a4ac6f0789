#pragma once

#include "coding/CodingFiles.h"
#include "shell/widgets/FilesMenuPopup.h"

#include <QObject>

class QAbstractButton;
class QWidget;

namespace brenlow {

// The coding page's Files menu: "Share" and "Local" save and open, in the
// block or the Python form that the page's layout gives, and the lesson
// plans. Shown over the page's picture; any MyApp::eventHandler broadcast
// closes it, and every close clears CodingController::isMenuOpened. Closing
// removes only its own subscription.
class CodingFilesMenu : public QObject {
    Q_OBJECT
public:
    explicit CodingFilesMenu(QObject *parent = nullptr);
    ~CodingFilesMenu() override;

    // form: the page's form at the time of opening.
    void open(QWidget *anchor, CodingFiles::Form form);
    void close();
    bool isOpen() const;
    CodingFiles::Form form() const { return m_form; }
    // The menu's entries while it is open (null otherwise).
    QAbstractButton *button(const QString &objectName) const;

    // The entries' actions; each closes the menu first.
    void save(CodingFiles::Place place);
    void openFile(CodingFiles::Place place);
    void openLessonPlan();

private:
    FilesMenuPopup m_menu;
    CodingFiles::Form m_form = CodingFiles::Form::Blocks;
};

} // namespace brenlow
