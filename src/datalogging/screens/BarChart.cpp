#include "BarChart.h"

#include "DataLoggingPage.h"

#include "core/Registry.h"
#include "core/Scheduler.h"
#include "datalogging/chart/ColumnLabels.h"
#include "datalogging/chart/ColumnTimeAxis.h"
#include "datalogging/chart/PixelColumns.h"
#include "datalogging/chart/SplineModel.h"
#include "datalogging/chart/TimeAxisRules.h"
#include "datalogging/model/DataLoggingController.h"
#include "device/DeviceController.h"
#include "device/DeviceSensorTables.h"
#include "protocol/Sensors.h"
#include "settings/Translations.h"
#include "shell/widgets/A11y.h"
#include "shell/widgets/Glyph.h"
#include "shell/widgets/SizedImageFromBase64.h"

#include <QAbstractButton>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include "ChartPlot.h"
#include "ViewTicker.h"
#include "settings/UnitText.h"

#include <cmath>

namespace brenlow {

namespace {

constexpr double kColumnShare = 0.7;
constexpr double kRadius = 50;
constexpr int kTitleStrip = ChartPlot::kTitleHeight;
constexpr double kMinZoomWindow = 0.01;
constexpr double kLabelInset = 6;
// The least time between two repaints while the device records: ten a second,
// which a chart of columns shows smoothly, and which leaves a run of eleven
// sensors at 100 samples a second most of the UI thread.
constexpr qint64 kFrameMs = 100;
// Below this many pixels from one column to the next the columns are drawn a
// pixel column at a time (their rounded ends are under a pixel then).
constexpr double kThinSlotPixels = 2;
const QColor kLabelColour(QStringLiteral("#E7A900"));
// The panel and the time axis' grid as the line chart has them.
const QColor kPanel(QStringLiteral("#F3F3F3"));
const QColor kTimeGrid(QStringLiteral("#e9dada"));
const QColor kValueGrid(QStringLiteral("#569FA8"));

const LoggingData *seriesById(qint64 id)
{
    for (const LoggingData &s : DataLoggingController::to().loggingData())
        if (s.id == id)
            return &s;
    return nullptr;
}

// Emits a tap on release; the press itself is left to the chart.
class ClickArea : public QWidget {
public:
    ClickArea(std::function<void()> onTap, QWidget *parent) : QWidget(parent), m_onTap(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mousePressEvent(QMouseEvent *e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && m_onTap)
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

// The title's text, elided to its strip.
class TitleText : public QWidget {
public:
    void setTitle(const QString &t)
    {
        m_title = t;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QFont f = font();
        f.setPixelSize(18);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::black);
        p.drawText(rect(), Qt::AlignCenter, QFontMetrics(f).elidedText(m_title, Qt::ElideRight, width() - 20));
    }

private:
    QString m_title;
};

// The title over the chart: a press on it, or Space, Return or Enter on it,
// opens the title dialog.
class TitleStrip : public A11yInkWell {
public:
    TitleStrip(std::function<void()> onTap, QWidget *parent)
        : A11yInkWell(QString(), new TitleText, std::move(onTap), {}, parent)
    {
    }
    void setTitle(const QString &t)
    {
        if (t == semanticLabel())
            return;
        setSemanticLabel(t);
        static_cast<TitleText *>(child())->setTitle(t);
    }
};

// The note icon: a white circle of 30 with the note glyph.
class NoteIcon : public QAbstractButton {
public:
    explicit NoteIcon(QWidget *parent) : QAbstractButton(parent)
    {
        setFixedSize(30, 30);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0, 0, 0, 40), 1));
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        const QPixmap pm = renderSvg(QStringLiteral("assets/svg/DataLogging/general/msg.svg"), QSizeF(20, 20),
                                     QColor(), devicePixelRatioF());
        p.drawPixmap(QRectF(5, 5, 20, 20), pm, pm.rect());
    }
};

} // namespace

// The column series: rounded value ends and, in bar-marker mode, value labels.
class RoundedBars : public QCPBars {
public:
    using QCPBars::QCPBars;
    bool labels = false;
    bool everyColumn = false; // the reference picture: each column drawn, however narrow
    qint64 barActiveId = 0;
    QString unit;
    // The value labels of the last drawing, in the plot's coordinates.
    QList<QRectF> shownLabels;

