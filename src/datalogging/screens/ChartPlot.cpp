/*
 * Turns touch, touchpad and wheel input into range changes of the plot's axes, and holds axes that
 * were given a limit inside it. Touch events enter at event() and go to touch(), which replays one
 * finger as mouse events or follows two as a pinch. Zoom gestures reach nativeGesture() either
 * from event() or from the application-wide filter. Pinches of both kinds change the ranges
 * through zoomAbout() and panBy(), and the rangeChanged handler connected in the constructor then
 * runs holdWithin(). Between events m_touchMouse and m_pinching tell which of the two modes a
 * touch is in.
 */
#include "ChartPlot.h"

#include <QNativeGestureEvent>
#include <QWheelEvent>
#include <QTouchEvent>

#include <cmath>

namespace brenlow {

namespace {

double distance(QPointF a, QPointF b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

} // namespace

class GestureRouter : public QObject {
public:
    using QObject::QObject;

protected:
    // Returns true, which stops the delivery, only when a plot under the pointer took the gesture.
    // A plot that is itself the receiver is passed over, so its own event() handles the gesture
    // once and not twice. An application filter also sees objects that are not widgets, so the
    // type is tested before the casts.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::NativeGesture || !watched->isWidgetType())
            return false;
        auto *gesture = static_cast<QNativeGestureEvent *>(event);
        const QWidget *top = static_cast<QWidget *>(watched)->window();
        // The deepest child may be a control or a layer on the plot, so the loop climbs its
        // parents to the first ChartPlot. Over no child at all the hit is null and the loop does
        // not run.
        QWidget *hit = top->childAt(top->mapFromGlobal(gesture->globalPosition().toPoint()));
        for (QWidget *w = hit; w; w = w->parentWidget())
            if (auto *plot = qobject_cast<ChartPlot *>(w))
                return w != watched && plot->nativeGesture(gesture);
        return false;
    }
};

ChartPlot::ChartPlot(QWidget *parent) : QCustomPlot(parent)
{
    setAttribute(Qt::WA_AcceptTouchEvents);
    // The static is initialised by the first plot only, so however many plots exist the
    // application has one filter. The application owns it, so it outlives the plot that made it.
    static GestureRouter *router = [] {
        auto *r = new GestureRouter(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(r);
        return r;
    }();
    (void)router;
    // Connected before any owner's handler, so that every handler of a range
    // change reads the range as held.
    for (QCPAxis *axis : {xAxis, yAxis})
        connect(axis, qOverload<const QCPRange &>(&QCPAxis::rangeChanged), this, [this, axis] { holdWithin(axis); });
}

// A second call for the same axis replaces its limit.
void ChartPlot::keepViewWithin(QCPAxis *axis, ViewSpan whole, double minShare)
{
    m_limits.insert(axis, {whole, minShare});
    holdWithin(axis);
}

// An axis without a limit keeps whatever range it was given. The correction makes the axis signal
// rangeChanged again, which leads back here; m_holding ends that nested call at once.
void ChartPlot::holdWithin(QCPAxis *axis)
{
    const auto limit = m_limits.constFind(axis);
    if (m_holding || limit == m_limits.constEnd())
        return;
    const QCPRange shown = axis->range();
    const ViewSpan held = ViewSpan::within({shown.lower, shown.upper}, limit->whole, limit->minShare);
    // Setting the range it already has changes nothing and signals nothing;
    // the change it signals otherwise is already held.
    m_holding = true;
    axis->setRange(held.lower, held.upper);
    m_holding = false;
}

// Each band lies between the plot area and the outer edge of its axis rect. With an outer rect of
// x 0 to 399 and y 0 to 299 and a plot area of x 50 to 379 and y 70 to 259, the left band is x 0
// to 49, y 70 to 259, and the bottom one x 0 to 399, y 260 to 299.
QList<QRect> ChartPlot::paintedTextRects() const
{
    QList<QRect> rects;
    for (QCPAxisRect *area : axisRects()) {
        const QRect inner = area->rect();
        const QRect outer = area->outerRect();
        for (QCPAxis *axis : area->axes()) {
            if (!axis->visible() || (!axis->tickLabels() && axis->label().isEmpty()))
                continue;
            QRect band;
            switch (axis->axisType()) {
            case QCPAxis::atBottom:
                band = QRect(QPoint(outer.left(), inner.bottom() + 1), outer.bottomRight());
                break;
            case QCPAxis::atTop:
                band = QRect(outer.topLeft(), QPoint(outer.right(), inner.top() - 1));
                break;
            case QCPAxis::atLeft:
                band = QRect(QPoint(outer.left(), inner.top()), QPoint(inner.left() - 1, inner.bottom()));
                break;
            case QCPAxis::atRight:
                band = QRect(QPoint(inner.right() + 1, inner.top()), QPoint(outer.right(), inner.bottom()));
                break;
            }
            // Where the margin is zero the band has no width or height, for example from x 0 to x
            // -1, and is left out.
            if (band.isValid())
                rects.append(band);
        }
    }
    return rects;
}

void ChartPlot::resizeEvent(QResizeEvent *event)
{
    // Without a size it keeps its last viewport, so a replot queued before it
    // lost its size still draws into paint buffers that exist.
    if (event->size().isEmpty())
        return;
    QCustomPlot::resizeEvent(event);
}

bool ChartPlot::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        return touch(static_cast<QTouchEvent *>(event));
    case QEvent::NativeGesture:
        return nativeGesture(static_cast<QNativeGestureEvent *>(event));
    default:
        return QCustomPlot::event(event);
    }
}

