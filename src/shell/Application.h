#pragma once

#include <QStringList>

#include <functional>
#include <memory>

class QWidget;

namespace brenlow {

class Router;
class Shell;
class WindowControl;

// The screens of one run of the application, on top of the core that the
// composition root has built into the active registry: the root view that the
// host embeds.
class Application {
public:
    // Makes the window that the window-ready step drives, given the root view.
    using WindowFactory = std::function<std::unique_ptr<WindowControl>(QWidget *rootView)>;

    // The arguments are accepted and not used. Without a window factory the
    // window-ready step drives the root view's own top-level widget.
    // modeRoutes: the modes' pages, which the shell puts on its router.
    Application(const QStringList &arguments, WindowFactory window, std::function<void(Router &)> modeRoutes);
    ~Application();

    QWidget *rootView() const { return m_rootView.get(); }

private:
    std::unique_ptr<QWidget> m_rootView;
    std::unique_ptr<Shell> m_shell;
};

} // namespace brenlow
