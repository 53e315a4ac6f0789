/*
 * Builds the Control page and keeps it in step with the rule held by ControlController. The
 * constructor makes the fixed parts, connects the signals and fills the rows once; after that,
 * changes in the rule, the device, the coding mode or the settings ask for rebuild(), which
 * matches row editors to rule rows and sets the buttons. The page's buttons change the controller
 * or start a command and do not touch the row editors themselves. Sizes come from layoutPage(),
 * run on resizes and at the end of a rebuild.
 */
#include "ControlPage.h"

#include "ControlFilesMenu.h"
#include "ControlRowParts.h"
#include "IfWidget.h"
#include "ThenWidget.h"

#include "coding/CodingController.h"
#include "control/ControlController.h"
#include "control/ControlFieldRules.h"
#include "control/ControlView.h"
#include "core/Registry.h"
#include "device/DeviceController.h"
#include "settings/LandingController.h"
#include "settings/Translations.h"
#include "shell/Router.h"
#include "shell/header/HeaderUsbBluetooth.h"
#include "shell/widgets/IconButtonWidget.h"
#include "shell/widgets/MessageBar.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace brenlow {

namespace {

constexpr int kHeaderHeight = 120;
constexpr int kFooterHeight = 120;
constexpr double kButtonSize = 60;

QScrollArea *rowScroller(QWidget *rows, QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setObjectName(QStringLiteral("ControlRowScroll"));
    // Not a stop of Tab: it would show no focus; it scrolls to the row control
    // that Tab reaches.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setStyleSheet(QStringLiteral("#ControlRowScroll { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    // setWidget() takes ownership of the rows and switches their background filling on, so
    // switching it off has to come afterwards.
    scroll->setWidget(rows);
    // The panel's colour shows through the rows.
    rows->setAutoFillBackground(false);
    return scroll;
}

} // namespace

// A window 1400 wide gives a page of 1372, one 1600 wide a page of 1440. The share drops just
// above 1480, so the page is narrower at 1481 (about 1333) than at 1480 (about 1450).
double ControlPage::pageWidth(double windowWidth) { return windowWidth * (windowWidth > 1480 ? 0.9 : 0.98); }

// The controller, not the page, says whether this is the first visit, since the route makes new
// pages while the controller is shared. Without its yes the lists stay as they are.
void ControlPage::firstVisit(ControlController &control)
{
    if (!control.takeFirstVisit())
        return;
    control.initAllowedChosenSensorList();
    control.initAllowedOutputChosenList();
    control.initOutputDisplayList();
    control.initOutputSoundList();
    control.initOutput5VOutputsList();
    control.initOutputContactList();
    control.initOutputServoList();
}

