/*
 * Makes one pass over the columns in the order given, so where two labels would overlap the
 * earlier column keeps its label and the later one goes without.
 */
#include "ColumnLabels.h"

#include <algorithm>

namespace brenlow {

QList<QRectF> ColumnLabels::place(const QList<Column> &columns, const QRectF &area, double inset)
{
    QList<QRectF> placed;
    placed.reserve(columns.size());
    QList<QRectF> shown;
    for (const Column &c : columns) {
        const QRectF column = c.rect.normalized();
        const double w = c.label.width(), h = c.label.height();
        // A column that runs past the plot has its value end at the plot's edge.
        const double end = std::clamp(c.valueAtTop ? column.top() : column.bottom(), area.top(), area.bottom());
        const double base = std::clamp(c.valueAtTop ? column.bottom() : column.top(), area.top(), area.bottom());
        const double left = column.center().x() - w / 2;
        QRectF label;
        if (c.valueAtTop) {
            // With the value end at 100, an inset of 4 and a height of 12 the label spans 104 to
            // 116 and stays inside if the base is at 116 or below; otherwise it spans 84 to 96.
            const QRectF inside(left, end + inset, w, h);
            label = inside.bottom() <= base ? inside : QRectF(left, end - inset - h, w, h);
        } else {
            const QRectF inside(left, end - inset - h, w, h);
            label = inside.top() >= base ? inside : QRectF(left, end + inset, w, h);
        }
        const bool fits = !c.label.isEmpty() && area.contains(label)
                          && std::none_of(shown.begin(), shown.end(), [&](const QRectF &r) { return r.intersects(label); });
        // Only labels that are kept go into shown, so one left out blocks no later label.
        if (fits)
            shown.append(label);
        placed.append(fits ? label : QRectF());
    }
    return placed;
}

} // namespace brenlow
