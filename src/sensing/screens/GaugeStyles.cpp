/*
 * Draws one measured value as a needle dial, a bar on a track, large digits or a coloured circle.
 * makeGaugeStyle() picks the class and sets its names, and later readings arrive through
 * setInputs(), which stores them and asks for a repaint. Painting works everything out afresh from
 * m_inputs, so the stored inputs are the one source for text, colour and position. The dial and
 * the bar also run an animation in axis units, whose current value is turned into an angle or a
 * length through scale() and fraction(). The layout is taken at construction and has no setter, so
 * another gauge count or screen size needs a new object.
 */
#include "GaugeStyles.h"

#include "protocol/SensorTables.h"
#include "settings/LanguageHelpers.h"
#include "settings/UnitText.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace brenlow {

namespace {

const QColor kTrack(QStringLiteral("#f4dec7"));
const QColor kDialValue(QStringLiteral("#E7A900"));
const QColor kNeedle(QStringLiteral("#201E1E"));
const QColor kBar(QStringLiteral("#D679B3"));
const QColor kDigital(QStringLiteral("#569FA8"));
// The linear gauge hides the start of its track by painting the patch in this colour, which works
// only while the background behind the gauge has the same colour.
const QColor kCard(QStringLiteral("#F3F3F3"));
const QColor kNoReadingCircle(QStringLiteral("#D6D6D6"));

// Starts from the widget's own font, so the family follows the widget, and only size and weight
// are set here. Sizes are in pixels and so do not follow the point size.
QFont pixelFont(const QWidget *w, int px, QFont::Weight weight = QFont::Normal)
{
    QFont f = w->font();
    f.setPixelSize(px);
    f.setWeight(weight);
    return f;
}

// Where a value and its unit, drawn apart in their own sizes, start within
// their run: the value first in the reading order of the language in force, so
// that under a right-to-left language the unit stands at its left.
std::pair<double, double> valueThenUnit(double valueWidth, double gap, double unitWidth)
{
    // With a value 80 wide, a gap of 6 and a unit 30 wide, left-to-right gives {0, 86} and
    // right-to-left gives {36, 0}. The run is 116 wide either way, so callers can place it before
    // asking for the order.
    if (Helpers::getTextDirection() == Qt::RightToLeft)
        return {unitWidth + gap, 0};
    return {0, valueWidth + gap};
}

// Share of the axis that lies below the value, limited to 0 to 1: 150 on an axis from 0 to 200
// gives 0.75, and 250 gives 1.
double fraction(double value, double min, double max)
{
    // Written as a negation so that a NaN end is caught as well as an empty or reversed range; it
    // also keeps the division below from dividing by zero.
    if (!(max > min))
        return 0;
    return std::clamp((value - min) / (max - min), 0.0, 1.0);
}

} // namespace

