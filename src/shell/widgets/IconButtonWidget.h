#pragma once

#include "FocusRing.h"
#include "Glyph.h"

#include <QAbstractButton>
#include <QColor>

#include <functional>
#include <optional>

namespace brenlow {

struct IconButtonOptions {
    QColor borderColor = Qt::transparent;
    double borderWidth = 1;
    // Every member has an initialiser, so callers name only what they set.
    std::optional<Glyph> icon = {};
    std::optional<double> iconHeight = {};
    double iconScale = 1;
    std::optional<double> iconWidth = {};
    QString imgPath = {};
    double textFontSize = 18;
    QString tooltip = {};
    // When set, the tooltip is this key's text and follows each language change.
    QString tooltipKey = {};
    QString txt = {};
    // txt is a direction glyph ("‹", "›"): under right to left it shows its
    // mirror image, pointing the other way.
    bool txtIsDirectionGlyph = false;
    // The SVG image is a direction glyph (a comparison sign): under right to
    // left it shows its mirror image. The Back and Chevron glyphs always are.
    bool imgIsDirectionGlyph = false;
    // An SVG image drawn in the button's icon colour instead of its own
    // colours (a dark asset shown light on a dark button).
    bool tintSvg = false;
};

// A page header's image button: a 34 × 34 asset, scaled, with the translated
// tooltip of `tooltipKey` (none for an empty key).
IconButtonOptions headerIconOptions(const QString &path, const QString &tooltipKey, double scale = 1);
// A page header's Home button: the home asset as above, drawn in the button's
// icon colour.
IconButtonOptions headerHomeOptions(const QString &tooltipKey);

// The square and round tool button of every screen: a glyph, an image asset or
// a short text on a filled circle (a rounded rectangle for text). Without an
// action it is disabled: grey fill, 60 % opacity.
class IconButtonWidget : public QAbstractButton {
    Q_OBJECT
public:
    using Options = IconButtonOptions;

    IconButtonWidget(QColor backgroundColor, QColor iconColor, std::function<void()> onPressed, double size,
                     Options options = {}, QWidget *parent = nullptr);

    // Tooltip, text, image file name up to its first ".", glyph description,
    // "Button": the first that is not empty after trimming.
    static QString semanticsLabel(const Options &options);

    // Busy: what its press began is under way (a start awaited). It looks
    // disabled and a press does nothing, yet it keeps the keyboard, so that
    // the focus passes on to the control that takes its place.
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }

    QColor fillColor() const;
    qreal drawOpacity() const { return isEnabled() && !m_busy ? 1.0 : 0.6; }
    bool isRoundedRectangle() const { return !m_options.txt.isEmpty(); }
    // Radius of the rounded rectangle: size − 30.
    double cornerRadius() const { return m_size - 30; }
    QSize sizeHint() const override;

    // Whether the button draws a direction glyph (turned right to left).
    bool drawsDirectionGlyph() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QColor m_background;
    QColor m_iconColor;
    std::function<void()> m_onPressed;
    double m_size;
    Options m_options;
    bool m_busy = false;
};

} // namespace brenlow
