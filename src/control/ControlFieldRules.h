#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace brenlow {

class ControlController;

// The rules of the Control screen's fields, free of widgets: what a bound or a
// value field keeps while typing, what it becomes when its focus changes, which
// sensors and outputs a row's menu offers, and the codes of the choices.
namespace ControlFields {

// What a field's focus change leaves: the text to show, and whether the row is
// stored with it (an empty text is stored as an empty bound or no value).
struct FocusStep {
    QString text;
    bool store = false;
    bool operator==(const FocusStep &) const = default;
};

// ---- if rows ------------------------------------------------------------------

// Unit text after a bound of the sensor ("" for sensors without one).
QString ifSuffix(qint64 sensor);
// Most characters of a bound, sign and point included.
int ifMaxLength(qint64 sensor);
// The voltages (82, 83) take a decimal point.
bool ifAllowsPoint(qint64 sensor);
// The text a bound field keeps after an edit: the edited text when it fits the
// pattern, "" when it does not, the previous text when it is too long.
QString ifEditedText(qint64 sensor, const QString &previous, const QString &edited);
// A bound field gaining (gained) or losing focus. field is 0 for the first
// bound, 1 for the second of "> / <"; otherText is the other field's shown text.
// A lone "-" counts as empty.
FocusStep ifBoundFocus(qint64 sensor, const QString &op, int field, const QString &text, const QString &otherText,
                       bool gained);

// The sensors an if row's menu offers: the free ones and the row's own, less a
// voltage connector whose output is in use, sorted by lower-cased display name.
QList<qint64> offeredSensors(const QList<qint64> &allowedSensors, const QStringList &allowedOutputs,
                             std::optional<qint64> own);
// The five operators in chooser order, with their icons.
const QStringList &operators();
QString operatorIcon(const QString &op);

// ---- then rows ----------------------------------------------------------------

// The outputs a then row's menu offers: the free ones, then the row's own,
// less a voltage output whose connector an if row uses.
QStringList offeredOutputs(const QStringList &allowedOutputs, const QList<qint64> &allowedSensors,
                           const std::optional<QString> &own);

enum class EditorKind { Number, Duration, Note, Direction, Color };

// One value editor of a then row.
struct ValueEditor {
    EditorKind kind = EditorKind::Number;
    int valueIndex = 1; // 1, 2 or 3
    QString hintKey;    // translation key of the hint (number fields)
    int min = 0;
    int max = 0;
    int maxLength = 0;
    QString suffix; // already translated
};

// The editors of a condition (a translated condition name), in row order.
QList<ValueEditor> editorsFor(const QString &condition);

// The text a value field keeps after an edit (see ifEditedText).
QString thenEditedText(int maxLength, const QString &previous, const QString &edited);
// A value field gaining or losing focus; a lone "-" counts as empty.
FocusStep thenValueFocus(const ValueEditor &editor, const QString &text, bool gained);

// The pair of a condition that must rise (1-based indexes), if it has one:
// (2, 3) for the animation speeds and frames, (1, 2) for the sweeps.
std::optional<std::pair<int, int>> risingPair(const QString &condition);
// The value index to empty under the lowest-below-highest rule, if any.
std::optional<int> valueToClear(const QString &condition, const std::optional<QString> &v1,
                                const std::optional<QString> &v2, const std::optional<QString> &v3);
// Applies that rule to every then row through editThenItem; true when a row changed.
bool applyRisingPairs(ControlController &control);

// Sound durations: shown text and stored code, in menu order.
struct Duration {
    QString shown;
    QString code;
};
const QList<Duration> &durations();
// Position of a code in durations(); -1 when none.
int durationIndex(const std::optional<QString> &code);
// "On" and "Off" show no unit.
bool durationShowsUnit(const std::optional<QString> &code);

// The sixteen note names; the last four end in a blank (next octave).
const QStringList &noteNames();
// The note position a stored value names; none outside 0..15 or not a number.
std::optional<int> noteIndex(const std::optional<QString> &value);
// Width of the note choice: 15 per character of its hint, 16 in Hebrew.
int noteChoiceWidth(const QString &hint, const QString &language);

// Direction codes and icons: the first button stores "00", the second "ff".
inline const QString kFirstDirection = QStringLiteral("00");
inline const QString kSecondDirection = QStringLiteral("ff");
std::array<QString, 2> directionIcons(const QString &output);

// The colour of a Color row; none unless all three values are two hex digits.
std::optional<QColor> rowColor(const std::optional<QString> &v1, const std::optional<QString> &v2,
                               const std::optional<QString> &v3);
// The colour the dialog opens at: the row's, else #000001.
QColor dialogStartColor(const std::optional<QString> &v1, const std::optional<QString> &v2,
                        const std::optional<QString> &v3);
// Red, green and blue as two lower-case hex digits each.
std::array<QString, 3> colorValues(const QColor &color);

// ---- the page's buttons ---------------------------------------------------------

// What Play does now: nothing (off), show the stop-first notice, or upload.
enum class PlayAction { Off, StopFirst, Upload };
struct PageButtons {
    PlayAction play = PlayAction::Off;
    bool stop = false;
    bool lessonPlans = true;
    // The if add button is shown below two rows; the then add button is always
    // shown and adds below eight rows.
    bool ifAddShown = true;
    bool thenAddActs = true;
    bool operator==(const PageButtons &) const = default;
};
PageButtons pageButtons(const QString &deviceId, const QString &mainMode, bool pythonMode, int ifRows, int thenRows);

} // namespace ControlFields

} // namespace brenlow
