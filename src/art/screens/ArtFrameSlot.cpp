/*
 * Draws one square of the strip and turns mouse presses on it into a focus change or a menu
 * request. The kind given at construction stays fixed and decides which child canvas exists, if
 * any; setFrame and setSide then pass the index and the size on to that child. A press that is not
 * a right press starts a hold timer, which a release, a move too far or a new press cancels.
 */
#include "ArtFrameSlot.h"

#include "ArtCanvas.h"
#include "ArtRunCanvas.h"

#include "art/ArtController.h"
#include "core/Registry.h"
#include "settings/Translations.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStyleHints>

namespace brenlow {

ArtFrameSlot::ArtFrameSlot(ArtController &art, Kind kind, QWidget *parent) : QWidget(parent), m_art(art), m_kind(kind)
{
    if (kind == Kind::Thumbnail) {
        m_canvas = new ArtCanvas(art, ArtCanvas::Role::Thumbnail, this);
        setCursor(Qt::PointingHandCursor);
    } else if (kind == Kind::Playing) {
        ArtCanvasRunMode mode;
        mode.isMain = false;
        mode.isFinish = true;
        m_runCanvas = new ArtRunCanvas(art, mode, this);
    }
}

QWidget *ArtFrameSlot::grid() const
{
    // Null for an empty place, which has neither canvas, so callers check the result.
    if (m_canvas)
        return m_canvas;
    return m_runCanvas;
}

void ArtFrameSlot::setFrame(int index, bool highlighted)
{
    m_index = index;
    m_highlighted = highlighted;
    if (m_canvas)
        m_canvas->setFrameIndex(index);
    if (m_runCanvas) {
        ArtCanvasRunMode mode = m_runCanvas->mode();
        mode.itemIndex = index;
        m_runCanvas->setMode(mode);
    }
    // The object name carries the zero-based index while the spoken name counts from one: index 0
    // is "ArtFrame0" but is read out as frame 1.
    setObjectName(m_kind == Kind::Empty ? QStringLiteral("ArtFrameEmpty%1").arg(index)
                                        : QStringLiteral("ArtFrame%1").arg(index));
    setAccessibleName(m_kind == Kind::Empty ? QString()
                                            : translate(QStringLiteral("Frame")) + QLatin1Char(' ') +
                                                  QString::number(index + 1));
    update();
}

void ArtFrameSlot::setSide(double side)
{
    const int s = int(std::round(side));
    setFixedSize(s, s);
    // The 4 px margin leaves the box painted by this widget visible as a frame around the canvas.
    if (QWidget *g = grid())
        g->setGeometry(QRect(QPoint(0, 0), QSize(s, s)).adjusted(4, 4, -4, -4));
}

void ArtFrameSlot::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_kind == Kind::Empty) {
        QPen pen(QColor(QLatin1String(kHighlight)), 3);
        // Dash lengths are in units of the pen width, so with the 3 px pen these give 10 px dashes
        // and 5 px gaps.
        pen.setDashPattern({10.0 / 3, 5.0 / 3});
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // Half the pen width on each side keeps the whole stroke inside the widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 20, 20);
        return;
    }
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()), 10, 10);
    p.fillPath(box, QColor(QLatin1String(m_highlighted ? kHighlight : kPlain)));
}

void ArtFrameSlot::cancelHold()
{
    if (auto *scheduler = Registry::find<Scheduler>())
        scheduler->cancel(m_hold);
    m_hold = Scheduler::kNoTimer;
}

void ArtFrameSlot::mousePressEvent(QMouseEvent *event)
{
    if (m_kind != Kind::Thumbnail) {
        event->ignore();
        return;
    }
    event->accept();
    if (m_art.timerInAction())
        return;
    // Focus moves before any menu opens, because the strip's Duplicate and Delete work with the
    // focused frame and not with the slot.
    if (m_index != m_art.frameIndexFocus())
        m_art.setFrameIndexFocus(m_index);
    if (event->button() == Qt::RightButton) {
        if (m_menu)
            m_menu(this);
        return;
    }
    // A long press: held in place for the toolkit's hold time.
    m_pressAt = event->position();
    cancelHold();
    if (auto *scheduler = Registry::find<Scheduler>()) {
        // The slot may be destroyed before the timer fires; the guarded pointer is then null and
        // the callback does nothing.
        QPointer<ArtFrameSlot> self(this);
        m_hold = scheduler->after(QApplication::styleHints()->mousePressAndHoldInterval(), [self] {
            if (!self)
                return;
            self->m_hold = Scheduler::kNoTimer;
            // Playback may have started during the hold, so the check made at the press is
            // repeated.
            if (self->m_menu && !self->m_art.timerInAction())
                self->m_menu(self);
        });
    }
}

void ArtFrameSlot::mouseMoveEvent(QMouseEvent *event)
{
    // Small jitter up to the platform's drag distance still counts as holding in place.
    if ((event->position() - m_pressAt).manhattanLength() > QApplication::styleHints()->startDragDistance())
        cancelHold();
}

void ArtFrameSlot::mouseReleaseEvent(QMouseEvent *) { cancelHold(); }

} // namespace brenlow
