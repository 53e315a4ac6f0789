/*
 * Builds the page's widgets once, in the constructor, and from then on only updates them.
 * Controller signals ask m_rebuild for a pass of rebuild(), which reads the controllers' state and
 * writes it into visibility, enabling, labels and the two page stacks. Presses go the other way,
 * from the buttons into the controllers, so the handlers hardly touch the widgets themselves. The
 * upload counter and the frame-rate slider also have direct paths that skip the full pass. Sizes
 * derived from the screen are set apart from this, on each resize.
 */
#include "ArtView.h"

#include "ArtCanvas.h"
#include "ArtColorDialog.h"
#include "ArtFilesMenu.h"
#include "ArtFrameStrip.h"
#include "ArtGridPaint.h"
#include "ArtLayersPanel.h"
#include "ArtPalette.h"
#include "ArtRunCanvas.h"
#include "ColorButton.h"
#include "DownloadArtModal.h"

#include "art/ArtController.h"
#include "coding/CodingController.h"
#include "composer/ComposerController.h"
#include "composer/ComposerFiles.h"
#include "control/ControlController.h"
#include "core/Registry.h"
#include "device/AnimationMemoryHelpers.h"
#include "device/DeviceController.h"
#include "settings/AppDirection.h"
#include "settings/LandingController.h"
#include "settings/LanguageHelpers.h"
#include "settings/Translations.h"
#include "settings/UnitLabelResolver.h"
#include "shell/Router.h"
#include "shell/header/HeaderUsbBluetooth.h"
#include "shell/widgets/ActivitySpinner.h"
#include "shell/widgets/FocusRing.h"
#include "shell/widgets/IconButtonWidget.h"
#include "shell/widgets/MessageBar.h"
#include "shell/widgets/SliderArtWidget.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cmath>

