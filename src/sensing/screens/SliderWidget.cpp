/*
 * Draws a slider with a few fixed stops and turns mouse and key input into one of a sensor's
 * preset ranges. Positions count from 1 and map to list index plus one; drawing, hit testing and
 * keys all go through the same preset list and positionPoint. Dragging changes only a temporary
 * position, and the callback hears of a new range on release or on a key press. The held range
 * itself stays as constructed.
 */
#include "SliderWidget.h"

#include "core/Registry.h"
#include "settings/LandingController.h"
#include "shell/widgets/FocusRing.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace brenlow {

namespace {

const QColor kActive(QStringLiteral("#569FA8"));
const QColor kInactive(QStringLiteral("#D6D6D6"));
constexpr double kSideInset = 40;
constexpr double kTrackHeight = 6;
constexpr double kThumbRadius = 12;

// The label joins both ends with a hyphen, so -10 and 50 read "-10-50".
RangePreset preset(int min, int max)
{
    return {min, max, QString::number(min) + QLatin1Char('-') + QString::number(max)};
}

int roundPosition(double position) { return int(std::round(position)); }

} // namespace

// The order is the slider's order, and each list has at least one entry, which
// valueToLabelFormatter needs. Ranges for the other unit are round numbers and not exact
// conversions: 20 to 40 pairs with 70 to 110, not 68 to 104. Both units give the same number of
// presets, so keep them matched when adding one.
QList<RangePreset> SliderWidget::presets(qint64 id, bool temperatureUnitIsC, bool distanceIsCm)
{
    switch (id) {
    case 30: case 12: case 18:
        return temperatureUnitIsC ? QList<RangePreset>{preset(20, 40), preset(-10, 50)}
                                  : QList<RangePreset>{preset(70, 110), preset(10, 130)};
    case 13: case 19: case 51:
        return temperatureUnitIsC ? QList<RangePreset>{preset(20, 40), preset(0, 50), preset(-40, 130)}
                                  : QList<RangePreset>{preset(70, 110), preset(30, 130), preset(-40, 270)};
    case 20: case 54: return {preset(0, 1000), preset(0, 10000), preset(0, 60000)};
    case 21: return {preset(20, 50), preset(20, 100)};
    case 33: return {preset(25, 50), preset(50, 95)};
    case 24: return {preset(0, 100), preset(0, 240)};
    case 25: case 84:
        return distanceIsCm ? QList<RangePreset>{preset(0, 200), preset(0, 450)}
                            : QList<RangePreset>{preset(0, 80), preset(0, 180)};
    case 27: case 64: case 82: case 83: return {preset(0, 2), preset(0, 5)};
    default: return {preset(0, 100)};
    }
}

// Reads the settings afresh on each call and falls back to C and cm when no controller is
// registered.
QList<RangePreset> SliderWidget::presets(qint64 id)
{
    const auto *landing = Registry::find<LandingController>();
    return presets(id, landing ? landing->temperatureUnitIsC() : true, landing ? landing->distanceIsCm() : true);
}

