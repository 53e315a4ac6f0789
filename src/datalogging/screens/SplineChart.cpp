#include "SplineChart.h"

#include "SensorGraph.h"
#include "SplineAnnotationWidgets.h"
#include "ViewTicker.h"

#include "core/Registry.h"
#include "core/Scheduler.h"
#include "datalogging/chart/SplineInterpolation.h"
#include "datalogging/chart/TimeAxisRules.h"
#include "datalogging/model/DataLoggingController.h"
#include "datalogging/model/SeriesController.h"
#include "datalogging/model/ZoomPanBehavior.h"
#include "device/DeviceController.h"
#include "settings/Translations.h"
#include "shell/widgets/A11y.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include "ChartPlot.h"

#include <cmath>
#include <vector>

namespace brenlow {

namespace {

constexpr int kTitleHeight = ChartPlot::kTitleHeight;
constexpr int kTouchDelayMs = 400;
constexpr int kCurveSteps = 8;
// Up to this many points a series is drawn as a curve; beyond it the points
// lie closer than the curve's bends could show.
constexpr qsizetype kCurveLimit = 1000;
constexpr double kMarkerGap = 15;
constexpr qint64 kFrameMs = 33;
const QColor kBackground(QStringLiteral("#F3F3F3"));

// The handle of the line-active graph: x from the plot area's left edge, y from
// the chart's top, as the touch and drag rules measure.
class PlotSeriesController : public SeriesController {
public:
    explicit PlotSeriesController(QCustomPlot *plot) : m_plot(plot) {}
    QPointF pointToPixel(const QPointF &p) const override
    {
        if (!m_plot)
            return {};
        return {m_plot->xAxis->coordToPixel(p.x()) - m_plot->axisRect()->left(), m_plot->yAxis->coordToPixel(p.y())};
    }
    QPointF pixelToPoint(const QPointF &px) const override
    {
        if (!m_plot)
            return {};
        return {m_plot->xAxis->pixelToCoord(px.x() + m_plot->axisRect()->left()), m_plot->yAxis->pixelToCoord(px.y())};
    }

private:
    QPointer<QCustomPlot> m_plot;
};

const LoggingData *findSeries(const QList<LoggingData> &list, qint64 id)
{
    for (const auto &s : list)
        if (s.id == id)
            return &s;
    return nullptr;
}

void styleAxis(QCPAxis *axis, const QColor &grid, double gridWidth)
{
    QFont label;
    label.setPixelSize(15);
    label.setBold(true);
    axis->setLabelFont(label);
    axis->setLabelColor(Qt::black);
    QFont ticks;
    ticks.setPixelSize(14);
    axis->setTickLabelFont(ticks);
    axis->setTickLabelColor(Qt::black);
    axis->setBasePen(QPen(Qt::black, 2));
    axis->setTickLength(0, 0);
    axis->setSubTickLength(0, 0);
    axis->grid()->setPen(QPen(grid, gridWidth));
    axis->grid()->setSubGridVisible(false);
    axis->grid()->setZeroLinePen(Qt::NoPen);
}

void moveToTop(QCPGraph *graph)
{
    // Within a layer the later child is drawn over the earlier ones.
    QCPLayer *layer = graph->layer();
    QCustomPlot *plot = graph->parentPlot();
    graph->setLayer(plot->layer(QStringLiteral("background")));
    graph->setLayer(layer);
}

} // namespace

SplineChart::SplineChart(QWidget *parent)
    : QWidget(parent), m_dataLogging(DataLoggingController::to()), m_alive(&m_dataLogging), m_model({}, 100, 0, 0)
{
    setObjectName(QStringLiteral("SplineChart"));
    setLayoutDirection(Qt::LeftToRight);

    auto *plot = new ChartPlot(this);
    m_plot = plot;
    m_plot->setObjectName(QStringLiteral("SplinePlot"));
    // The chart paints its rounded background; the plot draws over it.
    m_plot->setAttribute(Qt::WA_OpaquePaintEvent, false);
    m_plot->setAttribute(Qt::WA_NoSystemBackground, false);
    m_plot->setBackground(Qt::NoBrush);
    m_plot->axisRect()->setBackground(Qt::NoBrush);
    m_plot->axisRect()->setMinimumMargins(ChartPlot::plotMargins());
    // Wide lines are drawn segment by segment: far cheaper than one stroked polyline.
    m_plot->setPlottingHint(QCP::phFastPolylines, true);
    // One paint buffer: the zoom rectangle's layer drawn with the rest spares
    // every repaint laying a second plot-sized image over the first.
    m_plot->layer(QStringLiteral("overlay"))->setMode(QCPLayer::lmLogical);
    m_plot->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    m_plot->axisRect()->setRangeZoomFactor(0.85);
    m_plot->xAxis2->setVisible(false);
    m_plot->yAxis2->setVisible(false);
    styleAxis(m_plot->xAxis, QColor(QStringLiteral("#e9dada")), 1.5);
    styleAxis(m_plot->yAxis, QColor(QStringLiteral("#569FA8")), 1);
    m_plot->installEventFilter(this);
    connect(m_plot, &QCustomPlot::afterReplot, this, &SplineChart::placeAnnotations);
    connect(m_plot, &QCustomPlot::mouseRelease, this, [this](QMouseEvent *) { zoomEnded(); });
    // A wheel notch is shown once, at once: the graphs rebuilt for the new span
    // and then one replot (not the plot's replot of the old graphs, nor a wait
    // for the next frame, which only paces a recording's samples). The build is
    // asked for first, so that it runs before the queued replot.
    plot->setWheelReplotDeferred(true);
    connect(plot, &ChartPlot::wheelZoomed, this, [this] {
        m_build.request();
        zoomEnded();
        m_replotTimer.stop();
        m_lastReplot.start();
        replotIfSized(m_plot, QCustomPlot::rpQueuedReplot);
    });
    connect(plot, &ChartPlot::pinchStarted, this, [this] { ++m_pressGeneration; });
    connect(plot, &ChartPlot::pinchEnded, this, &SplineChart::zoomEnded);
    connect(m_plot->selectionRect(), &QCPSelectionRect::accepted, this, [this](const QRect &, QMouseEvent *) {
        QPointer<SplineChart> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self)
                self->zoomEnded();
        });
    });

    m_picture = new SeriesPicture(m_plot);

    m_replotTimer.setSingleShot(true);
    connect(&m_replotTimer, &QTimer::timeout, this, [this] {
        m_lastReplot.start();
        replotIfSized(m_plot, QCustomPlot::rpQueuedReplot);
    });

    // The annotations lie on the plot: a press, a wheel or a touch between them
    // climbs from the layer to the plot under it.
    m_layer = new QWidget(m_plot);
    m_layer->setObjectName(QStringLiteral("SplineAnnotations"));
    plot->addPassThroughLayer(m_layer);

    // A press on the title, or Space, Return or Enter on it, opens the title dialog.
    m_title = new QLabel;
    m_title->setObjectName(QStringLiteral("SplineTitleText"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setStyleSheet(QStringLiteral("color: black; background: transparent;"));
    m_titleWell = new A11yInkWell(QString(), m_title, [this] { tapTitle(); }, {}, this);
    m_titleWell->setObjectName(QStringLiteral("SplineTitleBar"));
    QFont titleFont;
    titleFont.setPixelSize(18);
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    m_titleWell->setFont(titleFont);

    // The value-axis zone: a press in it (or Space, Return or Enter while it
    // holds the keyboard) taps it. It lies on the plot, so a wheel, a pinch or
    // a touch over the tick numbers climbs to the plot and zooms as anywhere
    // on it, and so does a right click.
    m_tapZone = new A11yInkWell(translate(QStringLiteral("Auto_scale")), nullptr, [this] { tapValueAxis(); }, {},
                                m_plot);
    m_tapZone->setObjectName(QStringLiteral("SplineValueAxisZone"));

    m_blank = new QWidget(this);
    m_blank->setObjectName(QStringLiteral("SplineBlank"));
    m_blank->hide();

    auto &device = DeviceController::to();
    auto request = [this] { m_build.request(); };
    connect(&m_dataLogging, &DataLoggingController::changed, this, request);
    connect(&m_dataLogging, &DataLoggingController::loggingDataChanged, this, request);
    connect(&m_dataLogging, &DataLoggingController::annotationsChanged, this, request);
    connect(&device, &DeviceController::onlineSensorsIdChanged, this, [this] {
        m_rowsDirty = true;
        m_build.request();
    });
    connect(&device, &DeviceController::changed, this, request);
    connect(&device, &DeviceController::onlineDataChanged, this, [this] {
        ++m_pendingRowChanges;
        m_build.request();
    });
    connect(&device, &DeviceController::onlineDataAppended, this, &SplineChart::onRowsAppended);
    build();
}

SplineChart::~SplineChart() = default;

QWidget *SplineChart::titleBar() const { return m_titleWell; }

bool SplineChart::isBlank() const { return m_blank->isVisible() || !m_plot->isVisibleTo(this); }

double SplineChart::plotLeft() const { return m_plot->axisRect()->left(); }

qsizetype SplineChart::activeGraphPoints() const
{
    return m_series.isEmpty() ? 0 : m_series.last().graph->dataCount();
}

int SplineChart::lastRedrawnColumns() const { return m_picture->lastRedrawnColumns(); }

void SplineChart::setFullRendering(bool full)
{
    m_fullRendering = full;
    for (auto &s : m_series)
        s.drawn = -1;
    build();
    replotIfSized(m_plot);
}

void SplineChart::buildNow() { build(); }

void SplineChart::replotNow()
{
    m_replotTimer.stop();
    m_lastReplot.start();
    replotIfSized(m_plot, QCustomPlot::rpImmediateRefresh);
}

bool SplineChart::hasPendingPaint() const
{
    return m_build.pending() || m_replotTimer.isActive() || static_cast<const ChartPlot *>(m_plot)->replotQueued();
}

void SplineChart::requestReplot()
{
    // However fast samples arrive, the plot repaints at most once a frame. A
    // queued replot still to come shows this change too.
    if (m_replotTimer.isActive() || static_cast<ChartPlot *>(m_plot)->replotQueued())
        return;
    const qint64 since = m_lastReplot.isValid() ? m_lastReplot.elapsed() : kFrameMs;
    m_replotTimer.start(int(std::max<qint64>(0, kFrameMs - since)));
}

// ---- rows ----------------------------------------------------------------------

void SplineChart::onRowsAppended(qsizetype first, qsizetype count)
{
    if (!m_alive)
        return;
    const bool appendable = !m_rowsDirty && m_modelLine && !m_modelDilution && first == m_rowsSeen
                            && m_pendingRowChanges > 0 && m_dataLogging.activeFunction() == QLatin1String("Line");
    if (appendable) {
        m_model.appendRows(DeviceController::to().onlineData(), first, count);
        m_rowsSeen += count;
        --m_pendingRowChanges;
    }
    m_build.request();
}

void SplineChart::rebuildModel()
{
    const bool line = m_dataLogging.activeFunction() == QLatin1String("Line");
    const bool dilution = m_dataLogging.isDilutionDataActive();
    const bool dirty = m_rowsDirty || m_pendingRowChanges > 0 || line != m_modelLine || dilution != m_modelDilution;
    m_pendingRowChanges = 0;
    if (dirty) {
        m_model = SplineModel::fromControllers();
        m_rowsSeen = line ? DeviceController::to().onlineData().size() : 0;
        m_modelLine = line;
        m_modelDilution = dilution;
        m_rowsDirty = false;
        for (auto &s : m_series)
            s.drawn = -1; // refill
    } else {
        m_model.refreshFrame();
    }
}

// ---- build ---------------------------------------------------------------------

void SplineChart::build()
{
    if (!m_alive)
        return;
    auto &dl = m_dataLogging;
    if (dl.isSplineNeedReset()) {
        dl.setIsSplineNeedReset(false);
        m_plot->hide();
        m_titleWell->hide();
        m_tapZone->hide();
        m_layer->hide();
        m_blank->show();
        m_generation = -2; // the next build makes a new chart
        return;
    }
    m_blank->hide();
    m_plot->show();
    m_titleWell->show();
    m_tapZone->show();
    m_layer->show();

    if (dl.chartGeneration() != m_generation) {
        m_generation = dl.chartGeneration();
        m_plot->clearGraphs();
        m_series.clear();
        m_prediction = nullptr;
        m_predictionKey.clear();
        m_regressions.clear();
        m_rowsDirty = true;
        m_zoomX = m_zoomY = Zoom();
    }
    if (ZoomPanBehavior::line().generation != m_zoomGeneration) {
        m_zoomGeneration = ZoomPanBehavior::line().generation;
        m_zoomX = m_zoomY = Zoom();
    }

    rebuildModel();
    // The axis grows to pass the newest sample's number: after a gap (a run cut
    // off and going on) that is more than the rows held.
    const auto &rows = DeviceController::to().onlineData();
    SplineModel::reportSampleSpan(m_rowsSeen > 0 && m_rowsSeen <= rows.size() ? double(rows[m_rowsSeen - 1].sampleNumber) + 1 : 0);
    m_sides = m_model.resolveAnnotationSides();
    applyAxes();
    applyZoom();
    // The graphs are reduced to the plot area's pixel columns: its width for
    // these axes is known once the plot is laid out for them.
    if (m_plot->isVisible() && !m_plot->size().isEmpty())
        static_cast<ChartPlot *>(m_plot)->layOut();
    syncSeries();
    syncPredictionAndRegressions();
    if (m_dragMarkerId < 0)
        buildAnnotations();

    const QString title = dl.loggingChartTitle();
    m_title->setText(title);
    m_titleWell->setSemanticLabel(title);
    m_plot->setCursor(dl.predictionEditActive() ? Qt::CrossCursor : Qt::ArrowCursor);
    placeOverlays();
    requestReplot();
    emit built();
}

void SplineChart::syncSeries()
{
    const auto &device = DeviceController::to();
    const auto &list = m_dataLogging.loggingData();
    const LoggingData active = m_dataLogging.getActiveLoggingData();
    const QString forced = m_dataLogging.forceSamplesMode();
    const double factor = m_model.normalizedFactor();
    const bool factorChanged = factor != m_factor;
    m_factor = factor;

    // The run's sensors in order, the line-active one moved to the end.
    QList<std::pair<const LoggingData *, qsizetype>> wanted;
    const auto &ids = device.onlineSensorsId();
    qsizetype activeAt = -1;
    for (qsizetype a = 0; a < ids.size(); ++a) {
        const LoggingData *entry = findSeries(list, ids[a]);
        if (!entry)
            continue;
        if (entry->isActive && activeAt < 0 && entry->id == active.id)
            activeAt = wanted.size();
        wanted.append({entry, a});
    }
    if (activeAt >= 0)
        wanted.move(activeAt, wanted.size() - 1);

    QList<SeriesGraph> next;
    struct Fill {
        qsizetype index;
        const LoggingData *entry;
        bool refill;
    };
    QList<Fill> fills;
    next.reserve(wanted.size());
    for (const auto &[entry, a] : wanted) {
        const QString key = SplineModel::seriesKey(*entry, active.id, forced);
        auto it = std::find_if(m_series.begin(), m_series.end(), [&](const SeriesGraph &s) { return s.key == key; });
        SeriesGraph series;
        bool created = false;
        if (it != m_series.end()) {
            series = *it;
            m_series.erase(it);
        } else {
            series.key = key;
            series.graph = new SensorGraph(m_plot->xAxis, m_plot->yAxis, m_picture);
            series.drawn = -1;
            created = true;
        }
        series.id = entry->id;
        if (series.readingIndex != a)
            series.drawn = -1;
        series.readingIndex = a;
        series.graph->setName(entry->name);
        const QColor colour = SplineModel::seriesColor(*entry);
        if (entry->isPoint) {
            series.graph->setLineStyle(QCPGraph::lsNone);
            series.graph->setPen(QPen(Qt::transparent, 2));
            series.graph->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, colour, 8));
        } else {
            series.graph->setLineStyle(QCPGraph::lsLine);
            // Bevel joins: round ones cost a curve at every vertex of a long line.
            series.graph->setPen(QPen(colour, 6, Qt::SolidLine, Qt::FlatCap, Qt::BevelJoin));
            series.graph->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssNone));
        }
        series.graph->setVisible(entry->isVisible);
        const QList<double> scale = {entry->minY, entry->maxY, m_model.axisMin(), m_model.axisMax(), factor};
        const bool refill = series.drawn < 0 || factorChanged || scale != series.scale;
        series.scale = scale;
        if (created && entry->isActive && entry->id == active.id)
            registerActiveSeries(series.graph, a);
        fills.append({next.size(), entry, refill});
        next.append(series);
    }
    // The series reduced again from every point are fed in one pass over the rows.
    QList<std::pair<SeriesGraph *, const LoggingData *>> fresh;
    QList<bool> built;
    for (const auto &fill : fills) {
        built.append(needsNewPyramid(next[fill.index], *fill.entry, fill.refill));
        if (built.last())
            fresh.append({&next[fill.index], fill.entry});
    }
    buildPyramids(fresh);
    for (qsizetype i = 0; i < fills.size(); ++i)
        fillGraph(next[fills[i].index], *fills[i].entry, fills[i].refill, built[i]);
    for (const auto &old : m_series)
        m_plot->removeGraph(old.graph);
    m_series = next;
    // Keep the drawing order (line-active last, then prediction and regressions);
    // moving graphs between layers is only done when the order is wrong.
    QList<QCPLayerable *> order;
    for (QCPLayerable *child : m_plot->layer(QStringLiteral("main"))->children())
        if (std::any_of(m_series.begin(), m_series.end(), [child](const SeriesGraph &g) { return g.graph == child; }))
            order.append(child);
    bool ordered = order.size() == m_series.size();
    for (qsizetype i = 0; ordered && i < order.size(); ++i)
        ordered = order[i] == m_series[i].graph;
    if (!ordered)
        for (const auto &g : m_series)
            moveToTop(g.graph);
}

