#pragma once

#include "SplinePoints.h"

#include "datalogging/model/ExperimentRecords.h"
#include "protocol/OnlineData.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QString>

#include <optional>

namespace brenlow {

class SeriesController;

// A point of the prediction curve: its sample number and its readings.
struct SplinePoint {
    double x = 0;
    SampleReadings y;
};

} // namespace brenlow

// Moved in memory when the list of a long recording grows, not copied point by point.
Q_DECLARE_TYPEINFO(brenlow::SplinePoint, Q_RELOCATABLE_TYPE);

namespace brenlow {

// The point a press on the line chart selected.
struct SelectedPoint {
    double sampleNumber = 0;
    double x = 0; // chart x
    double y = 0; // the line-active reading
};

// What the line chart draws and how it maps samples onto its axes, without any
// widget: the points (diluted), the value range lo..hi of the line-active
// series, the x functions, the time axis' maximum and interval, the annotation
// sides, and what a press or a marker drag selects. It reads the data-logging
// and device controllers as they stand when a function is called.
class SplineModel {
public:
    // Points from the rows (diluted when the controller says so; one empty point
    // at x 0 for no rows) and from the prediction rows (never diluted).
    SplineModel(const QList<OnlineData> &rows, double maxX, double axisMax, double axisMin);
    // A chart built from the controllers: the device's rows when the display
    // kind is "Line" (read in place, never copied), maxX from the planned
    // duration while predictions are shown, and the line-active series' range.
    static SplineModel fromControllers();

    // ---- building blocks ---------------------------------------------------------
    // Keeps one row in `step`: trunc(n / 2000) when dilution is on and n > 2000,
    // else 0 (every row kept, as is a step of 1).
    static qint64 dilutionStep(qint64 rowCount, bool dilutionOn);
    // The line chart grows its stored x maximum to pass `span` samples (the
    // newest sample's number + 1: the row count of a run with no gap), except
    // for a cropped or downloaded experiment.
    static void reportSampleSpan(double span);
    // "spline_line_<id>_<forced unit>_<isActive>_<active id>" ("scatter_…" for points).
    static QString seriesKey(const LoggingData &series, qint64 activeId, const QString &forcedUnit);
    static QString predictionKey(qint64 activeId, const QString &forcedUnit);
    static QString regressionKey(const LoggingData &series, qint64 activeId, const QString &forcedUnit);
    // Its colour when line-active, its pale tint when only visible, transparent when hidden.
    static QColor seriesColor(const LoggingData &series);
    // v of a series with range minY..maxY stretched onto lo..hi; a series without
    // a range (maxY == minY) is drawn at lo.
    static double rescaled(double v, double minY, double maxY, double lo, double hi)
    {
        if (maxY == minY)
            return lo;
        return lo + (hi - lo) * ((100 / (maxY - minY)) * (v - minY) / 100);
    }
    // The planned duration of `samples` samples at the rate code (in samples at "00").
    static double plannedDuration(const QString &rateCode, double samples, double lineChartMaximumX);
    // (hi − lo) / 5 to one decimal; 1 without a range.
    static double valueAxisInterval(double lo, double hi);
    // (L − 3) × 4 + 32, L the longer of lo and hi written with one decimal.
    static int tapZoneWidth(double lo, double hi);
    // Vertical offset of a note bubble (negative: upwards).
    static double noteBubbleOffset(bool hasImage, bool above, bool showBubble);
    // Rounds to k decimals, halves away from zero.
    static double roundTo(double v, int decimals);

    // ---- the chart -----------------------------------------------------------------
    const SplinePoints &data() const { return m_data; }
    const QList<SplinePoint> &prediction() const { return m_prediction; }
    double maxX() const { return m_maxX; }
    double axisMin() const { return m_lo; }
    double axisMax() const { return m_hi; }
    double lastX() const { return m_data.last().x; }
    bool isPlaceholder() const { return m_data.size() == 1 && m_data.readings(0).isEmpty(); }
    // The frame read again from the controllers (maxX, the value range and the
    // predictions), the points kept.
    void refreshFrame();
    // Appends rows (no dilution: a recording draws every sample); the empty
    // placeholder point goes.
    void appendRows(const QList<OnlineData> &rows, qsizetype first, qsizetype count);