    QRectF columnRect(double key, double value) const { return getBarRect(key, value).normalized(); }

private:
    // Columns closer than a few pixels (a long run): per pixel column, what
    // its columns cover together, from zero to the lowest and the highest of
    // their values. The same picture as every column drawn, at the cost of the
    // pixels, not of the columns: a recording of an hour at 100 samples a
    // second draws as fast as one of a minute.
    void drawPixelColumns(QCPPainter *painter, QCPBarsDataContainer::const_iterator begin,
                          QCPBarsDataContainer::const_iterator end) const
    {
        // The time axis is linear: a key's pixel is a × key + b.
        const double b = mKeyAxis->coordToPixel(0);
        const double a = mKeyAxis->coordToPixel(1) - b;
        PixelColumns columns(1);
        for (auto it = begin; it != end; ++it) {
            const double x = a * it->key + b;
            if (std::isfinite(x) && !std::isnan(it->value))
                columns.add(x, it->value);
        }
        const QRect area = mKeyAxis->axisRect()->rect();
        // Values beyond the plot (or infinite) end a pixel past its edge.
        auto valuePixel = [&](double value) {
            return std::clamp(mValueAxis->coordToPixel(value), area.top() - 1.0, area.bottom() + 2.0);
        };
        // Whole pixels, without the half-pixel shift of the painter's antialiased mode.
        painter->setAntialiasing(false);
        const QList<QPointF> reduced = columns.points();
        for (qsizetype i = 0; i < reduced.size();) {
            // A pixel column's one or two points: its lowest and highest value.
            const qint64 column = PixelColumns::columnOf(reduced[i].x(), 1);
            double low = 0, high = 0;
            for (; i < reduced.size() && PixelColumns::columnOf(reduced[i].x(), 1) == column; ++i) {
                low = std::min(low, reduced[i].y());
                high = std::max(high, reduced[i].y());
            }
            const double top = valuePixel(high), bottom = valuePixel(low);
            painter->fillRect(QRectF(double(column), std::min(top, bottom), 1, std::abs(bottom - top)), mBrush);
        }
        painter->setAntialiasing(true);
    }

protected:
    void draw(QCPPainter *painter) override
    {
        shownLabels.clear();
        if (!mKeyAxis || !mValueAxis)
            return;
        QCPBarsDataContainer::const_iterator begin, end;
        getVisibleDataBounds(begin, end);
        if (begin == end)
            return;
        painter->setPen(Qt::NoPen);
        painter->setBrush(mBrush);
        const double slotPixels = std::abs(mKeyAxis->coordToPixel(mWidth / kColumnShare) - mKeyAxis->coordToPixel(0));
        if (slotPixels < kThinSlotPixels && !everyColumn) {
            drawPixelColumns(painter, begin, end);
        } else {
            painter->setRenderHint(QPainter::Antialiasing, true);
            for (auto it = begin; it != end; ++it)
                painter->drawPath(BarChart::columnShape(columnRect(it->key, it->value), it->value >= 0));
        }
        if (!labels)
            return;
        QFont f = painter->font();
        f.setPixelSize(12);
        f.setBold(true);
        painter->setFont(f);
        const QFontMetricsF fm(f);
        QList<ColumnLabels::Column> columns;
        QStringList texts;
        for (auto it = begin; it != end; ++it) {
            texts.append(BarChart::valueLabel(it->value, barActiveId, unit));
            columns.append({columnRect(it->key, it->value),
                            QSizeF(fm.horizontalAdvance(texts.last()) + 20, fm.height() + 10), it->value >= 0});
        }
        // Each label over its own column, or none where it cannot show whole.
        const QList<QRectF> placed = ColumnLabels::place(columns, QRectF(mKeyAxis->axisRect()->rect()), kLabelInset);
        for (qsizetype i = 0; i < placed.size(); ++i) {
            const QRectF &label = placed[i];
            if (label.isEmpty())
                continue;
            shownLabels.append(label);
            painter->setPen(Qt::NoPen);
            painter->setBrush(kLabelColour);
            const double r = std::min(20.0, label.height() / 2);
            painter->drawRoundedRect(label, r, r);
            painter->setPen(Qt::black);
            painter->drawText(label, Qt::AlignCenter, texts[i]);
        }
    }
};

// ---- rules ------------------------------------------------------------------

double BarChart::yInterval(double min, double max) { return SplineModel::valueAxisInterval(min, max); }

