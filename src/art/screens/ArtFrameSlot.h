#pragma once

#include "core/Scheduler.h"

#include <QWidget>

#include <functional>

namespace brenlow {

class ArtCanvas;
class ArtController;
class ArtRunCanvas;

// One place of the frame strip: a dashed empty place, the thumbnail of a frame
// on its box (the focused one highlighted), or a read-only frame while playing.
// A press on a thumbnail focuses its frame; a right press or a long press then
// opens the frame menu.
class ArtFrameSlot : public QWidget {
    Q_OBJECT
public:
    enum class Kind { Empty, Thumbnail, Playing };
    static constexpr char kHighlight[] = "#E7A900";
    static constexpr char kPlain[] = "#f4dec7";

    ArtFrameSlot(ArtController &art, Kind kind, QWidget *parent = nullptr);

    void setFrame(int index, bool highlighted);
    void setSide(double side);
    Kind kind() const { return m_kind; }
    int frameIndex() const { return m_index; }
    bool isHighlighted() const { return m_highlighted; }
    QWidget *grid() const;

    // Called with this slot when the frame menu should open.
    void setMenuHandler(std::function<void(ArtFrameSlot *)> handler) { m_menu = std::move(handler); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void cancelHold();

    ArtController &m_art;
    Kind m_kind;
    int m_index = -1;
    bool m_highlighted = false;
    ArtCanvas *m_canvas = nullptr;
    ArtRunCanvas *m_runCanvas = nullptr;
    std::function<void(ArtFrameSlot *)> m_menu;
    Scheduler::TimerId m_hold = Scheduler::kNoTimer;
    QPointF m_pressAt;
};

} // namespace brenlow
