#pragma once

#include "datalogging/chart/ViewSpan.h"
#include "shell/widgets/PaintedTexts.h"

#include <qcustomplot.h>

#include <QHash>
#include <QResizeEvent>
#include <QSet>

class QNativeGestureEvent;
class QTouchEvent;

namespace brenlow {

// The charts' plot. A plot without a size yet (laid out later, or a hidden
// view) draws nothing: its first real size repaints it anyway.
//
// Besides the mouse and the wheel it takes the gestures of a touchpad and a
// touch screen: a pinch (the touchpad's zoom gesture, or two fingers) zooms the
// axes that the wheel zooms, about the gesture's centre, and two fingers that
// move together pan; one finger on the plot acts as the left mouse button, so it
// pans where a mouse drag pans and taps where a click taps. One finger that
// lands on a control laid over the plot is left to that control (Qt turns it
// into a mouse press there); layers that only hold such controls are named with
// addPassThroughLayer. A touchpad's zoom gesture does not climb from a child to
// its parent as a press does (and lands on the window itself where the window
// system cannot place it): one application-wide filter hands a zoom gesture
// over a plot, whatever widget received it, to that plot.
//
// The view never leaves the data: an axis given its whole span with
// keepViewWithin is held inside it (ViewSpan) whatever changes its range, the
// wheel, a pinch, the zoom rectangle or a drag.
class ChartPlot : public QCustomPlot, public PaintedTexts {
    Q_OBJECT
public:
    explicit ChartPlot(QWidget *parent = nullptr);

    // The bands beside the plot areas where the visible axes paint their tick
    // labels and titles (the margins the layout keeps for them).
    QList<QRect> paintedTextRects() const override;

    // Where the line chart and the column chart put their title strip and
    // their plot area in their panel, so that switching between them moves
    // neither: the strip over the plot's top, and the plot area's least
    // margins (the top one under the strip).
    static constexpr int kTitleHeight = 60;
    static QMargins plotMargins() { return {10, kTitleHeight + 10, 20, 10}; }

    // A child that covers the plot without being a control itself.
    void addPassThroughLayer(QWidget *layer) { m_passThrough.insert(layer); }
    bool isPinching() const { return m_pinching; }
    // Lays the plot out for its axes as they stand (a replot does this first),
    // so the plot area's size is known before the graphs are reduced to it.
    void layOut() { updateLayout(); }
    // Holds what `axis` (the plot's xAxis or yAxis) shows within `whole`, no
    // narrower than `minShare` of it; the range it shows now is brought in at once.
    void keepViewWithin(QCPAxis *axis, ViewSpan whole, double minShare);
    // A queued replot (rpQueuedReplot) has not run yet.
    bool replotQueued() const { return mReplotQueued; }
    // The wheel's zoom is applied without the repaint that QCustomPlot makes at
    // once (with the graphs as they were for the old span): the owner, told by
    // wheelZoomed, rebuilds for the new span and repaints once.
    void setWheelReplotDeferred(bool deferred) { m_wheelReplotDeferred = deferred; }

signals:
    // A pinch has begun: a press that came before it was no tap.
    void pinchStarted();
    // A pinch has ended; the axes show where it left them.
    void pinchEnded();
    // A wheel turn has been applied to the axes and not yet repainted
    // (only with setWheelReplotDeferred).
    void wheelZoomed();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    friend class GestureRouter;
    bool touch(QTouchEvent *event);
    bool nativeGesture(QNativeGestureEvent *event);
    void beginPinch();
    void endPinch();
    // Scales the zoomable axes by 1/scale about a point of the plot.
    void zoomAbout(double scale, QPointF centre);
    // Moves the draggable axes by a pointer movement in pixels.
    void panBy(QPointF delta);
    void sendMouse(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons);
    bool isPassThrough(const QWidget *hit) const;
    void holdWithin(QCPAxis *axis);

    struct Limit {
        ViewSpan whole;
        double minShare = 0;
    };
    QHash<const QCPAxis *, Limit> m_limits;
    bool m_holding = false;

    QSet<const QWidget *> m_passThrough;
    bool m_pinching = false;
    bool m_wheelReplotDeferred = false;
    bool m_touchMouse = false; // one finger acting as the left button
    QPointF m_touchAt;
    int m_pinchIds[2] = {-1, -1};
    QPointF m_pinchPoints[2];
};

inline void replotIfSized(QCustomPlot *plot, QCustomPlot::RefreshPriority priority = QCustomPlot::rpRefreshHint)
{
    if (!plot->size().isEmpty())
        plot->replot(priority);
}

} // namespace brenlow
