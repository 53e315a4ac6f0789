#pragma once

#include <QList>
#include <QPolygonF>
#include <QVector>

class QColor;
class QImage;
class QRect;
class QTransform;

namespace brenlow {

// The region a round pen of width 2 × `halfWidth` covers when drawn along
// `line`, as one outline per stretch of the line between gaps (a point that is
// not a number breaks the line; a point alone draws nothing). `line` is in
// pixels with x ascending (or descending). Only the part from x `left` to `right` is outlined:
// what lies beyond is cut off at those two edges.
//
// Filled once, the outline is the picture of the line's segments stroked one
// by one, without painting each pixel as often as segments cross it: a line
// reduced to each pixel column's lowest and highest point overlaps itself
// about a dozen times. (Flat ends would leave the tiny segments of a dense
// line sticking out sideways; stroked one by one, antialiasing all but hides
// them, so the round pen is the closer picture.)
QList<QPolygonF> strokeOutline(const QVector<QPointF> &line, double halfWidth, double left, double right);

// Fills what strokeOutline outlines in `color` over `image` (premultiplied
// ARGB; source over), only within `clip`, the line's points mapped to the
// image's pixels by `toPixels` (a scale, both factors above 0, and a shift).
// Each pixel takes the share of its area that the outlines cover, so the
// picture is the outlines filled with antialiasing, in a fraction of the time
// a general polygon fill takes for a line that rises and falls steeply across
// hundreds of pixels. A pixel column's picture depends only on the line's
// points a pen's width around it.
void fillStrokeOutline(QImage &image, const QRect &clip, const QVector<QPointF> &line, double halfWidth, double left,
                       double right, const QTransform &toPixels, const QColor &color);

// A `left` for strokeOutline at or before x such that the outline from there
// on covers every pixel column from x on exactly as the whole line's outline
// does (the pieces are cut at the same places), given the line's points from
// `halfWidth` + 2 pixels before that left on.
double outlineStartBefore(double x);

} // namespace brenlow