// m_control is a reference and cannot tell that the controller has gone, so m_controlAlive is kept
// beside it for rebuild() to ask first.
ControlPage::ControlPage(QWidget *parent)
    : Page(parent), m_control(ControlController::to()), m_controlAlive(&m_control)
{
    setObjectName(QStringLiteral("ControlPage"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#ControlPage { background: #fff9f3; }"));
    // Comes before the signals are connected, so filling the lists asks for no rebuild; the one at
    // the end of the constructor shows them.
    firstVisit(m_control);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("ControlPageScroll"));
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setStyleSheet(QStringLiteral("#ControlPageScroll { background: #fff9f3; }"));
    m_scroll->viewport()->setObjectName(QStringLiteral("ControlPageViewport"));
    m_scroll->viewport()->setStyleSheet(QStringLiteral("#ControlPageViewport { background: #fff9f3; }"));
    outer->addWidget(m_scroll);

    // The scroll area is not set to resize its widget, so the canvas has the size that
    // layoutPage() gives it.
    auto *canvas = new QWidget;
    canvas->setObjectName(QStringLiteral("ControlCanvas"));
    m_scroll->setWidget(canvas);
    canvas->setAutoFillBackground(false);
    m_scroll->viewport()->installEventFilter(this);
    m_content = new QWidget(canvas);
    m_content->setObjectName(QStringLiteral("ControlContent"));
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Header: Home and Files left to right in every language, the connection
    // header on the end side.
    m_headerRow = new QWidget(m_content);
    m_headerRow->setObjectName(QStringLiteral("ControlHeaderRow"));
    m_headerRow->setFixedHeight(kHeaderHeight);
    m_headerRow->setLayoutDirection(Qt::LeftToRight);
    auto *header = new QHBoxLayout(m_headerRow);
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(10);
    m_home = new IconButtonWidget(QColor(QStringLiteral("#565380")), Qt::white, [this] { goBack(); }, kButtonSize,
                                  headerHomeOptions(QString()), m_headerRow);
    m_home->setObjectName(QStringLiteral("ControlHome"));
    m_home->setToolTip(QString());
    m_home->setAccessibleName(translate(QStringLiteral("Home")));
    m_files = new IconButtonWidget(QColor(QStringLiteral("#D679B3")), Qt::white, [this] { openFilesMenu(); },
                                   kButtonSize,
                                   headerIconOptions(QStringLiteral("assets/svg/General/menu.svg"), QStringLiteral("Files")),
                                   m_headerRow);
    m_files->setObjectName(QStringLiteral("ControlFiles"));
    header->addWidget(m_home, 0, Qt::AlignVCenter);
    header->addWidget(m_files, 0, Qt::AlignVCenter);
    header->addStretch(1);
    m_header = new HeaderUsbBluetooth(80, 0, m_headerRow);
    header->addWidget(m_header, 0, Qt::AlignVCenter);
    column->addWidget(m_headerRow);

    // Rule area: the if panel on the start side, the then panel on the end side.
    m_ruleArea = new QWidget(m_content);
    m_ruleArea->setObjectName(QStringLiteral("ControlRuleArea"));
    auto *area = new QHBoxLayout(m_ruleArea);
    area->setContentsMargins(0, 0, 0, 0);
    area->setSpacing(0);
    m_ifPanel = makePanel(QStringLiteral("ControlIfPanel"), QStringLiteral("#FD9A9E"), QStringLiteral("If"), &m_ifRows,
                          &m_ifAdd, &ControlPage::addIf);
    m_thenPanel = makePanel(QStringLiteral("ControlThenPanel"), QStringLiteral("#D679B3"), QStringLiteral("Then"),
                            &m_thenRows, &m_thenAdd, &ControlPage::addThen);
    for (QWidget *panel : {m_ifPanel, m_thenPanel})
        panel->setProperty(ControlIconDropdown::kRulePanelProperty, true);
    auto *connector = new QWidget(m_ruleArea);
    connector->setObjectName(QStringLiteral("ControlConnector"));
    connector->setFixedSize(50, 14);
    connector->setAttribute(Qt::WA_StyledBackground);
    connector->setStyleSheet(QStringLiteral("#ControlConnector { background: #E7A900; }"));
    // Equal stretch shares out what the 50-pixel connector leaves, as far as the minimum widths
    // allow: in an area 1000 wide each panel gets 475.
    area->addWidget(m_ifPanel, 1);
    auto *connectorColumn = new QVBoxLayout;
    connectorColumn->setContentsMargins(0, 50, 0, 0);
    connectorColumn->addWidget(connector);
    connectorColumn->addStretch(1);
    area->addLayout(connectorColumn);
    area->addWidget(m_thenPanel, 1);
    column->addWidget(m_ruleArea);

    // Footer: Play and Stop, centred.
    auto *footer = new QWidget(m_content);
    footer->setObjectName(QStringLiteral("ControlFooter"));
    footer->setFixedHeight(kFooterHeight);
    auto *footerRow = new QHBoxLayout(footer);
    footerRow->setSpacing(10);
    footerRow->addStretch(1);
    m_play = new IconButtonWidget(QColor(QStringLiteral("#0a6d4e")), Qt::white, [this] { play(); }, kButtonSize,
                                  headerIconOptions(QStringLiteral("assets/svg/General/play.svg"), QStringLiteral("Play")),
                                  footer);
    m_play->setObjectName(QStringLiteral("ControlPlay"));
    m_stop = new IconButtonWidget(QColor(QStringLiteral("#DD2121")), QColor(QStringLiteral("#BDBDBD")),
                                  [this] { stop(); }, kButtonSize,
                                  headerIconOptions(QStringLiteral("assets/svg/General/stop.svg"), QStringLiteral("stop")),
                                  footer);
    m_stop->setObjectName(QStringLiteral("ControlStop"));
    footerRow->addWidget(m_play);
    footerRow->addWidget(m_stop);
    footerRow->addStretch(1);
    column->addWidget(footer);

    m_menu = new ControlFilesMenu(
        [this] {
            // The lesson plan shows only while this page is on top.
            auto *router = Registry::find<Router>();
            if (router && router->top() == this && isVisible())
                router->push(QStringLiteral("/Pdf"));
        },
        this);

    // The signals' arguments are dropped: rebuild() reads the whole state again, so it does not
    // matter which signal asked.
    auto request = [this] { m_rebuild.request(); };
    connect(&m_control, &ControlController::ifItemsChanged, this, request);
    connect(&m_control, &ControlController::thenItemsChanged, this, request);
    connect(&m_control, &ControlController::allowedListsChanged, this, request);
    connect(&m_control, &ControlController::changed, this, request);
    // These controllers are optional, but are connected only if they are registered by now; their
    // changes reach the page only when they exist before it does.
    if (auto *device = Registry::find<DeviceController>())
        connect(device, &DeviceController::changed, this, request);
    if (auto *coding = Registry::find<CodingController>())
        connect(coding, &CodingController::changed, this, request);
    if (auto *landing = Registry::find<LandingController>()) {
        connect(landing, &LandingController::temperatureUnitIsCChanged, this, request);
        connect(landing, &LandingController::distanceIsCmChanged, this, request);
        connect(landing, &LandingController::languageChanged, this, request);
    }
    // A page opened over this one (a lesson plan, a dialog) closes what this
    // page opened over itself: the popups belong to the rows under it.
    if (auto *router = Registry::find<Router>())
        connect(router, &Router::stackChanged, this, [this, router] {
            if (router->top() != this)
                closePopups();
        });
    rebuild();
}

ControlPage::~ControlPage() = default;

// Called on hiding as well as when another page comes on top, so it has to cope with nothing being
// open. std::as_const keeps the loops from detaching, that is copying, the shared lists.
void ControlPage::closePopups()
{
    for (IfWidget *w : std::as_const(m_ifWidgets))
        if (w && w->openPopup())
            w->openPopup()->dismiss();
    for (ThenWidget *w : std::as_const(m_thenWidgets))
        if (w && w->openPopup())
            w->openPopup()->dismiss();
    if (m_menu)
        m_menu->close();
}

void ControlPage::hideEvent(QHideEvent *event)
{
    closePopups();
    Page::hideEvent(event);
}

// Makes one panel: title, scrolling rows, Add button. The row layout and the button are handed
// back through rows and add, which rebuild() relies on, so both panels are made before its first
// run. titleKey also picks the button's label: a key other than "If" gets the one for then rows.
QWidget *ControlPage::makePanel(const QString &name, const QString &fill, const QString &titleKey, QVBoxLayout **rows,
                                IconButtonWidget **add, void (ControlPage::*onAdd)())
{
    auto *panel = new QWidget(m_ruleArea);
    panel->setObjectName(name);
    panel->setAttribute(Qt::WA_StyledBackground);
    // The object name serves as the style's selector, which keeps the fill and the rounded corners
    // off the child widgets.
    panel->setStyleSheet(QStringLiteral("#%1 { background: %2; border-radius: 30px; }").arg(name, fill));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(20, 14, 20, 14);
    column->setSpacing(8);
    auto *title = new QLabel(translate(titleKey), panel);
    title->setObjectName(name + QStringLiteral("Title"));
    QFont f = title->font();
    f.setPointSize(25);
    f.setBold(true);
    title->setFont(f);
    title->setStyleSheet(QStringLiteral("color: black;"));
    // Read while a message shows: messages keep clear of it.
    title->setProperty(MessageBar::kPanelTitleProperty, true);
    column->addWidget(title);
    auto *rowsWidget = new QWidget;
    rowsWidget->setObjectName(name + QStringLiteral("Rows"));
    *rows = new QVBoxLayout(rowsWidget);
    (*rows)->setContentsMargins(0, 0, 0, 0);
    (*rows)->setSpacing(14);
    (*rows)->addStretch(1);
    column->addWidget(rowScroller(rowsWidget, panel), 1);
    IconButtonOptions o = headerIconOptions(QStringLiteral("assets/svg/Art/add.svg"),
                                      titleKey == QLatin1String("If") ? QStringLiteral("Add_if_row")
                                                                      : QStringLiteral("Add_then_row"));
    *add = new IconButtonWidget(QColor(QStringLiteral("#fff9f3")), Qt::black, [this, onAdd] { (this->*onAdd)(); }, 50,
                                o, panel);
    (*add)->setObjectName(name + QStringLiteral("Add"));
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(*add);
    column->addLayout(bottom);
    return panel;
}

// The viewport also changes width when the vertical scroll bar comes or goes, without a resize of
// the page. Laying out from here may itself bring the bar in and so lead back here, but it
// settles, since the content's height depends on the window's height and not on the viewport's
// width. The event is only watched and goes on as usual.
bool ControlPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        layoutPage();
    return Page::eventFilter(watched, event);
}

