/*
 * Builds the sensing page: a toolbar band, a header at its right end and one display below them,
 * showing bars, gauges or pictographs. The toolbar's menu writes the chosen kind to
 * SensingController, whose change signal makes the page request a rebuild; connection and sensor
 * data changes take the same route. rebuild() shows a spinner while the device has no sensor data;
 * otherwise it refreshes the toolbar, has switchFunction() create or reuse the display and restart
 * the poll, then lays everything out. The poll belongs to the shared controller, not to the page,
 * so hiding or destroying the page has to stop it.
 */
#include "SensingPage.h"

#include "BarChartScreen.h"
#include "GaugesScreen.h"
#include "PictographScreen.h"
#include "SensingScreenParts.h"

#include "core/Registry.h"
#include "device/DeviceController.h"
#include "sensing/SensingController.h"
#include "settings/AppDirection.h"
#include "settings/LandingController.h"
#include "settings/LanguageHelpers.h"
#include "settings/Translations.h"
#include "shell/Router.h"
#include "shell/header/HeaderUsbBluetooth.h"
#include "shell/widgets/CustomPointedPopup2.h"
#include "shell/widgets/FocusRing.h"
#include "shell/widgets/Glyph.h"
#include "shell/widgets/IconButtonWidget.h"

#include <QHideEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace brenlow {

namespace {

const QColor kPill(QStringLiteral("#569FA8"));

// Empty when no LandingController is registered; the width lookups below then fall through to
// their default values.
QString currentLanguage()
{
    auto *landing = Registry::find<LandingController>();
    return landing ? landing->language() : QString();
}

} // namespace

// ---- SensingDisplayButton ----

SensingDisplayButton::SensingDisplayButton(QWidget *parent) : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("SensingDisplayButton"));
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(50);
    // The width follows the name of the kind in the language in force.
    if (auto *landing = Registry::find<LandingController>())
        connect(landing, &LandingController::languageChanged, this, [this] {
            if (!m_kind.isEmpty())
                setKind(m_kind);
        });
}

// Takes the untranslated key, such as "Bars", and translates it at each use. There is no early
// return for an unchanged kind, because the language handler passes the stored kind again to renew
// the accessible name and the width.
void SensingDisplayButton::setKind(const QString &kind)
{
    m_kind = kind;
    setAccessibleName(translate(kind));
    updateGeometry();
    setFixedWidth(sizeHint().width());
    update();
}

// Adds up what paintEvent() draws from left to right: margin 6, circle 38, gap 12, name, gap 8,
// arrow 24, margin 12. A name 60 wide gives 160. The font must stay the same as the one in
// paintEvent(), or the measured name won't fit the drawn one.
QSize SensingDisplayButton::sizeHint() const
{
    QFont f = font();
    f.setPixelSize(17);
    f.setWeight(QFont::DemiBold);
    const double text = QFontMetricsF(f).horizontalAdvance(translate(m_kind));
    return QSize(int(6 + 38 + 12 + text + 8 + 24 + 12), 50);
}

void SensingDisplayButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(Qt::NoPen);
    p.setBrush(isDown() ? kPill.darker(115) : kPill);
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    const QRectF circle(6, (height() - 38) / 2.0, 38, 38);
    p.setBrush(Qt::white);
    p.drawEllipse(circle);
    const QPixmap icon = renderSvg(SensingToolbar::kindIcon(m_kind), QSizeF(30, 30), QColor(), devicePixelRatioF());
    p.drawPixmap(QRectF(circle.center() - QPointF(15, 15), QSizeF(30, 30)), icon, icon.rect());
    QFont f = font();
    f.setPixelSize(17);
    f.setWeight(QFont::DemiBold);
    p.setFont(f);
    p.setPen(Qt::white);
    // The circle ends at 6 + 38 = 44, so the name starts at 56. The 36 taken off at the right is
    // the arrow and its margin; at a width of 160 the name gets 68, its own 60 plus the gap of 8.
    const double textLeft = circle.right() + 12;
    p.drawText(QRectF(textLeft, 0, width() - textLeft - 36, height()), Qt::AlignVCenter | Qt::AlignLeft,
               translate(m_kind));
    const QPixmap arrow = renderSvg(glyphAssetPath(Glyph::DropDownArrow), QSizeF(24, 24), Qt::white, devicePixelRatioF());
    p.drawPixmap(QRectF(width() - 12 - 24, (height() - 24) / 2.0, 24, 24), arrow, arrow.rect());
    if (FocusRing::keyboardFocusOn(this))
        FocusRing::paint(p, r, r.height() / 2);
}

// ---- SensingToolbar ----

