#pragma once

#include "shell/widgets/FocusRing.h"

#include <QAbstractButton>
#include <QColor>
#include <QPainter>
#include <QString>

class QLabel;
class QPushButton;
class QSlider;

namespace brenlow::settingControls {

inline const QColor kAccent(QStringLiteral("#569FA8"));

// An on/off switch: a rounded track with a round thumb at its end.
class SwitchButton : public QAbstractButton {
public:
    explicit SwitchButton(QWidget *parent = nullptr) : QAbstractButton(parent)
    {
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFixedSize(sizeHint());
    }
    QSize sizeHint() const override { return {60, 34}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF track = QRectF(rect()).adjusted(2, 5, -2, -5);
        QColor fill = isChecked() ? kAccent : QColor(QStringLiteral("#BDBDBD"));
        if (!isEnabled())
            fill = QColor(isChecked() ? QStringLiteral("#A7CBCF") : QStringLiteral("#E0E0E0"));
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(track, track.height() / 2, track.height() / 2);
        const double r = height() / 2.0 - 3;
        const bool atEnd = isChecked() != (layoutDirection() == Qt::RightToLeft);
        const QPointF centre(atEnd ? width() - r - 3 : r + 3, height() / 2.0);
        p.setBrush(Qt::white);
        p.setPen(QPen(QColor(0, 0, 0, 40), 1));
        p.drawEllipse(centre, r, r);
        if (FocusRing::keyboardFocusOn(this))
            FocusRing::paint(p, QRectF(rect()), height() / 2.0);
    }
};

// A two-choice button (the units); its look comes from choiceStyle.
QPushButton *choiceButton(const QString &text, const char *name, QWidget *parent);
// The chosen one has a highlighted border.
QString choiceStyle(bool chosen);
// A slider of whole steps from `from` to `to`, with the number it stands at.
QSlider *settingSlider(int from, int to, const char *name, QWidget *parent);
QLabel *sliderValueLabel(QWidget *parent);
QWidget *sliderWithValue(QSlider *slider, QLabel *value, QWidget *parent);
// The holder's one child, replaced; the keyboard focus moves to the new one.
void replaceChild(QWidget *holder, QWidget *child);

} // namespace brenlow::settingControls
