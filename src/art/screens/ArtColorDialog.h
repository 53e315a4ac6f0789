#pragma once

#include "art/PaintColor.h"

#include <QWidget>

namespace brenlow {

class ArtController;
class ColorPickerPanel;

// The custom-colour dialog of the art palette, over the whole page: a colour
// area with its hue strip and red, green and blue sliders on the palette entry
// that was active when it opened. Every change is written to that entry at once
// (it stays active); a press outside the panel closes the dialog and keeps the
// last colour. There is no cancel. Cells already drawn keep their colours.
class ArtColorDialog : public QWidget {
    Q_OBJECT
public:
    ArtColorDialog(ArtController &art, QWidget *page);

    ColorPickerPanel *picker() const { return m_picker; }
    QWidget *panel() const { return m_panel; }
    // The entry the dialog edits.
    const PaintColor &entry() const { return m_entry; }
    // What a change of the picker does: the entry takes the colour as text.
    void pick(const QColor &colour);
    // Closes the dialog, as a click outside its panel or Escape does.
    void dismiss();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    ArtController &m_art;
    PaintColor m_entry;
    QWidget *m_panel;
    ColorPickerPanel *m_picker;
};

} // namespace brenlow
