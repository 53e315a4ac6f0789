/*
 * Builds the composer page and keeps its buttons, grid and footer in step with the controllers.
 * Two paths update it: a resize runs layoutGrid, which computes the geometry and hands it to the
 * controller, grid and footer, while a change signal asks m_rebuild for rebuild, which refreshes
 * button states, progress and painting but moves nothing. Button presses go the other way, to the
 * controller or to ComposerTransfer, and their effects return through the change signals. Playback
 * decides what a press may do: the menu and Clear do nothing during it, whereas a transfer or
 * leaving the page stops it first.
 */
#include "ComposerView.h"

#include "ComposerFilesMenu.h"
#include "ComposerFooter.h"
#include "ComposerGrid.h"

#include "art/ArtController.h"
#include "coding/CodingController.h"
#include "composer/ComposerController.h"
#include "composer/ComposerTransfer.h"
#include "control/ControlController.h"
#include "core/Registry.h"
#include "device/DeviceController.h"
#include "settings/LandingController.h"
#include "settings/Translations.h"
#include "shell/Router.h"
#include "shell/header/HeaderUsbBluetooth.h"
#include "shell/widgets/IconButtonWidget.h"
#include "shell/widgets/MessageBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace brenlow {

namespace {

// Used both to fix the header row's height and, in layoutGrid, to work out what is left for the
// grid, so the two cannot drift apart.
constexpr int kHeaderHeight = 120;
constexpr double kButtonSize = 60;
constexpr int kButtonGap = 10;
const QColor kPlainButton{QStringLiteral("#f4dec7")};

// A transfer's progress in place of its button: a black disc with the percentage.
QLabel *progressCircle(const char *name, QWidget *parent)
{
    auto *circle = new QLabel(parent);
    circle->setObjectName(QLatin1String(name));
    circle->setFixedSize(int(kButtonSize), int(kButtonSize));
    circle->setAlignment(Qt::AlignCenter);
    // The 30px radius is half of kButtonSize, which is what makes the label a disc; a new button
    // size needs a new radius in this string.
    circle->setStyleSheet(QStringLiteral("background: black; color: white; border-radius: 30px; font-size: 17px; "
                                         "font-weight: 600;"));
    circle->hide();
    return circle;
}

} // namespace