QString BarChart::yTitle(const LoggingData &barActive)
{
    if (barActive.id == 0)
        return translate(QStringLiteral("YAxis"));
    return UnitText::nameWithUnit(DeviceController::idCoefficient_getDisplayName(barActive.id), barActive.unit,
                                  UnitText::Brackets::Square);
}

QString BarChart::identity(const LoggingData &entry, qint64 barActiveId)
{
    return QStringLiteral("bar_%1_%2_%3_%4")
        .arg(entry.id)
        .arg(DataLoggingController::to().forceSamplesMode(), entry.isBarActive ? QStringLiteral("true")
                                                                                : QStringLiteral("false"))
        .arg(barActiveId);
}

QString BarChart::valueLabel(double value, qint64 barActiveId, const QString &unit)
{
    const qint64 precision = std::clamp<qint64>(Helpers::getPrecisionNumBySensorId(barActiveId), 0, 10);
    return UnitText::valueWithUnit(QString::number(value, 'f', int(precision)), unit);
}

double BarChart::yTapWidth(double min, double max)
{
    const qsizetype l = std::max(QString::number(max, 'f', 1).size(), QString::number(min, 'f', 1).size());
    return double(l - 3) * 4 + 32;
}

QPainterPath BarChart::columnShape(const QRectF &rect, bool valueAtTop)
{
    QPainterPath path;
    const double r = std::min({kRadius, rect.width() / 2, rect.height()});
    if (r <= 0) {
        path.addRect(rect);
        return path;
    }
    const double d = 2 * r;
    if (valueAtTop) {
        path.moveTo(rect.bottomLeft());
        path.lineTo(rect.left(), rect.top() + r);
        path.arcTo(QRectF(rect.left(), rect.top(), d, d), 180, -90);
        path.lineTo(rect.right() - r, rect.top());
        path.arcTo(QRectF(rect.right() - d, rect.top(), d, d), 90, -90);
        path.lineTo(rect.bottomRight());
    } else {
        path.moveTo(rect.topLeft());
        path.lineTo(rect.topRight());
        path.lineTo(rect.right(), rect.bottom() - r);
        path.arcTo(QRectF(rect.right() - d, rect.bottom() - d, d, d), 0, -90);
        path.lineTo(rect.left() + r, rect.bottom());
        path.arcTo(QRectF(rect.left(), rect.bottom() - d, d, d), 270, -90);
    }
    path.closeSubpath();
    return path;
}

// ---- chart ------------------------------------------------------------------

BarChart::BarChart(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("BarChart"));
    m_zoomGeneration = DataLoggingPage::zoomPanBar().generation;
    m_replotTimer.setSingleShot(true);
    connect(&m_replotTimer, &QTimer::timeout, this, [this] {
        if (m_plot)
            replotIfSized(m_plot, QCustomPlot::rpQueuedReplot);
    });
    // Which changes of the rows were appends at the end (the owner rebuilds
    // this chart on them).
    auto &device = DeviceController::to();
    connect(&device, &DeviceController::onlineDataChanged, this, [this] { ++m_pendingRowChanges; });
    connect(&device, &DeviceController::onlineDataAppended, this, [this](qsizetype first, qsizetype) {
        if (m_pendingRowChanges > 0 && first >= m_fedRows)
            --m_pendingRowChanges;
    });
}

BarChart::~BarChart()
{
    // Leaving the column chart forgets that it was just entered.
    if (auto *dataLogging = Registry::find<DataLoggingController>())
        dataLogging->isBarViewEntered = false;
}

QCPBars *BarChart::bars() const { return m_bars; }

bool BarChart::valueLabelsShown() const { return m_bars && m_bars->labels; }

QList<QRectF> BarChart::valueLabelRects() const
{
    QList<QRectF> rects;
    if (m_bars)
        for (const QRectF &r : std::as_const(m_bars->shownLabels))
            rects.append(r.translated(m_plot->pos()));
    return rects;
}