void SplineChart::registerActiveSeries(QCPGraph *, qsizetype readingIndex)
{
    m_dataLogging.addSeriesControllers(std::make_shared<PlotSeriesController>(m_plot));
    m_dataLogging.setSeriesActiveControllerIndex(0);
    m_dataLogging.setSeriesActiveDataYIndex(readingIndex);
}

double SplineChart::columnWidth() const { return m_plot->xAxis->range().size() / columnCount(); }

int SplineChart::columnCount() const
{
    return m_plot->axisRect()->width() > 50 ? m_plot->axisRect()->width() : std::max(100, m_plot->width() - 100);
}

namespace {

// Reduced finer than the pixels is the same picture at a little more cost; coarser is not.
bool columnsFit(double stored, double wanted) { return stored <= wanted * 1.001 && stored >= wanted / 2; }

} // namespace

bool SplineChart::isCurve(const LoggingData &entry) const
{
    return !entry.isPoint && m_model.data().size() <= kCurveLimit;
}

bool SplineChart::fillsFromStart(const SeriesGraph &series, const LoggingData &entry, bool refill) const
{
    const bool curved = isCurve(entry);
    return refill || curved || series.curved
           || (!curved && !m_fullRendering && (!columnsFit(series.columnWidth, columnWidth()) || !coversView(series)));
}