    // ---- x functions ---------------------------------------------------------------
    // The factor normalizedX applies (1 at "00"): the unit chosen for the last
    // point, times the rate's seconds.
    double normalizedFactor() const;
    double normalizedX(double sampleNumber) const { return sampleNumber * normalizedFactor(); }
    double deNormalizedX(double v) const;
    // "12.5 s"; only the number at "00".
    QString xAxisDisplayText(double sampleNumber) const;
    qint64 timeScaleSampleCount() const;

    // ---- time axis -----------------------------------------------------------------
    double fittedMaximum() const;
    double liveMaximum() const;
    double calculateMaximum() const;
    // May advance the stored maximum by one growth step (a live axis without a divisor).
    double calculateInterval() const;
    QString xAxisTitle() const;
    int xAxisDecimals() const;
    // Zoom end on an axis (by name or title): the forced unit and rangeSplineAfterZoom.
    void onZoomEnd(const QString &axisName, const QString &axisTitle, double zoomFactor) const;
    static void onZoomReset();
    // The visible minimum of an axis moved: the markers' minX or minY follow.
    static void onVisibleRangeChanged(const QString &axisName, double visibleMinimum);

    // ---- value axis ----------------------------------------------------------------
    QString valueAxisTitle() const;
    int valueAxisDecimals() const;

    // ---- annotations ---------------------------------------------------------------
    // The chart y of a reading of the series `seriesId` (nothing without an entry).
    std::optional<double> chartY(double v, qint64 seriesId) const;
    bool defaultMarkIsTop(double y) const;
    bool defaultNoteIsTop(const NoteData &note, double y) const;
    static bool noteHasImage(const NoteData &note);
    double visibleXRange() const;
    // True while the line-active series is hidden: no markers are shown.
    static bool activeSeriesHidden();
    struct Layout {
        QString key;
        double x = 0;
        double y = 0;
        bool isTop = true;
    };
    std::optional<bool> nearbyNoteSide(const Layout &mark, const QList<Layout> &notes,
                                       const QHash<QString, bool> &sides) const;
    QHash<QString, bool> resolveAnnotationSides() const;
    static QString markKey(qint64 id) { return QStringLiteral("mark-%1").arg(id); }
    static QString stayMarkKey(qint64 id) { return QStringLiteral("stay-mark-%1").arg(id); }
    static QString noteKey(qint64 id) { return QStringLiteral("note-%1").arg(id); }
    // "12.3 °C | 4.0 s" and its accessible form.
    QString markerLabelText(const CropData &marker) const;
    QString markerAccessibleName(const CropData &marker) const;

    // ---- touch and drag -----------------------------------------------------------
    // Position of the line-active reading in a point's readings (first point,
    // else the run's sensor list); -1 when neither holds it.
    qsizetype activeReadingIndex() const;
    // Every point of the line-active series with its pixel position on the series
    // handle, pixel x measured from the chart's left edge (plot offset added).
    QList<LineActivePoints> pixelList(const SeriesController &handle, double plotLeft) const;
    // The entry a drag to px picks: the last one at or left of px, the first
    // left of every entry; -1 for an empty list.
    static qsizetype dragChoice(const QList<LineActivePoints> &pixels, double px);
    // Moves the marker onto the entry a drag to px picks and stores it.
    static void dragMarkerTo(CropData marker, const QList<LineActivePoints> &pixels, double px);
    // The predicted row for a press at `position` (from the chart's left edge).
    OnlineData predictedPoint(QPointF position, const SeriesController &handle, double plotLeft) const;
    // The point whose chart x is nearest tx (the earlier of a tie); nothing
    // when the line-active reading cannot be read.
    std::optional<SelectedPoint> nearestPoint(double tx) const;
    // A press that the chart lets through (the caller has waited): a prediction,
    // or a marker or note on the nearest point.
    void handleTouch(QPointF position, double plotLeft) const;
    static void onSeriesPointTap(const SelectedPoint &point, const LoggingData &line);

private:
    static std::optional<double> readingAt(const SampleReadings &readings, qsizetype k);

    SplinePoints m_data;
    QList<SplinePoint> m_prediction;
    double m_maxX = 100;
    double m_lo = 0;
    double m_hi = 0;
};

} // namespace brenlow