void BarChart::makePlot()
{
    auto *plot = new ChartPlot(this);
    m_plot = plot;
    m_plot->setObjectName(QStringLiteral("BarChartPlot"));
    m_plot->setAccessibleName(translate(QStringLiteral("Bars")));
    // The panel painted by the chart shows through the plot, as on the line chart.
    m_plot->setAttribute(Qt::WA_OpaquePaintEvent, false);
    m_plot->setAttribute(Qt::WA_NoSystemBackground, false);
    m_plot->setBackground(Qt::NoBrush);
    m_plot->axisRect()->setBackground(Qt::NoBrush);
    m_plot->setInteractions(QCP::iRangeZoom | QCP::iRangeDrag);
    m_plot->axisRect()->setRangeZoom(Qt::Horizontal);
    m_plot->axisRect()->setRangeDrag(Qt::Horizontal);
    // The zoom rectangle (Shift and a drag) zooms the time axis only too.
    m_plot->axisRect()->setRangeZoomAxes(m_plot->xAxis, nullptr);
    // The plot area where the line chart has its own.
    m_plot->axisRect()->setMinimumMargins(ChartPlot::plotMargins());
    m_plot->legend->setVisible(false);
    for (QCPAxis *axis : {m_plot->xAxis, m_plot->yAxis}) {
        axis->setBasePen(QPen(Qt::black, 2));
        axis->setTickLength(0, 0);
        axis->setSubTickLength(0, 0);
        QFont labels = font();
        labels.setPixelSize(14);
        labels.setWeight(QFont::Medium);
        axis->setTickLabelFont(labels);
        QFont title = font();
        title.setPixelSize(15);
        title.setBold(true);
        axis->setLabelFont(title);
        axis->setNumberFormat(QStringLiteral("f"));
        auto ticker = QSharedPointer<QCPAxisTickerFixed>::create();
        ticker->setScaleStrategy(QCPAxisTickerFixed::ssMultiples);
        axis->setTicker(ticker);
    }
    m_plot->xAxis->setObjectName(QString::fromLatin1(TimeAxis::kAxisName));
    // The time axis' grid as on the line chart; its line at 0 stands apart
    // from the value axis (the columns have room on both sides), so it is drawn.
    m_plot->xAxis->grid()->setPen(QPen(kTimeGrid, 1.5));
    m_plot->xAxis->grid()->setZeroLinePen(QPen(kTimeGrid, 1.5));
    m_plot->xAxis->grid()->setSubGridVisible(false);
    m_plot->yAxis->grid()->setPen(QPen(kValueGrid, 1));
    m_plot->yAxis->grid()->setZeroLinePen(QPen(kValueGrid, 1));

    // The plot holds the time axis within the whole span (keepViewWithin): the
    // zoom window is read from what it shows.
    connect(m_plot->xAxis, qOverload<const QCPRange &>(&QCPAxis::rangeChanged), this, [this] {
        if (m_applyingRange)
            return;
        const double span = m_fullMax - m_fullMin;
        if (span <= 0)
            return;
        const QCPRange range = m_plot->xAxis->range();
        m_zoomFrom = std::clamp((range.lower - m_fullMin) / span, 0.0, 1.0);
        m_zoomTo = std::clamp((range.upper - m_fullMin) / span, m_zoomFrom, 1.0);
    });
    connect(m_plot, &QCustomPlot::mouseWheel, this, [this] { zoomEnded(); });
    connect(plot, &ChartPlot::pinchEnded, this, &BarChart::zoomEnded);
    connect(m_plot, &QCustomPlot::mouseRelease, this, [this](QMouseEvent *e) {
        if (e->button() == Qt::LeftButton)
            zoomEnded();
    });
    connect(m_plot, &QCustomPlot::mousePress, this, [this](QMouseEvent *e) {
        // A secondary click resets the zoom on the next build.
        if (e->button() == Qt::RightButton)
            DataLoggingController::to().setResetBarZoomNeed(true);
        // With Shift held a drag draws the zoom rectangle; without, it pans.
        m_plot->setSelectionRectMode(e->modifiers() & Qt::ShiftModifier ? QCP::srmZoom : QCP::srmNone);
    });
    connect(m_plot->selectionRect(), &QCPSelectionRect::accepted, this, [this](const QRect &, QMouseEvent *) {
        // The zoom ends once the plot has applied the rectangle.
        QPointer<BarChart> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self)
                self->zoomEnded();
        });
    });
    connect(m_plot, &QCustomPlot::plottableClick, this,
            [this](QCPAbstractPlottable *plottable, int index, QMouseEvent *) {
                if (plottable == m_bars)
                    onSeriesPointTap(index);
            });
    connect(m_plot, &QCustomPlot::afterReplot, this, &BarChart::placeOverlays);
    connect(m_plot, &QCustomPlot::afterReplot, this, [this] { m_lastReplot.start(); });

    m_noteLayer = new QWidget(m_plot);
    m_noteLayer->setObjectName(QStringLiteral("BarNoteLayer"));
    m_noteLayer->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    m_noteLayer->setAttribute(Qt::WA_NoSystemBackground);
    plot->addPassThroughLayer(m_noteLayer);

    m_titleStrip = new TitleStrip([] { DataLoggingController::to().setShowTitleModal(true); }, m_plot);
    m_titleStrip->setObjectName(QStringLiteral("BarChartTitle"));
    // A press on the value axis, or Space, Return or Enter on it, opens its range dialog.
    m_yTap = new A11yInkWell(translate(QStringLiteral("Auto_scale")), nullptr, [] {
        if (DeviceController::to().screenRunAtRest())
            DataLoggingController::to().setShowBarRangeYModal(true);
    }, {}, m_plot);
    m_yTap->setObjectName(QStringLiteral("BarChartYAxisArea"));
    m_plot->setGeometry(rect());
    m_plot->show();
}

