#pragma once

#include "ComposerGeometry.h"

#include <QColor>
#include <QRectF>
#include <QWidget>

namespace brenlow {

class ComposerController;

// The note grid: 16 rows (row 0, tone 6, at the bottom) of gridColumns cells,
// the first of them the row's name. Reads the melody and the playhead from the
// composer and draws them; a tap on a note cell while stopped edits the melody.
// Every note cell is an accessible button ("Play_note" and the tone).
class ComposerGrid : public QWidget {
    Q_OBJECT
public:
    explicit ComposerGrid(ComposerController &composer, QWidget *parent = nullptr);

    ComposerController &composer() const { return m_composer; }
    const ComposerGeometry &geometryModel() const { return m_geometry; }
    void setGeometryModel(const ComposerGeometry &geometry);

    // The first column shown (the label column): startIndex while stopped,
    // timerStartIndexFocus while playing.
    int firstColumn() const;
    // What a tap on column k (0 the label) of a row does; true when it edited.
    bool tap(int k, int row);

    // How one note cell is drawn.
    struct CellLook {
        QRectF rect;      // the drawing, joined and stretched for a note
        QColor color;     // note colour or plain
        bool note = false;
        bool sounding = false;
    };
    CellLook cellLook(int k, int row) const;
    // The dashes of a sounding cell, top to bottom.
    static QList<QRectF> dashes(const QRectF &cellRect, double cell);

    // The accessible name of a row's note cells.
    static QString cellName(int row);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    ComposerController &m_composer;
    ComposerGeometry m_geometry;
    bool m_pressInside = false;
};

} // namespace brenlow
