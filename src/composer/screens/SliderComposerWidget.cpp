/*
 * Implements a slider with eight fixed stops, drawn and dragged by its own code on top of
 * QAbstractSlider's value, range and key handling. stopX turns a stop into a thumb centre and
 * moveTo turns a pointer position back into a stop; both rely on thumbSide, so drawing and
 * dragging agree. User moves and setStop both go through setValue, and a flag keeps the latter
 * from reaching the callback.
 */
#include "SliderComposerWidget.h"

#include "shell/widgets/FocusRing.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace brenlow {

namespace {
constexpr double kLabelSize = 18;
// The thumb is never smaller than this, so its label stays readable.
constexpr double kMinThumb = 28;
} // namespace

SliderComposerWidget::SliderComposerWidget(double size, std::function<void(double)> onChanged, QWidget *parent)
    : QAbstractSlider(parent), m_size(size), m_onChanged(std::move(onChanged))
{
    setOrientation(Qt::Horizontal);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setRange(0, kStops - 1);
    setSingleStep(1);
    setPageStep(1);
    // valueChanged fires only when the stop really changes, so a drag within one stop does not
    // call back again.
    connect(this, &QAbstractSlider::valueChanged, this, [this](int stop) {
        if (!m_settingFromOutside && m_onChanged)
            m_onChanged(double(stop));
    });
}

void SliderComposerWidget::setStop(int stop)
{
    // setValue emits its signal before it returns, so the flag covers exactly this change. Without
    // it, a controller that updates the slider would get its own value back as a user edit.
    m_settingFromOutside = true;
    setValue(std::clamp(stop, 0, kStops - 1));
    m_settingFromOutside = false;
    update();
}

void SliderComposerWidget::setLabel(const QString &label)
{
    if (m_label == label)
        return;
    m_label = label;
    update();
}

void SliderComposerWidget::setThickness(double size)
{
    m_size = size;
    // The size hints are computed from m_size, so the layout must ask for them again.
    updateGeometry();
    update();
}

// A size of 20 gives a thumb of 28, the minimum; a size of 40 in a widget 32 high is cut to 32.
double SliderComposerWidget::thumbSide() const { return std::min<double>(std::max(m_size, kMinThumb), height()); }

double SliderComposerWidget::stopX(int stop) const
{
    // The ends are half a thumb in from the edges, so the thumb stays inside the widget. At width
    // 168 with a thumb of 28 the span is 140, which puts stop 3 at 14 + 60 = 74.
    const double half = thumbSide() / 2;
    const double span = width() - 2 * half;
    return half + span * stop / double(kStops - 1);
}

QSize SliderComposerWidget::sizeHint() const { return {200, int(std::max(m_size, kMinThumb)) + 4}; }
QSize SliderComposerWidget::minimumSizeHint() const { return {80, int(std::max(m_size, kMinThumb)) + 4}; }

void SliderComposerWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double side = thumbSide();
    const double h = std::min<double>(m_size, height());
    const double cy = height() / 2.0;
    const double x = stopX(value());
    const QRectF track(side / 2, cy - h / 2, width() - side, h);
    QPainterPath inactive;
    inactive.addRoundedRect(track, h / 2, h / 2);
    p.fillPath(inactive, kInactive);
    QPainterPath active;
    // Starts half a track height before the track and ends at the thumb's centre, so its rounded
    // right end is hidden by the thumb painted afterwards.
    active.addRoundedRect(QRectF(track.left() - h / 2, track.top(), x - track.left() + h / 2, h), h / 2, h / 2);
    p.fillPath(active, kActive);

    const QRectF thumb(x - side / 2, cy - side / 2, side, side);
    p.setPen(QPen(QColor(0, 0, 0, 40), 1));
    p.setBrush(Qt::white);
    p.drawEllipse(thumb.adjusted(0.5, 0.5, -0.5, -0.5));
    if (FocusRing::keyboardFocusOn(this))
        FocusRing::paint(p, thumb, -1);

    // The label, black, weight 500, scaled down to fit inside the thumb.
    QFont font = this->font();
    font.setPixelSize(int(kLabelSize));
    font.setWeight(QFont::Medium);
    const QRectF inner = thumb.adjusted(side * 0.15, 0, -side * 0.15, 0);
    const double textWidth = QFontMetricsF(font).horizontalAdvance(m_label);
    const double textHeight = QFontMetricsF(font).height();
    double scale = 1;
    if (textWidth > inner.width() && textWidth > 0)
        scale = inner.width() / textWidth;
    // Applies only if the width's scale still leaves the text too high, so the smaller of the two
    // scales wins.
    if (textHeight * scale > thumb.height() * 0.8 && textHeight > 0)
        scale = thumb.height() * 0.8 / textHeight;
    font.setPixelSize(std::max(1, int(kLabelSize * scale)));
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(thumb, Qt::AlignCenter | Qt::TextSingleLine, m_label);
}

void SliderComposerWidget::moveTo(double x)
{
    const double half = thumbSide() / 2;
    const double span = width() - 2 * half;
    // A widget no wider than its thumb has no travel, and dividing by the span would fail.
    if (span <= 0)
        return;
    // Reverses stopX and snaps to the nearest stop. With the span of 140, x = 80 gives 66 / 140 *
    // 7 = 3.3, so stop 3. Positions beyond the ends are held at 0 or 7.
    const double fraction = std::clamp((x - half) / span, 0.0, 1.0);
    setValue(int(std::lround(fraction * (kStops - 1))));
    update();
}

void SliderComposerWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    setSliderDown(true);
    moveTo(event->position().x());
}

void SliderComposerWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (isSliderDown())
        moveTo(event->position().x());
}

void SliderComposerWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (isSliderDown()) {
        moveTo(event->position().x());
        setSliderDown(false);
    }
}

} // namespace brenlow
