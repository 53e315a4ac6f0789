/*
 * Builds the Files menu of the art page and connects its entries to the save, open, export, import
 * and lesson plan actions. The menu member does the showing; the actions hand the art controller
 * to ArtFiles, or go to the router for lesson plans.
 */
#include "ArtFilesMenu.h"

#include "art/ArtController.h"
#include "art/ArtFiles.h"
#include "core/Registry.h"
#include "settings/files/FileRepository.h"
#include "shell/Router.h"
#include "shell/pdf/LessonPlanOpener.h"

namespace brenlow {

namespace {

// In the usual place of the modes' Files menus: right of the button, its
// pointer under it, below the row of page actions, none of which it covers.
FilesMenuLook look()
{
    FilesMenuLook look;
    look.height = 0;
    look.blanksBeforeHeading = true;
    look.fullWidthEntries = true;
    return look;
}

} // namespace

ArtFilesMenu::ArtFilesMenu(ArtController &art, QObject *parent) : QObject(parent), m_art(art), m_menu(look()) {}

ArtFilesMenu::~ArtFilesMenu() = default;

CustomPointedPopup2 *ArtFilesMenu::popup() const { return m_menu.popup(); }

bool ArtFilesMenu::isOpen() const { return m_menu.isOpen(); }

QAbstractButton *ArtFilesMenu::button(const QString &objectName) const { return m_menu.button(objectName); }

void ArtFilesMenu::open(QWidget *anchor)
{
    // Makes a section without a heading that holds a single entry, used for export and import.
    auto single = [](const QString &name, const QString &icon, const QString &key, std::function<void()> action) {
        return FilesMenuSection{{}, {{name, {}, icon, key, true, std::move(action)}}, 0};
    };
    // The sections are put together at each opening, so lessonPlansAllowed() is asked anew every
    // time. The actions capture this object, which also owns the menu.
    m_menu.open(anchor, QStringLiteral("ArtFilesMenu"),
                {saveOpenSection(QStringLiteral("Share"), QStringLiteral("ArtMenuShare"), [this] { shareSave(); },
                                 [this] { shareOpen(); }, 0),
                 saveOpenSection(QStringLiteral("Local"), QStringLiteral("ArtMenuLocal"), [this] { saveLocal(); },
                                 [this] { openLocal(); }, 0),
                 single(QStringLiteral("ArtMenuExport"), QStringLiteral("assets/svg/Art/export.svg"),
                        QStringLiteral("Export_animation"), [this] { exportAnimation(); }),
                 single(QStringLiteral("ArtMenuImport"), QStringLiteral("assets/svg/Art/import.svg"),
                        QStringLiteral("Import_animation"), [this] { importAnimation(); }),
                 lessonPlansSection(QStringLiteral("ArtMenuLessonPlans"), lessonPlansAllowed(),
                                    [this] { openLessonPlans(); })});
}

void ArtFilesMenu::close() { m_menu.close(); }

// The two save actions and the lesson plans close the menu before they start; opening, export and
// import leave that step out here.
void ArtFilesMenu::shareSave()
{
    close();
    ArtFiles::shareSaveAnimation(m_art);
}

void ArtFilesMenu::shareOpen() { ArtFiles::shareOpenAnimation(m_art); }

void ArtFilesMenu::saveLocal()
{
    close();
    ArtFiles::saveLocalAnimation(m_art);
}

void ArtFilesMenu::openLocal() { ArtFiles::openLocalAnimation(m_art); }
void ArtFilesMenu::exportAnimation() { ArtFiles::exportAnimation(m_art); }
void ArtFilesMenu::importAnimation() { ArtFiles::importAnimation(m_art); }

void ArtFilesMenu::openLessonPlans()
{
    // The menu closes even when no router is registered, in which case nothing else happens.
    close();
    // The path is given as a function of the language, so the opener supplies the language and
    // this menu need not know it.
    if (auto *router = Registry::find<Router>())
        openLessonPlan(*router, [](const QString &language) { return FileRepositoryPaths::animatorLessonPlans(language); });
}

} // namespace brenlow