bool SplineChart::coversView(const SeriesGraph &series) const
{
    const QCPRange shown = m_plot->xAxis->range();
    return series.coverLo <= shown.lower && shown.upper <= series.coverHi;
}

bool SplineChart::pyramidStale(const SeriesGraph &series, bool refill) const
{
    // A zoom deeper than the finest level reduces the points about the view
    // instead; a view wider than the widest level needs new levels.
    const double width = columnWidth();
    return refill || !series.pyramid || series.pyramid->added() != m_model.data().size()
           || (series.pyramid->levelFor(width) < 0 && !series.pyramid->coarserThan(width));
}

bool SplineChart::needsNewPyramid(const SeriesGraph &series, const LoggingData &entry, bool refill) const
{
    if (!m_plot->isVisible() || isCurve(entry) || m_fullRendering || entry.isPoint)
        return false;
    if (!fillsFromStart(series, entry, refill) && series.reducer)
        return false;
    return pyramidStale(series, refill);
}

void SplineChart::buildPyramids(const QList<std::pair<SeriesGraph *, const LoggingData *>> &targets)
{
    if (targets.isEmpty())
        return;
    const SplinePoints &points = m_model.data();
    const double width = columnWidth(), lo = m_model.axisMin(), hi = m_model.axisMax(), factor = m_factor;
    struct Target {
        PixelPyramid *pyramid;
        qsizetype reading;
        double minY, scale; // SplineModel::rescaled, its factor computed once
        bool flat;
    };
    std::vector<Target> feeds;
    const double span = (points.last().x - points.first().x) * factor;
    // Levels from 8 times finer than the unzoomed view's pixels to twice as
    // wide as these: zoom steps down to an eighth of the span take a level.
    // Finer levels would cost the first picture more than they spare deeper
    // zooms, which reduce only the points about their view.
    const double base = (m_fullXHi - m_fullXLo) / columnCount() / 8;
    int levels = 5;
    while (std::ldexp(base, levels) <= width)
        ++levels;
    for (const auto &[series, entry] : targets) {
        series->pyramid = std::make_shared<PixelPyramid>(base, levels);
        series->pyramid->reserve(points.size(), span);
        feeds.push_back({series->pyramid.get(), series->readingIndex, entry->minY, 100 / (entry->maxY - entry->minY),
                         entry->maxY == entry->minY});
    }
    // Each row is read once for all series (a long recording is far larger
    // than the caches), and its column found once for all.
    const double finest = feeds.front().pyramid->width(0);
    double previousX = 0;
    points.forEachRow(0, [&](double x, const SampleReadings &y, bool gap) {
        if (gap)
            for (const Target &t : feeds)
                t.pyramid->addBreak((previousX + x) / 2 * factor);
        previousX = x;
        const double key = x * factor;
        if (!std::isfinite(key)) {
            for (const Target &t : feeds)
                t.pyramid->add(key, 0); // counted, not drawn
            return;
        }
        const qint64 column = PixelColumns::columnOf(key, finest);
        for (const Target &t : feeds) {
            double value = 0;
            if (!y.isEmpty()) {
                const std::optional<double> v = t.reading < y.size() ? y.value(t.reading) : std::nullopt;
                value = !v ? qQNaN() : t.flat ? lo : lo + (hi - lo) * (t.scale * (*v - t.minY) / 100);
            }
            t.pyramid->addAt(column, key, value);
        }
    });
}

