/*
 * A slider that holds its position as a whole number of steps and converts to and from the
 * caller's fractional values at its edges. Pointer moves become steps in moveTo, keys go through
 * the base class, and both end in valueChanged, which reports to onChanged unless the change came
 * through setSliderValue. Painting and pointer handling share one track geometry, inset by half a
 * thumb at both ends so that the thumb stays inside the widget.
 */
#include "SliderArtWidget.h"

#include "FocusRing.h"
#include "Glyph.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace brenlow {

SliderArtWidget::SliderArtWidget(Options options, QWidget *parent) : QAbstractSlider(parent), m_options(std::move(options))
{
    setOrientation(Qt::Horizontal);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // The range counts steps: 0.3 to 0.7 by 0.1 gives 0 to 4. It must be set before the value,
    // which the base class clamps to the range.
    setRange(0, stepOf(m_options.max, m_options.min, m_options.max, m_options.stepSize));
    setSingleStep(1);
    setPageStep(1);
    setSliderValue(m_options.value);
    connect(this, &QAbstractSlider::valueChanged, this, [this](int) {
        if (!m_settingFromOutside && m_options.onChanged)
            m_options.onChanged(sliderValue());
    });
}

int SliderArtWidget::stepOf(double value, double min, double max, double stepSize)
{
    // A step of zero or an empty range leaves the single step 0; this also keeps the division
    // below from a zero divisor and std::clamp from reversed bounds.
    if (stepSize <= 0 || max <= min)
        return 0;
    const double clamped = std::clamp(value, min, max);
    // From min 0.3 by 0.1, the value 0.68 lies 3.8 steps in and snaps to step 4.
    return int(std::lround((clamped - min) / stepSize));
}

double SliderArtWidget::sliderValue() const
{
    // Rounded to the step's decimals, so 0.3 + 4 × 0.1 reads 0.7 and not 0.7000…1.
    const double raw = m_options.min + value() * m_options.stepSize;
    return std::round(raw * 1e6) / 1e6;
}

void SliderArtWidget::setSliderValue(double v)
{
    // setValue emits valueChanged before it returns, so the flag needs to be up only around this
    // call.
    m_settingFromOutside = true;
    setValue(stepOf(v, m_options.min, m_options.max, m_options.stepSize));
    m_settingFromOutside = false;
    update();
}

void SliderArtWidget::setTrackHeight(double height)
{
    m_options.trackHeight = height;
    update();
}

// In a widget 260 wide the track runs from 30 to 230; step 1 of 4 puts the thumb at 30 + 200 ×
// 0.25 = 80. With a single step it rests at the left end.
double SliderArtWidget::thumbX() const
{
    const double span = trackRight() - trackLeft();
    const double fraction = maximum() > 0 ? double(value()) / maximum() : 0;
    return trackLeft() + span * fraction;
}

QSize SliderArtWidget::sizeHint() const { return {200, int(kThumbSize)}; }
QSize SliderArtWidget::minimumSizeHint() const { return {int(kThumbSize) * 2, int(kThumbSize)}; }

void SliderArtWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A track taller than the widget is cut to the widget's height, as the thumb is below.
    const double h = std::min<double>(m_options.trackHeight, height());
    const double cy = height() / 2.0;
    const double x = thumbX();
    const QRectF track(trackLeft(), cy - h / 2, trackRight() - trackLeft(), h);
    QPainterPath inactive;
    inactive.addRoundedRect(track, h / 2, h / 2);
    p.fillPath(inactive, m_options.inactiveColor);
    QPainterPath active;
    active.addRoundedRect(QRectF(track.left(), track.top(), x - track.left(), h), h / 2, h / 2);
    p.fillPath(active, m_options.activeColor);

    const double side = std::min<double>(kThumbSize, height());
    const QRectF thumb(x - side / 2, cy - side / 2, side, side);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(thumb);
    if (!m_options.iconPath.isEmpty()) {
        const QPixmap icon = renderSvg(m_options.iconPath, thumb.size(), QColor(), devicePixelRatioF());
        p.drawPixmap(thumb, icon, icon.rect());
    }
    if (FocusRing::keyboardFocusOn(this))
        FocusRing::paint(p, thumb, -1);
}

void SliderArtWidget::moveTo(double x)
{
    const double span = trackRight() - trackLeft();
    if (span <= 0 || maximum() <= 0)
        return;
    const double fraction = std::clamp((x - trackLeft()) / span, 0.0, 1.0);
    setValue(int(std::lround(fraction * maximum())));
    update();
}

void SliderArtWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        // Ignored, the press goes on to the parent widget.
        event->ignore();
        return;
    }
    setSliderDown(true);
    moveTo(event->position().x());
}

void SliderArtWidget::mouseMoveEvent(QMouseEvent *event)
{
    // Only a drag begun with the left button moves the thumb.
    if (isSliderDown())
        moveTo(event->position().x());
}

void SliderArtWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (isSliderDown()) {
        moveTo(event->position().x());
        setSliderDown(false);
    }
}

} // namespace brenlow