GaugeStyle::GaugeStyle(GaugeInputs inputs, GaugeLayout layout, QWidget *parent)
    : QWidget(parent), m_inputs(std::move(inputs)), m_layout(layout)
{
    // Mouse events pass through to the widget underneath, as if the gauge were not there.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// The inputs must be stored before valueLabel() is called, since the label is built from them. The
// call is virtual, so the accessible name has the wording of the concrete style.
void GaugeStyle::setInputs(const GaugeInputs &inputs)
{
    m_inputs = inputs;
    setAccessibleName(valueLabel());
    update();
}

// The type is matched exactly, case included. The parent owns the new widget; without a parent,
// the caller does.
GaugeStyle *makeGaugeStyle(const QString &type, const GaugeInputs &inputs, const GaugeLayout &layout, QWidget *parent)
{
    GaugeStyle *style = nullptr;
    if (type == QLatin1String("LinearGauge"))
        style = new LinearGauge(inputs, layout, parent);
    else if (type == QLatin1String("DigitalGauge"))
        style = new DigitalGauge(inputs, layout, parent);
    else if (type == QLatin1String("CircleColorGauge"))
        style = new CircleColorGauge(inputs, layout, parent);
    else
        style = new RadialGauge(inputs, layout, parent);
    // Both names come from pure virtual methods, so they can be set only here, after construction,
    // and not in the GaugeStyle constructor. For an unknown type the object name becomes
    // "RadialGauge", not the name passed in.
    style->setObjectName(style->type());
    style->setAccessibleName(style->valueLabel());
    return style;
}

// ---- RadialGauge ----

RadialGauge::RadialGauge(GaugeInputs inputs, GaugeLayout layout, QWidget *parent)
    : GaugeStyle(std::move(inputs), layout, parent)
{
    const double share = m_layout.threeShown() ? 0.23 : 0.25;
    setFixedWidth(int(m_layout.screen.width() * share));
    m_needle.setDuration(kNeedleMs);
    // This curve runs past the end value and then comes back. angleOf() limits the result to the
    // axis, so the needle cannot swing beyond either end of the dial.
    m_needle.setEasingCurve(QEasingCurve::OutBack);
    connect(&m_needle, &QVariantAnimation::valueChanged, this, [this] { update(); });
    // The entry animation runs from the start of the axis.
    m_needle.setStartValue(scale().min);
    m_needle.setEndValue(targetValue());
    m_needle.start();
}

void RadialGauge::setInputs(const GaugeInputs &inputs)
{
    const double before = targetValue();
    GaugeStyle::setInputs(inputs);
    if (targetValue() != before)
        animateTo(targetValue());
}

void RadialGauge::animateTo(double target)
{
    const double from = needleValue();
    m_needle.stop();
    m_needle.setStartValue(from);
    m_needle.setEndValue(target);
    m_needle.start();
}

double RadialGauge::needleValue() const
{
    return m_needle.state() == QAbstractAnimation::Running ? m_needle.currentValue().toDouble() : targetValue();
}

// Ends, value and unit are taken together from one call, so the ticks, the needle and the text are
// in the same unit. Use these rather than the raw m_inputs numbers for anything placed on the
// axis.
GaugeValues::Scale RadialGauge::scale() const
{
    return GaugeValues::kiloluxScale(m_inputs.unit, m_inputs.min, m_inputs.max, m_inputs.value);
}

QString RadialGauge::valueLabel() const
{
    const auto s = scale();
    return GaugeValues::shownWithUnit(m_inputs.sensorId, s.value, m_inputs.measured, s.unit);
}

// From 0 to 100 with an interval of 20 this gives 0, 20, 40, 60, 80 and 100. If the interval does
// not divide the range, the maximum gets no label: 0 to 50 by 20 ends at 40. An empty range or an
// interval that is not positive gives the minimum alone.
QList<double> RadialGauge::labelValues() const
{
    const auto s = scale();
    QList<double> out;
    const double step = Helpers::getInterval(m_inputs.sensorId, s.min, s.max);
    if (!(s.max > s.min) || !(step > 0))
        return {s.min};
    // Multiplying by i avoids the rounding error that repeated adding would build up. The cap
    // limits the list to 1001 labels when the interval is tiny against the range.
    for (int i = 0; i <= 1000; ++i) {
        const double v = s.min + i * step;
        // The small tolerance keeps the last label when rounding puts it a hair above the maximum.
        if (v > s.max + step * 1e-9)
            break;
        out.append(v);
    }
    return out;
}

double RadialGauge::labelOffset(double availableHeight)
{
    if (availableHeight <= 220)
        return 22;
    if (availableHeight <= 520)
        return 34;
    return 42;
}

// The middle of the axis gives 130 + 0.5 × 280 = 270, which is straight up, and the maximum gives
// 410, the same direction as 50. The gap from 50 to 130 is thus centred on 90, straight down.
double RadialGauge::angleOf(double value) const
{
    const auto s = scale();
    return kStartAngle + fraction(value, s.min, s.max) * kSweep;
}

void RadialGauge::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto s = scale();
    const double side = std::min(width(), height());
    const double radius = side / 2 - 6;
    if (radius <= 10)
        return;
    // The dial's gap is at the bottom: centre it a little low.
    const QPointF c(width() / 2.0, height() / 2.0 + radius * 0.08);
    // Widget y grows downwards, so plain cosine and sine already turn clockwise.
    auto at = [&](double degrees, double r) {
        const double a = degrees * M_PI / 180;
        return QPointF(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
    };
    auto arcBand = [&](double fromDeg, double toDeg, double outer, double thickness, const QColor &color) {
        if (toDeg <= fromDeg)
            return;
        // A stroke lies half on each side of its path, so the path runs half a thickness inside
        // for the band's outer edge to fall on `outer`.
        const double mid = outer - thickness / 2;
        QPainterPath path;
        const QRectF box(c.x() - mid, c.y() - mid, 2 * mid, 2 * mid);
        // Qt's arc functions count angles counter-clockwise, hence the minus signs. The flat caps
        // make the band stop exactly at its angles.
        path.arcMoveTo(box, -fromDeg);
        path.arcTo(box, -fromDeg, -(toDeg - fromDeg));
        p.strokePath(path, QPen(color, thickness, Qt::SolidLine, Qt::FlatCap));
    };
    // Axis line, then the empty track and the value's range over it.
    arcBand(kStartAngle, kStartAngle + kSweep, radius, 10, QColor(QStringLiteral("#E0E0E0")));
    const double band = 0.171 * radius;
    // With an empty range angleOf() returns the start angle, so no track is drawn and only the
    // grey axis line remains.
    arcBand(kStartAngle, angleOf(s.max), radius, band, kTrack);
    // This band uses the value itself, not needleValue(), so it is at its final length at once
    // while the needle is still moving.
    if (m_inputs.measured)
        arcBand(kStartAngle, angleOf(s.value), radius, band, kDialValue);

    // Ticks and labels inside the axis.
    const QList<double> labels = labelValues();
    const double tickOuter = radius - band - 2;
    p.setPen(QPen(Qt::black, 1.5));
    for (int i = 0; i < labels.size(); ++i) {
        const double a = angleOf(labels[i]);
        p.drawLine(at(a, tickOuter), at(a, tickOuter - 7));
        // A shorter tick goes halfway between two neighbouring labels, so the last label has none
        // after it.
        if (i + 1 < labels.size()) {
            const double m = angleOf((labels[i] + labels[i + 1]) / 2);
            p.drawLine(at(m, tickOuter), at(m, tickOuter - 5));
        }
    }
    p.setFont(pixelFont(this, 12));
    // The larger distance wins, so that labels stay clear of the coloured band. At 320 by 320 the
    // radius is 154 and the band about 26.3, so band + 20 = 46.3 is used instead of the offset of
    // 34.
    const double labelRadius = radius - std::max(labelOffset(height()), band + 20);
    for (double v : labels) {
        const QPointF q = at(angleOf(v), labelRadius);
        p.drawText(QRectF(q.x() - 30, q.y() - 9, 60, 18), Qt::AlignCenter, GaugeValues::axisLabel(v));
    }

    // Value text under the centre.
    p.setFont(pixelFont(this, 16, QFont::Medium));
    const QPointF t = at(90, radius * 0.7);
    p.drawText(QRectF(t.x() - radius, t.y() - 12, 2 * radius, 24), Qt::AlignCenter, valueLabel());
    // Without a reading the dial keeps its axis, labels and value text, but gets no needle or
    // knob.
    if (!m_inputs.measured)
        return;

    // Needle, 1.2 wide at its start and 2.5 at its end, and its knob.
    const double a = angleOf(needleValue()) * M_PI / 180;
    const QPointF dir(std::cos(a), std::sin(a));
    const QPointF normal(-dir.y(), dir.x());
    const QPointF tip = c + dir * (0.8 * radius);
    QPolygonF needle{c + normal * 0.6, tip + normal * 1.25, tip - normal * 1.25, c - normal * 0.6};
    p.setPen(Qt::NoPen);
    p.setBrush(kNeedle);
    p.drawPolygon(needle);
    p.setBrush(Qt::black);
    p.drawEllipse(c, 0.011 * radius, 0.011 * radius);
}

// ---- LinearGauge ----

LinearGauge::LinearGauge(GaugeInputs inputs, GaugeLayout layout, QWidget *parent)
    : GaugeStyle(std::move(inputs), layout, parent)
{
    setFixedWidth(int(gaugeWidth()));
    m_bar.setDuration(kBarMs);
    m_bar.setEasingCurve(QEasingCurve::InOutQuad);
    connect(&m_bar, &QVariantAnimation::valueChanged, this, [this] { update(); });
    m_bar.setStartValue(scale().min);
    m_bar.setEndValue(targetValue());
    m_bar.start();
}

// Both old positions are read before the inputs are replaced, because barValue() at rest returns
// targetValue(), which depends on the inputs. If the target stays the same, a running animation
// simply goes on, and the base class has already asked for a repaint.
void LinearGauge::setInputs(const GaugeInputs &inputs)
{
    const double before = targetValue();
    const double from = barValue();
    GaugeStyle::setInputs(inputs);
    if (targetValue() == before)
        return;
    // start() does nothing on a running animation, so it has to be stopped first to begin again
    // from time zero with the new ends.
    m_bar.stop();
    m_bar.setStartValue(from);
    m_bar.setEndValue(targetValue());
    m_bar.start();
}

// No resting position is stored: once the animation has ended, the bar stands wherever the current
// inputs put it.
double LinearGauge::barValue() const
{
    return m_bar.state() == QAbstractAnimation::Running ? m_bar.currentValue().toDouble() : targetValue();
}

double LinearGauge::gaugeWidth() const { return m_layout.screen.width() * (isVertical() ? 0.23 : 0.35); }

GaugeValues::Scale LinearGauge::scale() const
{
    return GaugeValues::kiloluxScale(m_inputs.unit, m_inputs.min, m_inputs.max, m_inputs.value);
}

QString LinearGauge::valueLabel() const
{
    const auto s = scale();
    return GaugeValues::shownWithUnit(m_inputs.sensorId, s.value, m_inputs.measured, s.unit);
}

// The lengths are held at zero or above, so a widget too small for its margins gives an empty
// rectangle, on which paintEvent() returns early.
QRectF LinearGauge::trackRect() const
{
    if (isVertical()) {
        // Room above for the value text.
        const double top = 40;
        return QRectF(width() / 2.0 - kTrackThickness / 2, top, kTrackThickness, std::max(0.0, height() - top - 10));
    }
    // The track begins under the patch, clear of its open lower corner.
    const double left = 30;
    return QRectF(left, height() / 2.0 - kTrackThickness / 2, std::max(0.0, width() - left - 10), kTrackThickness);
}

QPainterPath LinearGauge::patch() const
{
    if (isVertical()) {
        QPainterPath path = GaugeValues::myCustomClipper2(m_layout.screen.width() * 0.23, kPatchHeight2);
        // Moves the patch down so that its top is kPatchHeight2 above the track's bottom, the same
        // line from which paintEvent() measures the vertical bar.
        return path.translated(0, trackRect().bottom() - kPatchHeight2);
    }
    return GaugeValues::myCustomClipper(kPatchWidth, height());
}

void LinearGauge::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto s = scale();
    const QRectF track = trackRect();
    if (track.isEmpty())
        return;
    const double r = kTrackThickness / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(kTrack);
    p.drawRoundedRect(track, r, r);
    // The scale runs over the part of the track that the patch leaves open,
    // so the bar shows from the smallest value on.
    const double f = fraction(barValue(), s.min, s.max);
    QRectF bar = track;
    // The bar keeps the track's start, which the patch covers, and only its far end moves.
    // Horizontally the open part begins at 91 − 18.5 = 72.5; with the track's right end at 480,
    // half the scale ends at 72.5 + 0.5 × 407.5 = 276.25.
    if (isVertical()) {
        const double open = track.bottom() - kPatchHeight2;
        bar.setTop(open - f * (open - track.top()));
    } else {
        const double open = kPatchWidth - kPatchBite;
        bar.setRight(open + f * (track.right() - open));
    }
    if (f > 0) {
        p.setBrush(kBar);
        p.drawRoundedRect(bar, r, r);
    }
    // The patch in the card colour over the track's start.
    p.fillPath(patch(), kCard);

    // The value at the maximum end.
    p.setPen(Qt::black);
    p.setFont(pixelFont(this, 16, QFont::Medium));
    if (isVertical())
        p.drawText(QRectF(track.center().x() - 75, track.top() - 10 - 25, 150, 25), Qt::AlignCenter, valueLabel());
    else
        p.drawText(QRectF(track.right() - 150, track.top() - 30, 150, 25), Qt::AlignRight | Qt::AlignVCenter,
                   valueLabel());
    // The axis ends, small and grey.
    p.setPen(QColor(QStringLiteral("#707070")));
    p.setFont(pixelFont(this, 12));
    const QString lo = GaugeValues::axisLabel(s.min);
    const QString hi = GaugeValues::axisLabel(s.max);
    if (isVertical()) {
        p.drawText(QRectF(track.right() + 6, track.top(), 60, 16), Qt::AlignLeft | Qt::AlignVCenter, hi);
        p.drawText(QRectF(track.right() + 6, track.bottom() - kPatchHeight2 - 16, 60, 16), Qt::AlignLeft | Qt::AlignVCenter,
                   lo);
    } else {
        p.drawText(QRectF(kPatchWidth - kPatchBite - 4, track.bottom() + 6, 80, 16), Qt::AlignLeft | Qt::AlignVCenter, lo);
        p.drawText(QRectF(track.right() - 80, track.bottom() + 6, 80, 16), Qt::AlignRight | Qt::AlignVCenter, hi);
    }
}