void SplineChart::fillGraph(SeriesGraph &series, const LoggingData &entry, bool fromStart, bool pyramidBuilt)
{
    // A chart off screen has no pixel columns to reduce to yet: its graphs are
    // filled when it is shown.
    if (!m_plot->isVisible()) {
        if (fromStart)
            series.drawn = -1;
        return;
    }
    const auto &points = m_model.data();
    const qsizetype a = series.readingIndex;
    const double lo = m_model.axisMin(), hi = m_model.axisMax(), factor = m_factor;
    const bool curved = isCurve(entry);
    // The points or their scale changed (not only the pixels' width).
    const bool refill = fromStart;
    fromStart = fillsFromStart(series, entry, fromStart);
    series.curved = curved;
    const double width = columnWidth();
    const qsizetype start = fromStart ? 0 : std::max<qsizetype>(0, series.drawn);
    if (!fromStart && start >= points.size())
        return;
    auto valueOf = [&](qsizetype i) {
        const SampleReadings &y = points.readings(i);
        if (y.isEmpty())
            return 0.0;
        const std::optional<double> v = a < y.size() ? y.value(a) : std::nullopt;
        if (!v)
            return qQNaN();
        return SplineModel::rescaled(*v, entry.minY, entry.maxY, lo, hi);
    };
    auto toGraph = [](const QList<QPointF> &list) {
        QVector<QCPGraphData> data;
        data.reserve(list.size());
        for (const QPointF &p : list)
            data.append(QCPGraphData(p.x(), p.y()));
        return data;
    };
    series.graph->setAdaptiveSampling(false);
    double changedFrom = -INFINITY; // a live sample changes only what follows the last closed column
    if (curved) {
        QVector<double> keys, values, outKeys, outValues;
        keys.reserve(points.size());
        values.reserve(points.size());
        for (qsizetype i = 0; i < points.size(); ++i) {
            if (points.gapBefore(i)) {
                keys.append(points.gapX(i) * factor);
                values.append(qQNaN());
            }
            keys.append(points.x(i) * factor);
            values.append(valueOf(i));
        }
        SplineInterpolation::monotone(keys, values, kCurveSteps, outKeys, outValues);
        const double span = outKeys.isEmpty() ? 0 : (outKeys.last() - outKeys.first()) / width;
        if (m_fullRendering || !(outKeys.size() > 4 * (span + 1))) {
            series.graph->setData(outKeys, outValues, true);
        } else {
            // Where the curve's points lie closer than the pixels (a run that has
            // just begun on its planned time axis), half-pixel columns show the same.
            PixelColumns columns(width / 2);
            for (qsizetype i = 0; i < outKeys.size(); ++i)
                columns.add(outKeys[i], outValues[i]);
            series.graph->data()->set(toGraph(columns.points()), true);
        }
        series.reducer.reset();
    } else if (m_fullRendering || entry.isPoint) {
        // Every point (the reference picture), or scatter: one point per occupied pixel.
        QList<QPointF> raw;
        raw.reserve(points.size() - start);
        for (qsizetype i = start; i < points.size(); ++i) {
            if (points.gapBefore(i))
                raw.append(QPointF(points.gapX(i) * factor, qQNaN()));
            raw.append(QPointF(points.x(i) * factor, valueOf(i)));
        }
        if (entry.isPoint && !m_fullRendering && fromStart) {
            const int rows = std::max(1, m_plot->axisRect()->height());
            raw = onePointPerPixel(raw, width, m_plot->yAxis->range().size() / rows);
        }
        if (fromStart)
            series.graph->data()->set(toGraph(raw), true);
        else
            series.graph->data()->add(toGraph(raw), true);
        series.reducer.reset();
    } else if (fromStart || !series.reducer) {
        if (!pyramidBuilt && pyramidStale(series, refill))
            buildPyramids({{&series, &entry}});
        const int level = series.pyramid->levelFor(width);
        series.coverLo = -qInf();
        series.coverHi = qInf();
        if (level >= 0) {
            series.reducer = std::make_shared<PixelColumns>(series.pyramid->columns(level));
        } else {
            // Zoomed in deeper than the finest level: the points about the view
            // (half its span to each side, and the first point beyond), so a
            // pan within that reduces nothing again.
            const QCPRange shown = m_plot->xAxis->range();
            const qsizetype n = points.rowPoints();
            auto firstAtOrAfter = [&](double key) {
                qsizetype lo = 0, hi = n;
                while (lo < hi) {
                    const qsizetype mid = (lo + hi) / 2;
                    if (points.x(mid) * factor < key)
                        lo = mid + 1;
                    else
                        hi = mid;
                }
                return lo;
            };
            const qsizetype first = std::max<qsizetype>(0, firstAtOrAfter(shown.lower - shown.size() / 2) - 1);
            const qsizetype end = std::min(n, firstAtOrAfter(shown.upper + shown.size() / 2) + 1);
            series.reducer = std::make_shared<PixelColumns>(width);
            for (qsizetype i = first; i < end; ++i) {
                if (i > first && points.gapBefore(i))
                    series.reducer->addBreak(points.gapX(i) * factor);
                series.reducer->add(points.x(i) * factor, valueOf(i));
            }
            if (first > 0)
                series.coverLo = points.x(first) * factor;
            if (end < n)
                series.coverHi = points.x(end - 1) * factor;
        }
        series.graph->data()->set(toGraph(series.reducer->points()), true);
        fromStart = true;
    } else {
        // A live sample rewrites only the open pixel column.
        const qsizetype closedBefore = series.reducer->closedCount();
        const double cut = series.reducer->lastClosedKey();
        const bool pyramidCurrent = series.pyramid && series.pyramid->added() == start;
        // A reducer of the points about a deep zoom's view ends before the new points.
        const bool reachesEnd = series.coverHi == qInf();
        for (qsizetype i = start; i < points.size(); ++i) {
            if (points.gapBefore(i)) {
                const double gapKey = points.gapX(i) * factor;
                if (reachesEnd)
                    series.reducer->addBreak(gapKey);
                if (pyramidCurrent)
                    series.pyramid->addBreak(gapKey);
            }
            const double key = points.x(i) * factor, value = valueOf(i);
            if (reachesEnd)
                series.reducer->add(key, value);
            if (pyramidCurrent)
                series.pyramid->add(key, value);
        }
        if (!reachesEnd) {
            series.drawn = points.size();
            return;
        }
        if (std::isinf(cut))
            series.graph->data()->clear();
        else
            series.graph->data()->removeAfter(cut);
        changedFrom = cut;
        const QList<QPointF> tail = series.reducer->closed().mid(closedBefore) + series.reducer->openColumn();
        series.graph->data()->add(toGraph(tail), true);
    }
    // Curves and reduced lines are filled as outlines; every point of the
    // reference drawing and scatter are left to the graph.
    auto *graph = static_cast<SensorGraph *>(series.graph);
    graph->setOutlined(!m_fullRendering && (curved || series.reducer != nullptr));
    graph->dataChangedFrom(changedFrom);
    if (fromStart) {
        series.columnWidth = series.reducer ? series.reducer->columnWidth() : width;
        ++m_graphFills;
    }
    series.drawn = points.size();
}

