#pragma once

#include <QWidget>

#include <array>

namespace brenlow {

class ArtCanvas;
class ArtController;

// The three layer thumbnails under the canvas with a marker bar under the chosen
// one. While editing a press picks the layer to draw on; while playing it shows
// that layer alone on the playback display, or all layers again when it was
// already shown alone.
class ArtLayersPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBox = 70;
    static constexpr int kGap = 10;
    static constexpr char kMarker[] = "#D679B3";

    explicit ArtLayersPanel(ArtController &art, QWidget *parent = nullptr);

    // Follows the controller: the editing or playing form, the frame shown, the marker.
    void refresh();
    ArtCanvas *preview(int layer) const { return m_previews[layer - 1]; }
    QWidget *box(int layer) const { return m_boxes[layer - 1]; }
    // The layer whose marker is drawn, 0 for none.
    int markedLayer() const;
    void pressLayer(int layer);

    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    ArtController &m_art;
    std::array<QWidget *, 3> m_boxes{};
    std::array<ArtCanvas *, 3> m_previews{};
};

} // namespace brenlow
