#pragma once
// How a drop-down's chosen entry reads where it is drawn: in the closed field
// and in its open list, opened by a click as a user opens it.

#include "support/InkChecks.h"
#include "support/UserInput.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>

namespace brenlow::test {

// The chosen entry's text reads right to left in the closed field (its ink in
// `valueArea`, in the field's coordinates) and in the row of the open list.
inline void expectChosenReadsRightToLeft(QComboBox *combo, QRect valueArea)
{
    ASSERT_TRUE(combo && combo->currentIndex() >= 0);
    const QString text = combo->currentText();
    const QImage field = combo->grab().toImage();
    EXPECT_TRUE(readsRightToLeft(field, valueArea, text, combo->font()))
        << combo->objectName().toStdString() << ": the closed field reads \"" << text.toStdString()
        << "\" left to right";
    click(combo);
    QCoreApplication::processEvents();
    QAbstractItemView *view = combo->view();
    ASSERT_TRUE(view->isVisible()) << combo->objectName().toStdString() << ": the list did not open";
    const QImage rows = view->viewport()->grab().toImage();
    const QRect row = view->visualRect(combo->model()->index(combo->currentIndex(), combo->modelColumn()));
    EXPECT_TRUE(readsRightToLeft(rows, row.adjusted(2, 2, -2, -2), text, view->font()))
        << combo->objectName().toStdString() << ": the open list reads \"" << text.toStdString()
        << "\" left to right";
    pressKey(view, Qt::Key_Escape);
    QCoreApplication::processEvents();
}

} // namespace brenlow::test
