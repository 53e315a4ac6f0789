#pragma once

#include "art/ArtCanvasState.h"
#include "art/ArtCellStyle.h"

#include <QColor>
#include <QPainter>

#include <functional>

namespace brenlow {

// Paints a 16×16 art grid: every cell filled with its colour over its whole box,
// then its four sides, each drawn inside the box in its own colour and width.
void paintArtGrid(QPainter &p, const ArtCanvasState::CellBoxes &boxes,
                  const std::function<QString(int row, int column)> &colour,
                  const std::function<CellBorder(int row, int column)> &border);

// A colour text of the art grids ("#rrggbb", or "#aarrggbb"), any case.
QColor artColor(const QString &text);

// The window height in logical pixels that the grids' row heights follow.
double artScreenHeight(const QWidget *widget);
double artScreenWidth(const QWidget *widget);

} // namespace brenlow
