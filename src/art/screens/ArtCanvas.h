#pragma once

#include "art/ArtCanvasState.h"
#include "art/ArtCellStyle.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

namespace brenlow {

class ArtController;
class CustomPointedPopup2;

// The 16×16 grid of one frame in its three roles: the drawing surface (the
// focused frame of the active layer, with the preview overlay and the selection
// outline; the only one that takes the pointer), a layer preview (one layer of
// a frame) and a frame-strip thumbnail (the merged frame). It repaints when the
// art controller names its update id, and on every general change. It never
// takes the keyboard focus.
class ArtCanvas : public QWidget {
    Q_OBJECT
public:
    enum class Role { DrawingSurface, LayerPreview, Thumbnail };

    ArtCanvas(ArtController &art, Role role, QWidget *parent = nullptr);
    ~ArtCanvas() override;

    Role role() const { return m_role; }
    // "main_", "center_<n>", "run_center_<n>" or "end_<frame>".
    const QString &updateId() const { return m_updateId; }
    void setUpdateId(const QString &id) { m_updateId = id; }
    int frameIndex() const { return m_frameIndex; }
    void setFrameIndex(int index);
    int forceLayerNum() const { return m_layer; }
    void setForceLayerNum(int layer);

    double columnWidth() const;
    double rowHeight() const;
    // The box of a cell in this widget's coordinates.
    QRectF cellRect(int row, int column) const;
    QString cellColor(int row, int column) const;
    CellBorder cellBorder(int row, int column) const;

    // The drawing surface's gesture state (null in the other roles).
    ArtCanvasState *state() const { return m_state.get(); }
    // The Copy / Cut / Paste popup while it is shown.
    CustomPointedPopup2 *popup() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void openPopup(const SelectedPopup &popup);
    ArtCanvasState::CellBoxes boxes() const;

    ArtController &m_art;
    Role m_role;
    QString m_updateId;
    int m_frameIndex = 0;
    int m_layer = 1;
    std::unique_ptr<ArtCanvasState> m_state;
    // The press that may still become a tap: where it happened and its cell.
    std::optional<QPointF> m_tapStart;
    std::optional<CellLocation> m_tapCell;
    QPointer<CustomPointedPopup2> m_popup;
    QWidget *m_popupAnchor = nullptr;
};

} // namespace brenlow