void ControlPage::resizeEvent(QResizeEvent *event)
{
    Page::resizeEvent(event);
    layoutPage();
}

void ControlPage::layoutPage()
{
    // Measured on the whole window; a page that is not inside another widget is its own window and
    // uses its own size.
    QWidget *win = window();
    const double windowWidth = win && win != this ? win->width() : width();
    const double windowHeight = win && win != this ? win->height() : height();
    const int w = int(pageWidth(windowWidth));
    // 240 is the header and the footer, 120 each. A window 760 high leaves 520 for the rules and
    // the content fills it exactly; at 400 the remaining 160 is raised to 200, and the page
    // scrolls.
    const int ruleHeight = std::max(200, int(windowHeight) - 240);
    m_ruleArea->setFixedHeight(ruleHeight);
    // The horizontal scroll bar is off, so content wider than the viewport would be cut with no
    // way to reach it.
    m_content->setFixedWidth(std::min(w, std::max(0, m_scroll->viewport()->width())));
    // Takes up the fixed sizes set just above; the canvas height below is read from the result.
    m_content->adjustSize();
    QWidget *canvas = m_scroll->widget();
    const int canvasWidth = m_scroll->viewport()->width();
    canvas->setFixedSize(canvasWidth, m_content->height());
    m_content->move((canvasWidth - m_content->width()) / 2, 0);
}

