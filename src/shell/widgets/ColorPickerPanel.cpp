/*
 * Lets the user pick a colour on a saturation-value field, a hue strip or three RGB sliders, which
 * all show one state held by the panel: hue, saturation and value, plus the RGB colour. The field
 * and the strip turn the mouse and the arrow keys into pickFromArea and pickHue, which store the
 * HSV numbers and derive the colour from them. The sliders and setColor go the other way, through
 * apply, which derives the HSV numbers from a colour. Both ways run syncParts before colorChanged
 * is emitted, so a listener finds the controls up to date.
 */
#include "shell/widgets/ColorPickerPanel.h"
#include "shell/widgets/FocusRing.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace brenlow {

namespace {
constexpr int kHueHeight = 24;
constexpr int kThumb = 18;
// The colour field stands this far inside the area, so that the thumb, its
// ring included, shows whole at the field's edges and corners.
constexpr double kFieldInset = kThumb / 2.0 + 2;

double clamp01(double x)
{
    return std::clamp(x, 0.0, 1.0);
}

// The white ring covers radii 7.5 to 10.5 and the thin dark one outside it reaches 11, which is
// the field's inset. The dark line keeps the thumb visible on white.
void paintThumb(QPainter &p, QPointF centre, const QColor &fill)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 3));
    p.setBrush(fill);
    p.drawEllipse(centre, kThumb / 2.0, kThumb / 2.0);
    p.setPen(QPen(QColor(0, 0, 0, 90), 1));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, kThumb / 2.0 + 1.5, kThumb / 2.0 + 1.5);
}
} // namespace

// Saturation grows to the right, value grows upwards; the hue is the panel's.
class ColorSvArea : public QWidget {
public:
    explicit ColorSvArea(ColorPickerPanel *panel) : QWidget(panel), m_panel(panel)
    {
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::CrossCursor);
        setAccessibleName(QStringLiteral("Colour area"));
    }

private:
    // The saturation-value field: saturation 0 to 1 left to right, value 1 to 0 top to bottom.
    QRectF field() const
    {
        // The inset is 11 on each side, so an area 22 pixels wide or high, or less, leaves no
        // valid field; the whole area then stands in for it.
        const QRectF r = QRectF(rect()).adjusted(kFieldInset, kFieldInset, -kFieldInset, -kFieldInset);
        return r.isValid() ? r : QRectF(rect());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const QRectF r = field();
        // Three layers make the field: the pure hue, white fading out to the right, and black
        // growing downwards. Black goes on last, so that the bottom edge is black at each
        // saturation.
        p.fillRect(r, QColor::fromHsvF(float(m_panel->m_h), 1.f, 1.f));
        QLinearGradient white(r.topLeft(), r.topRight());
        white.setColorAt(0, Qt::white);
        white.setColorAt(1, QColor(255, 255, 255, 0));
        p.fillRect(r, white);
        QLinearGradient black(r.topLeft(), r.bottomLeft());
        black.setColorAt(0, QColor(0, 0, 0, 0));
        black.setColorAt(1, Qt::black);
        p.fillRect(r, black);
        const QPointF at(r.left() + m_panel->m_s * r.width(), r.top() + (1 - m_panel->m_v) * r.height());
        paintThumb(p, at, m_panel->m_color);
        if (FocusRing::keyboardFocusOn(this))
            FocusRing::paint(p, QRectF(rect()), 0);
    }
    void mousePressEvent(QMouseEvent *e) override { pick(e->position()); }
    void mouseMoveEvent(QMouseEvent *e) override
    {
        if (e->buttons() & Qt::LeftButton)
            pick(e->position());
    }
    void keyPressEvent(QKeyEvent *e) override
    {
        double s = m_panel->m_s, v = m_panel->m_v;
        const double step = 1.0 / 100;
        switch (e->key()) {
        case Qt::Key_Left: s -= step; break;
        case Qt::Key_Right: s += step; break;
        case Qt::Key_Up: v += step; break;
        case Qt::Key_Down: v -= step; break;
        // The base handler ignores the key, so one that the area has no use for climbs to its
        // parents.
        default: QWidget::keyPressEvent(e); return;
        }
        m_panel->pickFromArea(clamp01(s), clamp01(v));
    }

