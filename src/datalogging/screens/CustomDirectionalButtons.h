#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

class QLabel;

namespace brenlow {

// The value text's look.
struct StepperStyle {
    QColor color = QColor(QStringLiteral("#0a6d4e"));
    int pixelSize = 18;
};

// A stepper: left arrow, value, right arrow. Each press moves the value by one
// step while it stays within the bounds, and reports the value after the press
// (also when it did not move). The value starts at initialValue and changes
// only by presses.
class CustomDirectionalButtons : public QWidget {
    Q_OBJECT
public:
    enum class CountDirection { Up, Down };
    using Style = StepperStyle;

    CustomDirectionalButtons(double minimum, double maximum, double step, double initialValue,
                             std::function<void(double)> onChanged, Style style = {}, QWidget *parent = nullptr);

    double value() const { return m_counter; }
    // The value as shown: no decimals when the start and the step are whole, else one.
    QString countText() const;
    QLabel *valueLabel() const { return m_label; }
    QWidget *downButton() const { return m_down; }
    QWidget *upButton() const { return m_up; }
    // One press.
    void count(CountDirection direction);

private:
    double m_minimum;
    double m_maximum;
    double m_step;
    double m_initialValue;
    double m_counter;
    std::function<void(double)> m_onChanged;
    QLabel *m_label;
    QWidget *m_down;
    QWidget *m_up;
};

} // namespace brenlow
