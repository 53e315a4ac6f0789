#include "Application.h"

#include <QVBoxLayout>
#include <QWidget>

namespace brenlow {

Application::Application(const QStringList &, const BrenlowWindowApi *windowApi)
    : m_windowApi(windowApi)
{
    m_rootView = std::make_unique<QWidget>();
    m_rootView->setObjectName(QStringLiteral("RootView"));
}

Application::~Application() = default;

} // namespace brenlow