private:
    void pick(QPointF pos)
    {
        // The inverse of the thumb's place in paintEvent. In a 300 by 210 area the field is 278 by
        // 188 and starts at 11, so a press at (150, 58) gives saturation 139 / 278 = 0.5 and value
        // 1 - 47 / 188 = 0.75. A drag that leaves the area is held at its edge by the clamping.
        const QRectF r = field();
        m_panel->pickFromArea(clamp01((pos.x() - r.left()) / std::max(1.0, r.width())),
                              clamp01(1 - (pos.y() - r.top()) / std::max(1.0, r.height())));
    }
    ColorPickerPanel *m_panel;
};

// A horizontal rainbow from hue 0 to 1.
class ColorHueStrip : public QWidget {
public:
    explicit ColorHueStrip(ColorPickerPanel *panel) : QWidget(panel), m_panel(panel)
    {
        setFocusPolicy(Qt::StrongFocus);
        setFixedHeight(kHueHeight);
        setAccessibleName(QStringLiteral("Hue"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF track = QRectF(rect()).adjusted(kThumb / 2.0, 5, -kThumb / 2.0, -5);
        QLinearGradient g(track.topLeft(), track.topRight());
        // Seven stops stand at the sixths of the hue circle, from red round to red. Between two
        // neighbours a single RGB channel changes, so the gradient's linear blend shows the true
        // hues.
        for (int i = 0; i <= 6; ++i)
            g.setColorAt(i / 6.0, QColor::fromHsvF(float(std::min(i / 6.0, 0.9999)), 1.f, 1.f));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawRoundedRect(track, track.height() / 2, track.height() / 2);
        const QPointF at(track.left() + m_panel->m_h * track.width(), height() / 2.0);
        paintThumb(p, at, QColor::fromHsvF(float(std::min(m_panel->m_h, 0.9999)), 1.f, 1.f));
        if (FocusRing::keyboardFocusOn(this))
            FocusRing::paint(p, QRectF(rect()), 6);
    }
    void mousePressEvent(QMouseEvent *e) override { pick(e->position().x()); }
    void mouseMoveEvent(QMouseEvent *e) override
    {
        if (e->buttons() & Qt::LeftButton)
            pick(e->position().x());
    }
    void keyPressEvent(QKeyEvent *e) override
    {
        // A press moves the hue by one degree; at either end it stops instead of wrapping round.
        double h = m_panel->m_h;
        if (e->key() == Qt::Key_Left)
            h -= 1.0 / 360;
        else if (e->key() == Qt::Key_Right)
            h += 1.0 / 360;
        else {
            QWidget::keyPressEvent(e);
            return;
        }
        m_panel->pickHue(clamp01(h));
    }

private:
    void pick(double x)
    {
        // The same half-thumb margins as the painted track: at width 300 it runs from 9 to 291, so
        // x = 150 gives 141 / 282 = 0.5.
        const double left = kThumb / 2.0, w = std::max(1.0, width() - double(kThumb));
        m_panel->pickHue(clamp01((x - left) / w));
    }
    ColorPickerPanel *m_panel;
};

ColorPickerPanel::ColorPickerPanel(QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    m_area = new ColorSvArea(this);
    m_hue = new ColorHueStrip(this);
    column->addWidget(m_area, 0, Qt::AlignHCenter);
    column->addWidget(m_hue, 0, Qt::AlignHCenter);
    static const char *const letters[3] = {"R", "G", "B"};
    static const char *const names[3] = {"Red", "Green", "Blue"};
    for (int c = 0; c < 3; ++c) {
        auto *row = new QWidget(this);
        row->setObjectName(QStringLiteral("channel%1").arg(c));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        auto *letter = new QLabel(QString::fromLatin1(letters[c]), row);
        letter->setFixedWidth(16);
        auto *slider = new FocusRingSlider(row);
        slider->setRange(0, 255);
        slider->setAccessibleName(QString::fromLatin1(names[c]));
        auto *value = new QLabel(QStringLiteral("0"), row);
        value->setFixedWidth(30);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        line->addWidget(letter);
        line->addWidget(slider, 1);
        line->addWidget(value);
        m_sliders[c] = slider;
        m_values[c] = value;
        connect(slider, &QSlider::valueChanged, this, [this, c](int v) {
            if (!m_syncing)
                pickChannel(c, v);
        });
        column->addWidget(row, 0, Qt::AlignHCenter);
    }
    // These calls reach into the area, the strip and each slider, so they must come after the loop
    // that creates the sliders.
    setAreaWidth(300);
    setSliderSize(QSize(260, 40));
    syncParts();
}

void ColorPickerPanel::setAreaWidth(int width)
{
    // At the least width of 40 the area is 28 high, which still leaves a field of 18 by 6 inside
    // the insets.
    m_areaWidth = std::max(40, width);
    m_area->setFixedSize(m_areaWidth, int(std::lround(m_areaWidth * 0.7)));
    m_hue->setFixedWidth(m_areaWidth);
}

void ColorPickerPanel::setSliderSize(QSize size)
{
    // The size is that of the row, the slider's parent. In a row 260 wide the slider gets what the
    // letter, the number and two gaps leave: 260 - 16 - 30 - 16 = 198.
    for (auto *slider : m_sliders)
        slider->parentWidget()->setFixedSize(size);
}

void ColorPickerPanel::setSpacing(int spacing)
{
    layout()->setSpacing(spacing);
}

QWidget *ColorPickerPanel::area() const
{
    return m_area;
}

QWidget *ColorPickerPanel::hueStrip() const
{
    return m_hue;
}

void ColorPickerPanel::setColor(const QColor &color)
{
    // An invalid colour counts as black. The false keeps colorChanged silent, so an owner that
    // sets the colour gets no echo of it.
    apply(color.isValid() ? color : QColor(Qt::black), false);
}

void ColorPickerPanel::pickFromArea(double saturation, double value)
{
    // The picked numbers are stored as they are, not read back from the colour: at value 0 each
    // saturation gives the same black, and the thumb would lose its place.
    m_s = saturation;
    m_v = value;
    const QColor c = QColor::fromHsvF(float(std::min(m_h, 0.9999)), float(m_s), float(m_v));
    m_color = c.toRgb();
    syncParts();
    emit colorChanged(m_color);
}

void ColorPickerPanel::pickHue(double hue)
{
    m_h = hue;
    // Hue 1 is converted as 0.9999 while m_h keeps the 1, so the thumb stays at the right end of
    // the strip. The signal goes out even when the colour stays the same, as it does for a grey.
    m_color = QColor::fromHsvF(float(std::min(m_h, 0.9999)), float(m_s), float(m_v)).toRgb();
    syncParts();
    emit colorChanged(m_color);
}

void ColorPickerPanel::pickChannel(int channel, int v)
{
    QColor c = m_color;
    if (channel == 0)
        c.setRed(v);
    else if (channel == 1)
        c.setGreen(v);
    else
        c.setBlue(v);
    apply(c, true);
}

void ColorPickerPanel::apply(const QColor &color, bool user)
{
    const QColor rgb = color.toRgb();
    const QColor hsv = rgb.toHsv();
    // Keep the last hue for greys, and the last saturation for black.
    if (hsv.hsvHueF() >= 0)
        m_h = hsv.hsvHueF();
    // Moving red from 200 to 100 in (200, 100, 100) gives a grey: its hue reads as -1, so the old
    // hue 0 stays, while the saturation drops to 0. For black the saturation stays too.
    if (hsv.valueF() > 0)
        m_s = hsv.hsvSaturationF();
    m_v = hsv.valueF();
    // Compared before m_color is overwritten. The rebuilt colour takes only the three channels, so
    // it is opaque whatever alpha came in.
    const bool changed = rgb != m_color;
    m_color = QColor(rgb.red(), rgb.green(), rgb.blue());
    syncParts();
    if (user && changed)
        emit colorChanged(m_color);
}

void ColorPickerPanel::syncParts()
{
    // setValue emits valueChanged at once. Without the flag each slider would call pickChannel,
    // and its rounded 8-bit value would be fed back into the hue and saturation in the middle of a
    // pick.
    m_syncing = true;
    const int channels[3] = {m_color.red(), m_color.green(), m_color.blue()};
    for (int c = 0; c < 3; ++c) {
        m_sliders[c]->setValue(channels[c]);
        m_values[c]->setText(QString::number(channels[c]));
    }
    m_syncing = false;
    m_area->update();
    m_hue->update();
}

} // namespace brenlow
