/*
 * Builds the root view and the shell on it, shows the home page with the system's locale name, and
 * leaves the window-ready step to the event loop.
 */
#include "Application.h"

#include "Shell.h"
#include "WindowControl.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTimer>
#include <QWidget>

namespace brenlow {

Application::Application(const QStringList &, WindowFactory window, std::function<void(Router &)> modeRoutes)
{
    m_rootView = std::make_unique<QWidget>();
    m_rootView->setObjectName(QStringLiteral("RootView"));
    m_shell = std::make_unique<Shell>(m_rootView.get(), modeRoutes);
    m_shell->showHome(QLocale::system().name());
    // The window-ready step, once the host has embedded the view.
    QTimer::singleShot(0, m_rootView.get(), [view = m_rootView.get(), window = std::move(window)] {
        std::unique_ptr<WindowControl> control =
            window ? window(view) : std::make_unique<WidgetWindowControl>(view->window());
        runWindowReadyStep(*control, QCoreApplication::applicationVersion());
    });
}

Application::~Application()
{
    // Reset by hand, as member order would destroy the shell first. With the view gone, a
    // window-ready step still pending no longer runs.
    m_rootView.reset();
    m_shell.reset();
}

} // namespace brenlow
