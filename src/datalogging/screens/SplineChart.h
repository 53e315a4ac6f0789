#pragma once

#include "datalogging/chart/PixelColumns.h"
#include "datalogging/chart/SplineModel.h"
#include "shell/widgets/CoalescedCall.h"

#include <QElapsedTimer>
#include <QHash>
#include <QTimer>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>

class QCPGraph;
class QCustomPlot;
class QLabel;

namespace brenlow {

class A11yInkWell;
class DataLoggingController;
class DeviceController;
class SeriesPicture;

// The line chart: one graph per sensor of the run (the line-active one drawn
// last), the prediction and the regression curves, the time and value axes,
// zoom and pan, the annotations laid over the plot, the title bar and the tap
// zone over the value axis. It reads the controllers and rebuilds on their
// change signals at most once per event-loop turn; a live sample is appended to
// the graphs, which are only refilled when their key changes or the rows were
// replaced.
//
// Entry points for the dialogs: a tap on the title bar, on the value-axis zone
// or on an annotation sets the controller's dialog flag, then emits the matching
// signal.
class SplineChart : public QWidget {
    Q_OBJECT
public:
    explicit SplineChart(QWidget *parent = nullptr);
    ~SplineChart() override;

    QCustomPlot *plot() const { return m_plot; }
    const SplineModel &model() const { return m_model; }
    QWidget *titleBar() const;
    QWidget *tapZone() const { return m_tapZone; }
    QWidget *annotationLayer() const { return m_layer; }
    // True for the one blank build after a reset request.
    bool isBlank() const;
    // How often the sensor graphs were filled from all points (tests read it).
    int graphFills() const { return m_graphFills; }
    // Points handed to the graph of the line-active series.
    qsizetype activeGraphPoints() const;
    // How many pixel columns of the lines the last repaint drew anew.
    int lastRedrawnColumns() const;

    // The page's actions on this chart.
    void tapTitle();
    void tapValueAxis();
    // Zoom back to the full range: automatic unit, no zoomed span.
    void resetZoom();
    // The zoom factor and position of the time axis (1 and 0 unzoomed).
    double zoomFactorX() const { return m_zoomX.factor; }
    // Zooms the time axis to a factor and position, as the pointer does, and ends the zoom.
    void zoomTimeAxis(double factor, double position);
    // Builds now (the coalesced build otherwise runs on the next turn).
    void buildNow();
    // Repaints now (a pending frame is dropped).
    void replotNow();
    // A build or a replot is still to come (the picture shown is not the last).
    bool hasPendingPaint() const;
    // Where a press at a position of the chart lands, 400 ms later.
    void press(QPointF position);
    // The plot area's left edge in the chart.
    double plotLeft() const;
    // Draws every point with no reduction (the reference picture of tests).
    void setFullRendering(bool full);

signals:
    void titleTapped();
    void valueAxisTapped();
    void built();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Zoom {
        double factor = 1;
        double position = 0;
    };
    struct SeriesGraph {
        QString key;
        qint64 id = 0;
        qsizetype readingIndex = -1;
        QCPGraph *graph = nullptr;
        bool curved = false;
        qsizetype drawn = 0; // points of the model in the graph
        QList<double> scale;  // what the drawn values depend on
        std::shared_ptr<PixelColumns> reducer;
        // The same points reduced to several widths at once, for zoom steps;
        // dropped when the points or their scale change.
        std::shared_ptr<PixelPyramid> pyramid;
        double columnWidth = 0; // key units per pixel column when last filled
        // The key range whose every point the reducer holds (all of them unless
        // zoomed in deeper than the pyramid's finest level).
        double coverLo = -qInf(), coverHi = qInf();
    };

    void build();
    void rebuildModel();
    void syncSeries();
    // Drawn as a curve (few points), not as a reduced line.
    bool isCurve(const LoggingData &entry) const;
    // The graph is filled from its first point (not only the new ones).
    bool fillsFromStart(const SeriesGraph &series, const LoggingData &entry, bool refill) const;
    // The reducer holds every point of the time axis' visible range.
    bool coversView(const SeriesGraph &series) const;
    // The pyramid cannot serve a fill (points or scale changed, or a view
    // wider than its widest level).
    bool pyramidStale(const SeriesGraph &series, bool refill) const;
    // The fill reduces every point again (a new pyramid of reductions).
    bool needsNewPyramid(const SeriesGraph &series, const LoggingData &entry, bool refill) const;
    // New pyramids for the targets, fed in one pass over the points.
    void buildPyramids(const QList<std::pair<SeriesGraph *, const LoggingData *>> &targets);
    // Fills the graph from the model (from its first point when `fromStart`);
    // `pyramidBuilt`: its pyramid was just built for this fill.
    void fillGraph(SeriesGraph &series, const LoggingData &entry, bool fromStart, bool pyramidBuilt = false);
    void syncPredictionAndRegressions();
    void applyAxes();
    void applyZoom();
    void zoomEnded();
    void buildAnnotations();
    void placeAnnotations();
    void onRowsAppended(qsizetype first, qsizetype count);
    void placeOverlays();
    // Where a press opens the value-range dialog, in this widget's coordinates.
    QRect valueAxisZone() const;
    // At most one repaint a frame (33 ms), however often the data change.
    void requestReplot();
    void registerActiveSeries(QCPGraph *graph, qsizetype readingIndex);
    // Key units per pixel column of the plot as it is shown.
    double columnWidth() const;
    // Pixel columns of the plot area (a guess until it is laid out).
    int columnCount() const;

    DataLoggingController &m_dataLogging;
    // Null once the controllers are gone (the chart may outlive them until its deferred delete).
    QPointer<DataLoggingController> m_alive;
    CoalescedCall m_build{this, [this] { build(); }};
    QCustomPlot *m_plot = nullptr;
    SeriesPicture *m_picture = nullptr; // owned by the plot
    QTimer m_replotTimer;
    QElapsedTimer m_lastReplot;
    // The title's text in its press area, a Tab stop that Space, Return and
    // Enter press as a click does.
    QLabel *m_title = nullptr;
    A11yInkWell *m_titleWell = nullptr;
    QWidget *m_tapZone = nullptr;
    QWidget *m_layer = nullptr;
    QWidget *m_blank = nullptr;
    SplineModel m_model;
    QList<SeriesGraph> m_series;
    QCPGraph *m_prediction = nullptr;
    QString m_predictionKey;
    QList<QCPGraph *> m_regressions;
    QHash<QString, bool> m_sides;
    struct Placed {
        QPointer<QWidget> widget;
        double x = 0, y = 0;
        int side = 0; // 1 above, 0 centred, −1 below
        double gap = 0;
        qint64 markerId = -1; // the marker a dot or pill belongs to
    };
    QList<Placed> m_placed;
    Zoom m_zoomX, m_zoomY;
    QPointF m_dragFrom;
    bool m_pointerDown = false;
    int m_pressGeneration = 0;
    int m_generation = -1;
    int m_zoomGeneration = -1;
    qsizetype m_rowsSeen = 0;
    int m_pendingRowChanges = 0;
    bool m_rowsDirty = true;
    bool m_modelLine = true;
    bool m_modelDilution = false;
    double m_factor = 1;
    int m_graphFills = 0;
    bool m_fullRendering = false;
    QList<LineActivePoints> m_dragPixels;
    qint64 m_dragMarkerId = -1;
    double m_fullXLo = 0, m_fullXHi = 1, m_fullYLo = 0, m_fullYHi = 1;
};

} // namespace brenlow
