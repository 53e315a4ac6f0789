/*
 * Arranges eleven colour buttons and one custom-colour button in two columns of six. The buttons
 * are created once; refresh then refills them from the controller's list and place sizes them to
 * the window. A colour press goes back to the controller, while the custom button only emits a
 * signal.
 */
#include "ArtPalette.h"

#include "ArtGridPaint.h"
#include "ColorButton.h"

#include "art/ArtController.h"

#include <cmath>

namespace brenlow {

ArtPalette::ArtPalette(ArtController &art, QWidget *parent) : QWidget(parent), m_art(art)
{
    setObjectName(QStringLiteral("ArtPalette"));
    for (int i = 0; i < 11; ++i) {
        ColorButton::Options o;
        o.isPalette = true;
        auto *button = new ColorButton(o, [this](const std::optional<PaintColor> &entry, const QString &) {
            // A button without an entry does nothing; otherwise the id and colour are passed on
            // with the third field set to true, whatever the entry held.
            if (entry)
                m_art.setPaintColor(PaintColor{entry->id, entry->color, true});
        }, this);
        button->setObjectName(QStringLiteral("ArtPaletteColor%1").arg(i));
        m_colours.append(button);
    }
    ColorButton::Options custom;
    custom.isPalette = true;
    custom.icon = true;
    custom.imgPath = QStringLiteral("assets/svg/Art/add.svg");
    custom.iconScale = 0.6;
    custom.imageTint = Qt::white;
    m_custom = new ColorButton(custom, [this](const std::optional<PaintColor> &, const QString &) {
        emit customColorRequested();
    }, this);
    m_custom->setObjectName(QStringLiteral("ArtPaletteCustom"));
    connect(&art, &ArtController::changed, this, &ArtPalette::refresh);
    connect(&art, &ArtController::rebuild, this, [this](const QStringList &ids) {
        if (ids.contains(QStringLiteral("drawColors")))
            refresh();
    });
    refresh();
}

// The factor jumps above a height of 800: 760 gives about 8 px between rows, 1000 gives 30.
double ArtPalette::rowsColorsSpace(double h) { return (0.83 * h - 230) * (h > 800 ? 0.05 : 0.02); }

void ArtPalette::refresh()
{
    const QList<PaintColor> &entries = m_art.paintColors();
    for (int i = 0; i < m_colours.size(); ++i) {
        // Starting from the button's present options keeps its palette setting and changes just
        // the colour.
        ColorButton::Options o = m_colours[i]->options();
        o.paintColor = i < entries.size() ? std::optional<PaintColor>(entries[i]) : std::nullopt;
        m_colours[i]->setOptions(o);
        // Buttons beyond the list are hidden, and entries past the eleventh get no button.
        m_colours[i]->setVisible(i < entries.size());
    }
    place();
}

QSize ArtPalette::sizeHint() const
{
    const double side = ColorButton::side(artScreenWidth(this), artScreenHeight(this));
    const double gap = rowsColorsSpace(artScreenHeight(this));
    return {int(std::ceil(2 * side + kColumnGap)), int(std::ceil(6 * side + 5 * gap))};
}

void ArtPalette::place()
{
    const double side = ColorButton::side(artScreenWidth(this), artScreenHeight(this));
    const double gap = rowsColorsSpace(artScreenHeight(this));
    // Colours 6 to 10 and then the custom button, which therefore stays in the sixth row even when
    // colours above it are hidden.
    QList<ColorButton *> second = m_colours.mid(6);
    second.append(m_custom);
    for (int i = 0; i < 6 && i < m_colours.size(); ++i) {
        m_colours[i]->setSide(side);
        // Each position is rounded from the exact product, so rounding errors do not add up down
        // the column.
        m_colours[i]->move(0, int(std::round(i * (side + gap))));
    }
    for (int i = 0; i < second.size(); ++i) {
        second[i]->setSide(side);
        second[i]->move(int(std::round(side + kColumnGap)), int(std::round(i * (side + gap))));
    }
    // The hint depends on the window size, so the minimum is set anew and the layout is told.
    setMinimumSize(sizeHint());
    updateGeometry();
}

} // namespace brenlow
