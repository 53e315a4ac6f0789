#pragma once

#include "art/PaintColor.h"
#include "shell/widgets/FocusRing.h"

#include <QAbstractButton>
#include <QColor>

#include <functional>
#include <optional>

namespace brenlow {

// The round button of the art screen's palette and tool column: a circle of a
// palette colour (or of an icon's background), a black ring on the active
// colour (4 wide), on every palette button (2 wide) and on the active tool (2
// wide), and an optional image inside.
class ColorButton : public QAbstractButton {
    Q_OBJECT
public:
    struct Options {
        bool isPalette = false;
        std::optional<PaintColor> paintColor;
        QString actionName;
        bool actionActive = false;
        QString imgPath;
        // An icon button is filled with iconBackgroundColor ("#000000" when unset).
        bool icon = false;
        QString iconBackgroundColor;
        std::optional<double> iconRotate;
        double iconScale = 0.7;
        QString tooltip;
        // An invalid colour keeps the image's own colours.
        QColor imageTint;
    };
    using OnSelect = std::function<void(const std::optional<PaintColor> &, const QString &actionName)>;

    ColorButton(Options options, OnSelect onSelect, QWidget *parent = nullptr);

    // The side for a screen of W × H logical pixels: the smaller of 0.095 W and
    // (0.83 H − 230) / 6 − 5, less 20, at least 50.
    static double side(double screenWidth, double screenHeight);
    void setSide(double side);
    double buttonSide() const { return m_side; }

    const Options &options() const { return m_options; }
    void setOptions(Options options);
    QColor fillColor() const;
    // Black and 4 wide on the active palette colour; black and 2 wide on the other
    // palette buttons and the active tool; none (width 0) otherwise.
    double ringWidth() const;
    // The tooltip, else the action name, else the translated "color".
    static QString accessibleLabel(const Options &options);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Options m_options;
    OnSelect m_onSelect;
    double m_side = 50;
};

} // namespace brenlow