// The accessible name and cursor are worked out once, from the range and units in force at
// construction.
SliderWidget::SliderWidget(double min, double max, qint64 sensorId, RangeChanged onRangeChanged, QWidget *parent)
    : QWidget(parent), m_min(min), m_max(max), m_sensorId(sensorId), m_onRangeChanged(std::move(onRangeChanged))
{
    setObjectName(QStringLiteral("SliderWidget"));
    setFocusPolicy(Qt::StrongFocus);
    setMinimumHeight(70);
    setAccessibleName(valueToLabelFormatter(minMaxToValue()));
    setCursor(getIntervalBySensorName() > 1 ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

double SliderWidget::getIntervalBySensorName() const { return double(presets(m_sensorId).size()); }

// Both ends must match exactly. For sensor 13 in C, a held 0 to 50 gives 2, while 10 to 60 matches
// nothing and gives 3.
int SliderWidget::minMaxToValue() const
{
    const auto list = presets(m_sensorId);
    for (int i = 0; i < list.size(); ++i)
        if (list[i].min == m_min && list[i].max == m_max)
            return i + 1;
    return int(list.size());
}

// Clamps a position outside the list, so 0 yields the first label and 9 the last.
QString SliderWidget::valueToLabelFormatter(double position) const
{
    const auto list = presets(m_sensorId);
    const int index = std::clamp(roundPosition(position), 1, int(list.size())) - 1;
    return list[index].label;
}

// Unlike the label lookup, a position outside the list is ignored here, so no range is reported
// that the user did not reach.
void SliderWidget::valueToMinMax(double position)
{
    const auto list = presets(m_sensorId);
    const int p = roundPosition(position);
    if (p < 1 || p > list.size() || !m_onRangeChanged)
        return;
    m_onRangeChanged(list[p - 1].min, list[p - 1].max);
}

QSize SliderWidget::sizeHint() const { return QSize(460, 70); }

// At 460 by 70 the track runs from x 40 to 420, centred on y 48. Below a width of 80 it has zero
// length, never a negative one.
QRectF SliderWidget::track() const
{
    const double y = height() - 22;
    return QRectF(kSideInset, y - kTrackHeight / 2, std::max(0.0, width() - 2 * kSideInset), kTrackHeight);
}

// Spreads the positions evenly: three of them on a track from 40 to 420 sit at 40, 230 and 420,
// counted from the right end in right-to-left layouts.
QPointF SliderWidget::positionPoint(int position) const
{
    const QRectF t = track();
    const int count = int(getIntervalBySensorName());
    // A single position stands in the middle.
    const double f = count <= 1 ? 0.5 : double(position - 1) / (count - 1);
    const double x = layoutDirection() == Qt::RightToLeft ? t.right() - f * t.width() : t.left() + f * t.width();
    return QPointF(x, t.center().y());
}

// Measures against positionPoint, so mirroring needs no case of its own. On a tie the lower
// position wins: with stops at 40 and 230, x 135 gives 1.
int SliderWidget::positionAt(double x) const
{
    const int count = int(getIntervalBySensorName());
    int best = 1;
    double bestDistance = 1e12;
    for (int p = 1; p <= count; ++p) {
        const double d = std::abs(positionPoint(p).x() - x);
        if (d < bestDistance) {
            bestDistance = d;
            best = p;
        }
    }
    return best;
}

void SliderWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int count = int(getIntervalBySensorName());
    // Zero means no drag, which works because positions start at 1.
    const int current = m_dragPosition ? m_dragPosition : minMaxToValue();
    const QRectF t = track();
    p.setPen(Qt::NoPen);
    p.setBrush(count > 1 ? kInactive : kInactive.lighter(105));
    p.drawRoundedRect(t, kTrackHeight / 2, kTrackHeight / 2);
    if (count > 1) {
        const QPointF a = positionPoint(1);
        const QPointF b = positionPoint(current);
        p.setBrush(kActive);
        // In right-to-left layouts position 1 lies to the right of the current one, so the ends
        // are sorted to keep the width positive.
        p.drawRoundedRect(QRectF(QPointF(std::min(a.x(), b.x()), t.top()), QPointF(std::max(a.x(), b.x()), t.bottom())),
                          kTrackHeight / 2, kTrackHeight / 2);
    }
    QFont font = this->font();
    font.setPixelSize(15);
    p.setFont(font);
    for (int i = 1; i <= count; ++i) {
        const QPointF c = positionPoint(i);
        const QString label = valueToLabelFormatter(i);
        QFont f = font;
        f.setWeight(i == current ? QFont::DemiBold : QFont::Normal);
        // Measured in the font it is drawn with, since the current label is heavier than the
        // others.
        const double w = QFontMetricsF(f).horizontalAdvance(label) + 2;
        // The end labels stay within the widget.
        const double left = std::clamp(c.x() - w / 2, 0.0, std::max(0.0, width() - w));
        p.setPen(i == current ? kActive.darker(130) : QColor(QStringLiteral("#555555")));
        p.setFont(f);
        p.drawText(QRectF(left, 0, w, t.top() - kThumbRadius - 2), Qt::AlignBottom | Qt::AlignLeft, label);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(c, 3, 3);
    }
    // Drawn after the stops so that the thumb covers the dot at its own position.
    const QPointF thumb = positionPoint(current);
    p.setBrush(count > 1 ? kActive : QColor(QStringLiteral("#A9A9A9")));
    p.setPen(QPen(Qt::white, 2));
    p.drawEllipse(thumb, kThumbRadius, kThumbRadius);
    // The keyboard's focus rings the thumb, which the arrows move.
    if (FocusRing::keyboardFocusOn(this)) {
        const qreal r = kThumbRadius + 5;
        FocusRing::paint(p, QRectF(thumb - QPointF(r, r), QSizeF(2 * r, 2 * r)), -1);
    }
}

// A press anywhere jumps to the nearest stop, but reports nothing until release. A slider with one
// preset does not react.
void SliderWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || getIntervalBySensorName() <= 1)
        return;
    m_dragPosition = positionAt(event->position().x());
    update();
}

void SliderWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragPosition)
        return;
    const int p = positionAt(event->position().x());
    if (p != m_dragPosition) {
        m_dragPosition = p;
        update();
    }
}

// The drag is cleared first, so painting returns to the held range. The report comes last because
// the owner may replace this slider in response; touch no members after it.
void SliderWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_dragPosition)
        return;
    const int p = positionAt(event->position().x());
    m_dragPosition = 0;
    update();
    if (p != minMaxToValue())
        valueToMinMax(p);
}

// Right and Left swap in right-to-left layouts, Up and Down do not. A step past either end, such
// as Right at 3 of 3, goes to the base class like an unrelated key.
void SliderWidget::keyPressEvent(QKeyEvent *event)
{
    const int count = int(getIntervalBySensorName());
    int step = 0;
    if (event->key() == Qt::Key_Right || event->key() == Qt::Key_Up)
        step = layoutDirection() == Qt::RightToLeft && event->key() == Qt::Key_Right ? -1 : 1;
    else if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Down)
        step = layoutDirection() == Qt::RightToLeft && event->key() == Qt::Key_Left ? 1 : -1;
    const int p = minMaxToValue() + step;
    if (step == 0 || count <= 1 || p < 1 || p > count) {
        QWidget::keyPressEvent(event);
        return;
    }
    valueToMinMax(p);
}

} // namespace brenlow
