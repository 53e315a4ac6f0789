#pragma once

#include <QPoint>
#include <QString>

namespace brenlow {
class DataLoggingPage;
class Router;
class SplineChart;
}

namespace brenlow::tour {

// The line chart's steps ("datalogging:line-<what>"): a live run ("live"), a
// zoomed experiment with two markers and a locked marker ("zoomed"), notes,
// one with a picture ("notes"), a regression label ("regression") and a
// prediction ("prediction").
bool showLineChartStep(Router &router, const QString &what);

// Where a user clicks on the plot for recorded sample i of series `id`: its
// point on the line, in the plot's coordinates.
QPoint plotPointOfSample(SplineChart *chart, qint64 id, int i);

// The toolbar's annotation tool and a click on the line at sample i: true once
// the new note's dialog is open.
bool openNoteByClick(DataLoggingPage *page, SplineChart *chart, qint64 id, int i);

// The tour's stand-in for the system's file dialog: a picture chooser that
// answers with the photograph of the notes' picture (and nothing for other files).
void installPicturePicker();

} // namespace brenlow::tour