ComposerView::ComposerView(QWidget *parent)
    : Page(parent), m_composer(ComposerController::to()), m_composerAlive(&m_composer)
{
    setObjectName(QStringLiteral("ComposerView"));
    // A plain QWidget subclass does not paint a style sheet background without this attribute. The
    // sheet selects by object name, which keeps the colour off the child widgets but means the
    // name above and the selector must match.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#ComposerView { background: #fff9f3; }"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // The header row: the page actions left to right in every language, then
    // the connection header.
    m_headerRow = new QWidget(this);
    m_headerRow->setObjectName(QStringLiteral("ComposerHeaderRow"));
    m_headerRow->setFixedHeight(kHeaderHeight);
    m_headerRow->setLayoutDirection(Qt::LeftToRight);
    auto *headerLayout = new QHBoxLayout(m_headerRow);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->setSpacing(0);
    m_actions = new QHBoxLayout;
    m_actions->setSpacing(kButtonGap);
    headerLayout->addLayout(m_actions);
    headerLayout->addStretch(1);

    m_home = new IconButtonWidget(QColor(QStringLiteral("#565380")), Qt::white, [this] { goBack(); }, kButtonSize,
                                  headerHomeOptions(QString()), m_headerRow);
    m_home->setObjectName(QStringLiteral("ComposerHome"));
    // No tooltip on Home; assistive technology still gets its name.
    m_home->setToolTip(QString());
    m_home->setAccessibleName(translate(QStringLiteral("Home")));
    m_menuButton = new IconButtonWidget(QColor(QStringLiteral("#D679B3")), Qt::white, [this] { openFilesMenu(); },
                                        kButtonSize,
                                        headerIconOptions(QStringLiteral("assets/svg/General/menu.svg"), QStringLiteral("Files")),
                                        m_headerRow);
    m_menuButton->setObjectName(QStringLiteral("ComposerMenu"));
    m_clear = new IconButtonWidget(kPlainButton, Qt::black, [this] { clear(); }, kButtonSize,
                                   headerIconOptions(QStringLiteral("assets/svg/DataLogging/general/delete.svg"),
                                               QStringLiteral("Clear")),
                                   m_headerRow);
    m_clear->setObjectName(QStringLiteral("ComposerClear"));
    m_upload = new IconButtonWidget(kPlainButton, Qt::black, [this] { upload(); }, kButtonSize,
                                    headerIconOptions(QStringLiteral("assets/svg/Art/uploadAnimation.svg"),
                                                QStringLiteral("Upload")),
                                    m_headerRow);
    m_upload->setObjectName(QStringLiteral("ComposerUpload"));
    m_download = new IconButtonWidget(kPlainButton, Qt::black, [this] { download(); }, kButtonSize,
                                      headerIconOptions(QStringLiteral("assets/svg/DataLogging/general/download.svg"),
                                                  QStringLiteral("Download"), 0.85),
                                      m_headerRow);
    m_download->setObjectName(QStringLiteral("ComposerDownload"));
    m_uploadCircle = progressCircle("ComposerUploadProgress", m_headerRow);
    m_downloadCircle = progressCircle("ComposerDownloadProgress", m_headerRow);
    // Each progress circle sits right after its button. As rebuild shows one of the pair and hides
    // the other, and both have the same size, the rest of the row keeps its place when a transfer
    // starts or ends.
    for (QWidget *w : {static_cast<QWidget *>(m_home), static_cast<QWidget *>(m_menuButton),
                       static_cast<QWidget *>(m_clear), static_cast<QWidget *>(m_upload),
                       static_cast<QWidget *>(m_uploadCircle), static_cast<QWidget *>(m_download),
                       static_cast<QWidget *>(m_downloadCircle)})
        m_actions->addWidget(w, 0, Qt::AlignVCenter);

    m_header = new HeaderUsbBluetooth(100, 35, m_headerRow);
    headerLayout->addWidget(m_header, 0, Qt::AlignVCenter);
    outer->addWidget(m_headerRow);

    // The grid area, left to right in every language.
    m_gridArea = new QWidget(this);
    m_gridArea->setObjectName(QStringLiteral("ComposerGridArea"));
    m_gridArea->setLayoutDirection(Qt::LeftToRight);
    // Grid and footer get no layout in m_gridArea; layoutGrid sets their rectangles by hand, as
    // the footer's place depends on the cell size.
    m_grid = new ComposerGrid(m_composer, m_gridArea);
    m_footer = new ComposerFooter(m_composer, m_gridArea);
    outer->addWidget(m_gridArea, 1);

    m_menu = new ComposerFilesMenu(m_composer, this);
    m_messages = new MessageBar(this);
    m_messages->setObjectName(QStringLiteral("ComposerMessageBar"));
    // The footer holds Play/Stop under the bottom place: a message stands in
    // the header row's widest empty stretch instead.
    m_messages->setFreeArea([this] { return MessageBar::widestGap(this, m_headerRow); });
    // The controller sends a translation key, not finished text, so the message appears in the
    // language in use when it is shown.
    connect(&m_composer, &ComposerController::message, this, [this](const QString &key, MessageKind kind) {
        m_messages->showMessage(translate(key), kMessageWidth, kind);
    });

    connect(&m_composer, &ComposerController::changed, this, [this] { m_rebuild.request(); });
    // These controllers are optional: one that is not registered is skipped, and the page works
    // without its updates. Passing this as the context ends each connection when the page is
    // destroyed.
    if (auto *device = Registry::find<DeviceController>())
        connect(device, &DeviceController::changed, this, [this] { m_rebuild.request(); });
    if (auto *coding = Registry::find<CodingController>())
        connect(coding, &CodingController::changed, this, [this] { m_rebuild.request(); });
    if (auto *art = Registry::find<ArtController>())
        connect(art, &ArtController::changed, this, [this] { m_rebuild.request(); });
    if (auto *landing = Registry::find<LandingController>())
        connect(landing, &LandingController::languageChanged, this, [this] { m_rebuild.request(); });
    // The signals report only later changes, so the first state has to be read here.
    rebuild();
}

ComposerView::~ComposerView() = default;

ComposerGeometry ComposerView::geometryFor(QSizeF area, double screenWidth)
{
    ComposerGeometry g;
    g.screenWidth = screenWidth;
    // Both side margins depend on the window's width and not the area's, so a caller must pass the
    // two separately.
    g.width = area.width() - ComposerGeometry::leftMargin(screenWidth) - ComposerGeometry::rightMargin(screenWidth);
    g.height = area.height();
    return g;
}

void ComposerView::resizeEvent(QResizeEvent *event)
{
    Page::resizeEvent(event);
    layoutGrid();
    // Comes after layoutGrid because the message's free area is measured in the header row, whose
    // left margin layoutGrid has just set.
    m_messages->place();
}

