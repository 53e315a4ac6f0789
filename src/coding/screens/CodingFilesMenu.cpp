/*
 * Opens a popup of save, open and lesson-plan entries and starts the chosen action once that popup
 * has been told to close. open() keeps the form it is given, and the entries read it only when
 * they are pressed. Each entry's handler closes the menu, gets a request from CodingFiles, asks
 * the user for a file and hands the answer back to CodingFiles to finish. The controller's
 * open-menu flag is set through the callback given to the popup and cleared by the dismiss
 * callback.
 */
#include "CodingFilesMenu.h"

#include "coding/CodingController.h"
#include "core/Registry.h"
#include "shell/Router.h"

#include <QWidget>

namespace brenlow {

namespace {

// The save and open steps go on after the menu has closed.
QCoro::Task<> runSave(CodingFiles::Form form, CodingFiles::Place place)
{
    // form and place are taken by value, so they stay valid in the coroutine after save() has
    // returned. Without a job nothing is asked.
    const auto job = co_await CodingFiles::prepareSave(form, place);
    if (!job)
        co_return;
    CodingFiles::finishSave(*job, CodingFiles::askSave(job->request));
}

} // namespace

// The menu in its usual place: right of the Files button, pointing left at it,
// below the row of page actions.
CodingFilesMenu::CodingFilesMenu(QObject *parent) : QObject(parent), m_menu(FilesMenuLook{})
{
    // Every close clears the page's open-menu flag.
    m_menu.setOnDismiss([] {
        if (auto *coding = Registry::find<CodingController>())
            coding->setIsMenuOpened(false);
    });
}

CodingFilesMenu::~CodingFilesMenu() = default;

bool CodingFilesMenu::isOpen() const { return m_menu.isOpen(); }

QAbstractButton *CodingFilesMenu::button(const QString &objectName) const { return m_menu.button(objectName); }

void CodingFilesMenu::open(QWidget *anchor, CodingFiles::Form form)
{
    using CodingFiles::Place;
    // A second call while the menu is open must not change m_form, since the entries already shown
    // read it when pressed.
    if (isOpen() || !anchor)
        return;
    m_form = form;
    const bool opened = m_menu.open(
        anchor, QStringLiteral("CodingFilesMenu"),
        {saveOpenSection(QStringLiteral("Share"), QStringLiteral("CodingMenuShare"), [this] { save(Place::Share); },
                         [this] { openFile(Place::Share); }, 180),
         saveOpenSection(QStringLiteral("Local"), QStringLiteral("CodingMenuLocal"), [this] { save(Place::Local); },
                         [this] { openFile(Place::Local); }, 180),
         lessonPlansSection(QStringLiteral("CodingMenuLessonPlans"), lessonPlansAllowed(),
                            [this] { openLessonPlan(); })},
        [this](QWidget *content) {
            // This reads m_form, which is why open() assigns the form before it opens the popup.
            content->setProperty("form", m_form == CodingFiles::Form::Python ? QStringLiteral("python")
                                                                             : QStringLiteral("blocks"));
            if (auto *coding = Registry::find<CodingController>())
                coding->setIsMenuOpened(true);
        });
    if (!opened)
        return;
    // The subscription is handed over only after a successful opening; a refused one returns above
    // and leaves the controller's wait as it was.
    if (auto *coding = Registry::find<CodingController>())
        coding->setMenuWait(m_menu.subscription());
}

void CodingFilesMenu::close() { m_menu.close(); }

void CodingFilesMenu::save(CodingFiles::Place place)
{
    const CodingFiles::Form form = m_form;
    close();
    // The returned task is dropped: a QCoro task starts at once and runs on without its handle,
    // with its own copy of the form.
    runSave(form, place);
}

void CodingFilesMenu::openFile(CodingFiles::Place place)
{
    const CodingFiles::Form form = m_form;
    close();
    const auto request = CodingFiles::openRequest(form, place);
    if (!request)
        return;
    CodingFiles::finishOpen(form, place, CodingFiles::askOpen(*request));
}

void CodingFilesMenu::openLessonPlan()
{
    close();
    const auto request = CodingFiles::lessonPlanRequest();
    if (!request)
        return;
    // onClosed is run in either case: the router takes it along with the page, and without a
    // router it is called at once, so the finishing step is not left waiting.
    CodingFiles::finishLessonPlan(CodingFiles::askOpen(*request), [](std::function<void()> onClosed) {
        if (auto *router = Registry::find<Router>())
            router->push(QStringLiteral("/Pdf"), std::move(onClosed));
        else
            onClosed();
    });
}

} // namespace brenlow