void BarChart::setFullRendering(bool full)
{
    m_fullRendering = full;
    if (m_bars)
        m_bars->everyColumn = full;
    if (m_plot)
        replotIfSized(m_plot, QCustomPlot::rpImmediateRefresh);
}

void BarChart::resetZoom()
{
    m_zoomFrom = 0;
    m_zoomTo = 1;
    auto &d = DataLoggingController::to();
    d.setForceSamplesMode(QString());
    d.setRangeBarAfterZoom(0);
    applyXRange();
}

void BarChart::setZoomWindow(double from, double to)
{
    m_zoomFrom = std::clamp(from, 0.0, 1.0);
    m_zoomTo = std::clamp(std::max(to, m_zoomFrom + kMinZoomWindow), 0.0, 1.0);
    applyXRange();
    zoomEnded();
}

void BarChart::applyXRange(bool replot)
{
    if (!m_plot)
        return;
    const double span = m_fullMax - m_fullMin;
    m_applyingRange = true;
    m_plot->xAxis->setRange(m_fullMin + m_zoomFrom * span, m_fullMin + m_zoomTo * span);
    m_applyingRange = false;
    if (replot)
        replotIfSized(m_plot, QCustomPlot::rpQueuedReplot);
}

void BarChart::requestReplot()
{
    // However fast samples arrive, the plot repaints at most once a frame. A
    // queued replot still to come shows this change too.
    if (!m_plot || m_replotTimer.isActive() || static_cast<ChartPlot *>(m_plot)->replotQueued())
        return;
    const qint64 since = m_lastReplot.isValid() ? m_lastReplot.elapsed() : kFrameMs;
    m_replotTimer.start(int(std::max<qint64>(0, kFrameMs - since)));
}

void BarChart::zoomEnded()
{
    const QList<OnlineData> &samples = shownSamples();
    if (samples.isEmpty())
        return;
    ColumnTimeAxis::onZoomEnd(QString::fromLatin1(TimeAxis::kAxisName), samples.size(),
                              double(samples.last().sampleNumber), m_zoomTo - m_zoomFrom);
}

const QList<OnlineData> &BarChart::shownSamples()
{
    // The chart is given no samples while another view shows.
    static const QList<OnlineData> none;
    return DataLoggingController::to().activeFunction() == QLatin1String("Bars") ? DeviceController::to().onlineData()
                                                                                   : none;
}

