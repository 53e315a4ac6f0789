#include "Shell.h"

#include "Announcer.h"
#include "Page.h"
#include "Router.h"
#include "ShellServices.h"
#include "landing/LandingView.h"
#include "pdf/PdfView.h"
#include "service/ServiceRoutes.h"
#include "start/LandingStart.h"
#include "widgets/ButtonKeys.h"
#include "widgets/FocusKeeper.h"
#include "widgets/FocusRing.h"
#include "widgets/MessageBar.h"
#include "widgets/NoticeBar.h"
#include "widgets/WheelGuard.h"

#include "art/ArtController.h"
#include "coding/CodingController.h"
#include "composer/ComposerController.h"
#include "control/ControlController.h"
#include "datalogging/model/DataLoggingController.h"
#include "core/Navigation.h"
#include "core/Registry.h"
#include "core/Scheduler.h"
#include "device/DeviceController.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace brenlow {

namespace {

// Runs fn once, on the turn after the watched widget's first paint.
class FirstFrame : public QObject {
public:
    FirstFrame(QWidget *widget, std::function<void()> fn) : QObject(widget), m_fn(std::move(fn))
    {
        widget->installEventFilter(this);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && m_fn) {
            watched->removeEventFilter(this);
            auto fn = std::move(m_fn);
            m_fn = nullptr;
            if (auto *scheduler = Registry::find<Scheduler>())
                scheduler->after(0, std::move(fn));
        }
        return false;
    }

private:
    std::function<void()> m_fn;
};

} // namespace

Shell::Shell(QWidget *rootView, const RouteInstaller &modeRoutes, std::unique_ptr<Announcer> announcer)
{
    // First, so that it sees a key last: every other watcher of the
    // application's keys (the focus ring's) sees the Return it takes.
    ButtonKeys::followApplication();
    applyTheme(rootView);
    installWheelGuard();
    FocusRing::followApplication();
    FocusKeeper::followApplication();
    if (!announcer)
        announcer = std::make_unique<AccessibleAlertAnnouncer>(rootView);
    auto &navigation = Registry::find<Navigation>() ? Registry::get<Navigation>() : Registry::create<Navigation>();
    m_router = &Registry::put(std::make_unique<Router>(rootView, navigation, std::move(announcer)));
    Router *router = m_router;
    router->setRoute(QStringLiteral("/Pdf"), [router] { return new PdfView([router] { router->maybePop(); }); });
    installServiceRoutes(*router);
    if (modeRoutes)
        modeRoutes(*router);
    if (auto *control = Registry::find<ControlController>())
        m_noticeBar = new NoticeBar(*control, rootView);
    m_messageBar = new MessageBar(rootView);
    m_messageBar->setObjectName(QStringLiteral("WindowMessageBar"));
    m_messageBar->setProperty("brenlowOverlay", true);
    // Said on whatever page is shown, the coding page's block editor included.
    m_messageBar->standOverForeignWindows();
    // Where the page in sight puts its own messages when its bottom is taken.
    m_messageBar->setFreeArea([router, rootView] {
        QWidget *page = router->top();
        const auto *own = page ? page->findChild<MessageBar *>() : nullptr;
        const QRect area = own ? own->freeArea() : QRect();
        return area.isEmpty() ? QRect() : area.translated(page->mapTo(rootView, QPoint(0, 0)));
    });
    if (auto *dataLogging = Registry::find<DataLoggingController>()) {
        MessageBar *bar = m_messageBar;
        QObject::connect(dataLogging, &DataLoggingController::messageRequested, bar,
                         [bar](const QString &text, double, MessageKind kind) {
                             if (kind == MessageKind::Lasting)
                                 bar->showLastingMessage(text);
                         });
        QObject::connect(dataLogging, &DataLoggingController::messageWithdrawn, bar, &MessageBar::withdraw);
    }
    // What a mode says of work that did not happen (a transfer cut off, refused
    // or unanswered, blocks that never came), wherever the user is by then.
    const auto say = [bar = m_messageBar](const QString &text) { bar->showLastingMessage(text); };
    if (auto *coding = Registry::find<CodingController>())
        QObject::connect(coding, &CodingController::windowMessage, m_messageBar, say);
    if (auto *art = Registry::find<ArtController>())
        QObject::connect(art, &ArtController::windowMessage, m_messageBar, say);
    if (auto *composer = Registry::find<ComposerController>())
        QObject::connect(composer, &ComposerController::windowMessage, m_messageBar, say);
    // What a link says of a connection that did not come about.
    if (auto *device = Registry::find<DeviceController>()) {
        QObject::connect(device, &DeviceController::windowMessage, m_messageBar, say);
        QObject::connect(device, &DeviceController::windowMessageWithdrawn, m_messageBar, &MessageBar::withdraw);
    }
}

Shell::~Shell() = default;

QWidget *Shell::showHome(const QString &systemLocaleName)
{
    m_router->setRoute(QStringLiteral("/ScienceNavigationView"), [] { return LandingView::scienceNavigationView(); });
    m_router->setRoute(QStringLiteral("/EngineeringNavigationView"),
                       [] { return LandingView::engineeringNavigationView(); });
    m_router->setRoute(QStringLiteral("/ArtNavigationView"), [] { return LandingView::artNavigationView(); });
    auto *home = new LandingView;
    new FirstFrame(home, [systemLocaleName] { LandingStart::run(systemLocaleName); });
    m_router->setHome(home);
    return home;
}

} // namespace brenlow
