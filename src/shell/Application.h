#pragma once

#include <QStringList>

#include <functional>
#include <memory>

class QWidget;

namespace brenlow {

class Registry;
class Shell;
class WindowControl;

// One run of the application: the registry with its controllers, the scheduler
// and the root view that the host embeds.
class Application {
public:
    // Makes the window that the window-ready step drives, given the root view.
    using WindowFactory = std::function<std::unique_ptr<WindowControl>(QWidget *rootView)>;

    // The arguments are accepted and not used. registerCore fills the registry
    // (after the scheduler and the asset bundle in dataDir). Without a window
    // factory the step drives the root view's own top-level widget.
    Application(const QStringList &arguments, WindowFactory window, const QString &dataDir,
                const std::function<void()> &registerCore);
    ~Application();

    QWidget *rootView() const { return m_rootView.get(); }

private:
    std::unique_ptr<Registry> m_registry;
    std::unique_ptr<QWidget> m_rootView;
    std::unique_ptr<Shell> m_shell;
};

} // namespace brenlow