void BarChart::build()
{
    auto &d = DataLoggingController::to();
    const auto &device = DeviceController::to();
    if (d.resetBarZoomNeed()) {
        resetZoom();
        d.setResetBarZoomNeed(false);
    }
    if (DataLoggingPage::zoomPanBar().generation != m_zoomGeneration) {
        m_zoomGeneration = DataLoggingPage::zoomPanBar().generation;
        m_zoomFrom = 0;
        m_zoomTo = 1;
    }
    if (d.isBarNeedReset()) {
        // One build with only the empty panel; the next one starts a fresh chart.
        d.setIsBarNeedReset(false);
        delete m_plot;
        m_plot = nullptr;
        m_bars = nullptr;
        m_titleStrip = m_yTap = m_noteLayer = nullptr;
        m_identity.clear();
        m_notes.clear();
        m_notesBuilt = false;
        m_reportedCount = -1;
        update();
        return;
    }
    if (!m_plot)
        makePlot();

    const QList<OnlineData> &samples = shownSamples();
    const qint64 count = samples.size();
    // Told once per count: the controller's answer rebuilds this chart.
    if (count > 0 && count != m_reportedCount)
        d.setBarChartMaximumX(double(count));
    m_reportedCount = count;
    const double lastX = count > 0 ? double(samples.last().sampleNumber) : 0;
    const LoggingData active = d.getBarActiveLoggingData();

    // The series: the first run column whose series is bar-active.
    m_valueIndex = -1;
    const LoggingData *entry = nullptr;
    const auto &ids = device.onlineSensorsId();
    for (qsizetype a = 0; a < ids.size() && !entry; ++a) {
        const LoggingData *s = seriesById(ids[a]);
        if (s && s->isBarActive) {
            entry = s;
            m_valueIndex = int(a);
        }
    }
    const QString identity = entry ? BarChart::identity(*entry, active.id) : QString();
    if (identity != m_identity || (!entry && m_bars)) {
        // A new drawn sensor or forced unit makes a new series.
        if (m_bars)
            m_plot->removePlottable(m_bars);
        m_bars = nullptr;
        if (entry) {
            m_bars = new RoundedBars(m_plot->xAxis, m_plot->yAxis);
            m_bars->setPen(Qt::NoPen);
            m_bars->setWidthType(QCPBars::wtPlotCoords);
        }
        m_identity = identity;
        m_fedRows = -1;
    }
    // A sample's place on the axis: its number times the time between two
    // samples (one column's slot), in the unit chosen for this many columns.
    const double origin = ColumnTimeAxis::normalizedX(count, 0);
    double slot = ColumnTimeAxis::normalizedX(count, 1) - origin;
    if (!(slot > 0) || !std::isfinite(slot))
        slot = 1;
    if (m_bars) {
        m_bars->setName(entry->name);
        m_bars->setBrush(QColor(entry->barColor));
        m_bars->setWidth(kColumnShare * slot);
        m_bars->labels = d.markBarActive();
        m_bars->everyColumn = m_fullRendering;
        m_bars->barActiveId = active.id;
        m_bars->unit = entry->unit;
        // Live samples only append their columns; any other change of the rows,
        // of the drawn column or of the unit places every column again.
        const bool appending = m_fedRows >= 0 && m_pendingRowChanges == 0 && m_fedRows <= count
                               && m_fedValueIndex == m_valueIndex && m_fedOrigin == origin && m_fedSlot == slot;
        const qsizetype from = appending ? m_fedRows : 0;
        QVector<double> keys, values;
        keys.reserve(count - from);
        values.reserve(count - from);
        for (qsizetype i = from; i < count; ++i) {
            const OnlineData &row = samples[i];
            const auto value = m_valueIndex < row.data.size() ? row.data.value(m_valueIndex) : std::nullopt;
            if (!value)
                continue;
            keys.append(ColumnTimeAxis::normalizedX(count, double(row.sampleNumber)));
            values.append(*value);
        }
        if (appending)
            m_bars->addData(keys, values, true);
        else
            m_bars->setData(keys, values, true);
        m_fedRows = count;
        m_fedValueIndex = m_valueIndex;
        m_fedOrigin = origin;
        m_fedSlot = slot;
    }
    m_pendingRowChanges = 0;

    // Time axis.
    m_fullMin = ColumnTimeAxis::minimum();
    m_fullMax = ColumnTimeAxis::maximum(count, lastX);
    if (m_bars && !m_bars->data()->isEmpty()) {
        // Half a slot of room beyond the first and the last column, so that
        // both show whole at the plot's edges.
        m_fullMin = std::min(m_fullMin, m_bars->data()->constBegin()->key - slot / 2);
        m_fullMax = std::max(m_fullMax, (m_bars->data()->constEnd() - 1)->key + slot / 2);
    }
    if (!(m_fullMax > m_fullMin) || !std::isfinite(m_fullMax - m_fullMin)) {
        m_fullMin = ColumnTimeAxis::minimum();
        m_fullMax = m_fullMin + 1;
    }
    // The zoom window stays as it is: applyXRange shows it over the new span.
    m_applyingRange = true;
    static_cast<ChartPlot *>(m_plot)->keepViewWithin(m_plot->xAxis, {m_fullMin, m_fullMax}, kMinZoomWindow);
    m_applyingRange = false;
    // The line chart's ticker: its own step from the axis minimum, finer where
    // a zoom shows less than two of it.
    m_plot->xAxis->setTicker(QSharedPointer<ViewTicker>::create(ColumnTimeAxis::interval(count, lastX),
                                                                ColumnTimeAxis::decimals(), ColumnTimeAxis::minimum()));
    m_plot->xAxis->setNumberPrecision(ColumnTimeAxis::decimals());
    m_plot->xAxis->setLabel(ColumnTimeAxis::title(count));
    applyXRange(false);

    // Value axis.
    const double yMin = active.barMinY;
    const double yMax = active.barMaxY;
    m_plot->yAxis->setRange(yMin, yMax > yMin ? yMax : yMin + 1);
    const int yDecimals = int(std::clamp<qint64>(Sensors::getSensorData(active.id).precision.value_or(0), 0, 10));
    // The line chart's rule: labelled from the minimum up to the maximum, every interval.
    m_plot->yAxis->setTicker(ViewTicker::valueAxis(yMin, yMax, yDecimals));
    m_plot->yAxis->setNumberPrecision(yDecimals);
    m_plot->yAxis->setLabel(yTitle(active));

    static_cast<TitleStrip *>(m_titleStrip)->setTitle(d.loggingChartTitle());
    // The notes' widgets are made anew only when the notes change, not with
    // every live sample.
    QList<NoteData> notes;
    for (const NoteData &note : d.barNoteAnnotations())
        if (note.lineId == active.id)
            notes.append(note);
    if (notes != m_notes || !m_notesBuilt) {
        m_notes = notes;
        rebuildNotes();
    }
    // While the device records, samples come faster than a picture is worth
    // drawing: the repaints are paced. Otherwise a change shows at once.
    if (device.recordsRunOnScreen()) {
        requestReplot();
    } else {
        m_replotTimer.stop();
        replotIfSized(m_plot, QCustomPlot::rpQueuedReplot);
    }
    placeOverlays();
}

