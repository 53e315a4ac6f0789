#pragma once

#include "protocol/OnlineData.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace brenlow {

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
    // The cell text of a sensor column for a sample: the first reading of the
    // column's family (id's), or for a joined column (a name that holds "(")
    // the reading at joinedIndex among the sample's joined readings, the
    // place of the column's id among the joined ids of the run (-1 for others).
    static std::optional<QString> sensorCellText(const OnlineData &sample, qint64 id, int joinedIndex);

    // "Sample" at the manual rate, else the time title with round brackets, as
    // shown (its unit isolated under a right-to-left language).
    static QString getColumnTimeName(qint64 n);
    // The time text of sample x in a table of n + 1 rows.
    static QString getColumnTimeValue(qint64 n, double x);
    // The time text of sample x in seconds, whatever the unit.
    static QString getColumnTimeValueExcel(double x);
    // The header of a sensor column as shown: display name (joined: " (n)") and
    // " (unit)", the unit isolated under a right-to-left language.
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
