#pragma once

#include "shell/Page.h"
#include "shell/widgets/CustomPointedPopup2.h"

#include <QColor>
#include <QPolygonF>
#include <QRect>
#include <QString>

#include <functional>

namespace brenlow {

class AnchorFollower;
class ColorPickerPanel;

// The colour dialog of a Color row: no title and no buttons, a colour area of
// 300 with its hue strip over three 260 × 40 red, green and blue sliders. The
// panel stands beside the swatch that opened it, a pointer at the swatch, the
// page around it as it is: the swatch and the row's buttons stay in sight, and
// the panel follows the swatch when the window is resized or the page moves
// it. Every change goes to onColorChanged at once; a click outside the panel
// or Escape closes it.
class ControlColorDialog : public Page {
    Q_OBJECT
public:
    ControlColorDialog(const QColor &start, std::function<void(const QColor &)> onColorChanged,
                       QWidget *parent = nullptr);

    // Shows the dialog over the application (the router's dialog layer),
    // beside the swatch that swatch() names: asked again whenever the page
    // moves, since a row rebuilt on every change makes a new swatch.
    static ControlColorDialog *open(const QColor &start, std::function<void(const QColor &)> onColorChanged,
                                    std::function<QWidget *()> swatch);

    ColorPickerPanel *picker() const { return m_picker; }
    QWidget *panel() const { return m_panel; }
    // The dialog's current colour, "#" and six lower-case hex digits.
    const QString &dialogData() const { return m_dialogData; }
    // The pointer at the swatch, in the dialog's coordinates (apex last).
    QPolygonF pointer() const;
    void close();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void placePanel();

    QWidget *m_panel;
    ColorPickerPanel *m_picker;
    // The swatch's place on the screen where it was last seen (kept while a
    // rebuild replaces it); null: no swatch, the panel centred.
    QRect m_anchor;
    AnchorFollower *m_follower = nullptr;
    CustomPointedPopup2::Side m_side = CustomPointedPopup2::Side::Below;
    QString m_dialogData;
    std::function<void(const QColor &)> m_onColorChanged;
};

} // namespace brenlow
