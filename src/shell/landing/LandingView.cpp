/*
 * Builds the landing page and the section pages as a header over a panel with one row of tiles,
 * led by a round back button when a back colour was given. The constructor stores the route, tile
 * specs and colour, and build() makes the widgets from them once. From then on relayout() resizes
 * them by the figures of tileSize(), at the end of build() and on each resize. A tile press goes
 * through openTile() to the Router, whose stackChanged tells the tiles whether the page is
 * covered.
 */
#include "LandingView.h"

#include "shell/Router.h"
#include "shell/header/HeaderUsbBluetooth.h"
#include "shell/widgets/LottieButton.h"
#include "shell/widgets/ScreenUtils.h"

#include "core/Navigation.h"
#include "core/Registry.h"
#include "settings/AppDirection.h"
#include "settings/LandingController.h"
#include "settings/LanguageHelpers.h"
#include "settings/Translations.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace brenlow {

// A width of 1200 gives 120 - 50 = 70. From 700 down the floor of 20 holds; below 500 the bare
// rule would turn negative.
double landingBackButtonRadius(double screenWidth) { return std::max(screenWidth * 0.1 - 50, 20.0); }

double getLandingViewBackButtonRadius(QWidget *context)
{
    return landingBackButtonRadius(AppScreenUtils(context).screenWidth());
}

LandingBackButton::LandingBackButton(QString color, std::function<void()> action, QWidget *parent)
    : QWidget(parent), m_color(std::move(color)), m_action(std::move(action))
{
    setObjectName(QStringLiteral("LandingBackButton"));
    setAccessibleName(translate(QStringLiteral("Back")));
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
}

double LandingBackButton::radius() const { return getLandingViewBackButtonRadius(const_cast<LandingBackButton *>(this)); }

QPointF LandingBackButton::arrowOffset(double radius, Qt::LayoutDirection direction)
{
    return AppDirection::offset(direction, 0.05 * radius, 0);
}

void LandingBackButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // relayout() cuts the button's side to whole pixels, so a radius of 70.3 gets a widget 140
    // wide; the smallest of the three keeps the circle at 70, inside it.
    const double r = std::min({radius(), width() / 2.0, height() / 2.0});
    const QPointF c = QRectF(rect()).center();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(m_color));
    p.drawEllipse(c, r, r);
    // A chevron pointing back (to the start side).
    const double s = 0.5 * r;
    const QPointF centre = c + arrowOffset(r, layoutDirection());
    // With r = 70, s is 35: the tip lies 8.75 to one side of the nudged centre, the ends 8.75 to
    // the other. dir swaps the sides, so the tip points left, or right under right-to-left.
    const double dir = AppDirection::isRtl(layoutDirection()) ? -1 : 1;
    QPainterPath chevron;
    chevron.moveTo(centre + QPointF(dir * s * 0.25, -s / 2));
    chevron.lineTo(centre + QPointF(-dir * s * 0.25, 0));
    chevron.lineTo(centre + QPointF(dir * s * 0.25, s / 2));
    p.setPen(QPen(Qt::white, std::max(3.0, s * 0.14), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(chevron);
}

// Tests the painted circle, not the widget's square: with r = 70, a release 60 right of and 60
// below the centre gives 7200 against 4900 and does nothing.
void LandingBackButton::mouseReleaseEvent(QMouseEvent *event)
{
    const double r = std::min({radius(), width() / 2.0, height() / 2.0});
    const QPointF d = event->position() - QRectF(rect()).center();
    if (event->button() == Qt::LeftButton && d.x() * d.x() + d.y() * d.y() <= r * r && m_action)
        m_action();
}

// The empty back colour is what makes this the landing page: isSection() looks at nothing else.
LandingView::LandingView(QWidget *parent)
    : LandingView(QStringLiteral("/"),
                  {{"SCIENCE", "/ScienceNavigationView"},
                   {"ENGINEERING", "/EngineeringNavigationView"},
                   {"ART", "/ArtNavigationView"}},
                  QString(), parent)
{
}

LandingView::LandingView(QString route, std::vector<LandingTile> tiles, QString backColor, QWidget *parent)
    : Page(parent), m_route(std::move(route)), m_tileSpecs(std::move(tiles)), m_backColor(std::move(backColor))
{
    setObjectName(m_route == QLatin1String("/") ? QStringLiteral("LandingView")
                                                : m_route.mid(1));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(QStringLiteral("#fff9f3")));
    setPalette(pal);
    build();
    // The tiles stand still while another page covers this one.
    if (auto *router = Registry::find<Router>())
        connect(router, &Router::stackChanged, this, [this, router] {
            // Every page fills the root view; a dialog leaves this one in view.
            const bool covered = router->currentRoute() != m_route;
            for (auto *tile : m_tiles)
                tile->setCovered(covered);
        });
    if (auto *landing = Registry::find<LandingController>())
        connect(landing, &LandingController::languageChanged, this, [this] {
            // The row's parent is m_panel, so the tiles change sides with the language while the
            // header is left alone. The back button inherits this direction and reads it at each
            // paint.
            m_row->parentWidget()->setLayoutDirection(Helpers::getTextDirection());
            update();
        });
}