void BarChart::onSeriesPointTap(int index)
{
    auto &d = DataLoggingController::to();
    const QList<OnlineData> &samples = shownSamples();
    if (!d.barNoteActive() || index < 0 || index >= samples.size())
        return;
    const OnlineData &sample = samples[index];
    const LoggingData entry = d.getBarActiveLoggingData();
    std::optional<double> value;
    for (qsizetype k = 0; k < sample.data.size(); ++k)
        if (sample.data.column(k).name == entry.name) {
            value = sample.data.value(k);
            break;
        }
    if (!value)
        return;
    NoteData note;
    note.x = ColumnTimeAxis::normalizedX(samples.size(), double(sample.sampleNumber));
    note.y = *value;
    note.sampleNumber = double(sample.sampleNumber);
    note.id = Registry::get<Scheduler>().currentDateTimeUtc().toMSecsSinceEpoch();
    note.lineId = entry.id;
    note.text = QString();
    note.isShowBubble = true;
    note.isLocationTop = true;
    note.isEnabled = false;
    for (const NoteData &other : d.barNoteAnnotations())
        if (other.lineId == note.lineId && other.x == note.x && other.y == note.y)
            return;
    d.AddBarNoteAnnotations(note);
    d.setShowBarNoteModal(note.id, true);
}

QRectF BarChart::columnRect(int index) const
{
    if (!m_bars || index < 0 || index >= m_bars->dataCount())
        return {};
    const auto it = m_bars->data()->at(index);
    return m_bars->columnRect(it->key, it->value).translated(m_plot->pos());
}

