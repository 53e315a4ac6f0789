/*
 * An application-wide event filter follows an overlay's surroundings and asks for a new placement
 * when something there moves or changes. The overlay's own show and hide turn the filter on and
 * off, and contentsMoved feeds the same path with an event type of its own.
 */
#include "PlaceKeeper.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace brenlow {

namespace {
QEvent::Type contentsMovedEvent()
{
    // Kept in a static because each registration returns a new number, and the sender and the
    // filter must compare the same one.
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}
} // namespace

void PlaceKeeper::contentsMoved(QWidget *widget)
{
    if (!widget)
        return;
    QEvent moved(contentsMovedEvent());
    QCoreApplication::sendEvent(widget, &moved);
}

PlaceKeeper::PlaceKeeper(QWidget *overlay, std::function<void()> place)
    : QObject(overlay), m_overlay(overlay), m_place(this, std::move(place))
{
    overlay->installEventFilter(this);
    setWatching(overlay->isVisible());
}

PlaceKeeper::~PlaceKeeper() { setWatching(false); }

void PlaceKeeper::setWatching(bool watching)
{
    // The whole application's widgets are watched only while the overlay shows.
    if (watching == m_watching || !qApp)
        return;
    m_watching = watching;
    if (watching)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

bool PlaceKeeper::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched == m_overlay && (type == QEvent::Show || type == QEvent::Hide)) {
        setWatching(type == QEvent::Show);
        return false;
    }
    // The application filter sees the events of every object, so the cheap test on the type comes
    // first.
    if (type != QEvent::Show && type != QEvent::Hide && type != QEvent::Move && type != QEvent::Resize
        && type != QEvent::LayoutDirectionChange && type != contentsMovedEvent())
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    QWidget *scope = m_overlay->parentWidget();
    // Events from the overlay or its parts are left out: placing it moves it, which would
    // otherwise request yet another placing.
    if (!widget || !scope || !m_overlay->isVisible() || widget == m_overlay || m_overlay->isAncestorOf(widget)
        || (widget != scope && !scope->isAncestorOf(widget)))
        return false;
    m_place.request();
    return false;
}

} // namespace brenlow
