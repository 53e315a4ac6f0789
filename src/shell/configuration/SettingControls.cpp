/*
 * Builds and styles the controls that sit in the settings rows: choice buttons, sliders with their
 * number beside them, and holders whose content can be swapped. The functions only create widgets
 * under the given parent and set their look; they connect no signals and store no setting, so the
 * caller wires them up and keeps the number label in step with its slider.
 */
#include "SettingControls.h"

#include "settings/LanguageHelpers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QApplication>

namespace brenlow::settingControls {

QPushButton *choiceButton(const QString &text, const char *name, QWidget *parent)
{
    auto *b = new FocusRingButton(text, 22, parent);
    b->setObjectName(QLatin1String(name));
    b->setAccessibleName(text);
    b->setCursor(Qt::PointingHandCursor);
    // The minimum height of 44 is twice the corner radius of 22 used here and in choiceStyle,
    // which makes the ends full half circles; change them together.
    b->setMinimumSize(80, 44);
    return b;
}

QString choiceStyle(bool chosen)
{
    // The chosen state is told by border width and font weight as well as colour, and both looks
    // keep their own disabled colours.
    return chosen ? QStringLiteral("QPushButton { background: #E6F1F2; color: black; border: 3px solid #569FA8;"
                                   " border-radius: 22px; font-size: 17px; font-weight: 600; padding: 0 14px; }"
                                   "QPushButton:disabled { color: #757575; border-color: #A7CBCF; }")
                  : QStringLiteral("QPushButton { background: white; color: black; border: 2px solid #BDBDBD;"
                                   " border-radius: 22px; font-size: 17px; padding: 0 14px; }"
                                   "QPushButton:disabled { color: #9E9E9E; border-color: #E0E0E0; }");
}

QSlider *settingSlider(int from, int to, const char *name, QWidget *parent)
{
    auto *s = new FocusRingSlider(parent);
    s->setObjectName(QLatin1String(name));
    s->setRange(from, to);
    s->setSingleStep(1);
    // The default page step of 10 would carry a slider of 0 to 8 from one end to the other in one
    // go.
    s->setPageStep(1);
    s->setTickInterval(1);
    s->setCursor(Qt::PointingHandCursor);
    s->setMinimumHeight(36);
    // The part filled runs from the row's start edge to the handle: under a
    // right-to-left language the slider is mirrored (its least value at the
    // right), and the part right of the handle is the one filled.
    const QString filled = Helpers::getTextDirection() == Qt::RightToLeft ? QStringLiteral("add-page")
                                                                          : QStringLiteral("sub-page");
    // The one arg call fills both places of %1, the normal and the disabled rule. The handle is 16
    // high plus two borders of 3, so 22: over a groove of 6 it stands out 8 on each side, hence
    // the margin of -8 and the radius of 11.
    s->setStyleSheet(QStringLiteral(
        "QSlider::groove:horizontal { height: 6px; background: #CDE1E2; border-radius: 3px; }"
        "QSlider::%1:horizontal { background: #569FA8; border-radius: 3px; }"
        "QSlider::handle:horizontal { background: #569FA8; border: 3px solid white; width: 16px; height: 16px;"
        " margin: -8px 0; border-radius: 11px; }"
        // Greyed, as the dialog's other controls that do not act.
        "QSlider::groove:horizontal:disabled { background: #E0E0E0; }"
        "QSlider::%1:horizontal:disabled { background: #BDBDBD; }"
        "QSlider::handle:horizontal:disabled { background: #BDBDBD; }").arg(filled));
    return s;
}

QLabel *sliderValueLabel(QWidget *parent)
{
    auto *l = new QLabel(parent);
    // A fixed width keeps the slider beside it from changing length as the number changes.
    l->setFixedWidth(28);
    l->setAlignment(Qt::AlignCenter);
    l->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 600; color: #242424;"));
    return l;
}

QWidget *sliderWithValue(QSlider *slider, QLabel *value, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(slider, 1);
    row->addWidget(value);
    return box;
}

// The holder's one child, replaced; the keyboard focus moves to the new one.
void replaceChild(QWidget *holder, QWidget *child)
{
    auto *layout = holder->layout();
    if (!layout) {
        layout = new QHBoxLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    bool hadFocus = false;
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // Read before hide(), because hiding a widget takes the focus away from it. The focus
            // may also sit deeper, on a button inside the old child, so its descendants count too.
            hadFocus = hadFocus || w->hasFocus() || w->isAncestorOf(QApplication::focusWidget());
            // deleteLater only takes effect back in the event loop; without hide() the old child
            // would stay in sight beside the new one until then.
            w->hide();
            w->deleteLater();
        }
        // takeAt hands over the layout item, and deleting it does not delete the widget it pointed
        // to.
        delete item;
    }
    layout->addWidget(child);
    if (hadFocus)
        child->setFocus();
}

} // namespace brenlow::settingControls
