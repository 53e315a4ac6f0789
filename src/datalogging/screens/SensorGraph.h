#pragma once

#include <qcustomplot.h>

#include <QImage>

#include <cmath>

namespace brenlow {

class SeriesPicture;

// A sensor's graph on the line chart. A curve, or a line reduced to each
// pixel column's lowest and highest point, is filled as the outline of its pen
// (see strokeOutline): the picture of stroking every segment, at the cost of
// painting the line's area once; a dense line overlaps itself a dozen times.
// Scatter and the reference drawing of every point get the graph's own drawing.
class SensorGraph : public QCPGraph {
public:
    // `picture` (may be null) keeps the plot's outlined graphs as one picture between repaints.
    SensorGraph(QCPAxis *keyAxis, QCPAxis *valueAxis, SeriesPicture *picture);

    void setOutlined(bool on) { m_outlined = on; }
    bool outlined() const { return m_outlined && plainLine(); }
    // The graph's data changed from `key` on (a refill: -infinity); whoever
    // changes the data says so, or a kept picture shows the old line.
    void dataChangedFrom(double key);

protected:
    void draw(QCPPainter *painter) override;

private:
    friend class SeriesPicture;
    // A solid line with no scatter, drawn segment by segment.
    bool plainLine() const;
    bool fillable() const;
    // Fills the outline of what the line covers from pixel column `from` to
    // the plot's right edge (from the left edge: the whole line).
    void fillOutline(QCPPainter *painter, double from) const;
    // Fills the outline of `lines` straight into the painter's pixels; false
    // when the painter does not draw to pixels as they are.
    bool rasterize(QCPPainter *painter, const QVector<QPointF> &lines, double half, double left, double right) const;

    SeriesPicture *m_picture = nullptr;
    bool m_outlined = false;
};

// The outlined graphs of one plot, drawn together into one image that is
// kept between repaints: while the axes, the plot's size and the graphs'
// pens stay as they are, a repaint redraws only the pixel columns right of
// the first changed point (a live sample's few columns) and lays the image
// over the grid once, instead of outlining and filling every line anew.
// Drawing through the image is the same picture: the graphs are composed in
// their layer order over a transparent image, and composing that over the grid
// equals painting each over it in turn. Used only while the plot repaints
// itself (exports and printing draw the graphs directly) and only where the
// graphs lie next to each other in their layer with nothing between them.
class SeriesPicture : public QObject {
public:
    explicit SeriesPicture(QCustomPlot *plot);

    // Draws the graph's part of the picture; false when it must draw itself.
    bool draw(SensorGraph *graph, QCPPainter *painter);
    void dataChangedFrom(double key) { m_changedFrom = std::min(m_changedFrom, key); }
    // How many pixel columns the last repaint drew anew (the whole width: every one).
    int lastRedrawnColumns() const { return m_redrawnColumns; }

private:
    struct Look {
        QRect area;
        qreal ratio = 1;
        QCPRange keys, values;
        QList<const SensorGraph *> graphs;
        QList<QPen> pens;
        QList<bool> antialiased;
        bool operator==(const Look &) const = default;
    };
    // The graphs that draw through the picture this repaint (empty: none).
    QList<SensorGraph *> members(const SensorGraph *graph) const;
    void update(const QList<SensorGraph *> &graphs, QCPPainter *painter);

    QCustomPlot *m_plot;
    bool m_replotting = false;
    bool m_drawn = false;
    QImage m_image;
    Look m_look;
    double m_changedFrom = -INFINITY;
    int m_redrawnColumns = 0;
};

} // namespace brenlow