void BarChart::rebuildNotes()
{
    m_notesBuilt = m_noteLayer != nullptr;
    if (!m_noteLayer)
        return;
    qDeleteAll(m_noteLayer->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
    for (const NoteData &note : std::as_const(m_notes)) {
        const QString label = note.text.trimmed().isEmpty() ? translate(QStringLiteral("Note")) : note.text.trimmed();
        if (note.isEnabled) {
            QWidget *bubble = nullptr;
            if (note.imgData) {
                bubble = new SizedImageFromBase64(QString::fromLatin1(note.imgData->toBase64()), note.text, m_noteLayer);
            } else {
                auto *text = new QLabel(note.text, m_noteLayer);
                text->setAlignment(Qt::AlignCenter);
                text->setWordWrap(true);
                // As wide as its text needs, at most 150.
                QFont f = text->font();
                f.setPixelSize(18);
                const int natural = QFontMetrics(f).horizontalAdvance(note.text) + 2 * 8 + 4;
                text->setFixedWidth(std::clamp(natural, 30, 150));
                text->setStyleSheet(QStringLiteral(
                    "QLabel { background: white; border: 1px solid white; border-radius: 4px; color: black;"
                    " font-size: 18px; padding: 4px 8px; }"));
                bubble = text;
            }
            bubble->setObjectName(QStringLiteral("BarNoteBubble%1").arg(note.id));
            bubble->setAccessibleName(label);
            bubble->setCursor(Qt::PointingHandCursor);
            auto *shadow = new QGraphicsDropShadowEffect(bubble);
            shadow->setColor(QColor(0, 0, 0, 51));
            shadow->setOffset(0, 2);
            shadow->setBlurRadius(24);
            bubble->setGraphicsEffect(shadow);
            bubble->adjustSize();
            auto *tap = new ClickArea([id = note.id] { DataLoggingController::to().setShowBarNoteModal(id, true); },
                                      bubble);
            tap->setGeometry(bubble->rect());
            bubble->setProperty("anchorX", note.x);
            bubble->setProperty("anchorY", note.y);
            bubble->setProperty("lift", note.isShowBubble ? 20 : 2);
            bubble->show();
        }
        auto *icon = new NoteIcon(m_noteLayer);
        icon->setObjectName(QStringLiteral("BarNoteIcon%1").arg(note.id));
        icon->setAccessibleName(label);
        icon->setProperty("anchorX", note.x);
        icon->setProperty("anchorY", note.y);
        icon->setProperty("lift", -15);
        connect(icon, &QAbstractButton::clicked, this, [note] {
            NoteData flipped = note;
            flipped.isEnabled = !note.isEnabled;
            DataLoggingController::to().EditBarNoteAnnotations(flipped);
        });
        icon->show();
    }
}

void BarChart::placeOverlays()
{
    if (!m_plot)
        return;
    const QRect area = m_plot->axisRect()->rect();
    if (m_noteLayer) {
        m_noteLayer->setGeometry(area);
        for (QWidget *w : m_noteLayer->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            const double x = m_plot->xAxis->coordToPixel(w->property("anchorX").toDouble()) - area.left();
            const double y = m_plot->yAxis->coordToPixel(w->property("anchorY").toDouble()) - area.top();
            const QSize size = w->sizeHint().isValid() ? w->size().expandedTo(w->sizeHint()) : w->size();
            // Centred on the anchor, its bottom edge `lift` above it.
            const int lift = w->property("lift").toInt();
            w->setGeometry(int(x - size.width() / 2.0), int(y - lift - size.height()), size.width(), size.height());
        }
    }
    if (m_titleStrip)
        m_titleStrip->setGeometry(0, 0, m_plot->width(), kTitleStrip);
    if (m_yTap) {
        const LoggingData active = DataLoggingController::to().getBarActiveLoggingData();
        const int h = std::max(0, (window() ? window()->height() : height()) - 300);
        m_yTap->setGeometry(0, kTitleStrip, int(yTapWidth(active.barMinY, active.barMaxY)), h);
    }
    // The notes, the title strip and the y-axis area over the plot, in this
    // order. Raising a widget repaints it and what lies under it: only when
    // the order is wrong, not on every sample.
    QList<QWidget *> order;
    for (QWidget *w : {m_noteLayer, m_titleStrip, m_yTap})
        if (w)
            order.append(w);
    QList<QWidget *> topmost; // the plot's last child widgets, as many as in order
    const QObjectList &children = m_plot->children();
    for (auto it = children.crbegin(); it != children.crend() && topmost.size() < order.size(); ++it)
        if ((*it)->isWidgetType())
            topmost.prepend(static_cast<QWidget *>(*it));
    if (topmost != order)
        for (QWidget *w : std::as_const(order))
            w->raise();
}

void BarChart::resizeEvent(QResizeEvent *)
{
    if (m_plot) {
        m_plot->setGeometry(rect());
        replotIfSized(m_plot, QCustomPlot::rpQueuedReplot);
        placeOverlays();
    }
}

void BarChart::paintEvent(QPaintEvent *)
{
    // The line chart's panel: a grey rounded surface without a frame.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kPanel);
    p.drawRoundedRect(rect(), 20, 20);
}

} // namespace brenlow
