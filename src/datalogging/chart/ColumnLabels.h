#pragma once

#include <QList>
#include <QRectF>
#include <QSizeF>

namespace brenlow {

// Where the column chart's value labels stand. Each label is centred on its own
// column at the column's value end: inside the column, or just beyond the end
// when the column is too short to hold it. A label that would reach past the
// plot area, or cover a label placed before it, is left out: labels are never
// clipped and never wander away from their column.
class ColumnLabels {
public:
    struct Column {
        QRectF rect;      // the column as drawn
        QSizeF label;     // the size of its label
        bool valueAtTop;  // the value end is the top (values of 0 or more)
    };
    // One rectangle per column, in the same order; an empty one where the
    // label is left out. `inset` is the gap between the value end and the label.
    static QList<QRectF> place(const QList<Column> &columns, const QRectF &area, double inset);
};

} // namespace brenlow