namespace brenlow {

namespace {

constexpr double kButtonSize = 60;
constexpr int kButtonGap = 10;
const QColor kPlainButton{QStringLiteral("#f4dec7")};

// One tool button: the tooltip is a translation key, the action is the string that
// setActiveDrawAction() receives, and the icon is a path. The key stays untranslated here so that
// rebuild() can translate it again after a language change.
struct Tool {
    const char *tooltip;
    const char *action;
    const char *icon;
};

// The order is the order on screen, two to a row. The strings "selected" and "move" are also
// compared literally in setActiveDrawAction(), and "selected" in rebuild(), so a change here has
// to be made there too.
const Tool kTools[] = {
    {"Pen", "edit", "assets/svg/Art/pencil.svg"},         {"Fill", "fill", "assets/svg/Art/fill.svg"},
    {"Rectangle", "square", "assets/svg/Art/square.svg"}, {"Erase", "remove", "assets/svg/Art/eraser.svg"},
    {"Line", "line", "assets/svg/Art/line.svg"},          {"Select", "selected", "assets/svg/Art/selected.svg"},
    {"Eyedropper", "selectColor", "assets/svg/Art/colorPicker.svg"},
    {"Move", "move", "assets/svg/Art/move.svg"},
};

// Rounds to two decimals, then drops trailing zeros but keeps one decimal: 2.5 goes from "2.50" to
// "2.5", 4 from "4.00" to "4.0", and 3.333 stays "3.33". The ".0" test is what ends the loop for
// whole numbers.
QString shortestDecimal(double value)
{
    const double rounded = std::round(value * 100) / 100;
    QString text = QString::number(rounded, 'f', 2);
    while (text.endsWith(QLatin1Char('0')) && !text.endsWith(QLatin1String(".0")))
        text.chop(1);
    return text;
}

} // namespace

// The controller is held twice: m_art is the reference the code works with, while m_artAlive
// becomes null when the controller is destroyed, which a reference cannot show. rebuild() tests it
// first because a requested pass may come late.
ArtView::ArtView(QWidget *parent)
    : Page(parent), m_art(ArtController::to()), m_composer(ComposerController::to()), m_artAlive(&m_art)
{
    setObjectName(QStringLiteral("ArtView"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#ArtView { background: #fff9f3; }"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    m_headerRow = new QWidget(this);
    m_headerRow->setObjectName(QStringLiteral("ArtHeaderRow"));
    m_headerRow->setFixedHeight(kHeaderHeight);
    buildHeader(m_headerRow);
    outer->addWidget(m_headerRow);

    // The header row and the body lay out left to right in every language; only
    // the frame-rate label follows the text direction.
    m_body = new QStackedWidget(this);
    m_body->setLayoutDirection(AppDirection::physicalLtr());
    auto *editor = new QWidget(m_body);
    editor->setObjectName(QStringLiteral("ArtEditor"));
    auto *editorColumn = new QVBoxLayout(editor);
    editorColumn->setContentsMargins(0, 0, 0, 0);
    editorColumn->setSpacing(0);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_leftColumn = buildLeftColumn();
    // The three columns share the width 35 : 50 : 20 after the fixed 15 + 1 + 15. With 1081 to
    // divide they get 350, 500 and 200, as long as their minimum sizes allow it.
    row->addWidget(m_leftColumn, 35);
    row->addSpacing(15);
    row->addWidget(buildCentre(), 50);
    auto *divider = new QFrame(editor);
    divider->setObjectName(QStringLiteral("ArtDivider"));
    divider->setFixedWidth(1);
    divider->setStyleSheet(QStringLiteral("background: #E7A900;"));
    row->addWidget(divider);
    row->addSpacing(15);
    auto *paletteBox = new QWidget(editor);
    auto *paletteBoxLayout = new QVBoxLayout(paletteBox);
    paletteBoxLayout->setContentsMargins(0, 0, 0, 74);
    auto *paletteScroll = new QScrollArea(paletteBox);
    paletteBoxLayout->addWidget(paletteScroll);
    paletteScroll->setObjectName(QStringLiteral("ArtPaletteScroll"));
    // The colours are the stops; the list around them is none.
    paletteScroll->setFocusPolicy(Qt::NoFocus);
    paletteScroll->setFrameShape(QFrame::NoFrame);
    paletteScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    paletteScroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    paletteScroll->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_palette = new ArtPalette(m_art);
    // The palette is made without a parent; the scroll area takes ownership of it here.
    paletteScroll->setWidget(m_palette);
    connect(m_palette, &ArtPalette::customColorRequested, this, &ArtView::openColorDialog);
    row->addWidget(paletteBox, 20);
    // The left column and the centre were made without a parent; adding the row to the editor's
    // layout makes them children of the editor.
    editorColumn->addLayout(row, 1);
    m_strip = new ArtFrameStrip(m_art, editor);
    // Needs buildCentre() to have run, since that is where the play and stop buttons are created.
    m_strip->setMenuKeepsInSight({m_play, m_stop});
    editorColumn->addWidget(m_strip);
    // The editor must be added first: rebuild() and isEditorShown() know it as index 0 and the
    // busy page as index 1.
    m_body->addWidget(editor);

    auto *busyPage = new QWidget(m_body);
    auto *busyLayout = new QVBoxLayout(busyPage);
    m_busy = new ActivitySpinner(QColor(QStringLiteral("#E7A900")), busyPage);
    m_busy->setObjectName(QStringLiteral("ArtBusy"));
    m_busy->setFixedSize(100, 100);
    busyLayout->addWidget(m_busy, 0, Qt::AlignCenter);
    m_body->addWidget(busyPage);
    outer->addWidget(m_body, 1);

    m_menu = new ArtFilesMenu(m_art, this);
    m_messages = new MessageBar(this);
    m_messages->setObjectName(QStringLiteral("ArtMessageBar"));
    // The frame strip lies under the bottom place: a message stands in the
    // header row's widest empty stretch instead.
    m_messages->setFreeArea([this] { return MessageBar::widestGap(this, m_headerRow); });
    connect(&m_art, &ArtController::message, this, [this](const QString &text) {
        m_messages->showMessage(translate(text), kMessageWidth);
    });
    connect(&m_composer, &ComposerController::message, this, [this](const QString &text, MessageKind kind) {
        m_messages->showMessage(translate(text), kMessageWidth, kind);
    });

    auto request = [this] { m_rebuild.request(); };
    // The device, coding and landing controllers are optional. Where one is not registered its
    // connections are left out, and the page works from the remaining signals.
    if (auto *device = Registry::find<DeviceController>()) {
        connect(device, &DeviceController::changed, this, request);
        connect(device, &DeviceController::connectionChanged, this, [this] {
            // Looked up again at each signal instead of capturing the pointer, so a device
            // controller that is no longer registered reads as an empty id. Only a changed id
            // leads to a request; a repeated signal for the same device does nothing.
            auto *d = Registry::find<DeviceController>();
            const QString id = d ? d->deviceId() : QString();
            if (id != m_lastDeviceId) {
                m_lastDeviceId = id;
                m_transfer.requestStatusAndMemoryIfNeeded();
            }
        });
        // Records the device already present, so that the first connection signal for that same
        // device does not count as a change.
        m_lastDeviceId = device->deviceId();
    }
    if (auto *coding = Registry::find<CodingController>())
        connect(coding, &CodingController::changed, this, request);
    connect(&m_composer, &ComposerController::changed, this, request);
    connect(&m_art, &ArtController::changed, this, request);
    // The circle counts each packet as it goes, between the page's rebuilds.
    connect(&m_art, &ArtController::uploadProgressChanged, this, [this] {
        if (m_uploadCircle)
            m_uploadCircle->setText(m_art.uploadProgressText());
    });
    connect(&m_art, &ArtController::rebuild, this, [this](const QStringList &ids) {
        if (ids.contains(QStringLiteral("timerSlider")))
            refreshTimerSlider();
    });
    if (auto *landing = Registry::find<LandingController>())
        connect(landing, &LandingController::languageChanged, this, request);
    // The first pass runs directly, so the widgets show the controllers' state as soon as the page
    // exists.
    rebuild();
}

ArtView::~ArtView() = default;

void ArtView::buildHeader(QWidget *rowWidget)
{
    rowWidget->setLayoutDirection(AppDirection::physicalLtr());
    auto *headerLayout = new QHBoxLayout(rowWidget);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->setSpacing(0);
    auto *actions = new QHBoxLayout;
    actions->setSpacing(kButtonGap);
    headerLayout->addLayout(actions);
    // The stretch pushes the connection header to the far right and leaves the empty space between
    // it and the buttons.
    headerLayout->addStretch(1);

    m_home = new IconButtonWidget(QColor(QStringLiteral("#565380")), Qt::white, [this] { goBack(); }, kButtonSize,
                                  headerHomeOptions(QString()), rowWidget);
    m_home->setObjectName(QStringLiteral("ArtHome"));
    // The tooltip is emptied, so the accessible name is given explicitly for screen readers.
    m_home->setToolTip(QString());
    m_home->setAccessibleName(translate(QStringLiteral("Home")));
    m_files = new IconButtonWidget(QColor(QStringLiteral("#D679B3")), Qt::white, [this] { openFilesMenu(); },
                                   kButtonSize, headerIconOptions(QStringLiteral("assets/svg/General/menu.svg"),
                                                            QStringLiteral("Files")),
                                   rowWidget);
    m_files->setObjectName(QStringLiteral("ArtFiles"));
    m_clear = new IconButtonWidget(kPlainButton, Qt::black, [this] { clear(); }, kButtonSize,
                                   headerIconOptions(QStringLiteral("assets/svg/DataLogging/general/delete.svg"),
                                               QStringLiteral("Clear")),
                                   rowWidget);
    m_clear->setObjectName(QStringLiteral("ArtClear"));
    m_upload = new IconButtonWidget(kPlainButton, Qt::black, [this] { upload(); }, kButtonSize,
                                    headerIconOptions(QStringLiteral("assets/svg/Art/uploadAnimation.svg"),
                                                QStringLiteral("Upload")),
                                    rowWidget);
    m_upload->setObjectName(QStringLiteral("ArtUpload"));
    // The circle stands next to the upload button in the row and has the same size. rebuild()
    // shows just one of the two, so the buttons after them keep their places when an upload starts
    // or ends. The radius of 30 is half the side of 60, which makes the label round.
    m_uploadCircle = new QLabel(rowWidget);
    m_uploadCircle->setObjectName(QStringLiteral("ArtUploadProgress"));
    m_uploadCircle->setFixedSize(int(kButtonSize), int(kButtonSize));
    m_uploadCircle->setAlignment(Qt::AlignCenter);
    m_uploadCircle->setStyleSheet(QStringLiteral(
        "background: black; color: white; border-radius: 30px; font-size: 17px; font-weight: 600;"));
    m_uploadCircle->hide();
    m_download = new IconButtonWidget(kPlainButton, Qt::black, [this] { download(); }, kButtonSize,
                                      headerIconOptions(QStringLiteral("assets/svg/DataLogging/general/download.svg"),
                                                  QStringLiteral("Download"), 0.85),
                                      rowWidget);
    m_download->setObjectName(QStringLiteral("ArtDownload"));
    m_undo = new IconButtonWidget(kPlainButton, Qt::black, [this] { undo(); }, kButtonSize,
                                  headerIconOptions(QStringLiteral("assets/svg/Art/undo.svg"), QStringLiteral("Undo")),
                                  rowWidget);
    m_undo->setObjectName(QStringLiteral("ArtUndo"));
    // Always drawn enabled; it acts only while there is something to redo.
    m_redo = new IconButtonWidget(kPlainButton, Qt::black, [this] { redo(); }, kButtonSize,
                                  headerIconOptions(QStringLiteral("assets/svg/Art/redo.svg"), QStringLiteral("Redo")),
                                  rowWidget);
    m_redo->setObjectName(QStringLiteral("ArtRedo"));
    // This order is the order on screen, left to right. The casts give the braced list a single
    // element type, which the loop needs because the label and the buttons are different classes.
    for (QWidget *w : {static_cast<QWidget *>(m_home), static_cast<QWidget *>(m_files),
                       static_cast<QWidget *>(m_clear), static_cast<QWidget *>(m_upload),
                       static_cast<QWidget *>(m_uploadCircle), static_cast<QWidget *>(m_download),
                       static_cast<QWidget *>(m_undo), static_cast<QWidget *>(m_redo)})
        actions->addWidget(w, 0, Qt::AlignVCenter);
    m_header = new HeaderUsbBluetooth(100, 35, rowWidget);
    headerLayout->addWidget(m_header, 0, Qt::AlignVCenter);
}

QWidget *ArtView::buildLeftColumn()
{
    auto *column = new QWidget;
    column->setObjectName(QStringLiteral("ArtLeftColumn"));
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(20, 0, 10, 0);
    layout->setSpacing(0);
    layout->addStretch(1);

    // This box gets its height from layoutMeasures(), as a share of the screen height, and the
    // slider is centred within it.
    m_rateBox = new QWidget(column);
    auto *rateLayout = new QVBoxLayout(m_rateBox);
    rateLayout->setContentsMargins(0, 0, 0, 0);
    SliderArtWidget::Options rate;
    rate.min = 1;
    rate.max = 25;
    rate.interval = 1;
    rate.stepSize = 1;
    rate.activeColor = QColor(QStringLiteral("#D679B3"));
    rate.iconPath = QStringLiteral("assets/svg/Art/frameRate.svg");
    rate.value = m_art.timerTime();
    // The label is built from the rate read back from the controller, not from the slider's value,
    // so it shows what the controller kept. m_rateLabel is created further down in this method, so
    // the callback must not run before that.
    rate.onChanged = [this](double value) {
        m_art.setTimerTime(value);
        // The label follows every move of the slider.
        m_rateLabel->setText(frameRateLabel(m_art.timerTime(), int(m_art.framesListFinish().size())));
    };
    m_rateSlider = new SliderArtWidget(rate, m_rateBox);
    m_rateSlider->setObjectName(QStringLiteral("ArtFrameRateSlider"));
    m_rateSlider->setAccessibleName(translate(QStringLiteral("Fps")));
    rateLayout->addWidget(m_rateSlider, 0, Qt::AlignVCenter);
    layout->addWidget(m_rateBox);

    m_rateLabel = new QLabel(column);
    m_rateLabel->setObjectName(QStringLiteral("ArtFrameRateLabel"));
    m_rateLabel->setStyleSheet(QStringLiteral("color: black; font-size: 18px; font-weight: 500;"));
    m_rateLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_rateLabel);
    layout->addSpacing(40);

    SliderArtWidget::Options volume;
    // The range starts at 0.3, so this slider does not offer silence; steps of 0.1 up to 1.0 give
    // eight positions.
    volume.min = 0.3;
    volume.max = 1.0;
    volume.interval = 0.1;
    volume.stepSize = 0.1;
    volume.activeColor = QColor(QStringLiteral("#E7A900"));
    volume.iconPath = QStringLiteral("assets/svg/Art/volume.svg");
    volume.value = m_composer.volume();
    volume.onChanged = [this](double value) { m_composer.setVolume(value); };
    m_volumeSlider = new SliderArtWidget(volume, column);
    m_volumeSlider->setObjectName(QStringLiteral("ArtVolumeSlider"));
    m_volumeSlider->setAccessibleName(translate(QStringLiteral("Volume")));
    layout->addWidget(m_volumeSlider);
    layout->addSpacing(20);

    m_chooseSound = new FocusRingButton(translate(QStringLiteral("Choose_sound")), 30, column);
    m_chooseSound->setObjectName(QStringLiteral("ArtChooseSound"));
    m_chooseSound->setCursor(Qt::PointingHandCursor);
    // The border radius of 30 in the style below is half of this height and gives the button round
    // ends; change the two together.
    m_chooseSound->setFixedSize(250, 60);
    m_chooseSound->setStyleSheet(QStringLiteral(
        "QPushButton { background: white; color: black; border: 1.5px solid #E7A900; border-radius: 30px;"
        " font-size: 23px; font-weight: 500; } QPushButton:hover { background: #fff3e6; }"));
    connect(m_chooseSound, &QPushButton::clicked, this, &ArtView::chooseSound);
    layout->addWidget(m_chooseSound, 0, Qt::AlignHCenter);
    // This space counts as content between two equal stretches, so the controls stand 65 above the
    // middle of the column when there is height to spare.
    layout->addSpacing(130);
    layout->addStretch(1);
    return column;
}

QWidget *ArtView::buildCentre()
{
    auto *centre = new QWidget;
    centre->setObjectName(QStringLiteral("ArtCentre"));
    auto *row = new QHBoxLayout(centre);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto *canvasArea = new QWidget(centre);
    auto *canvasColumn = new QVBoxLayout(canvasArea);
    canvasColumn->setContentsMargins(0, 0, 0, 0);
    canvasColumn->setSpacing(0);
    m_canvasStack = new QStackedWidget(canvasArea);
    m_canvas = new ArtCanvas(m_art, ArtCanvas::Role::DrawingSurface, m_canvasStack);
    ArtCanvasRunMode display;
    display.isMain = true;
    m_runCanvas = new ArtRunCanvas(m_art, display, m_canvasStack);
    // The order matters: rebuild() selects index 0 for drawing and index 1 while the animation
    // plays.
    m_canvasStack->addWidget(m_canvas);
    m_canvasStack->addWidget(m_runCanvas);
    canvasColumn->addWidget(m_canvasStack, 1);

    auto *playRow = new QWidget(canvasArea);
    playRow->setFixedHeight(100);
    auto *playLayout = new QHBoxLayout(playRow);
    playLayout->setContentsMargins(5, 0, 0, 0);
    const QColor lightGrey(QStringLiteral("#E0E0E0"));
    // The play and stop glyphs (assets/svg/General/play.svg, stop.svg), tinted light grey.
    IconButtonOptions playOptions;
    playOptions.icon = Glyph::Play;
    playOptions.tooltipKey = QStringLiteral("Play");
    IconButtonOptions stopOptions;
    stopOptions.icon = Glyph::Stop;
    stopOptions.tooltipKey = QStringLiteral("Stop");
    // Play and stop are separate buttons with the same handler. rebuild() shows one and hides the
    // other, and as a hidden widget takes no room in the layout, they appear to swap in one place.
    m_play = new IconButtonWidget(QColor(QStringLiteral("#0a6d4e")), lightGrey, [this] { togglePlay(); }, kButtonSize,
                                  playOptions, playRow);
    m_play->setObjectName(QStringLiteral("ArtPlay"));
    m_stop = new IconButtonWidget(QColor(QStringLiteral("#0a6d4e")), lightGrey, [this] { togglePlay(); }, kButtonSize,
                                  stopOptions, playRow);
    m_stop->setObjectName(QStringLiteral("ArtStop"));
    playLayout->addWidget(m_play, 0, Qt::AlignVCenter);
    playLayout->addWidget(m_stop, 0, Qt::AlignVCenter);
    playLayout->addStretch(1);
    m_layers = new ArtLayersPanel(m_art, playRow);
    playLayout->addWidget(m_layers, 0, Qt::AlignVCenter);
    canvasColumn->addWidget(playRow);
    // Canvas and tools divide the centre 80 : 25, so a width of 525 gives 400 and 125 if the
    // minimum sizes allow it.
    row->addWidget(canvasArea, 80);

    m_toolColumn = new QWidget(centre);
    m_toolColumn->setObjectName(QStringLiteral("ArtTools"));
    auto *toolLayout = new QVBoxLayout(m_toolColumn);
    // The bottom margin of 100 equals the height of the play row, so the tools are centred against
    // the canvas alone and not against canvas and play row together.
    toolLayout->setContentsMargins(25, 0, 0, 100);
    toolLayout->addStretch(1);
    auto *grid = new QGridLayout;
    grid->setSpacing(10);
    int i = 0;
    for (const Tool &tool : kTools) {
        ColorButton::Options o;
        o.icon = true;
        o.iconBackgroundColor = QStringLiteral("#f4dec7");
        o.actionName = QLatin1String(tool.action);
        o.tooltip = translate(QLatin1String(tool.tooltip));
        o.imgPath = QLatin1String(tool.icon);
        // The colour argument is ignored, as a tool button carries only its action name.
        auto *button = new ColorButton(o, [this](const std::optional<PaintColor> &, const QString &action) {
            setActiveDrawAction(action);
        }, m_toolColumn);
        button->setObjectName(QStringLiteral("ArtTool_") + QLatin1String(tool.action));
        // Index 5, "selected", lands in row 5 / 2 = 2, column 5 % 2 = 1.
        grid->addWidget(button, i / 2, i % 2);
        m_tools.append(button);
        ++i;
    }
    toolLayout->addLayout(grid);
    toolLayout->addStretch(1);
    row->addWidget(m_toolColumn, 25);
    return centre;
}

// Matches on the action name in the button's current options, which rebuild() copies back
// unchanged. An unknown action gives null, so the caller has to check.
ColorButton *ArtView::toolButton(const QString &action) const
{
    for (ColorButton *b : m_tools)
        if (b->options().actionName == action)
            return b;
    return nullptr;
}

// Static, so it looks the controllers up in the registry rather than using m_art. Both flags start
// out false and stay so without a device controller, an art controller, a device id or memory
// information.
ArtView::TransferEnabling ArtView::transferEnabling()
{
    TransferEnabling e;
    auto *device = Registry::find<DeviceController>();
    auto *art = Registry::find<ArtController>();
    if (!device || !art || device->deviceId().isEmpty() || device->infoAnimationsMemory().isEmpty())
        return e;
    const QString ack = device->deviceStatus().uploadAck;
    // Upload needs two things: a status field that is empty or "00", and a search for an empty
    // space that gives something other than "-1".
    e.upload = (ack.isEmpty() || ack == QLatin1String("00")) &&
               Helpers::getFirstEmptySpaceInAnimationMemoryHex() != QLatin1String("-1");
    // Download depends on the transfer flags and on there being something stored; it does not look
    // at the upload field.
    e.download = !art->isOnUpload() && !art->needTerminateDownload() && !Helpers::IsAnimationMemoryEmpty();
    return e;
}

QString ArtView::lengthText(double fps, int frames)
{
    // A device period above 100 ms gives a rate below 1; the length is taken at 1.
    const int rate = std::max(1, int(std::trunc(fps)));
    // The cast to double keeps the fraction: 30 frames at 12.7 fps are divided by 12 and give
    // "2.5", and 10 frames at 0.5 fps are divided by 1 and give "10.0".
    return shortestDecimal(double(frames) / rate);
}

// With 30 frames at 12.7 fps the numbers shown are 12 and 2.5. The unit words are translated at
// each call, so a rebuild after a language change renews them.
QString ArtView::frameRateLabel(double fps, int frames)
{
    return QString::number(int(std::trunc(fps))) + QLatin1Char(' ') + translate(QStringLiteral("Fps")) +
           QStringLiteral("    ") + lengthText(fps, frames) + QLatin1Char(' ') + UnitLabelResolver::label(UnitKey::second);
}

DownloadArtModal *ArtView::downloadModal() const { return m_modal.data(); }
// A dialog that is hidden but not yet deleted counts as no dialog.
ArtColorDialog *ArtView::colorDialog() const
{
    return m_colorDialog && m_colorDialog->isVisible() ? m_colorDialog.data() : nullptr;
}

bool ArtView::isEditorShown() const { return m_body->currentIndex() == 0; }

void ArtView::resizeEvent(QResizeEvent *event)
{
    Page::resizeEvent(event);
    // The measures go first because they move the header row's margin, and the message bar placed
    // below takes its space from that row. The two dialogs lie over the page outside any layout,
    // so their geometry has to be set by hand.
    layoutMeasures();
    if (m_modal)
        m_modal->setGeometry(rect());
    if (m_colorDialog)
        m_colorDialog->setGeometry(rect());
    m_messages->place();
    m_rebuild.request();
}

void ArtView::layoutMeasures()
{
    const double w = artScreenWidth(this);
    const double h = artScreenHeight(this);
    // The cast relies on buildHeader() having given the row a QHBoxLayout. For a screen of
    // 1280×800 the results here are a margin of 44 (44.8 cut off), a rate box 60 high, slider
    // tracks of 28 and a strip 136 high.
    static_cast<QHBoxLayout *>(m_headerRow->layout())->setContentsMargins(int(0.035 * w), 0, 0, 0);
    m_rateBox->setFixedHeight(int(std::round(0.075 * h)));
    m_rateSlider->setTrackHeight(0.035 * h);
    m_volumeSlider->setTrackHeight(0.035 * h);
    m_strip->setFixedHeight(int(std::round(0.17 * h)));
    const double side = ColorButton::side(w, h);
    for (ColorButton *b : m_tools)
        b->setSide(side);
    m_palette->refresh();
}

// Writes the controller's rate back into the slider and label, so a rate set elsewhere shows up
// too. It serves both the "timerSlider" signal and the full rebuild.
void ArtView::refreshTimerSlider()
{
    m_rateSlider->setSliderValue(m_art.timerTime());
    m_rateLabel->setText(frameRateLabel(m_art.timerTime(), int(m_art.framesListFinish().size())));
}

// Can run at any time and any number of times: it derives what it shows from the controllers and
// keeps no record of the previous pass, apart from the dialog pointer tested near the end.
void ArtView::rebuild()
{
    // Without this test the code below would use m_art after the controller is gone.
    if (!m_artAlive)
        return;
    // Asks a connected device for what is still missing (throttled).
    m_transfer.requestStatusAndMemoryIfNeeded();
    const bool playing = m_art.timerInAction();
    const bool transferring = m_art.isOnUpload() || m_art.isDownloadMode() || m_art.isOnDownloadingSingle();

    // Enabling and visibility are separate matters here: the first follows what the device
    // permits, the second whether an upload is running, when the counter takes the button's place.
    const TransferEnabling e = transferEnabling();
    m_upload->setEnabled(e.upload);
    m_download->setEnabled(e.download);
    m_upload->setVisible(!m_art.isOnUpload());
    m_uploadCircle->setVisible(m_art.isOnUpload());
    m_uploadCircle->setText(m_art.uploadProgressText());

    // A transfer shows the busy page, except behind the device-animations
    // dialog: the editor stays drawn (blurred) under it while it waits.
    m_body->setCurrentIndex(transferring && !m_art.isShowDownloadArtModal() ? 1 : 0);
    m_canvasStack->setCurrentIndex(playing ? 1 : 0);
    // The mode is copied, changed and set again, so that the isMain flag from buildCentre()
    // survives. The display then follows the focused frame.
    ArtCanvasRunMode display = m_runCanvas->mode();
    display.itemIndex = m_art.frameIndexFocus();
    display.isFinish = m_art.runLayerNumActive() == 0;
    m_runCanvas->setMode(display);
    m_play->setVisible(!playing);
    m_stop->setVisible(playing);

    for (ColorButton *b : m_tools) {
        ColorButton::Options o = b->options();
        // Select is lit by its own flag and not by the active action, because Move leaves that
        // flag on. After Select and then Move both buttons are lit; after Pen only Pen is.
        o.actionActive = o.actionName == QLatin1String("selected") ? m_art.isSelectedActionActive()
                                                                   : m_art.activeDrawAction() == o.actionName;
        for (const Tool &tool : kTools)
            if (o.actionName == QLatin1String(tool.action))
                o.tooltip = translate(QLatin1String(tool.tooltip));
        // The options are replaced as a whole, which is why they start as a copy: icon, path and
        // action name have to be carried over.
        b->setOptions(o);
    }
    // The text direction is set at each pass, since the language can change while the page is
    // open.
    m_rateLabel->setLayoutDirection(Helpers::getTextDirection());
    refreshTimerSlider();
    m_volumeSlider->setSliderValue(m_composer.volume());
    m_canvas->update();
    m_layers->refresh();
    m_palette->refresh();
    m_strip->refresh();

    // The dialog follows the controller's flag in both directions. It is created only if none
    // exists, so repeated passes leave an open one alone. Deleting it clears the QPointer, and a
    // later pass can then create a new one.
    if (m_art.isShowDownloadArtModal() && !m_modal) {
        m_modal = new DownloadArtModal(m_art, {m_headerRow, m_body}, this);
        m_modal->setGeometry(rect());
        m_modal->show();
        m_modal->raise();
    } else if (!m_art.isShowDownloadArtModal() && m_modal) {
        delete m_modal.data();
    }
    // A dialog created just above was raised over the page, so a message still showing has to be
    // brought back to the front.
    if (m_messages->isVisible())
        m_messages->raise();
}

// Stops a running animation and returns true in either case, so the page never refuses to be left.
bool ArtView::willPop()
{
    if (m_art.timerInAction())
        m_art.stopTimer();
    return true;
}

void ArtView::goBack()
{
    // Leaving is the router's decision; without a router the page stays and only the playback
    // stops.
    if (auto *router = Registry::find<Router>())
        router->maybePop();
    else
        willPop();
}

// More than a query: a refusal also shows the stop message, so call it in answer to a press and
// not while refreshing. It refuses when there is no device controller, when the main mode is not
// "00", or in Python mode. A missing coding controller does not block.
bool ArtView::deviceReady() const
{
    auto *device = Registry::find<DeviceController>();
    auto *coding = Registry::find<CodingController>();
    if (!device || device->mainMode() != QLatin1String("00") || (coding && coding->isPythonMode())) {
        ControlController::to().showStopMsg();
        return false;
    }
    return true;
}

void ArtView::upload()
{
    // The enabling is worked out again, since the button's state dates from the last rebuild. It
    // is tested first so that deviceReady() shows its message only when an upload would otherwise
    // be possible.
    if (!transferEnabling().upload || !deviceReady())
        return;
    m_transfer.sendAnimationToDevice();
}

void ArtView::download()
{
    // The same two tests in the same order as in upload(), with the download flag.
    if (!transferEnabling().download || !deviceReady())
        return;
    m_transfer.openDownloadArtModal();
}

void ArtView::clear()
{
    m_art.resetFramesList();
    m_art.resetTableColors();
}

void ArtView::undo() { m_art.undoFramesList(); }

void ArtView::redo()
{
    if (m_art.isRedoActive())
        m_art.redoFramesList();
}

// Changes only the timer; the canvas stack and the play and stop buttons are switched by
// rebuild().
void ArtView::togglePlay()
{
    if (m_art.timerInAction())
        m_art.stopTimer();
    else
        m_art.startTimer();
}

void ArtView::setActiveDrawAction(const QString &action)
{
    if (action == QLatin1String("selected")) {
        // The old selection is dropped before selecting is turned on, so pressing Select again
        // starts afresh.
        m_art.resetSelectedCanvas();
        m_art.setIsSelectedActionActive(true);
        m_art.setActiveDrawAction(action);
        return;
    }
    m_art.setActiveDrawAction(action);
    // Move works on what has been selected, so it keeps both the selection and the flag. From
    // Select to Move to Pen, the selection lasts through Move and is dropped at Pen.
    if (action != QLatin1String("move")) {
        m_art.resetSelectedCanvas();
        m_art.setIsSelectedActionActive(false);
    }
}

void ArtView::openFilesMenu() { m_menu->open(m_files); }

void ArtView::openColorDialog()
{
    // Removes an earlier dialog, hidden or still open, so there is at most one. Deleting a null
    // pointer does nothing, which covers the first call.
    delete m_colorDialog.data();
    m_colorDialog = new ArtColorDialog(m_art, this);
    m_colorDialog->setGeometry(rect());
    m_colorDialog->show();
    m_colorDialog->raise();
}

void ArtView::chooseSound()
{
    // The callback captures this guarded pointer and not the page, so it stays valid if the page
    // is closed before it runs, and it does nothing once the controller is gone.
    QPointer<ArtController> art(&m_art);
    // The animation stops before the melody is read, so that the volume its stop
    // gives back does not replace the one the file brings.
    ComposerFiles::artOpenLocalComposer(m_composer, [art] {
        if (art && art->timerInAction())
            art->stopTimer();
    });
}

void installArtRoutes(Router &router)
{
    // The route holds a factory and not a page: each call makes a new ArtView without a parent,
    // which the caller has to take over. The drawing outlasts the page because it belongs to the
    // controller.
    router.setRoute(QStringLiteral("/Art"), [] { return new ArtView; });
}

} // namespace brenlow