// Runs on resize only. Each measure comes from one ComposerGeometry, so the column count given to
// the controller, the grid's cells and the footer's position belong to the same layout.
void ComposerView::layoutGrid()
{
    if (!m_composerAlive)
        return;
    const double screenWidth = window() ? window()->width() : width();
    // The left margin is 3.5% of the window's width: 35 pixels for a window of 1000.
    static_cast<QHBoxLayout *>(m_headerRow->layout())->setContentsMargins(int(0.035 * screenWidth), 0, 0, 0);

    // The height is held at zero or above, for a page shorter than its header.
    const QSizeF area(width(), std::max(0, height() - kHeaderHeight));
    const ComposerGeometry g = geometryFor(area, screenWidth);
    // The playback pages by what was laid out last.
    m_composer.setGridColumns(g.gridColumns());
    const double left = ComposerGeometry::leftMargin(screenWidth);
    // 16 is the number of rows the grid draws, and the footer starts where they end: with cells of
    // 30 it sits at y = 480. A change to ComposerNotes::kRows has to be made here too.
    const double rows = 16 * g.cell();
    m_grid->setGeometry(QRectF(left, 0, std::max(0.0, g.width), rows).toAlignedRect());
    m_grid->setGeometryModel(g);
    m_footer->setGeometry(QRectF(left, rows, g.footerWidth(), g.footerHeight()).toAlignedRect());
    m_footer->setMeasures(g.height, g.footerWidth(), g.cell() + 5);
}

// Reads everything afresh from the controllers, so it may run at any time and any number of times,
// whichever signal asked for it.
void ComposerView::rebuild()
{
    if (!m_composerAlive)
        return;
    const bool playing = m_composer.timerInAction();
    auto *device = Registry::find<DeviceController>();
    // The buttons ask only for a device with an id. Whether that device is busy is checked at the
    // press, in deviceReady, so that the user gets the notice instead of a dead button.
    const bool connected = device && !device->deviceId().isEmpty();
    m_upload->setEnabled(connected);
    m_download->setEnabled(connected);
    m_upload->setVisible(!m_composer.isOnUpload());
    m_uploadCircle->setVisible(m_composer.isOnUpload());
    m_uploadCircle->setText(QString::number(m_composer.presentUpload()) + QLatin1Char('%'));
    m_download->setVisible(!m_composer.isOnDownload());
    m_downloadCircle->setVisible(m_composer.isOnDownload());
    m_downloadCircle->setText(QString::number(m_composer.presentDownload()) + QLatin1Char('%'));
    // The arrow cursor matches ComposerGrid::tap, which refuses edits during playback.
    m_grid->setCursor(playing ? Qt::ArrowCursor : Qt::PointingHandCursor);
    m_grid->update();
    m_footer->refresh();
}

bool ComposerView::willPop()
{
    // Playback belongs to the controller, which outlives the page, so it would run on if it were
    // not stopped here. The result is true in either case: this page does not hold up navigation.
    if (m_composer.timerInAction())
        m_composer.stopTimer();
    return true;
}

void ComposerView::goBack()
{
    // The navigation-back step: an open notice closes first.
    if (auto *router = Registry::find<Router>())
        router->handleEscape();
    else
        willPop();
}

bool ComposerView::deviceReady()
{
    auto *device = Registry::find<DeviceController>();
    // With no device the answer is a silent false, whereas a device in a main mode other than
    // "00", or in Python mode, also brings up the stop notice. A missing CodingController counts
    // as not being in Python mode.
    if (!device || device->deviceId().isEmpty())
        return false;
    auto *coding = Registry::find<CodingController>();
    if (device->mainMode() != QLatin1String("00") || (coding && coding->isPythonMode())) {
        ControlController::to().showStopMsg();
        return false;
    }
    return true;
}

void ComposerView::upload()
{
    // The device check comes first, so a refused press leaves the playback running. download keeps
    // the same order.
    if (!deviceReady())
        return;
    if (m_composer.timerInAction())
        m_composer.stopTimer();
    ComposerTransfer::uploadComposer();
}

void ComposerView::download()
{
    if (!deviceReady())
        return;
    if (m_composer.timerInAction())
        m_composer.stopTimer();
    ComposerTransfer::downloadComposer();
}

void ComposerView::openFilesMenu()
{
    if (!m_composer.timerInAction())
        m_menu->open(m_menuButton);
}

void ComposerView::clear()
{
    // Emptying the melody during playback would take the tones away from under the playhead, so
    // the press does nothing then.
    if (!m_composer.timerInAction())
        m_composer.resetTonsList();
}

void installComposerRoutes(Router &router)
{
    // Each call builds a new page without a parent, so the code that calls the route's function
    // has to take ownership.
    router.setRoute(QStringLiteral("/ComposerView"), [] { return new ComposerView; });
}

} // namespace brenlow
