/*
 * Shows one small canvas per layer and turns presses on the boxes into a layer choice. The panel
 * stores no choice itself: pressLayer writes it to the controller, to the playback or the editing
 * field depending on the timer, and refresh and paintEvent read it back from there.
 */
#include "ArtLayersPanel.h"

#include "ArtCanvas.h"

#include "art/ArtController.h"
#include "settings/Translations.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace brenlow {

namespace {

constexpr int kTopGap = 10;
constexpr int kMarkerGap = 7;
constexpr int kMarkerHeight = 3;
constexpr int kMarkerInset = 6;

} // namespace

ArtLayersPanel::ArtLayersPanel(ArtController &art, QWidget *parent) : QWidget(parent), m_art(art)
{
    setObjectName(QStringLiteral("ArtLayersPanel"));
    for (int n = 1; n <= 3; ++n) {
        auto *box = new QWidget(this);
        box->setObjectName(QStringLiteral("ArtLayer%1").arg(n));
        box->setAttribute(Qt::WA_StyledBackground);
        // The id selector keeps the background and the rounding on the box and off the canvas
        // inside it.
        box->setStyleSheet(QStringLiteral("#ArtLayer%1 { background: #f4dec7; border-radius: 10px; }").arg(n));
        box->setCursor(Qt::PointingHandCursor);
        box->setAccessibleName(translate(QStringLiteral("Layer")) + QLatin1Char(' ') + QString::number(n));
        box->setGeometry((kBox + kGap) * (n - 1), kTopGap, kBox, kBox);
        // The boxes are plain widgets, so their presses are caught in this panel's eventFilter.
        box->installEventFilter(this);
        auto *inner = new QVBoxLayout(box);
        inner->setContentsMargins(0, 0, 0, 0);
        auto *preview = new ArtCanvas(art, ArtCanvas::Role::LayerPreview, box);
        preview->setObjectName(QStringLiteral("ArtLayerPreview%1").arg(n));
        // Ties the preview to its own layer, whichever one is active.
        preview->setForceLayerNum(n);
        inner->addWidget(preview);
        m_boxes[n - 1] = box;
        m_previews[n - 1] = preview;
    }
    setFixedSize(sizeHint());
    refresh();
}

QSize ArtLayersPanel::sizeHint() const { return {3 * kBox + 2 * kGap + 3, kTopGap + kBox + kMarkerGap + kMarkerHeight}; }

void ArtLayersPanel::refresh()
{
    const bool playing = m_art.timerInAction();
    for (int n = 1; n <= 3; ++n) {
        ArtCanvas *preview = m_previews[n - 1];
        // The preview's update id changes with the state: layer 2 listens as "center_2" while
        // editing and as "run_center_2" while playing.
        preview->setUpdateId((playing ? QStringLiteral("run_center_") : QStringLiteral("center_")) + QString::number(n));
        preview->setFrameIndex(m_art.frameIndexFocus());
    }
    update();
}

int ArtLayersPanel::markedLayer() const
{
    const int n = m_art.timerInAction() ? m_art.runLayerNumActive() : m_art.layerNumActive();
    // A value outside 1 to 3 becomes 0, which paintEvent takes as no marker.
    return n >= 1 && n <= 3 ? n : 0;
}

void ArtLayersPanel::pressLayer(int layer)
{
    // Playback has its own layer field, so a press during it leaves the layer chosen for drawing
    // as it was.
    if (m_art.timerInAction()) {
        m_art.setRunLayerNumActive(layer);
    } else {
        m_art.setLayerNumActive(layer);
        m_art.setDrawFromLayerList();
    }
    refresh();
}

bool ArtLayersPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        for (int n = 1; n <= 3; ++n)
            if (watched == m_boxes[n - 1]) {
                pressLayer(n);
                // Returning true ends the event here. The mouse button is not looked at, so each
                // one picks the layer.
                return true;
            }
    }
    return QWidget::eventFilter(watched, event);
}

void ArtLayersPanel::paintEvent(QPaintEvent *)
{
    const int n = markedLayer();
    if (n == 0)
        return;
    QPainter p(this);
    const int y = kTopGap + kBox + kMarkerGap;
    // For layer 2 the bar starts at x = 80 + 6 = 86, is 70 - 12 = 58 wide and lies at y = 87.
    p.fillRect(QRect((kBox + kGap) * (n - 1) + kMarkerInset, y, kBox - 2 * kMarkerInset, kMarkerHeight),
               QColor(QLatin1String(kMarker)));
}

} // namespace brenlow
