#pragma once

#include <QList>
#include <QWidget>

namespace brenlow {

class ArtController;
class ColorButton;

// The eleven palette colours in two columns (six, then five and the custom-colour
// button), 20 apart. A press makes a colour the active one; the custom-colour
// button asks for the colour dialog.
class ArtPalette : public QWidget {
    Q_OBJECT
public:
    static constexpr int kColumnGap = 20;

    explicit ArtPalette(ArtController &art, QWidget *parent = nullptr);

    // The gap between two buttons of a column for a screen height H:
    // (0.83 H − 230) × 0.05 above 800, else × 0.02.
    static double rowsColorsSpace(double screenHeight);

    // Follows the palette entries and the screen size.
    void refresh();
    const QList<ColorButton *> &colorButtons() const { return m_colours; }
    ColorButton *customButton() const { return m_custom; }

    QSize sizeHint() const override;

signals:
    void customColorRequested();

private:
    void place();

    ArtController &m_art;
    QList<ColorButton *> m_colours;
    ColorButton *m_custom = nullptr;
};

} // namespace brenlow
