/*
 * Works out what a chart of logged sensor readings shows and how it answers touch, zoom and drag.
 * A model holds the points, the planned x maximum, the active series' value range and the
 * prediction points; rate, modes, series and annotations are read from the controllers at each
 * call, so answers can change between calls. refreshFrame() renews the held limits and
 * appendRows() adds points. A touch goes from handleTouch() to predictedPoint(), or through
 * nearestPoint() to onSeriesPointTap(), which store their result in the data logging controller.
 */
#include "SplineModel.h"

#include "TimeAxisRules.h"

#include "core/Helpers.h"
#include "datalogging/model/DataLoggingController.h"
#include "datalogging/model/SeriesController.h"
#include "device/DeviceController.h"
#include "device/DeviceSensorTables.h"
#include "protocol/Sensors.h"
#include "settings/Translations.h"
#include "settings/UnitText.h"

#include <QDateTime>

#include <cmath>

namespace brenlow {

namespace {

constexpr qint64 kDilutionTarget = 2000;

DataLoggingController &dl() { return DataLoggingController::to(); }
const DeviceController &dev() { return DeviceController::to(); }
// At this rate x stays the plain sample number: nothing is scaled by time, and the axis shows no
// decimals.
bool manualRate() { return dev().onlineRate().code == QLatin1String("00"); }

qint64 wholeNumber(double x)
{
    if (!std::isfinite(x))
        return 0;
    // Clamped because casting a double outside the range of qint64 is undefined; the limits lie
    // just inside it.
    return qint64(std::clamp(std::trunc(x), -9.0e18, 9.0e18));
}

// Null when no series has this id: chartY() then gives no value, and a stay mark falls back to the
// active series.
const LoggingData *seriesById(qint64 id)
{
    for (const auto &series : dl().loggingData())
        if (series.id == id)
            return &series;
    return nullptr;
}

SplinePoint pointOf(const OnlineData &row) { return SplinePoint{double(row.sampleNumber), row.data}; }

} // namespace

// ---- construction --------------------------------------------------------------

SplineModel::SplineModel(const QList<OnlineData> &rows, double maxX, double axisMax, double axisMin)
    : m_data(rows, dilutionStep(rows.size(), dl().isDilutionDataActive())), m_maxX(maxX), m_lo(axisMin), m_hi(axisMax)
{
    for (const auto &row : dl().predictionData())
        m_prediction.append(pointOf(row));
}

SplineModel SplineModel::fromControllers()
{
    // Static, so that the address handed to SplinePoints::over() below is still valid after the
    // return when the function is not "Line".
    static const QList<OnlineData> none;
    const auto &device = dev();
    auto &dataLogging = dl();
    const bool line = dataLogging.activeFunction() == QLatin1String("Line");
    const double maxX = dataLogging.showPredictionCoordinates()
                            ? plannedDuration(device.onlineRate().code, double(device.onlineSamples()),
                                              dataLogging.lineChartMaximumX())
                            : 100;
    const LoggingData active = dataLogging.getActiveLoggingData();
    const QList<OnlineData> &rows = line ? device.onlineData() : none;
    const qint64 step = dilutionStep(rows.size(), dataLogging.isDilutionDataActive());
    // Built without rows; the points are set on the next line from the device's own list.
    SplineModel model(none, maxX, active.maxY, active.minY);
    model.m_data = SplinePoints::over(&rows, rows.size(), step);
    return model;
}

// Renews the axis limits and the prediction but leaves m_data alone, so points added by
// appendRows() stay.
void SplineModel::refreshFrame()
{
    const auto &device = dev();
    auto &dataLogging = dl();
    m_maxX = dataLogging.showPredictionCoordinates()
                 ? plannedDuration(device.onlineRate().code, double(device.onlineSamples()), dataLogging.lineChartMaximumX())
                 : 100;
    const LoggingData active = dataLogging.getActiveLoggingData();
    m_lo = active.minY;
    m_hi = active.maxY;
    m_prediction.clear();
    for (const auto &row : dataLogging.predictionData())
        m_prediction.append(pointOf(row));
}

void SplineModel::appendRows(const QList<OnlineData> &rows, qsizetype first, qsizetype count)
{
    m_data.append(rows, first, count);
}

qint64 SplineModel::dilutionStep(qint64 rowCount, bool dilutionOn)
{
    if (!dilutionOn || rowCount <= kDilutionTarget)
        return 0;
    // Whole division: 5,000 rows give a step of 2, while 2,000 or fewer were already answered with
    // 0.
    return rowCount / kDilutionTarget;
}

void SplineModel::reportSampleSpan(double span)
{
    auto &dataLogging = dl();
    // A cropped or downloaded chart keeps the maximum it has; a live span must not overwrite it.
    if (!dataLogging.isCroped() && !dataLogging.isAfterDownload())
        dataLogging.setLineChartMaximumX(span);
}

// The key changes with the unit, the series' active state and the active series, not with its
// points or visibility. Series 7, active, in unit C gives "spline_line_7_C_true_7".
QString SplineModel::seriesKey(const LoggingData &s, qint64 activeId, const QString &forcedUnit)
{
    return (s.isPoint ? QStringLiteral("scatter_") : QStringLiteral("spline_line_")) + QString::number(s.id) + u'_'
           + forcedUnit + u'_' + (s.isActive ? QStringLiteral("true") : QStringLiteral("false")) + u'_' + QString::number(activeId);
}

QString SplineModel::predictionKey(qint64 activeId, const QString &forcedUnit)
{
    return QStringLiteral("prediction_") + forcedUnit + u'_' + QString::number(activeId);
}

QString SplineModel::regressionKey(const LoggingData &s, qint64 activeId, const QString &forcedUnit)
{
    return QStringLiteral("spline_regression_") + QString::number(s.id) + u'_' + forcedUnit + u'_'
           + (s.isActive ? QStringLiteral("true") : QStringLiteral("false")) + u'_' + QString::number(activeId);
}

QColor SplineModel::seriesColor(const LoggingData &s)
{
    // A hidden series still gets a colour, a fully transparent one.
    if (!s.isVisible)
        return Qt::transparent;
    return QColor(s.isActive ? s.color : Helpers::getOpacityLineColorByColor(s.color));
}

double SplineModel::plannedDuration(const QString &code, double samples, double lineChartMaximumX)
{
    // Without a known rate samples cannot be turned into time, so the chart's current maximum
    // stands in.
    if (!TimeAxis::isKnownRate(code))
        return lineChartMaximumX;
    if (code == QLatin1String("00"))
        return samples;
    return TimeAxis::scaleByRate(code, samples);
}

double SplineModel::roundTo(double v, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    return std::round(v * scale) / scale; // std::round rounds halves away from zero
}

double SplineModel::valueAxisInterval(double lo, double hi)
{
    // Written as a negation so that a NaN range ends here too, along with an empty or reversed
    // one.
    if (!(hi - lo > 0))
        return 1;
    // Aims at five steps, rounded to one decimal: a range of 37 gives 7.4, and a range of 0.2
    // gives 0.04 through the fallback.
    const double rounded = roundTo((hi - lo) / 5, 1);
    // A range under 0.25 rounds to 0: the unrounded fifth keeps the labels apart.
    return rounded > 0 ? rounded : (hi - lo) / 5;
}

int SplineModel::tapZoneWidth(double lo, double hi)
{
    const auto length = std::max(QString::number(hi, 'f', 1).size(), QString::number(lo, 'f', 1).size());
    // One decimal means at least three characters, as in "0.0", which gives 32. Each further
    // character adds 4: an axis from 0 to 100 has "100.0" as its longest label and gets 40.
    return int((length - 3) * 4 + 32);
}

// The sign carries the side: negative above the point, positive below. A plain note without a
// bubble gives -5 above and 6 below.
double SplineModel::noteBubbleOffset(bool hasImage, bool above, bool showBubble)
{
    double offset = 0;
    if (hasImage)
        offset = showBubble ? 32 : 12;
    else
        offset = showBubble ? 18 : (above ? 5 : 6);
    return above ? -offset : offset;
}

// ---- x functions ---------------------------------------------------------------

double SplineModel::normalizedFactor() const
{
    if (manualRate())
        return 1;
    // Depends on the last x as well as on the rate, so a factor kept from before more points
    // arrived may no longer fit.
    return dl().convertXBySamplesMode(lastX(), 1.0) * dev().onlineRate().value;
}

double SplineModel::deNormalizedX(double v) const
{
    const double seconds = dev().onlineRate().value;
    // A rate value of 0 would divide by zero, so x is returned unchanged, as for the manual rate.
    if (manualRate() || seconds == 0)
        return v;
    return v / seconds;
}

QString SplineModel::xAxisDisplayText(double sampleNumber) const
{
    const QString label = manualRate() ? QString() : dl().samplesModeLabel(wholeNumber(lastX()));
    // Trimming removes the space left at the end when the label is empty.
    return (QString::number(normalizedX(sampleNumber), 'f', 1) + u' ' + label).trimmed();
}

qint64 SplineModel::timeScaleSampleCount() const
{
    if (dl().showPredictionCoordinates())
        return dev().onlineSamples();
    return wholeNumber(lastX());
}

// ---- time axis -----------------------------------------------------------------

double SplineModel::fittedMaximum() const
{
    // Ends the axis at the last recorded point, whereas liveMaximum() ends it at the controller's
    // running maximum.
    return TimeAxis::scaleByRate(dev().onlineRate().code, dl().convertNumBySamplesMode(lastX()));
}

double SplineModel::liveMaximum() const
{
    const QString code = dev().onlineRate().code;
    const double m = dl().lineChartMaximumX();
    // Without a known time per sample the maximum is used as it is, with neither unit conversion
    // nor scaling.
    if (code == QLatin1String("00") || !TimeAxis::isKnownRate(code))
        return m;
    return TimeAxis::scaleByRate(code, dl().convertNumBySamplesMode(m));
}

double SplineModel::calculateMaximum() const
{
    auto &dataLogging = dl();
    if (dataLogging.showPredictionCoordinates())
        return dataLogging.convertNumBySamplesMode(m_maxX);
    // Fitting to the data needs at least two points and a run that is downloaded or at rest. A
    // cropped chart is fitted by the next test whatever its number of points.
    if (m_data.size() >= 2 && !dataLogging.isCroped()
        && (dataLogging.isAfterDownload() || dev().screenRunAtRest()))
        return fittedMaximum();
    if (dataLogging.isCroped())
        return fittedMaximum();
    return liveMaximum();
}

double SplineModel::calculateInterval() const
{
    auto &dataLogging = dl();
    if (dataLogging.showPredictionCoordinates())
        return TimeAxis::fittedInterval(dataLogging.convertNumBySamplesMode(m_maxX));
    const bool live = m_data.size() < 2
                      || (!dataLogging.isCroped() && !dataLogging.isAfterDownload()
                          && !dev().screenRunAtRest());
    if (live) {
        const auto interval = TimeAxis::liveInterval(dev().onlineRate().code, liveMaximum());
        // This query has a side effect although it is const: when the live rule asks to advance,
        // the controller's maximum is moved to the number of points.
        if (interval.advance)
            dataLogging.setLineChartMaximumX(double(m_data.size()), true);
        return interval.value;
    }
    // While zoomed in, the labels are spaced for the visible range stored by onZoomEnd(), not for
    // the whole axis.
    if (dataLogging.rangeSplineAfterZoom() > 0)
        return TimeAxis::fittedInterval(dataLogging.rangeSplineAfterZoom());
    double a = fittedMaximum();
    // A crop starts at its own left edge, so only the part shown counts: a maximum of 60 and a
    // minimum of 20 give the interval for 40. A difference that is not positive leaves the full
    // maximum in use.
    if (dataLogging.isCroped() && a - dataLogging.lineChartMinimumX() > 0)
        a -= dataLogging.lineChartMinimumX();
    return TimeAxis::fittedInterval(a);
}

QString SplineModel::xAxisTitle() const
{
    if (manualRate())
        return translate(QStringLiteral("Sample"));
    const qint64 n = dl().showPredictionCoordinates() ? dev().onlineSamples() : timeScaleSampleCount();
    return dl().localizedTimeAxisTitle(n);
}

int SplineModel::xAxisDecimals() const { return manualRate() ? 0 : 1; }

void SplineModel::onZoomEnd(const QString &axisName, const QString &axisTitle, double z) const
{
    // An axis is also accepted by the start of its translated title, so a title followed by a unit
    // still matches.
    const bool timeAxis = axisName == QLatin1String(TimeAxis::kAxisName)
                          || axisTitle.startsWith(translate(QStringLiteral("Time")))
                          || axisTitle.startsWith(translate(QStringLiteral("Sample")));
    if (!timeAxis)
        return;
    auto &dataLogging = dl();
    const QString code = dev().onlineRate().code;
    const QString unit = TimeAxis::zoomEndUnit(TimeAxis::totalDurationInSeconds(code, double(timeScaleSampleCount())), z);
    // Set before the maxima are read below, as those are converted by the controller's samples
    // mode.
    if (!unit.isEmpty())
        dataLogging.setForceSamplesMode(unit);
    const bool live = !dataLogging.isCroped() && !dataLogging.isAfterDownload() && !dev().screenRunAtRest();
    const double b = live ? liveMaximum() : fittedMaximum();
    // z is the visible share of the axis: from 0 to 100 at z = 0.25 the stored range is 25, which
    // calculateInterval() picks up.
    dataLogging.setRangeSplineAfterZoom((b - dataLogging.lineChartMinimumX()) * z);
}

void SplineModel::onZoomReset()
{
    dl().setForceSamplesMode(QString());
    // A range of 0 makes calculateInterval() space the labels for the whole axis again.
    dl().setRangeSplineAfterZoom(0);
}

void SplineModel::onVisibleRangeChanged(const QString &axisName, double visibleMinimum)
{
    const bool valueAxis = axisName == QLatin1String(TimeAxis::kValueAxisName);
    if (!valueAxis && axisName != QLatin1String(TimeAxis::kAxisName))
        return;
    // The loop runs over its own list, so edits sent to the controller cannot disturb the
    // iteration.
    const QList<CropData> markers = dl().markAnnotations();
    for (CropData marker : markers) {
        double &field = valueAxis ? marker.minY : marker.minX;
        // Markers already at this edge are skipped, which spares the controller an edit that
        // changes nothing.
        if (field == visibleMinimum)
            continue;
        field = visibleMinimum;
        dl().editMarkAnnotations(marker);
    }
}

// ---- value axis ----------------------------------------------------------------

QString SplineModel::valueAxisTitle() const
{
    const LoggingData active = dl().getActiveLoggingData();
    // An id of 0 stands for no active series, so there is no sensor to take a name from;
    // valueAxisDecimals() treats it the same way.
    if (active.id == 0)
        return translate(QStringLiteral("YAxis"));
    return UnitText::nameWithUnit(Sensors::getSensorDisplayName(active.id), active.unit, UnitText::Brackets::Square);
}

int SplineModel::valueAxisDecimals() const
{
    const LoggingData active = dl().getActiveLoggingData();
    if (active.id == 0)
        return 0;
    return int(Sensors::getSensorData(active.id).precision.value_or(0));
}

// ---- annotations ---------------------------------------------------------------

std::optional<double> SplineModel::chartY(double v, qint64 seriesId) const
{
    const LoggingData *series = seriesById(seriesId);
    if (!series)
        return std::nullopt;
    // Each series has its own value range; the chart's is the active one's, so other values are
    // moved into it before they are placed.
    return rescaled(v, series->minY, series->maxY, m_lo, m_hi);
}

bool SplineModel::defaultMarkIsTop(double y) const
{
    // Top is preferred up to 80 % of the maximum, then changed if the mark would leave the chart
    // and the other side has room. From -100 to 100, y = 80 starts as top, but 80 + 24 passes 100,
    // so it goes below. From 90 to 100, y = 91 starts as below, but 91 - 1.2 falls under 90, so it
    // goes on top.
    const bool top = y <= 0.8 * m_hi;
    const double r = m_hi - m_lo;
    if (r <= 0)
        return top;
    const double d = 0.12 * r;
    if (top && y + d > m_hi && y - d >= m_lo)
        return false;
    if (!top && y - d < m_lo && y + d <= m_hi)
        return true;
    return top;
}

bool SplineModel::noteHasImage(const NoteData &note) { return note.imgData && !note.imgData->isEmpty(); }

bool SplineModel::defaultNoteIsTop(const NoteData &note, double y) const
{
    const bool image = noteHasImage(note);
    // Shares of the value range a note needs above and below its point, larger with an image. On 0
    // to 100 without one, a top note at y = 70 would reach 110, so it moves below, where 60 still
    // fits. If neither side fits, the note's own choice stands.
    const double a = image ? 0.55 : 0.4;
    const double b = image ? 0.2 : 0.1;
    const bool top = note.isLocationTop;
    const double r = m_hi - m_lo;
    if (r <= 0)
        return top;
    if (top && y + a * r > m_hi && y - b * r >= m_lo)
        return false;
    if (!top && y - b * r < m_lo && y + a * r <= m_hi)
        return true;
    return top;
}

double SplineModel::visibleXRange() const
{
    double lo = m_data.x(0), hi = lo;
    for (qsizetype i = 1; i < m_data.size(); ++i) {
        lo = std::min(lo, m_data.x(i));
        hi = std::max(hi, m_data.x(i));
    }
    // Points that all share one x give 1 instead of 0, which keeps the tolerance in
    // nearbyNoteSide() usable.
    return hi - lo == 0 ? 1 : hi - lo;
}

bool SplineModel::activeSeriesHidden()
{
    for (const auto &s : dl().loggingData())
        if (s.isActive && !s.isVisible)
            return true;
    return false;
}

std::optional<bool> SplineModel::nearbyNoteSide(const Layout &mark, const QList<Layout> &notes,
                                                const QHash<QString, bool> &sides) const
{
    const double w = visibleXRange();
    const double spanY = std::abs(m_hi - m_lo);
    // A flat range would give a tolerance of 0, so a tiny one replaces it, and the divisors fall
    // back to 1 to avoid dividing by zero.
    const double tx = 0.04 * w > 0 ? 0.04 * w : 0.001;
    const double ty = 0.12 * spanY > 0 ? 0.12 * spanY : 0.001;
    const double divX = 0.04 * w > 0 ? 0.04 * w : 1;
    const double divY = 0.12 * spanY > 0 ? 0.12 * spanY : 1;
    const Layout *winner = nullptr;
    double best = 0;
    for (const auto &note : notes) {
        const double dx = std::abs(note.x - mark.x);
        const double dy = std::abs(note.y - mark.y);
        if (!(dx <= tx && dy <= ty))
            continue;
        // Each distance counts as a share of its tolerance, so x and value can be added: half of
        // one and half of the other score 1. The lowest score wins, and on a tie the earlier note
        // stays.
        const double score = dx / divX + dy / divY;
        if (!winner || score < best) {
            winner = &note;
            best = score;
        }
    }
    if (!winner)
        return std::nullopt;
    return sides.value(winner->key, winner->isTop);
}

// Notes are settled first because a mark near one takes the opposite side. The order must stay:
// marks look up the sides already stored for the notes.
QHash<QString, bool> SplineModel::resolveAnnotationSides() const
{
    QHash<QString, bool> sides;
    QList<Layout> notes;
    for (const auto &note : dl().noteAnnotations()) {
        const LoggingData *series = seriesById(note.lineId);
        if (!series || !series->isVisible || !note.isEnabled)
            continue;
        // Dereferenced without a test because the same id was found just above.
        const double y = *chartY(note.y, note.lineId);
        Layout layout{noteKey(note.id), normalizedX(note.sampleNumber), y, defaultNoteIsTop(note, y)};
        sides.insert(layout.key, layout.isTop);
        notes.append(layout);
    }
    // With the active series hidden its marks get no entry at all; the notes of visible series
    // keep theirs.
    if (activeSeriesHidden())
        return sides;
    auto place = [&](const QString &key, double sampleNumber, double y) {
        const Layout layout{key, normalizedX(sampleNumber), y, defaultMarkIsTop(y)};
        // Without notes there is nothing near (and no need to scan the points).
        const auto near = notes.isEmpty() ? std::nullopt : nearbyNoteSide(layout, notes, sides);
        sides.insert(key, near ? !*near : layout.isTop);
    };
    for (const auto &marker : dl().markAnnotations())
        place(markKey(marker.id), marker.sampleNumber, marker.y);
    for (const auto &marker : dl().stayMarkAnnotations()) {
        // A stay mark may belong to a series other than the active one, so its value is rescaled
        // from that series' range, while the marks above go in unchanged.
        const LoggingData *series = seriesById(marker.relatedId);
        const LoggingData fallback = dl().getActiveLoggingData();
        const LoggingData &s = series ? *series : fallback;
        place(stayMarkKey(marker.id), marker.sampleNumber, rescaled(marker.y, s.minY, s.maxY, m_lo, m_hi));
    }
    return sides;
}

QString SplineModel::markerLabelText(const CropData &marker) const
{
    const qint64 activeId = dl().getActiveLoggingData().id;
    const int decimals = activeId == 0 ? 0 : int(Helpers::getPrecisionNumBySensorId(activeId));
    // Laid out in the language's direction: under a right-to-left language each
    // number reads before its unit ("15.0 ث") although the chart is left to right.
    return UnitText::inLanguageDirection(QString::number(marker.y, 'f', std::max(0, decimals)) + u' '
                                         + UnitText::shown(marker.unit) + QStringLiteral(" | ")
                                         + xAxisDisplayText(marker.sampleNumber));
}

QString SplineModel::markerAccessibleName(const CropData &marker) const
{
    const qint64 activeId = dl().getActiveLoggingData().id;
    const int decimals = activeId == 0 ? 0 : int(Helpers::getPrecisionNumBySensorId(activeId));
    return translate(QStringLiteral("marker")) + u' ' + QString::number(marker.y, 'f', std::max(0, decimals)) + u' '
           + UnitText::shown(marker.unit);
}

// ---- touch and drag ------------------------------------------------------------

qsizetype SplineModel::activeReadingIndex() const
{
    const qint64 id = dl().getActiveLoggingData().id;
    // The position found in the first row is used for every row, so all rows must list their
    // sensors in the same order. If the id is not there the device's own list decides, and its -1
    // for an unknown id becomes "no value" in readingAt().
    const SampleReadings &first = m_data.readings(0);
    for (qsizetype i = 0; i < first.size(); ++i)
        if (first.id(i) == id)
            return i;
    return dev().onlineSensorsId().indexOf(id);
}

std::optional<double> SplineModel::readingAt(const SampleReadings &readings, qsizetype k)
{
    if (k < 0 || k >= readings.size())
        return std::nullopt;
    return readings.value(k);
}

QList<LineActivePoints> SplineModel::pixelList(const SeriesController &handle, double plotLeft) const
{
    QList<LineActivePoints> out;
    const qsizetype k = activeReadingIndex();
    out.reserve(m_data.size());
    for (qsizetype i = 0; i < m_data.size(); ++i) {
        const auto y = readingAt(m_data.readings(i), k);
        if (!y)
            continue; // a gap of the series: nothing to land on
        const double x = normalizedX(m_data.x(i));
        const QPointF pixel = handle.pointToPixel(QPointF(x, *y));
        // plotLeft turns the plot's own pixels into those of the surrounding area; handleTouch()
        // subtracts it for the way back. As gaps are skipped, an index in this list is not a row
        // number, hence the sample number in each entry.
        out.append(LineActivePoints{m_data.x(i), x, *y, pixel.x() + plotLeft, pixel.y()});
    }
    return out;
}

qsizetype SplineModel::dragChoice(const QList<LineActivePoints> &pixels, double px)
{
    if (pixels.isEmpty())
        return -1;
    // Needs pixels in ascending order and picks the last point at or left of px. With points at
    // 10, 20 and 30, px = 25 gives index 1, 40 gives 2, and 5 gives 0.
    const auto it = std::find_if(pixels.begin(), pixels.end(), [px](const LineActivePoints &p) { return p.pixelX > px; });
    if (it == pixels.begin())
        return 0;
    return (it - pixels.begin()) - 1;
}

void SplineModel::dragMarkerTo(CropData marker, const QList<LineActivePoints> &pixels, double px)
{
    const qsizetype i = dragChoice(pixels, px);
    if (i < 0)
        return;
    const auto &entry = pixels[i];
    const double seconds = dev().onlineRate().value;
    // The marker snaps to a logged point and is never placed between two. It is a copy, so nothing
    // changes until editMarkAnnotations() receives it.
    marker.sampleNumber = entry.sampleNumber;
    marker.x = manualRate() || seconds == 0 ? entry.x : entry.x / seconds;
    marker.mapperX = entry.x;
    marker.y = entry.y;
    dl().editMarkAnnotations(marker);
}

OnlineData SplineModel::predictedPoint(QPointF position, const SeriesController &handle, double plotLeft) const
{
    // The pixels of the origin, the top of the value axis and its far right corner give the scale
    // for turning a touch back into data.
    const QPointF p0 = handle.pointToPixel(QPointF(0, 0));
    const QPointF p1 = handle.pointToPixel(QPointF(0, m_hi));
    const QPointF p2 = handle.pointToPixel(QPointF(dl().convertNumBySamplesMode(m_maxX), m_hi));
    // A touch left of the origin or above the top is held to that edge; the right and the bottom
    // are not limited.
    double a = std::max(0.0, position.x() - plotLeft);
    a = std::max(0.0, a - p0.x());
    const double b = std::max(0.0, position.y() - p1.y());
    const double width = p2.x() - p0.x();
    const double height = p0.y() - p1.y();
    // With a plot 400 wide and 200 high, a maximum x of 100 and a top value of 50, a touch 100
    // from the left and 50 from the top gives sample 25 and value 37.5.
    const double x = width != 0 ? std::round(a / width * m_maxX) : 0;
    const double value = height != 0 ? m_hi * (1 - b / height) : m_hi;
    OnlineData row;
    row.sampleNumber = wholeNumber(x);
    SensorData reading;
    reading.value = value;
    row.data.append(reading);
    return row;
}

std::optional<SelectedPoint> SplineModel::nearestPoint(double tx) const
{
    const qsizetype k = activeReadingIndex();
    const double factor = normalizedFactor();
    qsizetype chosen = 0;
    double best = std::abs(m_data.x(0) * factor - tx);
    for (qsizetype i = 1; i < m_data.size(); ++i) {
        // Compared in the axis' units, by x alone. With a factor of 0.5, samples 4 and 5 lie at 2
        // and 2.5, so a touch at 2.4 picks sample 5; on a tie the earlier point stays.
        const double distance = std::abs(m_data.x(i) * factor - tx);
        if (distance < best) {
            best = distance;
            chosen = i;
        }
    }
    // If the nearest point has no reading of the active series the touch finds nothing; no farther
    // point is tried.
    const auto y = readingAt(m_data.readings(chosen), k);
    if (!y)
        return std::nullopt;
    const double x = m_data.x(chosen);
    return SelectedPoint{x, x * factor, *y};
}

void SplineModel::handleTouch(QPointF position, double plotLeft) const
{
    auto &dataLogging = dl();
    if (dataLogging.seriesControllers().isEmpty())
        return;
    const SeriesController &handle = *dataLogging.seriesControllers().first();
    const QPointF touched = handle.pixelToPoint(QPointF(position.x() - plotLeft, position.y()));
    if (!dataLogging.splineTouchAllowed()
        || !(dataLogging.markActive() || dataLogging.noteActive() || dataLogging.predictionEditActive()))
        return;
    // Editing the prediction comes before marks and notes. It gets the raw position because
    // predictedPoint() takes off plotLeft itself.
    if (dataLogging.predictionEditActive()) {
        dataLogging.addPredictionData(predictedPoint(position, handle, plotLeft));
        return;
    }
    if (const auto point = nearestPoint(touched.x()))
        onSeriesPointTap(*point, dataLogging.getActiveLoggingData());
}

void SplineModel::onSeriesPointTap(const SelectedPoint &point, const LoggingData &line)
{
    auto &dataLogging = dl();
    if (!line.isActive)
        return;
    if (dataLogging.markActive()) {
        const qsizetype count = dataLogging.markAnnotations().size();
        // At most two marks can exist. The count before adding is also passed on with the new
        // mark, so the first gets 0 and the second 1.
        if (count >= 2)
            return;
        const double seconds = dev().onlineRate().value;
        const double x = manualRate() || seconds == 0 ? point.x : point.x / seconds;
        dataLogging.addMarkAnnotations(CropData(point.sampleNumber, x, point.x, point.y, line.unit, count, line.id));
        return;
    }
    if (!dataLogging.noteActive())
        return;
    const double d = 0.4 * (line.maxY - line.minY);
    // A new note goes below only if 40 % of the range does not fit above but does fit below. On 0
    // to 100, y = 70 goes below and y = 30 stays on top.
    const bool below = point.y + d > line.maxY && point.y - d > line.minY;
    // A second tap on a point of this line that already has a note adds nothing.
    for (const auto &note : dataLogging.noteAnnotations())
        if (note.lineId == line.id && note.x == point.x && note.y == point.y)
            return;
    NoteData note;
    note.x = point.x;
    note.y = point.y;
    note.sampleNumber = point.sampleNumber;
    note.id = QDateTime::currentMSecsSinceEpoch();
    note.lineId = line.id;
    note.isShowBubble = true;
    note.isLocationTop = !below;
    // resolveAnnotationSides() passes over notes that are not enabled, so the new one does not
    // affect the layout yet.
    note.isEnabled = false;
    dataLogging.AddNoteAnnotations(note);
    dataLogging.setShowLineNoteModal(note.id, true);
}

} // namespace brenlow
