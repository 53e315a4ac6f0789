#pragma once

#include <QObject>
#include <QString>

namespace brenlow {

// The name of the screen on top of the root navigator ("/" for the landing page,
// "/CodingView", "/DataLoggingView"...). The router writes it; the protocol code
// reads it where a reply is handled differently on one screen.
class Navigation : public QObject {
    Q_OBJECT
public:
    const QString &currentRoute() const { return m_currentRoute; }
    void setCurrentRoute(const QString &route)
    {
        if (route == m_currentRoute)
            return;
        m_currentRoute = route;
        emit currentRouteChanged();
    }

signals:
    void currentRouteChanged();

private:
    QString m_currentRoute = QStringLiteral("/");
};

} // namespace brenlow