void SplineChart::syncPredictionAndRegressions()
{
    const LoggingData active = m_dataLogging.getActiveLoggingData();
    const QString forced = m_dataLogging.forceSamplesMode();
    const QString key = SplineModel::predictionKey(active.id, forced);
    if (!m_prediction || key != m_predictionKey) {
        if (m_prediction)
            m_plot->removeGraph(m_prediction);
        m_prediction = m_plot->addGraph(m_plot->xAxis, m_plot->yAxis);
        m_prediction->setName(QStringLiteral("prediction"));
        QPen pen(QColor(QStringLiteral("#565380")), 3);
        pen.setDashPattern({10.0 / 3, 10.0 / 3}); // 10 px on, 10 px off at width 3
        m_prediction->setPen(pen);
        m_predictionKey = key;
    }
    {
        QVector<double> keys, values, outKeys, outValues;
        const double n = std::trunc(m_model.maxX());
        for (const auto &p : m_model.prediction()) {
            keys.append(m_dataLogging.convertXBySamplesMode(n, p.x));
            values.append(p.y.isEmpty() || !p.y.value(0) ? qQNaN() : *p.y.value(0));
        }
        SplineInterpolation::monotone(keys, values, kCurveSteps, outKeys, outValues);
        m_prediction->setData(outKeys, outValues, true);
    }
    const auto &children = m_plot->layer(QStringLiteral("main"))->children();
    if (!m_series.isEmpty() && children.indexOf(m_prediction) < children.indexOf(m_series.last().graph))
        moveToTop(m_prediction);

    for (QCPGraph *g : std::as_const(m_regressions))
        m_plot->removeGraph(g);
    m_regressions.clear();
    const double last = m_model.lastX();
    for (const auto &r : m_dataLogging.regressionList()) {
        const LoggingData *entry = findSeries(m_dataLogging.loggingData(), r.lineId);
        if (!entry || !entry->isVisible)
            continue;
        QVector<double> keys, values, outKeys, outValues;
        for (const auto &[x, y] : {std::pair{r.startX, r.startY}, {r.middleX, r.middleY}, {r.endX, r.endY}}) {
            keys.append(m_dataLogging.convertXBySamplesMode(last, x));
            values.append(SplineModel::rescaled(y, entry->minY, entry->maxY, m_model.axisMin(), m_model.axisMax()));
        }
        if (!(keys[0] < keys[1] && keys[1] < keys[2]))
            outKeys = keys, outValues = values;
        else
            SplineInterpolation::natural(keys, values, kCurveSteps, outKeys, outValues);
        QCPGraph *g = m_plot->addGraph(m_plot->xAxis, m_plot->yAxis);
        g->setName(SplineModel::regressionKey(*entry, m_dataLogging.getActiveLoggingData().id, m_dataLogging.forceSamplesMode()));
        g->setPen(QPen(QColor(QStringLiteral("#424242")), 2));
        g->setData(outKeys, outValues, true);
        m_regressions.append(g);
    }
}

