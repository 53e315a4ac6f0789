#pragma once

#include <QPoint>
#include <QPointer>
#include <QString>

#include <functional>

class QWidget;

namespace brenlow {
class DataLoggingPage;
class Router;
class SplineChart;
}

namespace brenlow::tour {

// The data-logging state of a fresh start before each picture: no run, no
// annotations, prediction or split view, every tool off and the series'
// default colours and ranges (a range or a tool of one picture would
// otherwise show in the next).
void freshDataLogging();

// A recording of an earlier picture stopped by the page's Stop, as a user
// stops it, and the device's set-up back to its own; false when that fails.
bool stopRecordingByUser(const QPointer<DataLoggingPage> &page);

// The line chart's steps ("datalogging:line-<what>"): a recording on the
// device ("live"), the same in the table ("table-live"), a
// zoomed experiment with two markers and a locked marker ("zoomed"), notes,
// one with a picture ("notes"), a regression label ("regression"), a
// prediction ("prediction") and the table beside the chart ("split").
bool showLineChartStep(Router &router, const QString &what);

// Where a user clicks on the plot for recorded sample i of series `id`: its
// point on the line, in the plot's coordinates.
QPoint plotPointOfSample(SplineChart *chart, qint64 id, int i);

// The page's toolbar and its line chart as they are now: found again on every
// turn (null once the page has gone or shows no line chart).
std::function<QWidget *()> toolbarOf(const QPointer<DataLoggingPage> &page);
SplineChart *lineChartOf(const QPointer<DataLoggingPage> &page);

// The toolbar's annotation tool and a click on the line at sample i: true once
// the new note's dialog is open.
bool openNoteByClick(const QPointer<DataLoggingPage> &page, qint64 id, int i);

// The recording rate of `code` as the device's list of rates holds it (value
// and label), as the set-up dialog's choice sets it.
void setRecordingRate(const QString &code);

// The tour's stand-in for the system's file dialog: a picture chooser that
// answers with the photograph of the notes' picture (and nothing for other files).
void installPicturePicker();

} // namespace brenlow::tour
