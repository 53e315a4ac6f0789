#pragma once

#include "host/HostApi.h"

#include <QStringList>

#include <functional>
#include <memory>

class QWidget;

namespace brenlow {

class Registry;
class Shell;

// One run of the application: the registry with its controllers, the scheduler
// and the root view that the host embeds.
class Application {
public:
    // The arguments are accepted and not used. registerCore fills the registry
    // (after the scheduler and the asset bundle in dataDir).
    Application(const QStringList &arguments, const BrenlowWindowApi *windowApi, const QString &dataDir,
                const std::function<void()> &registerCore);
    ~Application();

    QWidget *rootView() const { return m_rootView.get(); }

private:
    const BrenlowWindowApi *m_windowApi;
    std::unique_ptr<Registry> m_registry;
    std::unique_ptr<QWidget> m_rootView;
    std::unique_ptr<Shell> m_shell;
};

} // namespace brenlow
