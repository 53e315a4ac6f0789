#pragma once

#include <QAbstractSlider>
#include <QColor>
#include <QString>

#include <functional>

namespace brenlow {

// A horizontal slider whose thumb is an icon (60 × 60 on a white disc), with no
// ticks, labels or tooltip. Values snap to stepSize steps from min; moving it by
// pointer or keys hands the new value to onChanged. Setting the value from
// outside (setSliderValue) does not call onChanged.
class SliderArtWidget : public QAbstractSlider {
    Q_OBJECT
public:
    struct Options {
        double value = 0;
        double min = 0;
        double max = 1;
        double interval = 1;
        double stepSize = 1;
        double trackHeight = 20;
        QString iconPath;
        QColor activeColor;
        QColor inactiveColor{QStringLiteral("#f4dec7")};
        std::function<void(double)> onChanged;
    };
    static constexpr double kThumbSize = 60;

    explicit SliderArtWidget(Options options, QWidget *parent = nullptr);

    double sliderValue() const;
    void setSliderValue(double value);
    void setTrackHeight(double height);
    const Options &options() const { return m_options; }

    // The snapped step of a value (clamped to the range).
    static int stepOf(double value, double min, double max, double stepSize);
    // The thumb centre's x for the current value, in widget coordinates.
    double thumbX() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void moveTo(double x);
    double trackLeft() const { return kThumbSize / 2; }
    double trackRight() const { return width() - kThumbSize / 2; }

    Options m_options;
    bool m_settingFromOutside = false;
};

} // namespace brenlow
