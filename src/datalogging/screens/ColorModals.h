#pragma once

#include "ToolDialogCard.h"

#include <QList>

class QVBoxLayout;

namespace brenlow {

class DropdownControl;

// The colour dialog of the series' lines (LineColorModal) or columns
// (BarColorModal): a drop-down of the run's colourable sensors and five colour
// buttons; a colour applies at once and the dialog stays open. Without a
// colourable sensor the drop-down shows its hint and the colours do nothing.
class ColorDialog : public ToolDialogCard {
    Q_OBJECT
public:
    enum class Chart { Line, Bar };
    static inline const QSize kSize{430, 300};

    ColorDialog(Chart chart, QWidget *parent = nullptr);

    const QList<qint64> &sensorIds() const { return m_ids; }
    qint64 selectedId() const { return m_selected; }
    DropdownControl *dropdown() const { return m_dropdown; }
    // The colour buttons in their order.
    QList<QAbstractButton *> colourButtons() const { return m_colours; }

    void select(qint64 id);
    void applyColour(const QString &colour);

private:
    void rebuildDropdown();

    Chart m_chart;
    QList<qint64> m_ids;
    qint64 m_selected = -1;
    DropdownControl *m_dropdown = nullptr;
    QVBoxLayout *m_dropdownSlot;
    QList<QAbstractButton *> m_colours;
};

class LineColorModal : public ColorDialog {
    Q_OBJECT
public:
    explicit LineColorModal(QWidget *parent = nullptr) : ColorDialog(Chart::Line, parent) {}
};

class BarColorModal : public ColorDialog {
    Q_OBJECT
public:
    explicit BarColorModal(QWidget *parent = nullptr) : ColorDialog(Chart::Bar, parent) {}
};

} // namespace brenlow
