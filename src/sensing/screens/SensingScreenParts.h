#pragma once

#include "shell/Page.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QSizeF>
#include <QString>

#include <functional>

class QLabel;
class QVBoxLayout;

namespace brenlow {

class IconButtonWidget;
struct SensorData;

// The size the sensing screens lay out against: the application's root view
// (the window's content), or the widget's window before it is shown there.
QSizeF sensingScreenSize(const QWidget *widget);

// The sensors that the sensing choosers offer, in the device's order: none of
// microphone 33, speed 85, pulse 23 and heart rate 24, and a voltage 64 only
// once when the device reports two in a row.
QList<qint64> sensingChoiceIds(const QList<SensorData> &sensors);

// The height of the sensing dialogs: 0.75 of the screen when it is taller than
// 1000, else 0.9.
double sensingDialogHeight(double screenHeight);

// A modal dialog over the whole root view: a dimmed barrier and a white,
// rounded panel in the middle, in the language's text direction. It sits on
// the router's stack, so Escape closes it; a press on the barrier does too.
class SensingModal : public Page {
    Q_OBJECT
public:
    // Pushes a new modal with a panel of this size over the top page.
    static SensingModal *open(const QWidget *context, QSizeF panelSize, const QString &objectName);

    QWidget *panel() const { return m_panel; }
    // Takes content, replacing what the panel held.
    void setContent(QWidget *content);
    QWidget *content() const { return m_content; }
    // Leaves the router's stack (when it is still on it).
    void close();

protected:
    explicit SensingModal(QSizeF panelSize, QWidget *parent = nullptr);
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QSizeF m_panelSize;
    QWidget *m_panel;
    QWidget *m_scope;
    QWidget *m_content = nullptr;
};

// One entry of a sensing popup menu: an icon, a gap and a text (in the text's
// colour), mirrored in right-to-left languages, shaded while pressed or while
// the pointer moves over it. A pointer at rest where the menu opens lights no
// entry: the menu's own colour marks the chosen one, and a shade there would
// read as a second choice.
class SensingPopupEntry : public QPushButton {
public:
    struct Look {
        double iconSize;
        double gap;
        int height;
        QColor color;
    };
    SensingPopupEntry(const QString &iconPath, const QString &text, const Look &look, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QString m_icon;
    QString m_text;
    Look m_look;
    // The pointer has moved over the entry since it last came in.
    bool m_pointerMoved = false;
};

// A popup menu's content: a white card, rounded, holding its entries in a column.
class SensingPopupCard : public QWidget {
public:
    SensingPopupCard(const QString &objectName, double width, int verticalMargin, int spacing);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The close action of a dialog that a page or card owns: through the owner,
// which forgets its dialog, or the dialog alone once the owner has gone.
template <class Owner>
std::function<void()> sensingDialogCloser(Owner *owner, SensingModal *dialog)
{
    return [self = QPointer<Owner>(owner), modal = QPointer<SensingModal>(dialog)] {
        if (self)
            self->closeDialog();
        else if (modal)
            modal->close();
    };
}

// A sensing dialog's content: a column under a "Choose_sensor" title row with a
// close button, ready for the dialog's own parts.
struct SensingDialogFrame {
    QWidget *content;
    QVBoxLayout *column;
};
SensingDialogFrame sensingDialogFrame(const QString &objectName, const std::function<void()> &close);

// The 80 × 80 choice of a dialog's grid: the icon on white, its border marking
// the chosen one; pressing it calls onPressed (none: disabled).
IconButtonWidget *sensingChoiceButton(const QString &icon, const QString &tooltip, bool chosen,
                                     std::function<void()> onPressed);

// A title of a sensing dialog: the key's text, large and bold, named by its key.
QLabel *sensingDialogTitle(const QString &key, QWidget *parent);

// A grid of a dialog's choices, four to a row, 10 apart, the columns sharing
// the width; with a row height each row is that high, its choices centred
// in it at their own size.
QWidget *sensingChoiceGrid(int count, const std::function<QWidget *(int)> &make, QWidget *parent, int rowHeight = 0);

// The dialog's wide action button at the foot of its column.
QPushButton *sensingDialogAction(const QString &text, const QString &objectName, QWidget *parent);

// What a sensing dialog shows: its content in a scroll area named scrollName
// and, under it, the action button, which stays in sight however small the
// window leaves the dialog (only the content scrolls).
QWidget *sensingDialogBody(QWidget *content, const QString &scrollName, QPushButton *action);

} // namespace brenlow
