#pragma once

#include "shell/Page.h"

#include <QColor>
#include <QString>

#include <functional>
#include <vector>

class QHBoxLayout;

namespace brenlow {

class HeaderUsbBluetooth;
class LottieButton;

// The round back button of a section page: a filled circle with a white
// chevron nudged along the reading direction. Takes no keyboard focus.
class LandingBackButton : public QWidget {
    Q_OBJECT
public:
    LandingBackButton(QString color, std::function<void()> action, QWidget *parent = nullptr);
    const QString &color() const { return m_color; }
    double radius() const;
    // The chevron's nudge: 0.05 × radius, to the right, or the left under
    // right-to-left.
    static QPointF arrowOffset(double radius, Qt::LayoutDirection direction);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QString m_color;
    std::function<void()> m_action;
};

// Back button radius for a screen width (less the system padding):
// width × 0.1 − 50, at least 20.
double landingBackButtonRadius(double screenWidth);
double getLandingViewBackButtonRadius(QWidget *context);

struct LandingTile {
    QString label;
    QString route;
};

// The landing page ("/") and the three section pages: the header in its
// landing style over a warm panel with one row of tiles (and, on a section
// page, its back button first).
class LandingView : public Page {
    Q_OBJECT
public:
    // The landing page's three tiles.
    LandingView(QWidget *parent = nullptr);
    // A section page; backColor is its back button's colour.
    LandingView(QString route, std::vector<LandingTile> tiles, QString backColor, QWidget *parent = nullptr);

    static LandingView *scienceNavigationView();
    static LandingView *engineeringNavigationView();
    static LandingView *artNavigationView();

    bool isSection() const { return !m_backColor.isEmpty(); }
    double tileMargin() const { return isSection() ? 40 : 60; }
    // The tile size of the rule, no larger than the row gives.
    QSizeF tileSize() const;
    const std::vector<LottieButton *> &tiles() const { return m_tiles; }
    LandingBackButton *backButton() const { return m_back; }
    HeaderUsbBluetooth *header() const { return m_header; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void build();
    void relayout();
    void openTile(const QString &route);

    QString m_route;
    std::vector<LandingTile> m_tileSpecs;
    QString m_backColor;
    HeaderUsbBluetooth *m_header = nullptr;
    QWidget *m_panel = nullptr;
    QHBoxLayout *m_row = nullptr;
    LandingBackButton *m_back = nullptr;
    std::vector<LottieButton *> m_tiles;
};

} // namespace brenlow
