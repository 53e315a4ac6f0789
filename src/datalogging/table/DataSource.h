#pragma once

#include "protocol/OnlineData.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace brenlow {

// One sample of the table: its number, the text of each sensor family and the
// values of the joined columns (those whose name holds "(").
struct GridData {
    static constexpr int kFamilies = 14;
    double x = 0;
    std::array<std::optional<QString>, kFamilies> family;
    QStringList joinedNames;
    QList<double> joinedValues;
};

// The rules of the table of samples that do not need a widget: column names and
// headers, the texts of the cells, the reading of an edited value and the
// changes an edit makes to the experiment. The two time statics also give the
// spreadsheet export its time column.
class DataSource {
public:
    // The family (0..13) whose column shows sensor id, or -1.
    static int familyOf(qint64 id);
    // The value rounded to `precision` decimals, written with exactly that many.
    static QString fixedText(double value, qint64 precision);
    // The shortest decimal form that reads back to the same number; an integral
    // number keeps one decimal zero ("12.0"); exponent form outside 1e-6..1e21.
    static QString shortestText(double value);
    static GridData convert(const OnlineData &sample);
    // The cell text of a sensor column for a sample; joinedIndex is the place of
    // a joined column's id among the joined ids of the run (-1 for others).
    static std::optional<QString> sensorCellText(const GridData &data, qint64 id, int joinedIndex);

    // "Sample" at the manual rate, else the time title with round brackets.
    static QString getColumnTimeName(qint64 n);
    // The time text of sample x in a table of n + 1 rows.
    static QString getColumnTimeValue(qint64 n, double x);
    // The time text of sample x in seconds, whatever the unit.
    static QString getColumnTimeValueExcel(double x);
    // The header of a sensor column: display name (joined: " (n)") and " (unit)".
    static QString sensorHeader(qint64 id);

    // Reads an edited text: a floating-point number (sign, decimal point,
    // exponent, blanks around); none for an empty or unreadable text.
    static std::optional<double> parseEditText(const QString &text);
    // True when the pending number may be applied over the cell's current text.
    static bool acceptsEdit(const QString &current, double pending);
    // Applies an accepted edit of sample `sampleNumber`, column `columnName`: the
    // sample's value, then the column marker, the first line marker and the
    // first line note of that sensor that sit on the sample.
    static void applyEdit(qint64 sampleNumber, const QString &columnName, double pending);
};

} // namespace brenlow
