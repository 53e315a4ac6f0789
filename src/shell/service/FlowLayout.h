/*
 * A QLayout whose height follows from its width: heightForWidth() runs arrange() without moving
 * anything, setGeometry() runs it for real.
 */
#pragma once

#include <QLayout>
#include <QList>

namespace brenlow {

// Lays its items out left to right in rows that wrap at the layout's width.
class FlowLayout : public QLayout {
public:
    FlowLayout(QWidget *parent, int horizontalSpacing, int verticalSpacing);
    ~FlowLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(m_items.size()); }
    // value() gives null past the end, which is how code walking a QLayout knows to stop.
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    void setGeometry(const QRect &rect) override;
    QSize sizeHint() const override { return minimumSize(); }
    QSize minimumSize() const override;

private:
    int arrange(const QRect &rect, bool apply) const;

    // Owned: the destructor deletes what is still here, while takeAt() hands an item over to its
    // caller.
    QList<QLayoutItem *> m_items;
    int m_hSpace;
    int m_vSpace;
};

} // namespace brenlow
