// The annotation store: markers, locked markers, notes, regressions, predicted
// points and the tool modes that decide what a tap on a chart creates. Entries
// are found by id: removal takes every entry with the id, replacement the first.

#include "DataLoggingController.h"

#include "core/Registry.h"
#include "device/DeviceController.h"
#include "settings/Translations.h"

#include <cmath>

namespace brenlow {

namespace {

// Appends unless the list's first entry has the same x (only the first is compared).
bool appendUnlessSameXAsFirst(QList<CropData> &list, const CropData &marker)
{
    // With entries at x 1 and 2, a marker at 1 is refused while a second one at 2 still goes in;
    // an empty list takes whatever comes. False tells the caller that nothing changed, so no
    // signal is due.
    if (!list.isEmpty() && list.first().x == marker.x)
        return false;
    list.append(marker);
    return true;
}

// Overwrites the entry in place, so its position in the list stays the same. That matters for
// markers, because appendUnlessSameXAsFirst looks at whichever entry is first. False means no
// entry has the id and lets the caller skip its signal.
template<typename T>
bool replaceFirstById(QList<T> &list, const T &entry)
{
    for (auto &e : list) {
        if (e.id == entry.id) {
            e = entry;
            return true;
        }
    }
    return false;
}

// round(x) with halves away from zero, as a sample number; none when it is not
// a whole number that a row can have.
std::optional<qint64> nearestSample(double k)
{
    // Fractions are rounded, not refused: 3.9999 gives 4. Infinity and NaN arise from dividing by
    // a zero rate, and casting them to an integer would be undefined. The limit 9.0e15 stays below
    // 2^53, up to which a double holds whole numbers exactly.
    if (!std::isfinite(k) || std::fabs(k) > 9.0e15)
        return std::nullopt;
    return qint64(std::round(k));
}

} // namespace

void DataLoggingController::addMarkAnnotations(const CropData &marker)
{
    if (appendUnlessSameXAsFirst(m_markAnnotations, marker))
        emit annotationsChanged();
}

// The replacement goes through defer with its own copy of the marker, so a caller may request
// edits while it walks m_markAnnotations, as setActiveLoggingDataById does. An edit whose id has
// been removed by the time it runs changes nothing and sends no signal.
void DataLoggingController::editMarkAnnotations(const CropData &marker)
{
    defer([marker](DataLoggingController &self) {
        if (replaceFirstById(self.m_markAnnotations, marker))
            emit self.annotationsChanged();
    });
}

void DataLoggingController::removeMarkerItem(qint64 id)
{
    m_markAnnotations.removeIf([id](const CropData &m) { return m.id == id; });
    emit annotationsChanged();
}

// Turns a line marker into a locked one at the same position, with the same unit and relatedId. An
// unknown id leaves both lists alone.
void DataLoggingController::lockMarkerItem(qint64 id)
{
    const CropData *marker = nullptr;
    for (const auto &m : std::as_const(m_markAnnotations)) {
        if (m.id == id) {
            marker = &m;
            break;
        }
    }
    if (!marker)
        return;
    // The copy has to exist before removeMarkerItem runs, since that call erases the entry that
    // the pointer refers to.
    const CropData locked(marker->sampleNumber, marker->x, marker->mapperX, marker->y, marker->unit,
                          m_stayMarkAnnotations.size(), marker->relatedId);
    // The marker leaves the line markers even when the locked list refuses its copy.
    addStayMarkAnnotations(locked);
    removeMarkerItem(id);
}

void DataLoggingController::addStayMarkAnnotations(const CropData &marker)
{
    if (appendUnlessSameXAsFirst(m_stayMarkAnnotations, marker))
        emit annotationsChanged();
}

void DataLoggingController::removeStayMarkerItem(qint64 id)
{
    m_stayMarkAnnotations.removeIf([id](const CropData &m) { return m.id == id; });
    emit annotationsChanged();
}

void DataLoggingController::resetMarkAnnotations()
{
    m_markAnnotations.clear();
    emit annotationsChanged();
}

void DataLoggingController::resetStayMarkAnnotations()
{
    m_stayMarkAnnotations.clear();
    emit annotationsChanged();
}

void DataLoggingController::setMarkBarAnnotation(const CropData &marker)
{
    m_markBarAnnotation = marker;
    // The column chart was just entered: it starts with one empty panel.
    if (isBarViewEntered) {
        m_isBarNeedReset = true;
        isBarViewEntered = false;
    }
    emit changed();
}

void DataLoggingController::AddNoteAnnotations(const NoteData &note)
{
    m_noteAnnotations.append(note);
    emit annotationsChanged();
}

void DataLoggingController::EditNoteAnnotations(const NoteData &note)
{
    // Captured by value, because the caller's note may be gone when the scheduler gets here.
    defer([note](DataLoggingController &self) {
        if (replaceFirstById(self.m_noteAnnotations, note))
            emit self.annotationsChanged();
    });
}

void DataLoggingController::removeNoteAnnotationsById(qint64 id)
{
    m_noteAnnotations.removeIf([id](const NoteData &n) { return n.id == id; });
    emit annotationsChanged();
}

void DataLoggingController::resetNoteAnnotations()
{
    m_noteAnnotations.clear();
    emit annotationsChanged();
}

void DataLoggingController::AddBarNoteAnnotations(const NoteData &note)
{
    m_barNoteAnnotations.append(note);
    emit annotationsChanged();
}

void DataLoggingController::EditBarNoteAnnotations(const NoteData &note)
{
    defer([note](DataLoggingController &self) {
        if (replaceFirstById(self.m_barNoteAnnotations, note))
            emit self.annotationsChanged();
    });
}

void DataLoggingController::removeBarNoteAnnotationsById(qint64 id)
{
    m_barNoteAnnotations.removeIf([id](const NoteData &n) { return n.id == id; });
    emit annotationsChanged();
}

void DataLoggingController::resetBarNoteAnnotations()
{
    m_barNoteAnnotations.clear();
    emit annotationsChanged();
}

// Takes the regression as it is, without looking for a duplicate id. Since removeRegressionItem
// drops all entries with the given id, the caller has to supply distinct ones.
void DataLoggingController::addRegressionList(const Regression &regression)
{
    m_regressionList.append(regression);
    emit annotationsChanged();
}

void DataLoggingController::removeRegressionItem(qint64 id)
{
    m_regressionList.removeIf([id](const Regression &r) { return r.id == id; });
    emit annotationsChanged();
}

// Matches the series instead of the regression's own id, so all lines fitted to that series go in
// one call.
void DataLoggingController::removeRegressionByLineId(qint64 lineId)
{
    m_regressionList.removeIf([lineId](const Regression &r) { return r.lineId == lineId; });
    emit annotationsChanged();
}

void DataLoggingController::resetRegressionList()
{
    m_regressionList.clear();
    emit annotationsChanged();
}

// Keeps the predicted rows in ascending order with one row per sample number. With rows 2, 5 and
// 9, a row 7 goes in before 9, a row 12 at the end, and another row 5 replaces the old one.
void DataLoggingController::addPredictionData(const OnlineData &row)
{
    auto same = std::find_if(m_predictionData.begin(), m_predictionData.end(),
                             [&](const OnlineData &r) { return r.sampleNumber == row.sampleNumber; });
    if (same != m_predictionData.end()) {
        *same = row;
    } else {
        auto after = std::find_if(m_predictionData.begin(), m_predictionData.end(),
                                  [&](const OnlineData &r) { return r.sampleNumber > row.sampleNumber; });
        m_predictionData.insert(after, row);
    }
    emit annotationsChanged();
}

void DataLoggingController::resetPredictionData()
{
    m_predictionData.clear();
    emit annotationsChanged();
}

// Toggles the mode. Entering it ends the marker and note tools and the range calculation, so that
// a tap has one meaning; leaving it discards the predicted points.
void DataLoggingController::setPredictionEditActive()
{
    if (!m_predictionEditActive) {
        setMarkActive(false);
        setNoteActive(false);
        setActiveLineCalculateRange(false);
        clearExp();
    } else {
        m_predictionData.clear();
        emit annotationsChanged();
    }
    // Flipped last, so listeners to the signals sent above still read the old mode; the final
    // changed() announces the new one.
    m_predictionEditActive = !m_predictionEditActive;
    emit changed();
}

// Unlike the toggle, this keeps the predicted points, and showPredictionCoordinates may go on
// showing them after the mode has ended.
void DataLoggingController::setPredictionEditActiveToFalse()
{
    if (m_predictionEditActive == false)
        return;
    m_predictionEditActive = false;
    emit changed();
}

// While editing the answer is yes even without points. Afterwards there must be points, and they
// must belong to what is displayed: either the device records its run on screen or there are no
// online rows at all.
bool DataLoggingController::showPredictionCoordinates() const
{
    if (m_predictionEditActive)
        return true;
    if (m_predictionData.isEmpty())
        return false;
    const auto &device = DeviceController::to();
    if (device.recordsRunOnScreen())
        return true;
    return device.onlineData().isEmpty();
}

void DataLoggingController::setMarkActive(bool on)
{
    // A repeated call is silent, but switching on still goes through when the note tool is active
    // as well, because that one has to be cleared. Switching off leaves the note tool as it was.
    if (m_markActive == on && (!on || !m_noteActive))
        return;
    if (on)
        m_noteActive = false;
    m_markActive = on;
    emit changed();
}

void DataLoggingController::setNoteActive(bool on)
{
    if (m_noteActive == on && (!on || !m_markActive))
        return;
    if (on)
        m_markActive = false;
    m_noteActive = on;
    emit changed();
}

void DataLoggingController::setMarkBarActive(bool on)
{
    // The column chart has its own pair of tools with the same exclusion; the line chart's two
    // flags are not touched.
    if (m_markBarActive == on && (!on || !m_barNoteActive))
        return;
    if (on)
        m_barNoteActive = false;
    m_markBarActive = on;
    emit changed();
}

void DataLoggingController::setBarNoteActive(bool on)
{
    if (m_barNoteActive == on && (!on || !m_markBarActive))
        return;
    if (on)
        m_markBarActive = false;
    m_barNoteActive = on;
    emit changed();
}

void DataLoggingController::setSplitLineActive()
{
    m_splitLineActive = !m_splitLineActive;
    emit changed();
}

void DataLoggingController::setSplitBarActive()
{
    m_splitBarActive = !m_splitBarActive;
    emit changed();
}

void DataLoggingController::setLoggingChartTitle(const QString &title)
{
    if (m_loggingChartTitle == title)
        return;
    m_loggingChartTitle = title;
    emit changed();
}

void DataLoggingController::setNewExperimentTitle() { setLoggingChartTitle(translate(QStringLiteral("New_experiment"))); }

// Looks the title up in the texts of all languages, so a default title set before a language
// change is still recognised. Without translations the title counts as the user's own.
bool DataLoggingController::hasNewExperimentTitle() const
{
    const auto *translations = Registry::find<Translations>();
    if (!translations)
        return false;
    // The title dialog, emptied, names it by a key of its own.
    for (const char *key : {"New_experiment", "New experiment"})
        if (translations->textsInEveryLanguage(QString::fromLatin1(key)).contains(m_loggingChartTitle))
            return true;
    return false;
}

// Keeps a title just when there are rows and the title is not a default one. Otherwise the default
// is set again, which also brings it into the current language.
void DataLoggingController::renewTitleOnEntry()
{
    if (!DeviceController::to().onlineData().isEmpty() && !hasNewExperimentTitle())
        return;
    setNewExperimentTitle();
}

void DataLoggingController::setSmoothSize(double size)
{
    if (m_smoothSize == size)
        return;
    m_smoothSize = size;
    emit changed();
}

// Moves the column chart's notes to the new height after a row's value was edited. A note belongs
// to the row if its x leads back to the row's sample number, and takes the value of the column
// whose ID equals its lineId.
void DataLoggingController::onEditedOnlineDataValue(const OnlineData &row)
{
    const double secondsPerSample = DeviceController::to().onlineRate().value;
    for (auto &note : m_barNoteAnnotations) {
        // Rounding to five decimals removes floating-point residue before the division. Sample 0
        // lies one interval after the origin, hence the minus 1: at 0.1 s per sample, x 0.5 gives
        // 5 - 1, which is sample 4.
        const double x = std::round(note.x * 100000) / 100000;
        // At the manual rate (0 s per sample) no note has a finite sample.
        const auto k = nearestSample(x / secondsPerSample - 1);
        if (!k || *k != row.sampleNumber)
            continue;
        // A column without a value is passed over, so the note then keeps its old height.
        for (qsizetype c = 0; c < row.data.size(); ++c)
            if (const auto value = row.data.value(c); value && row.data.column(c).ID == note.lineId)
                note.y = *value;
    }
    emit annotationsChanged();
}

} // namespace brenlow
