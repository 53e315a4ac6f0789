#pragma once

#include <QByteArray>
#include <QImage>

class QWidget;

namespace brenlow {

class DataLoggingPage;

// The page's actions that take an experiment out of the program: the sample
// rows as a spreadsheet workbook ("excel") and the shown view on one printed
// A4 page ("print").
namespace ExportActions {

// Writes the workbook to a temporary file, asks where to save it (in the
// local data folder, named by the experiment title), copies it there and opens
// it with its program. A cancelled dialog leaves nothing behind; a failed
// write, copy or launch is reported (a file already in place stays).
void exportWorkbook();

// Shows the print dialog and prints buildPdf's page, whatever page format the
// dialog proposes.
void print(DataLoggingPage *page);

// What is printed of a view of the page: the line chart, the column chart or
// the table itself, without the buttons under it (and without the table that a
// chart may have beside it); any other view whole.
QWidget *printedPartOf(QWidget *view);

// The printed part of the view the page shows, as drawn (annotations and
// legends included), one image pixel per logical pixel; null when no view is
// shown.
QImage captureShownView(const DataLoggingPage &page);

// The one-page A4 PDF of that capture (PNG-encoded, scaled to fit inside 2 cm
// margins and centred); empty when nothing could be captured.
QByteArray buildPdf(const DataLoggingPage &page);

} // namespace ExportActions

} // namespace brenlow
