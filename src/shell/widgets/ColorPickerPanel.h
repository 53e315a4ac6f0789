#pragma once

#include <QColor>
#include <QWidget>

class QLabel;
class QSlider;

namespace brenlow {

class ColorSvArea;
class ColorHueStrip;

// A colour picker without opacity: a saturation-value area over a hue strip,
// then three red, green and blue sliders (0..255) with their letter and value.
// Every change the user makes in either part emits colorChanged once, and both
// parts follow it. setColor() moves both parts without emitting.
class ColorPickerPanel : public QWidget {
    Q_OBJECT
public:
    explicit ColorPickerPanel(QWidget *parent = nullptr);

    // Width of the colour area and hue strip; the area is 0.7 of it high.
    void setAreaWidth(int width);
    int areaWidth() const { return m_areaWidth; }
    // Size of each red, green and blue slider row.
    void setSliderSize(QSize size);
    // Gap between the area, the hue strip and the slider rows (10 unless set).
    void setSpacing(int spacing);

    void setColor(const QColor &color);
    QColor color() const { return m_color; }

    // The parts, for tests and accessibility.
    QWidget *area() const;
    QWidget *hueStrip() const;
    QSlider *channelSlider(int channel) const { return m_sliders[channel]; } // 0 red, 1 green, 2 blue

signals:
    void colorChanged(const QColor &color);

private:
    friend class ColorSvArea;
    friend class ColorHueStrip;

    void pickFromArea(double saturation, double value);
    void pickHue(double hue);
    void pickChannel(int channel, int v);
    void apply(const QColor &color, bool user);
    void syncParts();

    ColorSvArea *m_area = nullptr;
    ColorHueStrip *m_hue = nullptr;
    QSlider *m_sliders[3] = {};
    QLabel *m_values[3] = {};
    QColor m_color{Qt::black};
    // Hue, saturation and value kept apart so a grey or black colour does not
    // lose the hue the user chose.
    double m_h = 0, m_s = 0, m_v = 0;
    int m_areaWidth = 300;
    bool m_syncing = false;
};

} // namespace brenlow
