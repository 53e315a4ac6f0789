#pragma once

#include "Announcer.h"

#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace brenlow {

class Announcer;
class MessageBar;
class NoticeBar;
class Router;

// The root view's contents: the theme, the wheel rule of value controls
// (WheelGuard.h), the router with its home page, the notice bar over every
// page, and the window's message bar, which shows the lasting messages of the
// modes (a wait that ended without its answer, an upload that the link cut off)
// over whatever page is in sight.
// The router is registered, so the modes' screens find it by type.
class Shell {
public:
    // Puts the modes' pages on the router; the composition root supplies it,
    // so the shell includes no mode's screens.
    using RouteInstaller = std::function<void(Router &)>;

    // announcer: null for the accessibility alert of the platform.
    Shell(QWidget *rootView, const RouteInstaller &modeRoutes, std::unique_ptr<Announcer> announcer = nullptr);
    ~Shell();

    Router &router() const { return *m_router; }
    NoticeBar *noticeBar() const { return m_noticeBar; }
    MessageBar *messageBar() const { return m_messageBar; }

    // The home page ("/", a plain page until the landing page exists). After
    // its first frame the start step runs with the system locale.
    QWidget *showHome(const QString &systemLocaleName);

private:
    Router *m_router;
    NoticeBar *m_noticeBar = nullptr;
    MessageBar *m_messageBar = nullptr;
};

} // namespace brenlow