// ---- DigitalGauge ----

DigitalGauge::DigitalGauge(GaugeInputs inputs, GaugeLayout layout, QWidget *parent)
    : GaugeStyle(std::move(inputs), layout, parent)
{
    setMinimumWidth(260);
}

// Takes its number from the same kiloluxDigital() call that unitText() takes its unit from, so
// change the two together or number and unit may disagree. Without a reading, the unit is the
// sensor's own, unconverted.
QString DigitalGauge::valueText() const
{
    if (!m_inputs.measured)
        return GaugeValues::kNoReading;
    return GaugeValues::valueText(m_inputs.sensorId, GaugeValues::kiloluxDigital(m_inputs.unit, m_inputs.value).value);
}

QString DigitalGauge::unitText() const
{
    return m_inputs.measured ? GaugeValues::kiloluxDigital(m_inputs.unit, m_inputs.value).unit : m_inputs.unit;
}

QString DigitalGauge::valueLabel() const
{
    return UnitText::valueWithUnit(valueText(), unitText());
}

void DigitalGauge::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont big = pixelFont(this, 100, QFont::Medium);
    const QFont small = pixelFont(this, 20, QFont::Medium);
    const QFontMetricsF fb(big);
    const QFontMetricsF fs(small);
    const QString value = UnitText::inLanguageDirection(valueText());
    const QString unit = UnitText::shown(unitText());
    const double gap = unit.isEmpty() ? 0 : 6;
    const double valueWidth = fb.horizontalAdvance(value), unitWidth = fs.horizontalAdvance(unit);
    const auto [valueX, unitX] = valueThenUnit(valueWidth, gap, unitWidth);
    const double x = (width() - (valueWidth + gap + unitWidth)) / 2;
    // Centres the font's full height, not the digits alone: with height 200, ascent 90 and descent
    // 20 the baseline is 135, and the text box runs from 45 to 155.
    const double baseline = height() / 2.0 + fb.ascent() / 2 - fb.descent() / 2;
    p.setPen(kDigital);
    p.setFont(big);
    p.drawText(QPointF(x + valueX, baseline), value);
    p.setFont(small);
    // The unit's bottom on the digits' bottom, raised by 18.
    p.drawText(QPointF(x + unitX, baseline - 18 + fb.descent() - fs.descent()), unit);
}

