#pragma once

#include "datalogging/model/ExperimentRecords.h"
#include "protocol/OnlineData.h"

#include <QList>
#include <QElapsedTimer>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class QCustomPlot;
class QCPBars;

namespace brenlow {

class RoundedBars;

// The column chart proper: the bar-active series of the experiment as one
// column per sample over the column time axis (x-only zoom), its y range and
// colour, value labels in bar-marker mode, the column notes, the y-axis tap
// area and the title strip. Rebuilt with build(); the plot itself lives until
// a requested reset takes it away for one build.
class BarChart : public QWidget {
    Q_OBJECT
public:
    explicit BarChart(QWidget *parent = nullptr);
    ~BarChart() override;

    // ---- rules ----
    // (max − min) / 5 rounded to 1 decimal when max > min, else 1; never 0.
    static double yInterval(double min, double max);
    static QString yTitle(const LoggingData &barActive);
    // "bar_" + id + "_" + forced unit + "_" + isBarActive + "_" + bar-active id.
    static QString identity(const LoggingData &entry, qint64 barActiveId);
    // The value label of bar-marker mode: the value at the sensor's precision and the unit.
    static QString valueLabel(double value, qint64 barActiveId, const QString &unit);
    // Width of the y-axis tap area: (L − 3) × 4 + 32 with L the longer length of
    // max and min written with 1 decimal.
    static double yTapWidth(double min, double max);
    // A column's outline: its rectangle with the two corners at the value end
    // rounded (radius 50, at most half the width and the height).
    static QPainterPath columnShape(const QRectF &rect, bool valueAtTop);

    // Rebuilds from the controllers (the samples only while "Bars" shows).
    void build();
    // A tap on the i-th column (bar-note mode: a new note).
    void onSeriesPointTap(int index);

    QCustomPlot *plot() const { return m_plot; }
    QCPBars *bars() const;
    bool showsEmptyPanel() const { return !m_plot; }
    QString seriesIdentity() const { return m_identity; }
    QWidget *titleStrip() const { return m_titleStrip; }
    QWidget *yAxisTapArea() const { return m_yTap; }
    bool valueLabelsShown() const;
    // Where the last drawing put the value labels, in this widget's coordinates.
    QList<QRectF> valueLabelRects() const;
    // The column's rectangle in widget coordinates (empty when out of range).
    QRectF columnRect(int index) const;
    // Resets the zoom to the whole axis (the component's own reset: no forced unit).
    void resetZoom();
    // The visible part of the x axis as fractions of the whole (0..1).
    QPair<double, double> zoomWindow() const { return {m_zoomFrom, m_zoomTo}; }
    void setZoomWindow(double from, double to);
    // Draws every column as it is, however narrow (the reference picture of
    // the columns drawn a pixel column at a time); repaints now.
    void setFullRendering(bool full);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void makePlot();
    // Shows the zoom window over the whole span; replots unless told not to.
    void applyXRange(bool replot = true);
    // At most one repaint a frame (kFrameMs), however often the samples come
    // (while the device records).
    void requestReplot();
    void zoomEnded();
    void placeOverlays();
    void rebuildNotes();

    QCustomPlot *m_plot = nullptr;
    RoundedBars *m_bars = nullptr;
    QString m_identity;
    // The rows this chart draws: the experiment's while "Bars" shows, else none.
    static const QList<OnlineData> &shownSamples();

    int m_valueIndex = -1;
    // What the columns were made from: rows, their drawn column and axis place.
    qsizetype m_fedRows = -1;
    int m_fedValueIndex = -1;
    double m_fedOrigin = 0;
    double m_fedSlot = 0;
    int m_pendingRowChanges = 0; // changes of the rows since, other than appends
    qint64 m_reportedCount = -1;
    double m_fullMin = 0;
    double m_fullMax = 13;
    double m_zoomFrom = 0;
    double m_zoomTo = 1;
    int m_zoomGeneration = 0;
    bool m_applyingRange = false;
    bool m_fullRendering = false;
    QWidget *m_titleStrip = nullptr;
    QWidget *m_yTap = nullptr;
    QWidget *m_noteLayer = nullptr;
    QList<NoteData> m_notes;
    QTimer m_replotTimer;
    QElapsedTimer m_lastReplot;
    bool m_notesBuilt = false; // m_notes have their widgets on the current plot
};

} // namespace brenlow
