#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QTimer>

namespace brenlow {

// The sensor button before the set-up and record buttons of the line chart
// (graph settings) and of the column chart (display sensor), one look for
// both: a rounded sand pill 50 high, the sensor's icon (30 × 30 at 0.9) in a
// white circle, and its name and unit in the series' colour, 16 px, medium
// weight; at least as wide as RecordingSubToolbar::sensorButtonWidth says for
// its text, and as wide as the toolbar's room before its buttons leaves it (the
// widest of the experiment's sensors), so that a short name leaves no gap
// before Set-up. Its tooltip shows once the pointer has rested on it for a
// second.
class SensorChooserButton : public QAbstractButton {
public:
    explicit SensorChooserButton(QWidget *parent = nullptr);

    // The run id shown (a joined column shows its real sensor's icon), its
    // text and the text's colour.
    void setSensor(qint64 id, const QString &text, const QColor &colour);

protected:
    bool event(QEvent *e) override;
    void paintEvent(QPaintEvent *) override;

private:
    qint64 m_id = 0;
    QColor m_colour;
    QTimer m_tooltipTimer;
};

} // namespace brenlow
