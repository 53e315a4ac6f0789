/*
 * Works on the recorded samples of the active series: smooths them, fits a straight line between
 * two markers, crops to the markers and sums up maximum, minimum and average. Rows and rate come
 * from DeviceController, series, markers and notes from DataLoggingController, and changes go back
 * through the same two objects. Markers select rows by sample number, while fitted lines use the
 * time that timeValue derives from it. Changing samples affects what was drawn on them, so
 * smoothing moves markers and notes and drops the series' regressions, and cropping resets the
 * markers. The remaining functions hold the input rules of the axis range fields and pick the
 * sensors offered for colouring.
 */
#include "AnalysisTools.h"

#include "DataLoggingController.h"

#include "core/Helpers.h"
#include "core/Registry.h"
#include "core/Scheduler.h"
#include "device/DeviceController.h"
#include "device/DeviceSensorTables.h"
#include "protocol/CommonFunctions.h"
#include "protocol/SensorTables.h"
#include "settings/UnitText.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace brenlow::AnalysisTools {

namespace {

// Applies to smoothed values and also to a note's x when it is matched to a sample's time.
constexpr int kSmoothDecimals = 5;
constexpr int kMarkerDecimals = 8;
constexpr int kRegressionDecimals = 2;
const QString kNoFigure = QStringLiteral("\u2014");

// The value of the row's first reading with that sensor id (none without one).
std::optional<double> valueById(const OnlineData &row, qint64 id)
{
    for (qsizetype k = 0; k < row.data.size(); ++k)
        if (row.data.column(k).ID == id)
            return row.data.value(k);
    return std::nullopt;
}

std::optional<double> valueByName(const OnlineData &row, const QString &name)
{
    for (qsizetype k = 0; k < row.data.size(); ++k)
        if (row.data.column(k).name == name)
            return row.data.value(k);
    return std::nullopt;
}

// If several series are active, the first in list order wins.
std::optional<qint64> firstLineActiveId(const DataLoggingController &dataLogging)
{
    for (const LoggingData &series : dataLogging.loggingData())
        if (series.isActive)
            return series.id;
    return std::nullopt;
}

} // namespace

double roundTo(double value, int places)
{
    const double scale = std::pow(10.0, places);
    const double scaled = value * scale;
    // A value so large that scaling overflows has no decimals to round, so it is returned
    // unchanged, as are NaN and infinity.
    if (!std::isfinite(scaled))
        return value;
    // std::round rounds half away from zero; + 0.0 turns -0 into 0.
    return std::round(scaled) / scale + 0.0;
}