// The page comes without a parent, so the caller has to give it one or delete it.
LandingView *LandingView::scienceNavigationView()
{
    return new LandingView(QStringLiteral("/ScienceNavigationView"),
                           {{"SENSING", "/Sensing"}, {"DATALOGGING", "/DataLoggingView"}}, QStringLiteral("#D679B3"));
}

LandingView *LandingView::engineeringNavigationView()
{
    return new LandingView(QStringLiteral("/EngineeringNavigationView"),
                           {{"CONTROL", "/Control"}, {"CODING", "/CodingView"}}, QStringLiteral("#569FA8"));
}

LandingView *LandingView::artNavigationView()
{
    return new LandingView(QStringLiteral("/ArtNavigationView"), {{"ANIMATOR", "/Art"}, {"COMPOSER", "/ComposerView"}},
                           QStringLiteral("#D679B3"));
}

void LandingView::build()
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_header = new HeaderUsbBluetooth(0, 35, this);
    column->addWidget(m_header);
    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("LandingPanel"));
    m_panel->setLayoutDirection(Helpers::getTextDirection());
    column->addWidget(m_panel, 1);
    m_row = new QHBoxLayout(m_panel);
    m_row->setContentsMargins(30, 0, 30, 70);
    m_row->setSpacing(0);
    const QSizeF size = tileSize();
    if (isSection()) {
        m_back = new LandingBackButton(m_backColor, [] {
            // The navigation-back step: an open notice closes first.
            if (auto *router = Registry::find<Router>())
                router->handleEscape();
        }, m_panel);
        // tileSize() subtracts both 40s, the button and the 40 between tiles, so a change here
        // needs the same change there.
        m_row->addSpacing(40);
        m_row->addWidget(m_back, 0, Qt::AlignVCenter);
        m_row->addSpacing(40);
        m_row->addStretch(1);
    } else {
        m_row->addStretch(1);
    }
    // Three landing tiles get four equal stretches around them. Section tiles stay 40 apart, and
    // the stretches at both ends centre them in the room beside the back button.
    for (std::size_t i = 0; i < m_tileSpecs.size(); ++i) {
        const LandingTile spec = m_tileSpecs[i];
        auto *tile = new LottieButton(QStringLiteral("assets/lottie/%1.json").arg(spec.label), spec.label, size,
                                      [this, route = spec.route] { openTile(route); }, m_panel);
        m_tiles.push_back(tile);
        if (i > 0) {
            if (isSection())
                m_row->addSpacing(40);
            else
                m_row->addStretch(1);
        }
        m_row->addWidget(tile, 0, Qt::AlignVCenter);
    }
    m_row->addStretch(1);
    relayout();
}

QSizeF LandingView::tileSize() const
{
    QSizeF size = LottieButton::lottieButtonSizeHelper(const_cast<LandingView *>(this), tileMargin());
    if (!m_panel || m_panel->height() <= 0)
        return size;
    // The rule's size, but never more than the row gives.
    const double rowHeight = m_panel->height() - 70;
    double rowWidth = m_panel->width() - 60;
    if (isSection())
        rowWidth -= 40 + 40 + 2 * (m_back ? m_back->radius() : 0) + 40 * (double(m_tileSpecs.size()) - 1);
    // A panel 1200 wide leaves 1140. Three landing tiles may take 1140 / 3 - 20 = 360 each; two
    // section tiles beside a button of radius 70 may take (1140 - 80 - 140 - 40) / 2 = 440.
    const double perTile = rowWidth / std::max<std::size_t>(1, m_tileSpecs.size()) - (isSection() ? 0 : 20);
    // The floor of 50 is applied last and wins over the row, so in a very small panel a tile can
    // exceed its share.
    size.setHeight(std::max(50.0, std::min(size.height(), rowHeight)));
    size.setWidth(std::max(50.0, std::min(size.width(), perTile)));
    return size;
}

void LandingView::relayout()
{
    if (m_back) {
        const double r = m_back->radius();
        m_back->setFixedSize(int(2 * r), int(2 * r));
    }
    const QSizeF size = tileSize();
    for (auto *tile : m_tiles)
        tile->setTileSize(size);
}

void LandingView::resizeEvent(QResizeEvent *event)
{
    Page::resizeEvent(event);
    relayout();
}

// The check of the current route keeps a second press from pushing a page that is already on top.
void LandingView::openTile(const QString &route)
{
    auto *router = Registry::find<Router>();
    if (!router || router->currentRoute() == route)
        return;
    router->push(route, [self = QPointer<LandingView>(this)] {
        if (self)
            self->update();
    });
}

} // namespace brenlow
