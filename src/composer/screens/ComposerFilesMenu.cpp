/*
 * Builds the composer's Files menu and carries out its entries on the composer it was given.
 * open() binds each entry to one of the methods below, which hand the work to ComposerFiles or to
 * the lesson plan opener. The methods differ in when the menu closes: after the call for sharing,
 * before it for a local save and for the lesson plans.
 */
#include "ComposerFilesMenu.h"

#include "composer/ComposerController.h"
#include "composer/ComposerFiles.h"
#include "core/Registry.h"
#include "settings/files/FileRepository.h"
#include "shell/Router.h"
#include "shell/pdf/LessonPlanOpener.h"

namespace brenlow {

// The menu in its usual place: right of the Menu button, its pointer on the
// left under the button, below the row of page actions.
ComposerFilesMenu::ComposerFilesMenu(ComposerController &composer, QObject *parent)
    : QObject(parent), m_composer(composer), m_menu(FilesMenuLook{})
{
}

ComposerFilesMenu::~ComposerFilesMenu() = default;

bool ComposerFilesMenu::isOpen() const { return m_menu.isOpen(); }

QAbstractButton *ComposerFilesMenu::button(const QString &objectName) const { return m_menu.button(objectName); }

// The sections are built anew at each opening, so lessonPlansAllowed() is asked every time. The
// entries capture this and reach m_composer by reference, so the composer must outlive the menu.
void ComposerFilesMenu::open(QWidget *anchor)
{
    m_menu.open(anchor, QStringLiteral("ComposerFilesMenu"),
                {saveOpenSection(QStringLiteral("Share"), QStringLiteral("ComposerMenuShare"), [this] { shareSave(); },
                                 [this] { shareOpen(); }, 180),
                 saveOpenSection(QStringLiteral("Local"), QStringLiteral("ComposerMenuLocal"), [this] { saveLocal(); },
                                 [this] { openLocal(); }, 220),
                 lessonPlansSection(QStringLiteral("ComposerMenuLessonPlans"), lessonPlansAllowed(),
                                    [this] { openLessonPlans(); })});
}

void ComposerFilesMenu::close() { m_menu.close(); }

void ComposerFilesMenu::shareSave()
{
    ComposerFiles::shareSave(m_composer);
    close();
}

void ComposerFilesMenu::shareOpen()
{
    ComposerFiles::shareOpen(m_composer);
    close();
}

// Unlike the share actions, this takes the menu down before the save begins.
void ComposerFilesMenu::saveLocal()
{
    close();
    ComposerFiles::saveLocalComposer(m_composer);
}

void ComposerFilesMenu::openLocal()
{
    // The open broadcasts MyApp::eventHandler as it starts, which closes the menu.
    ComposerFiles::openLocalComposer(m_composer);
}

void ComposerFilesMenu::openLessonPlans()
{
    close();
    // Without a registered router the entry only closes the menu. The function passed on supplies
    // the lesson plans' path for a given language.
    if (auto *router = Registry::find<Router>())
        openLessonPlan(*router, [](const QString &language) { return FileRepositoryPaths::composerLessonPlans(language); });
}

} // namespace brenlow