// Keeps a decimal point in whole numbers: 3 becomes "3.0", while 2.5 and exponent forms stay as
// they are. Without the finite check infinity would read "inf.0".
QString decimalText(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

// Under rate code "00" the sample number itself is the x value and secondsPerSample is ignored.
double timeValue(double sampleNumber, const QString &rateCode, double secondsPerSample)
{
    if (rateCode == QLatin1String("00"))
        return sampleNumber;
    return Helpers::correctMultiple(sampleNumber, secondsPerSample);
}

// ---- smoothing ----------------------------------------------------------------

bool smooth(DataLoggingController &dataLogging, DeviceController &device)
{
    const std::optional<qint64> active = firstLineActiveId(dataLogging);
    if (!active)
        return false;
    const double window = dataLogging.smoothSize();
    // Rows taken on each side of the centre, cut to a whole number: a window of 5 gives 2, so five
    // rows are averaged; a window of 4 gives 1.5, cut to 1, so three are.
    const qint64 half = qint64(window / 2 - 0.5);
    const QList<OnlineData> &rows = device.onlineData();
    const qint64 n = rows.size();
    // Means are read from rows and written to the copy; smoothing in place would feed already
    // smoothed values into the next windows.
    QList<OnlineData> copy = rows;

    // Rows without a full window keep their readings. With 10 rows and half 2, i runs from 2 to 7;
    // with too few rows the loop does not run at all.
    for (qint64 i = half; i <= n - half - 1; ++i) {
        double sum = 0;
        int found = 0;
        // Rows lacking the sensor are left out of both sum and divisor, so a gap does not pull the
        // mean towards zero.
        for (qint64 j = i - half; j <= i + half; ++j)
            if (const auto value = valueById(rows[j], *active)) {
                sum += *value;
                ++found;
            }
        if (found == 0)
            continue;
        const double mean = roundTo(sum / found, kSmoothDecimals);
        SampleReadings &readings = copy[i].data;
        for (qsizetype k = 0; k < readings.size(); ++k)
            if (readings.column(k).ID == *active)
                readings.setValue(k, mean);
    }

    const Rate &rate = device.onlineRate();
    auto &markers = dataLogging.markAnnotationsRef();
    auto &notes = dataLogging.noteAnnotationsRef();
    auto &barNotes = dataLogging.barNoteAnnotationsRef();
    QList<CropData> movedMarkers;
    QList<NoteData> movedNotes;
    QList<NoteData> movedBarNotes;
    // Runs over the edge rows as well, so an annotation there is matched too and takes that row's
    // unsmoothed reading.
    for (qint64 i = 0; i < n; ++i) {
        const OnlineData &row = copy[i];
        const double sample = double(row.sampleNumber);
        const double x = timeValue(sample, rate.code, rate.value);
        const std::optional<double> smoothed = valueById(row, *active);
        // Markers are matched by position alone, not by series. One on a row without a reading of
        // the active series keeps its y but is still passed on.
        for (CropData &marker : markers)
            if (marker.x == sample || marker.sampleNumber == sample) {
                if (smoothed)
                    marker.y = *smoothed;
                movedMarkers.append(marker);
            }
        auto follow = [&](QList<NoteData> &list, QList<NoteData> &moved) {
            for (NoteData &note : list) {
                if (note.lineId != *active)
                    continue;
                // Either match is enough. Rounding the stored x removes floating-point residue, so
                // 0.30000000000000004 still meets a sample at 0.3.
                if (roundTo(note.x, kSmoothDecimals) != x && note.sampleNumber != sample)
                    continue;
                if (const auto value = valueById(row, note.lineId))
                    note.y = *value;
                moved.append(note);
            }
        };
        follow(notes, movedNotes);
        follow(barNotes, movedBarNotes);
    }
    // Passed on only after the loop, so that whatever these calls do to the controller's lists
    // cannot disturb the iteration over them by reference.
    for (const CropData &marker : movedMarkers)
        dataLogging.editMarkAnnotations(marker);
    for (const NoteData &note : movedNotes)
        dataLogging.EditNoteAnnotations(note);
    for (const NoteData &note : movedBarNotes)
        dataLogging.EditBarNoteAnnotations(note);

    device.replaceOnlineDataList(copy);
    // Lines fitted to the old values no longer describe this series; those of other series stay.
    dataLogging.removeRegressionByLineId(*active);
    dataLogging.setShowAverageDataModal(false);
    return true;
}

// ---- regression ---------------------------------------------------------------

std::optional<Regression> fitRegression(const DataLoggingController &dataLogging, const DeviceController &device)
{
    // Only the first two markers count, in either order, and both end samples belong to the range.
    const auto &markers = dataLogging.markAnnotations();
    if (markers.size() < 2)
        return std::nullopt;
    // Rounding keeps the marked sample inside the range: a marker stored as 3.0000000001 becomes
    // 3, where the raw value would exclude sample 3.
    const double lo = roundTo(std::min(markers[0].sampleNumber, markers[1].sampleNumber), kMarkerDecimals);
    const double hi = std::max(markers[0].sampleNumber, markers[1].sampleNumber);
    const LoggingData series = dataLogging.getActiveLoggingData();
    const Rate &rate = device.onlineRate();

    QList<double> xs;
    QList<double> ys;
    for (const OnlineData &row : device.onlineData()) {
        const double sample = double(row.sampleNumber);
        if (sample < lo || sample > hi)
            continue;
        const std::optional<double> value = valueByName(row, series.name);
        // Every sample of the range needs the series' reading.
        if (!value)
            return std::nullopt;
        xs.append(timeValue(sample, rate.code, rate.value));
        ys.append(*value);
    }
    const qsizetype n = xs.size();
    if (n < 2)
        return std::nullopt;
    double sumX = 0;
    double sumY = 0;
    for (qsizetype j = 0; j < n; ++j) {
        sumX += xs[j];
        sumY += ys[j];
    }
    const double meanX = sumX / n;
    const double meanY = sumY / n;
    // Least squares on deviations from the means. Points (0,1), (1,3), (2,5) have means 1 and 3,
    // sxx 2 and sxy 4, so a is 2 and b is 3 - 1 * 2 = 1.
    double sxx = 0;
    double sxy = 0;
    for (qsizetype j = 0; j < n; ++j) {
        sxx += (xs[j] - meanX) * (xs[j] - meanX);
        sxy += (ys[j] - meanY) * (xs[j] - meanX);
    }
    // A zero sxx means that all x values coincide and no slope exists; overflowing sums are turned
    // away as well.
    if (sxx == 0 || !std::isfinite(sxx) || !std::isfinite(sxy))
        return std::nullopt;

    // The id is not set here; addRegression assigns it. The start and end points lie on the fitted
    // line at the first and last row used, not on the measured values.
    Regression r;
    r.lineId = series.id;
    r.a = sxy / sxx;
    r.b = meanY - meanX * r.a;
    r.startX = xs.first();
    r.endX = xs.last();
    r.middleX = (r.endX + r.startX) / 2;
    r.startY = r.a * r.startX + r.b;
    r.middleY = (r.endX + r.startX) * r.a / 2 + r.b;
    r.endY = r.a * r.endX + r.b;
    r.str = regressionText(r.a, r.b);
    return r;
}

// The sign of b is written apart from its magnitude: a = 2 and b = -1.256 give "Y= 2.0t - 1.26".
QString regressionText(double a, double b)
{
    return QStringLiteral("Y= ") + decimalText(roundTo(a, kRegressionDecimals)) + QStringLiteral("t ") +
           (b < 0 ? QStringLiteral("-") : QStringLiteral("+")) + QLatin1Char(' ') +
           decimalText(roundTo(std::abs(b), kRegressionDecimals));
}

bool addRegression(DataLoggingController &dataLogging, DeviceController &device)
{
    std::optional<Regression> fitted = fitRegression(dataLogging, device);
    if (!fitted)
        return false;
    // The clock gives the first candidate. Since the candidate only grows, one pass over the list
    // leaves it above all existing ids, even for two fits in the same millisecond: 1000 beside an
    // existing 1000 becomes 1001.
    qint64 id = Registry::get<Scheduler>().currentDateTimeUtc().toMSecsSinceEpoch();
    // The dialog and its Delete find a regression by id: keep ids distinct.
    for (const Regression &existing : dataLogging.regressionList())
        if (existing.id >= id)
            id = existing.id + 1;
    fitted->id = id;
    dataLogging.addRegressionList(*fitted);
    return true;
}

// ---- crop ---------------------------------------------------------------------

bool crop(DataLoggingController &dataLogging, DeviceController &device)
{
    // Taken as a copy, because the bounds are needed after resetMarkAnnotations has changed the
    // controller's own markers.
    const auto markers = dataLogging.markAnnotations();
    if (markers.size() < 2)
        return false;
    // The unit depends on the number of samples, so it has to be noted before cropping reduces
    // them.
    const QString unitBefore = dataLogging.samplesMode(device.onlineData().size());
    const double low = roundTo(std::min(markers[0].sampleNumber, markers[1].sampleNumber), kMarkerDecimals);
    const double high = std::max(markers[0].sampleNumber, markers[1].sampleNumber);
    const double lowX = std::min(markers[0].mapperX, markers[1].mapperX);
    const double highX = std::max(markers[0].mapperX, markers[1].mapperX);

    dataLogging.resetMarkAnnotations();
    device.cropOnlineData(low, high);
    const qint64 remaining = device.onlineData().size();
    // If the unit survived the crop, the markers' own chart positions still fit the axis and can
    // serve as its limits.
    if (dataLogging.samplesMode(remaining) == unitBefore) {
        dataLogging.setLineMinMaxX(lowX, highX);
    } else {
        // The markers' x values are in the old unit: the marked samples' times
        // in the unit the chart shows now.
        const Rate &rate = device.onlineRate();
        dataLogging.setLineMinMaxX(
            dataLogging.convertXBySamplesMode(double(remaining), timeValue(low, rate.code, rate.value)),
            dataLogging.convertXBySamplesMode(double(remaining), timeValue(high, rate.code, rate.value)));
    }
    return true;
}

// ---- statistics ---------------------------------------------------------------

Statistics statistics(const DataLoggingController &dataLogging, const DeviceController &device)
{
    const bool bars = dataLogging.activeFunction() == QLatin1String("Bars");
    const LoggingData series = bars ? dataLogging.getBarActiveLoggingData() : dataLogging.getActiveLoggingData();
    Statistics out;
    out.sensor = series.name;
    // The rate's label in the language in force, not the one it was set or
    // saved in; a code the table does not know keeps its own label.
    const Rate &rate = device.onlineRate();
    const QString label = CommonFunctions::getRate(rate.code).str;
    out.rate = label.isEmpty() ? rate.str : label;

    // Starting from opposite infinities lets the first reading set both extremes.
    double maximum = -std::numeric_limits<double>::infinity();
    double minimum = std::numeric_limits<double>::infinity();
    double sum = 0;
    for (const OnlineData &row : device.onlineData())
        for (qsizetype k = 0; k < row.data.size(); ++k)
            if (const auto value = row.data.value(k); value && row.data.column(k).name == series.name) {
                maximum = std::max(maximum, *value);
                minimum = std::min(minimum, *value);
                sum += *value;
                ++out.samples;
            }
    // Without readings the extremes are still infinite and the average would divide by zero, so a
    // dash stands in for all three figures.
    if (out.samples == 0) {
        out.maximum = out.minimum = out.average = kNoFigure;
        return out;
    }
    // The clamp keeps the sensor's precision within 0 to 12 decimals before it reaches the number
    // formatter.
    const int precision = int(std::clamp<qint64>(Helpers::getPrecisionNumBySensorId(series.id), 0, 12));
    // Each figure reads number first, its unit after it ("23.7 °C" under Hebrew
    // too, its minus before its digits).
    auto figure = [&](double v) { return UnitText::valueWithUnit(QString::number(v, 'f', precision), series.unit); };
    out.maximum = figure(maximum);
    out.minimum = figure(minimum);
    out.average = figure(sum / double(out.samples));
    return out;
}

// ---- axis range dialogs ---------------------------------------------------------

bool rangeFieldAccepts(const QString &text)
{
    // Accepts text while it is still being typed, so an empty field and a lone "-" pass along with
    // "-12"; "1.5", "+5" and "1-" do not.
    static const QRegularExpression pattern(QStringLiteral("^((-|[0-9])([0-9]*))$"));
    return text.isEmpty() || pattern.match(text).hasMatch();
}

// Returns the text to put in the field: an empty string clears it, and none leaves it as typed.
// Leading zeros such as "05" or "-0" are cleared on gaining and on losing focus, while a single
// "0" stays.
std::optional<QString> rangeFocusRule(const QString &own, const QString &other, bool isMaximum, bool gained,
                                      qint64 sensorId)
{
    if (own.startsWith(QLatin1String("-0")))
        return QString();
    if (own.startsWith(QLatin1Char('0')) && own.size() >= 2)
        return QString();
    // Limits are applied only when focus leaves, so a value is not replaced as the user enters the
    // field.
    if (gained)
        return std::nullopt;
    bool ownOk = false;
    bool otherOk = false;
    const double ownValue = own.toDouble(&ownOk);
    const double otherValue = other.toDouble(&otherOk);
    if (!ownOk || !otherOk)
        return std::nullopt;
    const double maximum = isMaximum ? ownValue : otherValue;
    const double minimum = isMaximum ? otherValue : ownValue;
    // A reversed or equal pair is left alone; the limits below apply only to a proper range.
    if (!(maximum > minimum))
        return std::nullopt;
    // Only the field being left is limited. With an upper bound of 100, a maximum of "250" over a
    // minimum of "0" is replaced by "100.0".
    if (isMaximum) {
        const double bound = Helpers::getDefaultSoftwareMaxBySensorId(sensorId, true);
        if (maximum > bound)
            return decimalText(bound);
    } else {
        const double bound = Helpers::getDefaultHardwareMinBySensorId(sensorId);
        if (minimum < bound)
            return decimalText(bound);
    }
    return std::nullopt;
}

// ---- colour dialogs -------------------------------------------------------------

QList<qint64> colourableSensorIds(const DeviceController &device)
{
    static const QList<qint64> colourable = {12, 13, 18, 19, 20, 21, 23, 24, 25, 27, 30, 33, 51, 54, 64, 82, 83, 84};
    QList<qint64> out;
    // The result follows the order of the sensor data, not of the id list. An id appears once per
    // match in onlineSensorsId, so a sensor missing there is left out and a repeated id is
    // repeated.
    for (const SensorData &sensor : device.onlineSensorsData()) {
        if (!sensor.ID || !colourable.contains(*sensor.ID))
            continue;
        for (qint64 id : device.onlineSensorsId())
            if (id == *sensor.ID)
                out.append(id);
    }
    return out;
}

} // namespace brenlow::AnalysisTools