// ---- axes and zoom -------------------------------------------------------------

void SplineChart::applyAxes()
{
    QCPAxis *x = m_plot->xAxis;
    x->setLabel(m_model.xAxisTitle());
    x->setNumberFormat(QStringLiteral("f"));
    x->setNumberPrecision(m_model.xAxisDecimals());
    // The interval rules' step from the axis minimum (a cropped run's first
    // second is labelled, and every interval after it), finer where a deep
    // zoom shows less than two of it.
    m_fullXLo = m_dataLogging.lineChartMinimumX();
    x->setTicker(QSharedPointer<ViewTicker>::create(m_model.calculateInterval(), m_model.xAxisDecimals(), m_fullXLo));
    m_fullXHi = m_model.calculateMaximum();
    if (!(m_fullXHi > m_fullXLo) || !std::isfinite(m_fullXHi))
        m_fullXHi = m_fullXLo + 1;

    QCPAxis *y = m_plot->yAxis;
    y->setLabel(m_model.valueAxisTitle());
    y->setNumberFormat(QStringLiteral("f"));
    y->setNumberPrecision(m_model.valueAxisDecimals());
    const double lo = m_model.axisMin(), hi = m_model.axisMax();
    const double interval = SplineModel::valueAxisInterval(lo, hi);
    y->setTicker(ViewTicker::valueAxis(lo, hi, m_model.valueAxisDecimals()));
    const double pad = m_model.isPlaceholder() ? 0 : interval;
    m_fullYLo = lo - pad;
    m_fullYHi = hi + pad;
    if (!(m_fullYHi > m_fullYLo))
        m_fullYHi = m_fullYLo + 1;

    // However the user zooms or pans, the view stays within the whole span.
    auto *plot = static_cast<ChartPlot *>(m_plot);
    const double least = ZoomPanBehavior::line().maximumZoomLevel;
    plot->keepViewWithin(x, {m_fullXLo, m_fullXHi}, least);
    plot->keepViewWithin(y, {m_fullYLo, m_fullYHi}, least);
}

void SplineChart::applyZoom()
{
    const double wx = m_fullXHi - m_fullXLo, wy = m_fullYHi - m_fullYLo;
    const double x0 = m_fullXLo + m_zoomX.position * wx;
    const double y0 = m_fullYLo + m_zoomY.position * wy;
    m_plot->xAxis->setRange(x0, x0 + m_zoomX.factor * wx);
    m_plot->yAxis->setRange(y0, y0 + m_zoomY.factor * wy);
}

void SplineChart::zoomTimeAxis(double factor, double position)
{
    const double wx = m_fullXHi - m_fullXLo;
    const double x0 = m_fullXLo + position * wx;
    m_plot->xAxis->setRange(x0, x0 + factor * wx);
    zoomEnded();
}

