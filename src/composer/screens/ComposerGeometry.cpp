/*
 * Works out how many note columns fit the grid area, where each cell lies and which cell a point
 * falls in, and gives each tone its colour. All measures derive from cell(), so an area without
 * height yields no columns, no footer width and no hits. columnBox() and hit() are inverse
 * mappings and have to be changed together.
 */
#include "ComposerGeometry.h"

#include "composer/ComposerNotes.h"

#include <array>
#include <cmath>

namespace brenlow {

namespace {
// The part of S kept free beside the rows (0.04 × S) and the columns per cell
// side (1.72: a note column is a little more than half a row high).
constexpr double kRowReserve = 0.04;
constexpr double kColumnsPerCell = 1.72;
} // namespace

int ComposerGeometry::gridColumns() const
{
    const double c = cell();
    if (c <= 0)
        return 0;
    // With cells of 40, a width of 1000 and a window of 1250, 950 remains: 1.72 × 950 ÷ 40 is
    // 40.85, so 40 columns.
    return std::max(0, int(std::floor(kColumnsPerCell * (width - kRowReserve * screenWidth) / c)));
}

double ComposerGeometry::footerWidth() const
{
    const double c = cell();
    if (c <= 0)
        return 0;
    // Rounded down to whole cells: the same measures give 23 × 40 = 920.
    return std::max(0.0, std::floor((width - kRowReserve * screenWidth) / c) * c);
}

QRectF ComposerGeometry::columnBox(int k, int row) const
{
    const double c = cell();
    // Rows count from the bottom but y grows downwards, so row 0 gets the largest top.
    const double top = (ComposerNotes::kRows - 1 - row) * c;
    if (k <= 0)
        return QRectF(0, top, c, c);
    return QRectF(c + (k - 1) * columnPitch(), top, columnPitch(), c);
}

bool ComposerGeometry::hit(QPointF point, int *k, int *row) const
{
    const double c = cell();
    // The lower edge is excluded, since a point on it would give row -1.
    if (c <= 0 || point.y() < 0 || point.y() >= ComposerNotes::kRows * c || point.x() < 0)
        return false;
    const int r = ComposerNotes::kRows - 1 - int(point.y() / c);
    int column = 0;
    if (point.x() >= c)
        column = 1 + int((point.x() - c) / columnPitch());
    if (column >= gridColumns())
        return false;
    *k = column;
    *row = r;
    // The outputs are written only on success; on false they keep their old values.
    return true;
}

QColor ComposerColors::toneColor(int tone)
{
    static const std::array<QColor, 12> colors = {
        QColor(QStringLiteral("#565380")), QColor(QStringLiteral("#aaa6b9")), QColor(QStringLiteral("#006D4E")),
        QColor(QStringLiteral("#7fb3a0")), QColor(QStringLiteral("#D679B3")), QColor(QStringLiteral("#569FA8")),
        QColor(QStringLiteral("#aacccd")), QColor(QStringLiteral("#DD2121")), QColor(QStringLiteral("#ee8d8a")),
        QColor(QStringLiteral("#E7A900")), QColor(QStringLiteral("#f3d179")), QColor(QStringLiteral("#FD9A9E"))};
    const int row = ComposerNotes::rowOfTone(tone);
    if (row < 0)
        return kPlain;
    // Row 12 takes the colour of row 0 again, an octave lower.
    return colors[row % 12];
}

} // namespace brenlow
