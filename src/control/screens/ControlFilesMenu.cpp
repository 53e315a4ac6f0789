/*
 * Builds the Control screen's Files menu and carries out its entries. open() gives the popup three
 * sections whose callbacks lead back to the methods here, and these close the popup before the
 * file action starts, so the menu is not left open behind a dialog.
 */
#include "ControlFilesMenu.h"

#include "control/ControlFile.h"

namespace brenlow {

namespace {

// On the Files button's end side, its pointer on the start side.
FilesMenuLook look()
{
    FilesMenuLook look;
    look.offset = QPointF(120, 0);
    look.height = 250;
    look.headingIcon = QStringLiteral("assets/svg/DataLogging/general/laptop.svg");
    look.blanksBeforeHeading = true;
    look.lineColor = QStringLiteral("#D6D6D6");
    return look;
}

} // namespace

ControlFilesMenu::ControlFilesMenu(std::function<void()> showLessonPlan, QObject *parent)
    : QObject(parent), m_showLessonPlan(std::move(showLessonPlan)), m_menu(look())
{
}

ControlFilesMenu::~ControlFilesMenu() = default;

bool ControlFilesMenu::isOpen() const { return m_menu.isOpen(); }

QAbstractButton *ControlFilesMenu::button(const QString &objectName) const { return m_menu.button(objectName); }

// The callbacks hold a bare pointer to this object, so the popup must not outlive it. Whether
// lesson plans are allowed is asked at each opening, and a change shows the next time the menu
// opens.
void ControlFilesMenu::open(QWidget *anchor)
{
    // The entries' accessible names say their group too ("Share Save").
    m_menu.open(anchor, QStringLiteral("ControlFilesMenu"),
                {saveOpenSection(QStringLiteral("Share"), QStringLiteral("ControlMenuShare"), [this] { shareSave(); },
                                 [this] { shareOpen(); }, 180, true),
                 saveOpenSection(QStringLiteral("Local"), QStringLiteral("ControlMenuLocal"), [this] { localSave(); },
                                 [this] { localOpen(); }, 220, true),
                 lessonPlansSection(QStringLiteral("ControlMenuLessonPlans"), lessonPlansAllowed(),
                                    [this] { openLessonPlan(); })});
}

void ControlFilesMenu::close() { m_menu.close(); }

void ControlFilesMenu::shareSave()
{
    close();
    ControlFile::shareSave();
}

void ControlFilesMenu::shareOpen()
{
    close();
    ControlFile::shareOpen();
}

void ControlFilesMenu::localSave()
{
    close();
    ControlFile::localSave();
}

void ControlFilesMenu::localOpen()
{
    close();
    ControlFile::localOpen();
}

void ControlFilesMenu::openLessonPlan()
{
    close();
    // The choice is offered even when no callback is set; the callback runs only after
    // openLessonPlan() returned true.
    if (ControlFile::openLessonPlan() && m_showLessonPlan)
        m_showLessonPlan();
}

} // namespace brenlow