void SplineChart::zoomEnded()
{
    if (!m_alive)
        return;
    // The plot holds each axis within its whole span and the deepest zoom.
    auto read = [](QCPAxis *axis, double lo, double hi, Zoom &zoom) {
        const double width = hi - lo;
        const QCPRange range = axis->range();
        const Zoom before = zoom;
        zoom.factor = range.size() / width;
        zoom.position = (range.lower - lo) / width;
        return std::pair{before.factor != zoom.factor, before.position != zoom.position};
    };
    const auto [xZoomed, xMoved] = read(m_plot->xAxis, m_fullXLo, m_fullXHi, m_zoomX);
    const auto [yZoomed, yMoved] = read(m_plot->yAxis, m_fullYLo, m_fullYHi, m_zoomY);
    if (xMoved || xZoomed)
        SplineModel::onVisibleRangeChanged(QLatin1String(TimeAxis::kAxisName), m_plot->xAxis->range().lower);
    if (yMoved || yZoomed)
        SplineModel::onVisibleRangeChanged(QLatin1String(TimeAxis::kValueAxisName), m_plot->yAxis->range().lower);
    if (xZoomed)
        m_model.onZoomEnd(QLatin1String(TimeAxis::kAxisName), m_plot->xAxis->label(), m_zoomX.factor);
    if (yZoomed)
        m_model.onZoomEnd(QLatin1String(TimeAxis::kValueAxisName), m_plot->yAxis->label(), m_zoomY.factor);
    requestReplot();
}

void SplineChart::resetZoom()
{
    m_zoomX = m_zoomY = Zoom();
    applyZoom();
    SplineModel::onZoomReset();
    requestReplot();
}

// ---- annotations ---------------------------------------------------------------

void SplineChart::buildAnnotations()
{
    for (auto &placed : m_placed)
        delete placed.widget.data();
    m_placed.clear();
    auto &dl = m_dataLogging;
    QPointer<SplineChart> self(this);
    auto add = [this](QWidget *w, double x, double y, int side, double gap, qint64 markerId = -1) {
        w->installEventFilter(this);
        w->show();
        m_placed.append({w, x, y, side, gap, markerId});
    };

    auto marks = [&] {
        if (SplineModel::activeSeriesHidden())
            return;
        for (const CropData &m : dl.markAnnotations()) {
            const bool top = m_sides.value(SplineModel::markKey(m.id), m_model.defaultMarkIsTop(m.y));
            const qint64 id = m.id;
            auto *pill = new MarkerPill(m_model.markerLabelText(m), m_model.markerAccessibleName(m), [self, id] {
                if (!self)
                    return;
                self->m_dataLogging.setSplineTouchAllowed();
                self->m_dataLogging.setShowMarkerModal(id, true);
            }, m_layer);
            const double x = m_model.normalizedX(m.sampleNumber);
            add(pill, x, m.y, top ? 1 : -1, kMarkerGap, id);
            MarkerDot::Drag drag;
            drag.start = [self, id] {
                if (!self)
                    return;
                self->m_dataLogging.setSplineTouchAllowed();
                self->m_dragMarkerId = id;
                const auto &handles = self->m_dataLogging.seriesControllers();
                if (handles.isEmpty())
                    return;
                const qint64 index = self->m_dataLogging.seriesActiveControllerIndex().value_or(-1);
                const auto &handle = index >= 0 && index < handles.size() ? handles[index] : handles.first();
                self->m_dragPixels = self->m_model.pixelList(*handle, self->plotLeft());
                self->m_dataLogging.setLineActivePointsWithPixel(self->m_dragPixels);
            };
            drag.move = [self, id](double globalX) {
                if (!self)
                    return;
                const double px = globalX - self->mapToGlobal(QPoint(0, 0)).x();
                for (const CropData &marker : self->m_dataLogging.markAnnotations())
                    if (marker.id == id) {
                        SplineModel::dragMarkerTo(marker, self->m_dragPixels, px);
                        break;
                    }
            };
            drag.end = [self] {
                if (!self)
                    return;
                self->m_dragMarkerId = -1;
                self->m_build.request();
            };
            add(new MarkerDot(false, drag, m_layer), x, m.y, 0, 0, id);
        }
    };
    auto stays = [&] {
        if (SplineModel::activeSeriesHidden())
            return;
        for (const CropData &m : dl.stayMarkAnnotations()) {
            const LoggingData fallback = dl.getActiveLoggingData();
            const double y = m_model.chartY(m.y, m.relatedId)
                                 .value_or(SplineModel::rescaled(m.y, fallback.minY, fallback.maxY, m_model.axisMin(),
                                                                 m_model.axisMax()));
            const bool top = m_sides.value(SplineModel::stayMarkKey(m.id), m_model.defaultMarkIsTop(y));
            const qint64 id = m.id;
            auto *pill = new MarkerPill(m_model.markerLabelText(m), m_model.markerAccessibleName(m), [self, id] {
                if (!self)
                    return;
                self->m_dataLogging.setSplineTouchAllowed();
                self->m_dataLogging.setShowStayMarkerModal(id, true);
            }, m_layer);
            pill->setObjectName(QStringLiteral("LockedMarkerPill"));
            const double x = m_model.normalizedX(m.sampleNumber);
            add(pill, x, y, top ? 1 : -1, kMarkerGap);
            add(new MarkerDot(true, {}, m_layer), x, y, 0, 0);
        }
    };
    auto notes = [&] {
        for (const NoteData &note : dl.noteAnnotations()) {
            const LoggingData *series = findSeries(dl.loggingData(), note.lineId);
            if (!series || !series->isVisible)
                continue;
            const double x = m_model.normalizedX(note.sampleNumber);
            const double y = *m_model.chartY(note.y, note.lineId);
            const bool top = m_sides.value(SplineModel::noteKey(note.id), m_model.defaultNoteIsTop(note, y));
            const QString name = note.text.trimmed().isEmpty() ? translate(QStringLiteral("Note")) : note.text.trimmed();
            const qint64 id = note.id;
            if (note.isEnabled) {
                auto *bubble = new NoteBubble(note, name, [self, id] {
                    if (!self)
                        return;
                    self->m_dataLogging.setSplineTouchAllowed();
                    self->m_dataLogging.setShowLineNoteModal(id, true);
                }, m_layer);
                const double offset = SplineModel::noteBubbleOffset(SplineModel::noteHasImage(note), top, note.isShowBubble);
                add(bubble, x, y, top ? 1 : -1, std::abs(offset));
            }
            add(new NoteIcon(name, [self, note] {
                if (!self)
                    return;
                self->m_dataLogging.setSplineTouchAllowed();
                NoteData toggled = note;
                toggled.isEnabled = !toggled.isEnabled;
                self->m_dataLogging.EditNoteAnnotations(toggled);
            }, m_layer), x, y, 0, 0);
        }
    };
    if (dl.markActive()) {
        notes();
        stays();
        marks();
    } else {
        stays();
        marks();
        notes();
    }
    const double last = m_model.lastX();
    for (const Regression &r : dl.regressionList()) {
        const LoggingData *series = findSeries(dl.loggingData(), r.lineId);
        if (!series || !series->isVisible)
            continue;
        const qint64 id = r.id;
        auto *label = new RegressionLabel(r.str, [self, id] {
            if (self)
                self->m_dataLogging.setShowRegressionModal(id, true);
        }, m_layer);
        add(label, dl.convertXBySamplesMode(last, r.middleX), *m_model.chartY(r.middleY, r.lineId), 1, 0);
    }
}

