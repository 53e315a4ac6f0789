#pragma once

#include "shell/Page.h"

#include <QColor>
#include <QString>

#include <functional>

namespace brenlow {

class ColorPickerPanel;

// The colour dialog of a Color row: no title and no buttons, a colour area of
// 300 with its hue strip over three 260 × 40 red, green and blue sliders. Every
// change goes to onColorChanged at once; a click outside the panel or Escape
// closes it.
class ControlColorDialog : public Page {
    Q_OBJECT
public:
    ControlColorDialog(const QColor &start, std::function<void(const QColor &)> onColorChanged,
                       QWidget *parent = nullptr);

    // Shows the dialog over the application (the router's dialog layer).
    static ControlColorDialog *open(const QColor &start, std::function<void(const QColor &)> onColorChanged,
                                    QWidget *context);

    ColorPickerPanel *picker() const { return m_picker; }
    QWidget *panel() const { return m_panel; }
    // The dialog's current colour, "#" and six lower-case hex digits.
    const QString &dialogData() const { return m_dialogData; }
    void close();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QWidget *m_panel;
    ColorPickerPanel *m_picker;
    QString m_dialogData;
    std::function<void(const QColor &)> m_onColorChanged;
};

} // namespace brenlow