// ---- CircleColorGauge ----

CircleColorGauge::CircleColorGauge(GaugeInputs inputs, GaugeLayout layout, QWidget *parent)
    : GaugeStyle(std::move(inputs), layout, parent)
{
    // The extra width and height leave room for the text beside and below the circle. A screen 760
    // high gives a box of 228 and a widget of 318 by 256.
    setFixedSize(int(circleBox() + 90), int(circleBox() + 28));
}

double CircleColorGauge::circleBox() const
{
    return m_layout.screen.height() * (m_layout.threeShown() ? 0.22 : 0.3);
}

QString CircleColorGauge::valueLabel() const
{
    return GaugeValues::shownWithUnit(m_inputs.sensorId, m_inputs.value, m_inputs.measured, m_inputs.unit);
}

QColor CircleColorGauge::color() const
{
    // Without a reading the stored value is never turned into a colour, so the circle cannot look
    // like a measurement.
    return m_inputs.measured ? GaugeValues::colorMix(m_inputs.value) : kNoReadingCircle;
}

void CircleColorGauge::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double box = circleBox();
    // The layout direction mirrors the whole gauge: right-to-left puts the circle at the right
    // edge and the text at the left. The order of value and unit inside the text is settled
    // separately by valueThenUnit().
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const double left = rtl ? width() - box : 0;
    p.setPen(Qt::NoPen);
    p.setBrush(color());
    p.drawEllipse(QRectF(left + 2, 2, box - 4, box - 4));

    const QFont valueFont = pixelFont(this, 32, QFont::Bold);
    const QFont unitFont = pixelFont(this, 13, QFont::Bold);
    const QString value = UnitText::inLanguageDirection(
        m_inputs.measured ? GaugeValues::valueText(m_inputs.sensorId, m_inputs.value) : GaugeValues::kNoReading);
    const QString unit = UnitText::shown(m_inputs.unit);
    const QFontMetricsF fv(valueFont);
    const QFontMetricsF fu(unitFont);
    // The space between them in the unit's size, as in one text.
    const double gap = unit.isEmpty() ? 0 : fu.horizontalAdvance(QLatin1Char(' '));
    const double valueWidth = fv.horizontalAdvance(value), unitWidth = fu.horizontalAdvance(unit);
    const double w = valueWidth + gap + unitWidth;
    const auto [valueX, unitX] = valueThenUnit(valueWidth, gap, unitWidth);
    // Puts the lowest part of the value's font on the widget's bottom edge. The unit shares this
    // baseline, so the two sizes read as one line.
    const double baseline = height() - fv.descent();
    // In the lower end corner, 15 from the end edge.
    const double x = rtl ? 15 : width() - 15 - w;
    p.setPen(Qt::black);
    p.setFont(valueFont);
    p.drawText(QPointF(x + valueX, baseline), value);
    p.setFont(unitFont);
    p.drawText(QPointF(x + unitX, baseline), unit);
}

} // namespace brenlow
