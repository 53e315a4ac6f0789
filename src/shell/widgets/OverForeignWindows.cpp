#include "OverForeignWindows.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace brenlow::OverForeignWindows {

namespace {

// On an overlay: its Pointer, as an int.
constexpr const char *kOverlayProperty = "brenlowOverForeignWindows";
// On an overlay drawn translucent while it has no window of its own.
constexpr const char *kWasTranslucentProperty = "brenlowTranslucentOverWindow";
// On a widget whose native window a foreign window joins.
constexpr const char *kHostProperty = "brenlowHoldsForeignWindow";

bool holdsForeignWindowInSight(const QWidget *widget)
{
    return widget->property(kHostProperty).toBool() && widget->isVisible() && widget->internalWinId();
}

bool isOverlay(const QWidget *widget) { return widget->property(kOverlayProperty).isValid(); }

bool foreignWindowInSightOf(const QWidget *overlay)
{
    const QList<QWidget *> widgets = overlay->window()->findChildren<QWidget *>();
    return std::any_of(widgets.begin(), widgets.end(), holdsForeignWindowInSight);
}

// QWidget::destroy is protected: reached through a pointer to the member,
// which a class derived from QWidget may form.
struct WindowDropper : QWidget {
    static void dropWindow(QWidget *widget) { (widget->*(&WindowDropper::destroy))(true, true); }
};

// The overlay, shown, gets a native window of its own over the foreign ones.
void standOver(QWidget *overlay)
{
    if (!overlay->internalWinId()) {
        // The page and its ancestors keep drawing into the window's one
        // surface, and so do the overlay's siblings: were they made native
        // with it (the toolkit's default), a page's content would take the
        // foreign window under a native window of its own, which goes with the
        // page while the foreign window's widget outlives it.
        QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
        // A window with an alpha channel has a depth of its own, which the
        // window's picture cannot be shown in: nothing of the overlay would
        // show. Opaque, what the overlay leaves unpainted shows the window's
        // own picture under it.
        if (overlay->testAttribute(Qt::WA_TranslucentBackground)) {
            overlay->setProperty(kWasTranslucentProperty, true);
            overlay->setAttribute(Qt::WA_TranslucentBackground, false);
        }
        overlay->setAttribute(Qt::WA_DontCreateNativeAncestors);
        overlay->setAttribute(Qt::WA_NativeWindow);
    }
    // A native window would take the presses over it from the window under it.
    const bool passes = Pointer(overlay->property(kOverlayProperty).toInt()) == Pointer::PassesThrough;
    if (QWindow *own = overlay->windowHandle(); own && passes && !(own->flags() & Qt::WindowTransparentForInput))
        own->setFlag(Qt::WindowTransparentForInput);
    overlay->raise();
}

class OverlayWatch : public QObject {
public:
    explicit OverlayWatch(QWidget *overlay) : QObject(overlay) { overlay->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *overlay = static_cast<QWidget *>(watched);
        if (event->type() == QEvent::Show) {
            if (foreignWindowInSightOf(overlay))
                standOver(overlay);
        } else if (event->type() == QEvent::Hide && overlay->testAttribute(Qt::WA_NativeWindow)) {
            // A native window is a child of the window's own: it must not
            // outlive that one (a page leaves the window hidden, and goes
            // later). The next show makes one again where a foreign window
            // is in sight.
            overlay->setAttribute(Qt::WA_NativeWindow, false);
            if (overlay->internalWinId())
                WindowDropper::dropWindow(overlay);
            if (overlay->property(kWasTranslucentProperty).toBool()) {
                overlay->setProperty(kWasTranslucentProperty, QVariant());
                overlay->setAttribute(Qt::WA_TranslucentBackground);
            }
        }
        return false;
    }
};

class HostWatch : public QObject {
public:
    explicit HostWatch(QWidget *host) : QObject(host) { host->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *host = static_cast<QWidget *>(watched);
        // A native window made later stands over those made before it.
        if ((event->type() == QEvent::Show || event->type() == QEvent::WinIdChange) && holdsForeignWindowInSight(host))
            for (QWidget *widget : host->window()->findChildren<QWidget *>())
                if (isOverlay(widget) && widget->isVisible())
                    standOver(widget);
        return false;
    }
};

} // namespace

void keepInSight(QWidget *overlay, Pointer pointer)
{
    if (isOverlay(overlay))
        return;
    overlay->setProperty(kOverlayProperty, int(pointer));
    new OverlayWatch(overlay);
    if (overlay->isVisible() && foreignWindowInSightOf(overlay))
        standOver(overlay);
}

void holdsForeignWindow(QWidget *host)
{
    if (host->property(kHostProperty).toBool())
        return;
    host->setProperty(kHostProperty, true);
    new HostWatch(host);
}

} // namespace brenlow::OverForeignWindows
