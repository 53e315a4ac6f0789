#pragma once

#include <QColor>
#include <QRectF>

namespace brenlow {

// The note grid's measures, from the grid area (W × H, inside its margins) and
// the window's width S. Row heights follow the area's height; the number of
// columns is what fits across.
struct ComposerGeometry {
    double width = 0;        // W
    double height = 0;       // H
    double screenWidth = 0;  // S

    // Side of a row: 0.89 × H ÷ 16.
    double cell() const { return 0.89 * height / 16.0; }
    // Gap around a cell's drawing (c ÷ 13) and the drawing's height (c − 2l).
    double gap() const { return cell() / 13.0; }
    double inner() const { return cell() - 2 * gap(); }
    // Columns of a row, the label column included.
    int gridColumns() const;
    // The footer under the 16 rows.
    double footerWidth() const;
    double footerHeight() const { return 0.11 * height; }
    // Left margin of the grid area (2.5 % of S) and right margin (1 %).
    static double leftMargin(double screenWidth) { return 0.025 * screenWidth; }
    static double rightMargin(double screenWidth) { return 0.01 * screenWidth; }

    // Horizontal pitch of a note column: a half-height drawing with its gaps.
    double columnPitch() const { return inner() / 2 + 2 * gap(); }
    // The box of column k (0 the label) of a row counted from the bottom.
    QRectF columnBox(int k, int row) const;
    // Column and row under a point of the grid; false outside the rows.
    bool hit(QPointF point, int *k, int *row) const;
};

namespace ComposerColors {
inline const QColor kPage{QStringLiteral("#fff9f3")};
inline const QColor kPlain{QStringLiteral("#f4dec7")};
// The colour of a note's bar; the same name in both octaves has the same colour.
QColor toneColor(int tone);
} // namespace ComposerColors

} // namespace brenlow
