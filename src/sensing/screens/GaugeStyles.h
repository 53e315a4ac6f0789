#pragma once

#include "GaugeValues.h"

#include <QSizeF>
#include <QVariantAnimation>
#include <QWidget>

namespace brenlow {

// What a gauge style is built from.
struct GaugeInputs {
    qint64 sensorId = 0;
    QString unit;
    double min = 0;
    double max = 0;
    double value = 0;
    // False while the sensor has no reading (no device, or none read yet):
    // the style shows no value at all, never `value` as if measured.
    bool measured = true;
};

// How the page is laid out when the gauge is built: the number of gauges
// shown and the screen's size, which the styles' sizes follow.
struct GaugeLayout {
    int shown = 4;
    QSizeF screen{1400, 760};
    bool threeShown() const { return shown == 3; }
};

// One gauge style: a QPainter widget built from the card's values. A card
// hands a style new inputs in place, so that needles and bars move from where
// they stand.
class GaugeStyle : public QWidget {
    Q_OBJECT
public:
    GaugeStyle(GaugeInputs inputs, GaugeLayout layout, QWidget *parent);
    virtual QString type() const = 0;
    virtual void setInputs(const GaugeInputs &inputs);
    const GaugeInputs &inputs() const { return m_inputs; }
    const GaugeLayout &gaugeLayout() const { return m_layout; }
    // The text that stands for the value (value and unit).
    virtual QString valueLabel() const = 0;

protected:
    GaugeInputs m_inputs;
    GaugeLayout m_layout;
};

// Builds the style named by a gauge slot's type ("RadialGauge", "LinearGauge",
// "DigitalGauge", "CircleColorGauge"); a needle dial for an unknown name.
GaugeStyle *makeGaugeStyle(const QString &type, const GaugeInputs &inputs, const GaugeLayout &layout,
                           QWidget *parent = nullptr);

// A needle dial over the top, its gap at the bottom.
class RadialGauge : public GaugeStyle {
    Q_OBJECT
public:
    static constexpr int kNeedleMs = 800;
    static constexpr double kStartAngle = 130;
    static constexpr double kSweep = 280;

    RadialGauge(GaugeInputs inputs, GaugeLayout layout, QWidget *parent = nullptr);
    QString type() const override { return QStringLiteral("RadialGauge"); }
    void setInputs(const GaugeInputs &inputs) override;
    QString valueLabel() const override;

    GaugeValues::Scale scale() const;
    // Where the needle is going (axis units; the axis start without a
    // reading) and where it stands now.
    double targetValue() const { return m_inputs.measured ? scale().value : scale().min; }
    double needleValue() const;
    // The label values from min to max by the sensor's interval.
    QList<double> labelValues() const;
    // Label distance from the axis for the height the dial has.
    static double labelOffset(double availableHeight);
    // Clockwise degrees from three o'clock of an axis value (limited to the axis).
    double angleOf(double value) const;
    QVariantAnimation &needleAnimation() { return m_needle; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void animateTo(double target);
    QVariantAnimation m_needle;
};

// A bar along a track: vertical when three gauges are shown, else horizontal.
class LinearGauge : public GaugeStyle {
    Q_OBJECT
public:
    static constexpr int kBarMs = 1000;
    static constexpr double kTrackThickness = 50;
    static constexpr double kPatchWidth = 91;
    static constexpr double kPatchHeight2 = 49.7;
    // How far the bite in the horizontal patch reaches into it.
    static constexpr double kPatchBite = 18.5;

    LinearGauge(GaugeInputs inputs, GaugeLayout layout, QWidget *parent = nullptr);
    QString type() const override { return QStringLiteral("LinearGauge"); }
    void setInputs(const GaugeInputs &inputs) override;
    QString valueLabel() const override;

    bool isVertical() const { return m_layout.threeShown(); }
    GaugeValues::Scale scale() const;
    double targetValue() const { return m_inputs.measured ? scale().value : scale().min; }
    double barValue() const;
    // Width share of the screen (0.23 vertical, 0.35 horizontal) and the nudge
    // toward the end side (50 or 70).
    double gaugeWidth() const;
    double endShift() const { return isVertical() ? 50 : 70; }
    // The patch's outline in widget coordinates.
    QPainterPath patch() const;
    QRectF trackRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVariantAnimation m_bar;
};

// The value in large digits with its unit.
class DigitalGauge : public GaugeStyle {
    Q_OBJECT
public:
    DigitalGauge(GaugeInputs inputs, GaugeLayout layout, QWidget *parent = nullptr);
    QString type() const override { return QStringLiteral("DigitalGauge"); }
    QString valueLabel() const override;
    QString valueText() const;
    QString unitText() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A circle whose colour follows the value, the value in its lower end corner.
class CircleColorGauge : public GaugeStyle {
    Q_OBJECT
public:
    CircleColorGauge(GaugeInputs inputs, GaugeLayout layout, QWidget *parent = nullptr);
    QString type() const override { return QStringLiteral("CircleColorGauge"); }
    QString valueLabel() const override;
    // Grey without a reading.
    QColor color() const;
    // Across the circle's box: 0.3 of the screen height (0.22 with three gauges).
    double circleBox() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace brenlow