// Brings editors, buttons and layout in line with the controller. Returns early when the
// controller has gone, or when a rising pair was corrected, leaving the work to the rebuild that
// the correction brings.
void ControlPage::rebuild()
{
    if (!m_controlAlive)
        return;
    // Every change of the rule re-checks the rising pairs first; a correction
    // asks for one more rebuild.
    if (ControlFields::applyRisingPairs(m_control))
        return;

    const auto &ifItems = m_control.ifItems();
    const auto &thenItems = m_control.thenItems();
    // Row editors are kept by id so that a field being typed into survives.
    // An editor whose row went takes a new row in its place (a rule opened
    // from a file, a row added): it changes only the parts that differ.
    auto sync = [](auto &widgets, const auto &items, QVBoxLayout *rows, auto make) {
        using W = std::remove_pointer_t<typename std::remove_reference_t<decltype(widgets)>::value_type>;
        // Editors whose row id is no longer in the rule. With editors for rows 1, 2 and 3 and a
        // rule of rows 1 and 4, the first editor stays, the second takes row 4 and the third is
        // deleted.
        QList<W *> spare;
        for (W *w : widgets)
            if (std::none_of(items.begin(), items.end(), [w](const auto &item) { return item.id == w->row().id; }))
                spare.append(w);
        for (W *w : spare)
            widgets.removeAll(w);
        QList<W *> kept;
        for (const auto &item : items) {
            W *found = nullptr;
            for (W *w : widgets)
                if (w && w->row().id == item.id)
                    found = w;
            // A claimed editor leaves the list, so what remains there is surplus, and a second
            // item with the same id cannot get the same editor.
            if (found)
                widgets.removeAll(found);
            else if (!spare.isEmpty())
                found = spare.takeFirst();
            if (found)
                found->setRow(item);
            else
                found = make(item);
            kept.append(found);
        }
        widgets += spare;
        for (W *w : widgets) {
            // Hidden at once because deleteLater() frees it only from the event loop; until then
            // it would still take up room among the rows.
            w->hide();
            w->deleteLater();
        }
        for (int i = 0; i < kept.size(); ++i) {
            // Taking each editor out and putting it back at its index gives the rule's order: A, B
            // becomes B, A after B goes to 0 and A to 1. The layout's stretch ends up last and
            // holds a few rows at the top.
            rows->removeWidget(kept[i]);
            rows->insertWidget(i, kept[i]);
            // Shown now, not a turn later as a layout shows a new child.
            kept[i]->show();
        }
        widgets = kept;
    };
    // A new editor starts as a child of the rows widget, so showing it cannot open a window of its
    // own.
    sync(m_ifWidgets, ifItems, m_ifRows,
         [this](const IfObject &item) { return new IfWidget(m_control, item, m_ifRows->parentWidget()); });
    sync(m_thenWidgets, thenItems, m_thenRows,
         [this](const ThenObject &item) { return new ThenWidget(m_control, item, m_thenRows->parentWidget()); });

    auto *device = Registry::find<DeviceController>();
    auto *coding = Registry::find<CodingController>();
    const auto buttons = ControlFields::pageButtons(device ? device->deviceId() : QString(),
                                                    device ? device->mainMode() : QString(),
                                                    coding && coding->isPythonMode(), int(ifItems.size()),
                                                    int(thenItems.size()));
    // Play stays enabled for StopFirst too, as play() answers the press in that case.
    m_play->setEnabled(buttons.play != ControlFields::PlayAction::Off);
    m_stop->setEnabled(buttons.stop);
    m_ifAdd->setVisible(buttons.ifAddShown);
    // Stays in sight with eight rows as well; addThen() then ignores the press.
    m_thenAdd->setVisible(true);
    layoutPage();
    // The rows stand laid out when this turn ends: the toolkit would lay new
    // parts out over the next turns, in which the panels show without them.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

// With a router, Home takes the same step as handleEscape(). Without one there is no page to go
// back to, and only an open notice is closed.
void ControlPage::goBack()
{
    // The navigation-back step: an open notice closes first.
    if (auto *router = Registry::find<Router>())
        router->handleEscape();
    else if (m_control.notice().isShown())
        m_control.closeNotice();
}

void ControlPage::openFilesMenu()
{
    m_menu->open(m_files);
}

// Works the action out again at the press, since the button's look dates from the last rebuild.
// Only the play answer is read, and the row counts are passed as zero.
void ControlPage::play()
{
    auto *device = Registry::find<DeviceController>();
    auto *coding = Registry::find<CodingController>();
    const auto buttons = ControlFields::pageButtons(device ? device->deviceId() : QString(),
                                                    device ? device->mainMode() : QString(),
                                                    coding && coding->isPythonMode(), 0, 0);
    // StopFirst goes to busyCallback() and starts no upload; Off matches neither test, so the
    // press does nothing.
    if (buttons.play == ControlFields::PlayAction::StopFirst)
        m_control.busyCallback();
    else if (buttons.play == ControlFields::PlayAction::Upload)
        ControlView::play();
}

// Reads the device's id and mode at the press and sends the stop only if they still call for it;
// Python mode and row counts are passed as fixed values.
void ControlPage::stop()
{
    auto *device = Registry::find<DeviceController>();
    const auto buttons = ControlFields::pageButtons(device ? device->deviceId() : QString(),
                                                    device ? device->mainMode() : QString(), false, 0, 0);
    if (buttons.stop)
        ControlView::stop();
}

void ControlPage::addIf()
{
    // Two if rows at most. Checked here as well as through the button's visibility, because a
    // press may arrive before the rebuild that hides the button.
    if (m_control.ifItems().size() < 2)
        m_control.addIfItem();
}

void ControlPage::addThen()
{
    // Eight then rows at most: with seven the press adds the last one, with eight it does nothing.
    if (m_control.thenItems().size() < 8)
        m_control.addThenItem();
}

// The route makes a new page at each call, so whatever has to outlast a visit belongs in the
// controller, not in the page.
void installControlRoutes(Router &router)
{
    router.setRoute(QStringLiteral("/Control"), [] { return new ControlPage; });
}

} // namespace brenlow