void ChartPlot::wheelEvent(QWheelEvent *event)
{
    if (!m_wheelReplotDeferred) {
        QCustomPlot::wheelEvent(event);
        return;
    }
    // The layerable under the pointer zooms as QCustomPlot has it zoom; its
    // immediate replot finds a replot under way and returns.
    const bool replotting = mReplotting;
    mReplotting = true;
    QCustomPlot::wheelEvent(event);
    // Put back before the signal, because an owner that replots in its handler would otherwise be
    // turned away by the same flag.
    mReplotting = replotting;
    emit wheelZoomed();
}

bool ChartPlot::isPassThrough(const QWidget *hit) const
{
    return !hit || hit == this || m_passThrough.contains(hit);
}

// Returns false only for a touch that begins with one finger on a control; the event is then
// ignored as well. A running pinch is dealt with first, then the start of a pinch, then the single
// finger.
bool ChartPlot::touch(QTouchEvent *event)
{
    // The fingers still on the glass, by id.
    QList<const QEventPoint *> down;
    for (const QEventPoint &p : event->points())
        if (p.state() != QEventPoint::Released)
            down.append(&p);
    const bool ending = event->type() == QEvent::TouchEnd || event->type() == QEvent::TouchCancel;

    if (event->type() == QEvent::TouchBegin) {
        if (down.size() == 1 && !isPassThrough(childAt(down.first()->position().toPoint()))) {
            // A control over the plot takes its own tap.
            event->ignore();
            return false;
        }
        m_touchMouse = false;
        m_pinching = false;
    }
    event->accept();

    if (m_pinching) {
        QPointF now[2];
        int found = 0;
        // The fingers are matched by id, since their place in the list can change as others land
        // or lift. A third finger does not affect the pinch.
        for (const QEventPoint *p : down)
            for (int i = 0; i < 2; ++i)
                if (p->id() == m_pinchIds[i]) {
                    now[i] = p->position();
                    ++found;
                }
        if (found < 2 || ending) {
            endPinch();
            return true;
        }
        const double before = distance(m_pinchPoints[0], m_pinchPoints[1]);
        const double after = distance(now[0], now[1]);
        const QPointF centreBefore = (m_pinchPoints[0] + m_pinchPoints[1]) / 2;
        const QPointF centre = (now[0] + now[1]) / 2;
        // The pan comes first: it brings what lay under the old centre to the new one, and the
        // zoom then keeps that point fixed. Fingers that go from 100 to 125 pixels apart give a
        // scale of 1.25. A distance of zero has no usable ratio, so it only pans.
        panBy(centre - centreBefore);
        if (before > 0 && after > 0)
            zoomAbout(after / before, centre);
        m_pinchPoints[0] = now[0];
        m_pinchPoints[1] = now[1];
        replot(rpQueuedReplot);
        return true;
    }

    if (down.size() >= 2 && !ending) {
        if (m_touchMouse) {
            // The first finger's press becomes the start of the pinch, not a click.
            m_touchMouse = false;
            mMouseHasMoved = true;
            sendMouse(QEvent::MouseButtonRelease, m_touchAt, Qt::LeftButton, Qt::NoButton);
        }
        // These positions are the baseline for the next update, so the event that starts a pinch
        // does not itself zoom or pan.
        for (int i = 0; i < 2; ++i) {
            m_pinchIds[i] = down[i]->id();
            m_pinchPoints[i] = down[i]->position();
        }
        beginPinch();
        return true;
    }

    if (event->points().isEmpty())
        return true;
    const QEventPoint &finger = event->points().first();
    const QPointF at = finger.position();
    if (event->type() == QEvent::TouchBegin) {
        m_touchMouse = true;
        m_touchAt = at;
        sendMouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    } else if (m_touchMouse && (ending || finger.state() == QEventPoint::Released)) {
        m_touchMouse = false;
        sendMouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    } else if (m_touchMouse && at != m_touchAt) {
        m_touchAt = at;
        // As in Qt's own move events, no button caused the move and the left one is reported as
        // held.
        sendMouse(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
    }
    return true;
}

// Returns true when the gesture was used. Other kinds are ignored and return false, so the filter
// lets them go on to their receiver.
bool ChartPlot::nativeGesture(QNativeGestureEvent *event)
{
    switch (event->gestureType()) {
    case Qt::BeginNativeGesture:
        beginPinch();
        break;
    case Qt::ZoomNativeGesture: {
        // A zoom may come without a begin event; starting the pinch here still sends pinchStarted
        // before the first change.
        if (!m_pinching)
            beginPinch();
        // The value is the change of magnification since the last event.
        const double scale = 1 + event->value();
        // A value of 0.1 gives a scale of 1.1. A value of -1 or less would give zero or a negative
        // scale, which cannot be applied to a range.
        if (scale > 0)
            zoomAbout(scale, mapFromGlobal(event->globalPosition()));
        replot(rpQueuedReplot);
        break;
    }
    case Qt::EndNativeGesture:
        if (m_pinching)
            endPinch();
        break;
    default:
        event->ignore();
        return false;
    }
    event->accept();
    return true;
}

void ChartPlot::beginPinch()
{
    m_pinching = true;
    emit pinchStarted();
}

void ChartPlot::endPinch()
{
    m_pinching = false;
    emit pinchEnded();
}

// Does nothing unless range zooming is switched on. The scale must be above zero, which both
// callers check. A scale of 2 about coordinate 10 turns a linear range of 0 to 40 into 5 to 25:
// half as wide, with 10 still a quarter of the way along.
void ChartPlot::zoomAbout(double scale, QPointF centre)
{
    if (!interactions().testFlag(QCP::iRangeZoom))
        return;
    QCPAxisRect *area = axisRect();
    for (QCPAxis *axis : area->rangeZoomAxes(Qt::Horizontal))
        axis->scaleRange(1 / scale, axis->pixelToCoord(centre.x()));
    for (QCPAxis *axis : area->rangeZoomAxes(Qt::Vertical))
        axis->scaleRange(1 / scale, axis->pixelToCoord(centre.y()));
}

// The pixel movement is turned into coordinates by comparing two points of the axis. On a linear
// axis showing 0 to 100 over 500 pixels, 50 pixels to the right give -10, so the range becomes -10
// to 90 before any limit applies and the data follows the fingers.
void ChartPlot::panBy(QPointF delta)
{
    if (!interactions().testFlag(QCP::iRangeDrag) || delta.isNull())
        return;
    QCPAxisRect *area = axisRect();
    const QPointF origin = area->center();
    for (QCPAxis *axis : area->rangeDragAxes(Qt::Horizontal))
        axis->moveRange(axis->pixelToCoord(origin.x()) - axis->pixelToCoord(origin.x() + delta.x()));
    for (QCPAxis *axis : area->rangeDragAxes(Qt::Vertical))
        axis->moveRange(axis->pixelToCoord(origin.y()) - axis->pixelToCoord(origin.y() + delta.y()));
}

// sendEvent delivers synchronously, so the event can live on the stack and the plot's handlers
// have run when this returns.
void ChartPlot::sendMouse(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    // Through the event system, so the filters that watch the plot see the press.
    QMouseEvent mouse(type, at, mapToGlobal(at), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(this, &mouse);
}

} // namespace brenlow
