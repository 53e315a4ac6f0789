#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

namespace brenlow {

// One preset range of a sensor: whole numbers of the unit in force.
struct RangePreset {
    int min = 0;
    int max = 0;
    QString label;
    bool operator==(const RangePreset &) const = default;
};

// The range chooser of the three sensing dialogs: two or three preset ranges
// for the sensor and the unit settings, no typed values. It keeps no range of
// its own: it shows the preset that matches the range it is given and reports
// the preset the user moves to; the owner stores it and builds a new slider.
class SliderWidget : public QWidget {
    Q_OBJECT
public:
    using RangeChanged = std::function<void(int min, int max)>;

    SliderWidget(double min, double max, qint64 sensorId, RangeChanged onRangeChanged, QWidget *parent = nullptr);

    // The presets of a sensor for the given unit settings, position 1 first.
    static QList<RangePreset> presets(qint64 sensorId, bool temperatureUnitIsC, bool distanceIsCm);
    // The presets for the settings in force now.
    static QList<RangePreset> presets(qint64 sensorId);

    // The number of positions (3, 2 or 1): the slider's upper bound.
    double getIntervalBySensorName() const;
    // The position that shows the held range: the first preset equal at both
    // ends, else the last position.
    int minMaxToValue() const;
    QString valueToLabelFormatter(double position) const;
    // Reports the preset at the (rounded) position.
    void valueToMinMax(double position);

    QSize sizeHint() const override;
    // Where a position sits on the track, in widget coordinates.
    QPointF positionPoint(int position) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    int positionAt(double x) const;
    QRectF track() const;

    double m_min;
    double m_max;
    qint64 m_sensorId;
    RangeChanged m_onRangeChanged;
    // While dragging: the position under the pointer (0: none).
    int m_dragPosition = 0;
};

} // namespace brenlow
