/*
 * Shows a number between two arrow buttons and moves it by a fixed step within its bounds. Both
 * arrows call count(), which changes m_counter, renews the label through countText() and hands the
 * value to the callback. The constructor shows the initial value without reporting it.
 */
#include "CustomDirectionalButtons.h"

#include "settings/Translations.h"
#include "shell/widgets/IconButtonWidget.h"

#include <QHBoxLayout>
#include <QLabel>

#include <cmath>

namespace brenlow {

namespace {
bool isWhole(double v) { return std::floor(v) == v; }
} // namespace

CustomDirectionalButtons::CustomDirectionalButtons(double minimum, double maximum, double step, double initialValue,
                                                   std::function<void(double)> onChanged, Style style,
                                                   QWidget *parent)
    : QWidget(parent), m_minimum(minimum), m_maximum(maximum), m_step(step), m_initialValue(initialValue),
      m_counter(initialValue), m_onChanged(std::move(onChanged))
{
    setObjectName(QStringLiteral("CustomDirectionalButtons"));
    // The arrows point left and right in every language.
    setLayoutDirection(Qt::LeftToRight);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // Both arrows are built here; they differ in picture, name and the direction that their click
    // passes to count(). The name also serves as the tooltip.
    auto arrow = [this](const char *svg, CountDirection direction, const QString &name) {
        IconButtonOptions options;
        options.imgPath = QStringLiteral("assets/svg/DataLogging/general/%1.svg").arg(QLatin1String(svg));
        options.iconWidth = 24;
        options.iconHeight = 24;
        options.tooltip = name;
        auto *button = new IconButtonWidget(Qt::white, Qt::black, [this, direction] { count(direction); }, 40,
                                            options, this);
        button->setObjectName(name);
        return button;
    };
    m_down = arrow("arrowLeft", CountDirection::Down, QStringLiteral("Down"));
    m_up = arrow("arrowRight", CountDirection::Up, QStringLiteral("Up"));
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("StepperValue"));
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setMinimumWidth(48);
    m_label->setStyleSheet(QStringLiteral("color: %1; font-size: %2px; font-weight: 600;")
                               .arg(style.color.name())
                               .arg(style.pixelSize));
    row->addWidget(m_down);
    row->addWidget(m_label);
    row->addWidget(m_up);
    m_label->setText(countText());
}

QString CustomDirectionalButtons::countText() const
{
    // The format depends on the start and the step, not on the current value, so it does not
    // change from press to press. A start of 5 with a step of 1 shows "5" and then "6"; with a
    // step of 0.5 it shows "5.0" and then "5.5".
    return QString::number(m_counter, 'f', isWhole(m_initialValue) && isWhole(m_step) ? 0 : 1);
}

void CustomDirectionalButtons::count(CountDirection direction)
{
    if (direction == CountDirection::Up) {
        // A step that would cross the bound is refused whole, not shortened: at 8 with a step of 3
        // and a maximum of 10 the value stays 8.
        if (m_counter + m_step <= m_maximum)
            m_counter += m_step;
    } else if (m_counter - m_step >= m_minimum) {
        m_counter -= m_step;
    }
    m_label->setText(countText());
    // The callback may be empty, and calling an empty std::function throws.
    if (m_onChanged)
        m_onChanged(m_counter);
}

} // namespace brenlow