void SplineChart::placeAnnotations()
{
    if (!m_alive)
        return;
    const QRect area = m_plot->axisRect()->rect();
    m_layer->setGeometry(area);
    // The plot's real width is known after its first layout: reduce again for it.
    const double width = columnWidth();
    for (const auto &series : std::as_const(m_series))
        if (series.reducer && (!columnsFit(series.columnWidth, width) || !coversView(series))) {
            m_build.request();
            break;
        }
    // While a marker is dragged, its dot and pill follow the stored marker.
    if (m_dragMarkerId >= 0)
        for (const CropData &m : m_dataLogging.markAnnotations())
            if (m.id == m_dragMarkerId)
                for (auto &placed : m_placed)
                    if (placed.markerId == m.id) {
                        placed.x = m_model.normalizedX(m.sampleNumber);
                        placed.y = m.y;
                        if (auto *pill = qobject_cast<MarkerPill *>(placed.widget.data()); pill
                            && pill->text() != m_model.markerLabelText(m)) {
                            auto *fresh = new MarkerPill(m_model.markerLabelText(m), m_model.markerAccessibleName(m),
                                                         [] {}, m_layer);
                            fresh->show();
                            delete pill;
                            placed.widget = fresh;
                        }
                    }
    for (const auto &placed : m_placed) {
        QWidget *w = placed.widget;
        if (!w)
            continue;
        const double px = m_plot->xAxis->coordToPixel(placed.x) - area.left();
        const double py = m_plot->yAxis->coordToPixel(placed.y) - area.top();
        if (!std::isfinite(px) || !std::isfinite(py)) {
            w->hide();
            continue;
        }
        const QSize size = w->size();
        double top = py - size.height() / 2.0;
        if (placed.side > 0)
            top = py - placed.gap - size.height();
        else if (placed.side < 0)
            top = py + placed.gap;
        w->move(int(std::lround(px - size.width() / 2.0)), int(std::lround(top)));
        w->show();
    }
}

// ---- frame and input -----------------------------------------------------------

void SplineChart::tapTitle()
{
    m_dataLogging.setPredictionEditActiveToFalse();
    m_dataLogging.setShowTitleModal(true);
    emit titleTapped();
}

void SplineChart::tapValueAxis()
{
    if (!DeviceController::to().screenRunAtRest())
        return;
    m_dataLogging.setPredictionEditActiveToFalse();
    m_dataLogging.setShowLineRangeYModal(true);
    emit valueAxisTapped();
}

void SplineChart::press(QPointF position)
{
    QPointer<SplineChart> self(this);
    // A pinch that starts within the delay makes the press part of the pinch.
    const int generation = m_pressGeneration;
    Registry::get<Scheduler>().after(kTouchDelayMs, [self, position, generation] {
        if (self && !self->isBlank() && self->m_pressGeneration == generation)
            self->m_model.handleTouch(position, self->plotLeft());
    });
}

bool SplineChart::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::MouseButtonPress)
        return QWidget::eventFilter(watched, event);
    auto *mouse = static_cast<QMouseEvent *>(event);
    auto *widget = qobject_cast<QWidget *>(watched);
    if (watched == m_plot) {
        if (mouse->button() == Qt::RightButton) {
            resetZoom();
            return true;
        }
        m_plot->setSelectionRectMode(mouse->modifiers() & Qt::ShiftModifier ? QCP::srmZoom : QCP::srmNone);
        press(mouse->position());
        return false;
    }
    // A press on an annotation reaches the chart's touch handling too; the
    // annotation's own action has suspended it by then.
    if (widget && widget->parentWidget() == m_layer && mouse->button() == Qt::LeftButton)
        press(widget->mapTo(this, mouse->position().toPoint()));
    return QWidget::eventFilter(watched, event);
}

QRect SplineChart::valueAxisZone() const
{
    // Over the axis title and the tick numbers, up to the axis line; no
    // narrower than the numbers of the range's ends need.
    const int width = std::max(SplineModel::tapZoneWidth(m_model.axisMin(), m_model.axisMax()),
                               m_plot->axisRect()->left());
    return QRect(0, kTitleHeight, width, std::max(0, window()->height() - 300));
}

void SplineChart::placeOverlays()
{
    m_plot->setGeometry(rect());
    m_blank->setGeometry(rect());
    m_titleWell->setGeometry(0, 0, width(), kTitleHeight);
    m_tapZone->setGeometry(valueAxisZone());
    // Raising a widget that is not already on top repaints it and what lies
    // under it: only when the order is wrong, not on every build.
    if (m_plot->children().constLast() != m_tapZone)
        m_tapZone->raise();
    if (children().constLast() != m_titleWell)
        m_titleWell->raise();
}

void SplineChart::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_build.request(); // graphs left unfilled while hidden
}

void SplineChart::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeOverlays();
    m_build.request(); // new pixel columns
}

void SplineChart::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kBackground);
    p.drawRoundedRect(rect(), 20, 20);
}

} // namespace brenlow
