#pragma once

#include <QObject>
#include <QString>

namespace brenlow {

// The route names of the screens that code outside the router compares with.
namespace Route {
inline constexpr QLatin1String kHome("/");
inline constexpr QLatin1String kDataLogging("/DataLoggingView");
inline constexpr QLatin1String kCoding("/CodingView");
} // namespace Route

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
    QString m_currentRoute = Route::kHome;
};

} // namespace brenlow
