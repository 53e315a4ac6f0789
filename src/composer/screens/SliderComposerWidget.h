#pragma once

#include <QAbstractSlider>
#include <QColor>
#include <QString>

#include <functional>

namespace brenlow {

// The note-length slider: eight stops (0 to 7) on a track `size` thick, and a
// white square-ish thumb of side `size` showing a label (the length in
// sixteenths). A move by pointer or keys hands the new stop to onChanged;
// setStop (from the controller) does not.
class SliderComposerWidget : public QAbstractSlider {
    Q_OBJECT
public:
    static inline const QColor kActive{QStringLiteral("#D679B3")};
    static inline const QColor kInactive{QStringLiteral("#f4dec7")};
    static constexpr int kStops = 8;

    SliderComposerWidget(double size, std::function<void(double)> onChanged, QWidget *parent = nullptr);

    void setStop(int stop);
    void setLabel(const QString &label);
    const QString &label() const { return m_label; }
    void setThickness(double size);
    double thickness() const { return m_size; }
    // The thumb centre's x for a stop.
    double stopX(int stop) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void moveTo(double x);
    double thumbSide() const;

    double m_size;
    QString m_label;
    std::function<void(double)> m_onChanged;
    bool m_settingFromOutside = false;
};

} // namespace brenlow
