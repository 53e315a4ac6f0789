#pragma once
// What an open drop-down menu must be at any window size: inside the window of
// its drop-down, no blank area beyond or around its rows, every row reachable
// (all shown, or the list scrolls).

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QScrollBar>

namespace brenlow::test {

// The entries an open drop-down shows whole, by index.
inline QList<int> shownRows(const QComboBox *combo)
{
    const QAbstractItemView *view = combo->view();
    QList<int> rows;
    for (int r = 0; r < combo->count(); ++r)
        if (view->viewport()->rect().contains(view->visualRect(combo->model()->index(r, combo->modelColumn()))))
            rows.append(r);
    return rows;
}

inline void expectMenuFitsWindow(QComboBox *combo)
{
    QAbstractItemView *view = combo->view();
    QWidget *menu = view->window();
    QWidget *top = combo->window();
    ASSERT_TRUE(menu && menu != top && menu->isVisible()) << combo->objectName().toStdString() << ": menu not open";
    const QRect area(top->mapToGlobal(QPoint(0, 0)), top->size());
    const QRect placed = menu->geometry();
    EXPECT_TRUE(area.contains(placed)) << combo->objectName().toStdString() << ": menu (" << placed.x() << ", "
                                       << placed.y() << ", " << placed.width() << " x " << placed.height()
                                       << ") leaves the window (" << area.width() << " x " << area.height() << ")";
    int rows = 0;
    for (int row = 0; row < combo->count(); ++row)
        rows += view->sizeHintForRow(row);
    const int shown = view->viewport()->height();
    EXPECT_LE(shown, rows) << combo->objectName().toStdString() << ": blank space below the rows";
    if (shown < rows) {
        // Scrolled to its end, the list shows its last row whole.
        QScrollBar *bar = view->verticalScrollBar();
        const int was = bar->value();
        bar->setValue(bar->maximum());
        const QRect last = view->visualRect(view->model()->index(combo->count() - 1, combo->modelColumn()));
        EXPECT_TRUE(view->viewport()->rect().contains(last))
            << combo->objectName().toStdString() << ": the last rows cannot be scrolled to";
        bar->setValue(was);
    }
    EXPECT_LE(menu->height() - view->height(), 8) << combo->objectName().toStdString() << ": blank space around the list";
}

} // namespace brenlow::test
