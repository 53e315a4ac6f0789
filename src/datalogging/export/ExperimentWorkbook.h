#pragma once

#include "protocol/OnlineData.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace brenlow {

// The sample rows of an experiment as a spreadsheet workbook (.xlsx): one
// worksheet whose row 1 holds the time header and one header per column, and
// below it one row per sample: its time as a number, then its readings rounded
// to two decimals in the row's own order. No format or style is set; the
// columns of the first row's readings are as wide as their longest text.
class ExperimentWorkbook {
public:
    struct Content {
        QString sheetName;
        QString timeHeader;
        QStringList headers;
        // The time text of a sample number, written as the number it reads as.
        std::function<QString(double sampleNumber)> timeText;
        QList<OnlineData> rows;
    };

    struct Result {
        bool ok = false;
        QString message;
    };

    // The samples held by DeviceController, headed for the current language
    // and units; the time column as the table of samples names and times it
    // (header for the row count n, times in seconds whatever the chart's unit).
    static Content ofHeldExperiment();

    // Writes the workbook to `path` (replacing any file there).
    static Result write(const Content &content, const QString &path);

    // Header of a column id: the display name (a joined column's real sensor
    // with " (n)") + " [" + unit + "]".
    static QString columnHeader(qint64 id);
    // A reading as its cell holds it: rounded to two decimals through its
    // fixed-point text; magnitudes of 1e21 and above unchanged. Not-a-number
    // and infinities have no cell form: none.
    static std::optional<double> readingCell(std::optional<double> value);
    // Estimated width in pixels of a text in the spreadsheet's default font
    // (11 points, digits 7 pixels wide).
    static int textPixels(const QString &text);
    // The column width (in the spreadsheet's character units) that shows a text
    // of that many pixels with a little room on both sides.
    static double columnWidthForPixels(int pixels);
    // About the text a number cell shows in the default number format (for its width).
    static QString numberText(double value);
};

} // namespace brenlow
