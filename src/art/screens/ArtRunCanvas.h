#pragma once

#include "art/ArtCellStyle.h"

#include <QWidget>

namespace brenlow {

class ArtController;

// The read-only 16×16 grid: the playback display (as large as the drawing
// surface it replaces), a frame of the strip while playing, and a thumbnail of
// an animation stored on the device (a centred square). It takes no input.
class ArtRunCanvas : public QWidget {
    Q_OBJECT
public:
    ArtRunCanvas(ArtController &art, ArtCanvasRunMode mode, QWidget *parent = nullptr);

    const ArtCanvasRunMode &mode() const { return m_mode; }
    void setMode(const ArtCanvasRunMode &mode);
    double columnWidth() const;
    double rowHeight() const;
    QRectF cellRect(int row, int column) const;
    QString cellColor(int row, int column) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ArtController &m_art;
    ArtCanvasRunMode m_mode;
};

} // namespace brenlow