SensingToolbar::SensingToolbar(double height, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SensingToolbar"));
    setFixedHeight(int(height));
    setLayoutDirection(AppDirection::physicalLtr());
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(35, 0, 0, 0);
    row->setSpacing(0);
    m_home = new IconButtonWidget(
        QColor(QStringLiteral("#CDE1E2")), Qt::black,
        [this] {
            if (auto *router = Registry::find<Router>())
                router->handleEscape();
        },
        50,
        {.iconHeight = 30, .iconWidth = 30, .imgPath = QStringLiteral("assets/svg/General/home.svg"),
         .tooltip = translate(QStringLiteral("Home"))},
        this);
    m_home->setObjectName(QStringLiteral("SensingHomeButton"));
    row->addWidget(m_home, 0, Qt::AlignVCenter);
    row->addSpacing(20);
    m_display = new SensingDisplayButton(this);
    connect(m_display, &QAbstractButton::clicked, this, [this] { getCustomDisplayPopup(); });
    row->addWidget(m_display, 0, Qt::AlignVCenter);
    // The stretch takes up the spare width, which keeps Home and the display button at the left,
    // away from the header that SensingPage lays over the right end of the band.
    row->addStretch(1);
    refresh();
}

// The popup is dismissed here, while the members still exist, because its onDismiss callback reads
// m_popup through the toolbar.
SensingToolbar::~SensingToolbar()
{
    if (m_popup)
        m_popup->dismiss();
}

void SensingToolbar::refresh() { m_display->setKind(SensingController::to().activeDisplay()); }

// Uses the same language groups as menuWidth(), so a language that needs more room has to be added
// to both: "ro" gives 110 here and 240 there.
double SensingToolbar::popupAdditionalWidth(const QString &language)
{
    if (language == QLatin1String("ro"))
        return 110;
    if (language == QLatin1String("el") || language == QLatin1String("ar"))
        return 62;
    return 50;
}

double SensingToolbar::menuWidth(const QString &language)
{
    if (language == QLatin1String("ro"))
        return 240;
    if (language == QLatin1String("el") || language == QLatin1String("ar"))
        return 195;
    return 170;
}

// A kind other than the two tested gets the gauges icon, matching switchFunction(), which falls
// back to GaugesScreen.
QString SensingToolbar::kindIcon(const QString &kind)
{
    if (kind == QLatin1String("Bars"))
        return QStringLiteral("assets/svg/Sensing/selected/bars.svg");
    if (kind == QLatin1String("Pictographs"))
        return QStringLiteral("assets/svg/Sensing/selected/pictographs.svg");
    return QStringLiteral("assets/svg/Sensing/selected/gauges.svg");
}

void SensingToolbar::getCustomDisplayPopup()
{
    // onDismiss looks m_popup up when it runs, not when it is set, so an old popup has to be
    // dismissed before the field takes the new one.
    if (m_popup)
        m_popup->dismiss();
    const QString language = currentLanguage();
    PointedPopupOptions options;
    // Beside the button, pointing at it, in the card's white, as the bar chart's
    // and the pictographs' menus are: the button and Home stay in sight.
    options.besideAnchor = true;
    QPointer<SensingToolbar> self(this);
    options.onDismiss = [self] {
        if (self && self->m_popup)
            self->m_popup->deleteLater();
    };
    m_popup = new CustomPointedPopup2(Qt::white, kPopupOffset, kPopupColumns, kPopupHeight,
                                      popupAdditionalWidth(language), kPopupElevation, options, this);
    auto *menu = new SensingPopupCard(QStringLiteral("SensingDisplayMenu"), menuWidth(language), 10, 10);
    // The bar stays left to right; its menu reads in the language's direction,
    // as the data-logging one does (icons and names at the start edge).
    menu->setLayoutDirection(Helpers::getTextDirection());
    const QString current = SensingController::to().activeDisplay();
    for (const char *kind : {"Bars", "Gauges", "Pictographs"}) {
        const QString k = QString::fromLatin1(kind);
        // The kind's icon, a gap of 20 and its name.
        const SensingPopupEntry::Look look{30, 20, 38, k == current ? kCurrentEntry : QColor(Qt::black)};
        auto *entry = new SensingPopupEntry(kindIcon(k), translate(k), look, menu);
        entry->setObjectName(QStringLiteral("DisplayMenu") + k);
        connect(entry, &QPushButton::clicked, this, [self, k] {
            // Storing the kind notifies the page before the popup is dismissed. self is a QPointer
            // and is tested after that call, so a toolbar destroyed in the meantime is not
            // touched.
            SensingController::to().setActiveDisplay(k);
            if (self && self->m_popup)
                self->m_popup->dismiss();
        });
        menu->layout()->addWidget(entry);
    }
    m_menu = menu;
    m_popup->show(menu, m_display);
}

QList<QAbstractButton *> SensingToolbar::menuEntries() const
{
    if (!m_menu)
        return {};
    return m_menu->findChildren<QAbstractButton *>();
}

// ---- SensingLoadingIndicator ----

SensingLoadingIndicator::SensingLoadingIndicator(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SensingLoading"));
    setFixedSize(80, 80);
    m_turn.setStartValue(0.0);
    m_turn.setEndValue(360.0);
    m_turn.setDuration(3000);
    m_turn.setLoopCount(-1);
    connect(&m_turn, &QVariantAnimation::valueChanged, this, [this] { update(); });
    m_turn.start();
}

