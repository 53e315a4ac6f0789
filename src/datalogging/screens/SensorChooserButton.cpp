/*
 * Paints the sensor pill itself and replaces Qt's tooltip delay with a one-second timer. setSensor
 * stores the id, text and colour that paintEvent draws from, and takes the minimum width for that
 * text from RecordingSubToolbar, measured in the button's own font. Entering starts the timer and
 * leaving stops it, so the tooltip needs an unbroken stay.
 */
#include "SensorChooserButton.h"

#include "RecordingSubToolbar.h"

#include "device/DeviceController.h"
#include "protocol/SensorTables.h"
#include "shell/widgets/FocusRing.h"
#include "shell/widgets/Glyph.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace brenlow {

namespace {

constexpr double kHeight = 50;
const QRectF kCircle(5, 5, 40, 40);
constexpr double kTextStart = 55; // the circle's end and a gap of 10
const QSizeF kIconSize(27, 27);   // 30 × 30 scaled to 0.9

} // namespace

SensorChooserButton::SensorChooserButton(QWidget *parent) : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFont(RecordingSubToolbar::sensorFont());
    m_tooltipTimer.setSingleShot(true);
    m_tooltipTimer.setInterval(1000);
    connect(&m_tooltipTimer, &QTimer::timeout, this, [this] {
        // Asked again when the timer fires, since the pointer may no longer be over the button by
        // then.
        if (underMouse())
            QToolTip::showText(QCursor::pos(), toolTip(), this);
    });
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(int(kHeight));
    setMinimumWidth(RecordingSubToolbar::sensorButtonWidth(font(), QString()));
}

void SensorChooserButton::setSensor(qint64 id, const QString &text, const QColor &colour)
{
    // Setting the same values again costs neither a new layout nor a repaint.
    if (id == m_id && text == this->text() && colour == m_colour)
        return;
    m_id = id;
    m_colour = colour;
    setText(text);
    setMinimumWidth(RecordingSubToolbar::sensorButtonWidth(font(), text));
    update();
}

bool SensorChooserButton::event(QEvent *e)
{
    switch (e->type()) {
    case QEvent::ToolTip:
        return true; // the timer shows it
    case QEvent::Enter:
        m_tooltipTimer.start();
        break;
    case QEvent::Leave:
        m_tooltipTimer.stop();
        QToolTip::hideText();
        break;
    default:
        break;
    }
    return QAbstractButton::event(e);
}

void SensorChooserButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath pill;
    pill.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    p.fillPath(pill, isDown() ? QColor(QStringLiteral("#ead0b4")) : QColor(QStringLiteral("#f4dec7")));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(kCircle);
    const QPixmap icon = renderSvg(Helpers::getIconStrBySensorId(DeviceController::idCoefficient_getRealId(m_id)),
                                   kIconSize, QColor(), devicePixelRatioF());
    // Centred in the circle, whose middle is (25, 25): the 27 px icon covers 11.5 to 38.5 both
    // ways.
    p.drawPixmap(QRectF(kCircle.center() - QPointF(kIconSize.width() / 2, kIconSize.height() / 2), kIconSize), icon,
                 QRectF(icon.rect()));
    p.setPen(m_colour);
    p.setFont(font());
    // The text has the room from 55 to 5 px before the right edge: a button 200 wide leaves it
    // 140.
    p.drawText(QRectF(kTextStart, 0, width() - kTextStart - 5, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    if (FocusRing::keyboardFocusOn(this))
        FocusRing::paint(p, QRectF(rect()), height() / 2.0);
}

} // namespace brenlow
