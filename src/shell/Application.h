#pragma once

#include "host/HostApi.h"

#include <QStringList>

#include <memory>

class QWidget;

namespace brenlow {

// The screens of one run of the application, on top of the core that the
// composition root has built into the active registry: the root view that the
// host embeds.
class Application {
public:
    // The arguments are accepted and not used.
    Application(const QStringList &arguments, const BrenlowWindowApi *windowApi);
    ~Application();

    QWidget *rootView() const { return m_rootView.get(); }

private:
    const BrenlowWindowApi *m_windowApi;
    std::unique_ptr<QWidget> m_rootView;
};

} // namespace brenlow
