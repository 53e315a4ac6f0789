#pragma once

#include <qcustomplot.h>

#include <QResizeEvent>

namespace brenlow {

// The charts' plot. A plot without a size yet (laid out later, or a hidden
// view) draws nothing: its first real size repaints it anyway. While it has no
// size it keeps its last viewport, so a replot queued before it lost its size
// still draws into paint buffers that exist.
class ChartPlot : public QCustomPlot {
public:
    using QCustomPlot::QCustomPlot;

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        if (event->size().isEmpty())
            return;
        QCustomPlot::resizeEvent(event);
    }
};

inline void replotIfSized(QCustomPlot *plot, QCustomPlot::RefreshPriority priority = QCustomPlot::rpRefreshHint)
{
    if (!plot->size().isEmpty())
        plot->replot(priority);
}

} // namespace brenlow
