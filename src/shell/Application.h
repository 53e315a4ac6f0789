#pragma once

#include "host/HostApi.h"

#include <QStringList>

#include <memory>

class QWidget;

namespace brenlow {

class Registry;
class Scheduler;

// One run of the application: the registry with its controllers, the scheduler
// and the root view that the host embeds.
class Application {
public:
    // The arguments are accepted and not used.
    Application(const QStringList &arguments, const BrenlowWindowApi *windowApi);
    ~Application();

    QWidget *rootView() const { return m_rootView.get(); }

private:
    const BrenlowWindowApi *m_windowApi;
    std::unique_ptr<Registry> m_registry;
    std::unique_ptr<QWidget> m_rootView;
};

} // namespace brenlow