void SensingLoadingIndicator::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(width() / 2.0, height() / 2.0);
    p.rotate(m_turn.currentValue().toDouble());
    for (int i = 0; i < 12; ++i) {
        QColor c(QStringLiteral("#569FA8"));
        // Opacity climbs from 0.15 for the first stroke to 1.0 for the twelfth; i = 5 gives about
        // 0.54. Strokes are laid clockwise, 30 degrees apart, and the whole turns clockwise, so
        // the brightest leads and the faint ones trail.
        c.setAlphaF(0.15 + 0.85 * i / 11.0);
        p.setPen(QPen(c, 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(0, -18), QPointF(0, -34));
        p.rotate(30);
    }
}

// ---- SensingPage ----

SensingPage::SensingPage(QWidget *parent) : Page(parent)
{
    setObjectName(QStringLiteral("SensingPage"));
    auto &sensing = SensingController::to();
    sensing.initData();
    SensingView::setDefault();
    sensing.initItemsOrder();
    sensing.startTimer(1);

    m_toolbar = new SensingToolbar(kBandHeight, this);
    m_header = new HeaderUsbBluetooth(kBandHeight, 0, this);
    m_loading = new SensingLoadingIndicator(this);

    auto &device = DeviceController::to();
    connect(&device, &DeviceController::connectionChanged, this, [this] { m_rebuild.request(); });
    connect(&device, &DeviceController::sensorsDataChanged, this, [this] { m_rebuild.request(); });
    // The poll's own restarts notify too; only a new display kind rebuilds.
    connect(&sensing, &SensingController::changed, this, [this] {
        if (SensingController::to().activeDisplay() != m_displayKind)
            m_rebuild.request();
    });
    connect(&sensing, &SensingController::dataChanged, this, [this] {
        if (SensingController::to().activeDisplay() == QLatin1String("Bars"))
            m_rebuild.request();
    });
    // Runs once directly, since the signals connected above report later changes only; it needs
    // the toolbar, header and spinner to exist already.
    rebuild();
}

// Spontaneous hides come from the window system, as when the window is minimised, and leave the
// page running. Any other hide sets m_closed, after which rebuild() returns at once, so a request
// still pending can't restart the poll stopped here.
void SensingPage::hideEvent(QHideEvent *event)
{
    if (event->spontaneous())
        return;
    m_closed = true;
    SensingController::to().stopTimer();
}

// Covers a page destroyed without such a hide. The lookup may give null, so the page can outlive
// the controller's registration.
SensingPage::~SensingPage()
{
    if (auto *sensing = Registry::find<SensingController>())
        sensing->stopTimer();
}

QWidget *SensingPage::switchFunction()
{
    auto &sensing = SensingController::to();
    const QString kind = sensing.activeDisplay();
    // The display is kept while the kind stays the same, so a rebuild caused by new data doesn't
    // recreate it. m_displayKind is updated before the poll restarts below: the restart's own
    // notifications then find equal kinds and don't request another rebuild.
    if (!m_displayPage || kind != m_displayKind) {
        delete m_displayPage;
        m_displayKind = kind;
        if (kind == QLatin1String("Pictographs"))
            m_displayPage = new PictographScreen(this);
        else if (kind == QLatin1String("Bars"))
            m_displayPage = new BarChartScreen(this);
        else
            m_displayPage = new GaugesScreen(this);
    }
    // Every build restarts the poll for the page shown.
    sensing.stopTimer();
    if (kind == QLatin1String("Bars"))
        sensing.setBarChartSpeed(sensing.data().barChart.speed);
    else
        sensing.startTimer(1);
    return m_displayPage;
}

void SensingPage::rebuild()
{
    if (m_closed)
        return;
    ++m_rebuilds;
    const bool loading = DeviceController::to().sensorsData().isEmpty();
    m_loading->setVisible(loading);
    m_toolbar->setVisible(!loading);
    m_header->setVisible(!loading);
    if (loading) {
        // The pointer and the kind are cleared together, so the next rebuild with sensors creates
        // a new display and place() skips the missing one.
        delete m_displayPage;
        m_displayPage = nullptr;
        m_displayKind.clear();
        place();
        return;
    }
    m_toolbar->refresh();
    QWidget *page = switchFunction();
    // A child created after its parent is already visible stays hidden until shown explicitly.
    page->show();
    place();
}

void SensingPage::resizeEvent(QResizeEvent *) { place(); }

// The toolbar spans the full width and the header covers its last 300 pixels: on a page 1000 wide
// it starts at 700. The header is created after the toolbar, so it is stacked above it. The
// display gets the height left under the band, held at 0 when the page is shorter than the band.
void SensingPage::place()
{
    m_loading->move((width() - m_loading->width()) / 2, (height() - m_loading->height()) / 2);
    m_toolbar->setGeometry(0, 0, width(), int(kBandHeight));
    const int headerWidth = 300;
    m_header->setGeometry(width() - headerWidth, 0, headerWidth, int(kBandHeight));
    if (m_displayPage)
        m_displayPage->setGeometry(0, int(kBandHeight), width(), std::max(0, height() - int(kBandHeight)));
}

} // namespace brenlow
