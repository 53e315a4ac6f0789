#include "Application.h"

#include "core/QtScheduler.h"
#include "core/Registry.h"

#include <QVBoxLayout>
#include <QWidget>

namespace brenlow {

Application::Application(const QStringList &, const BrenlowWindowApi *windowApi)
    : m_windowApi(windowApi), m_registry(std::make_unique<Registry>())
{
    Registry::put<Scheduler>(std::make_unique<QtScheduler>());
    m_rootView = std::make_unique<QWidget>();
    m_rootView->setObjectName(QStringLiteral("RootView"));
}

Application::~Application()
{
    m_rootView.reset();
    m_registry.reset();
}

} // namespace brenlow
