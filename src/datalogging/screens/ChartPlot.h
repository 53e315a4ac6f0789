#pragma once

#include <qcustomplot.h>

#include <QResizeEvent>

namespace brenlow {

// The charts' plot. A plot without a size yet (laid out later, or a hidden
// view) draws nothing: its first real size repaints it anyway.
class ChartPlot : public QCustomPlot {
public:
    using QCustomPlot::QCustomPlot;

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        if (event->size().isEmpty()) {
            setViewport(rect());
            return;
        }
        QCustomPlot::resizeEvent(event);
    }
};

inline void replotIfSized(QCustomPlot *plot, QCustomPlot::RefreshPriority priority = QCustomPlot::rpRefreshHint)
{
    if (!plot->size().isEmpty())
        plot->replot(priority);
}

} // namespace brenlow
