#pragma once

#include <QMargins>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <optional>
#include <vector>

namespace brenlow {

// Screen metrics read through one widget (the screen's context).
class AppScreenUtils {
public:
    explicit AppScreenUtils(QWidget *context) : m_context(context) {}

    // Logical pixels of the context's screen, less the system's reserved areas.
    double screenWidth() const;
    double screenHeight() const;

    // Screens state sizes as pairs for two kinds of device; on the desktop the
    // second value of the pair is the one in force. The named alternatives are ignored.
    static double sizeByDevice(double first, double second, std::optional<double> ipad = {},
                               std::optional<double> mac = {})
    {
        (void)first;
        (void)ipad;
        (void)mac;
        return second;
    }

private:
    QPointer<QWidget> m_context;
};

// The soft shadow under a dialog's white panel; marks the panel as a box whose
// edges messages keep clear of (MessageBar::kPanelProperty).
void addPanelShadow(QWidget *panel);
// Marks a dialog's title as a text that messages and notices keep clear of
// (MessageBar::kPanelTitleProperty).
void markPanelTitle(QWidget *title);

namespace Helpers {
// Never a tablet on the desktop.
inline bool isTablet() { return false; }
} // namespace Helpers

// A grid of a fixed number of columns whose tiles all have the same height.
struct SliverGridDelegateWithFixedCrossAxisCountAndFixedHeight {
    int crossAxisCount = 1;
    double mainAxisSpacing = 0;
    double crossAxisSpacing = 0;
    double height = 0;

    double tileWidth(double crossAxisExtent) const
    {
        return (crossAxisExtent - (crossAxisCount - 1) * crossAxisSpacing) / crossAxisCount;
    }
    // The rectangle of tile `index` in a grid `crossAxisExtent` wide; columns run
    // from the right when `reverseCrossAxis` (right-to-left layouts).
    QRectF tileRect(int index, double crossAxisExtent, bool reverseCrossAxis = false) const;
};

} // namespace brenlow
