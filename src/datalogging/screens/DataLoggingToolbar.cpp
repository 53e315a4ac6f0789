/*
 * Lays out the row of buttons for the view in use and turns presses into controller changes,
 * popups, plugged-in tool actions or action texts handed to the owner's callback. The buttons are
 * never patched in place: shownState() condenses what the row depends on into a short text, and
 * refresh() throws the row away and builds it anew when that text differs from the one last built.
 * The enabled rules of the Files menu lie outside that text, so an open menu is updated
 * separately. The popups and delayed calls hold guarded pointers to the toolbar, as they may run
 * after it is gone.
 */
#include "DataLoggingToolbar.h"

#include "coding/CodingController.h"
#include "control/ControlController.h"
#include "core/Registry.h"
#include "core/Scheduler.h"
#include "datalogging/model/DataLoggingController.h"
#include "device/DeviceController.h"
#include "device/SendPath.h"
#include "protocol/SenderParser.h"
#include "settings/LandingController.h"
#include "settings/LanguageHelpers.h"
#include "settings/Translations.h"
#include "shell/Router.h"
#include "shell/widgets/CustomPointedPopup2.h"
#include "shell/widgets/FocusRing.h"
#include "shell/widgets/Glyph.h"
#include "shell/widgets/IconButtonWidget.h"

#include <QAbstractButton>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPainter>
#include <QStyle>
#include <QPainterPath>
#include <QVBoxLayout>

// Carries the log line that download() writes when it asks the device for its status.
Q_LOGGING_CATEGORY(lcToolbar, "brenlow.datalogging.toolbar")

namespace brenlow {

namespace {

// The wait in download() between writing the status request and emitting the "download" action.
constexpr int kDownloadPauseMs = 50;
constexpr double kIconSize = 26;
const QString kGeneral = QStringLiteral("assets/svg/DataLogging/general/");
const QString kSub = QStringLiteral("assets/svg/DataLogging/subToolbar/");
const QString kViews = QStringLiteral("assets/svg/DataLogging/toolbar/");
// Tints both the icon and the label of the current view in the display popup; the other views are
// black.
const QColor kSelected(QStringLiteral("#0a6d4e"));

// The actions are shared by all toolbars. The map is a function-local static, built on first use,
// so a setToolAction() call made during static initialisation still finds it constructed.
std::map<DataLoggingToolbar::Tool, DataLoggingToolbar::ToolAction> &toolActions()
{
    static std::map<DataLoggingToolbar::Tool, DataLoggingToolbar::ToolAction> actions;
    return actions;
}

// Any text other than "Bars" or "Table" gets the line icon, so an unknown view still shows a
// picture.
QString viewIcon(const QString &view)
{
    if (view == QLatin1String("Bars"))
        return kViews + QStringLiteral("bar.svg");
    if (view == QLatin1String("Table"))
        return kViews + QStringLiteral("grid.svg");
    return kViews + QStringLiteral("line.svg");
}

// The view button: the current view's icon in a white circle, its name and an
// expand arrow, on a rounded light surface.
class ViewButton : public QAbstractButton {
public:
    // The text is translated and measured once, here. A change of view or language therefore needs
    // a new button, which rebuild() makes.
    ViewButton(const QString &view, QWidget *parent) : QAbstractButton(parent), m_view(view)
    {
        setObjectName(QStringLiteral("ToolbarView"));
        setCursor(Qt::PointingHandCursor);
        m_text = translate(view);
        setText(m_text);
        setToolTip(translate(QStringLiteral("Display_type")));
        setAccessibleName(translate(QStringLiteral("Display_type")) + QStringLiteral(": ") + m_text);
        QFont f = font();
        f.setPixelSize(18);
        f.setWeight(QFont::Medium);
        setFont(f);
        const int textWidth = QFontMetrics(f).horizontalAdvance(m_text);
        // Left margin, circle, gap, text, slack, arrow and right margin: 94 plus the text width.
        // paintEvent() repeats these numbers, so the two must change together.
        setFixedSize(6 + 38 + 10 + textWidth + 6 + 24 + 10, DataLoggingToolbar::kButtonSize);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath pill;
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        pill.addRoundedRect(box, box.height() / 2, box.height() / 2);
        p.fillPath(pill, isDown() ? QColor(QStringLiteral("#b9d5d8")) : QColor(QStringLiteral("#CDE1E2")));
        const QRectF circle(6, (height() - 38) / 2.0, 38, 38);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(circle);
        const qreal dpr = devicePixelRatioF();
        // Rendered for the screen's pixel ratio, then drawn with the whole pixmap as source into a
        // 24 by 24 logical rectangle, so the icon keeps its size on dense screens.
        const QPixmap icon = renderSvg(viewIcon(m_view), QSizeF(24, 24), QColor(), dpr);
        p.drawPixmap(QRectF(circle.center() - QPointF(12, 12), QSizeF(24, 24)), icon, icon.rect());
        p.setPen(Qt::black);
        p.setFont(font());
        // The circle ends at 44, so the text starts at 54 and stops 34 before the right edge,
        // where the arrow begins. With a text 50 wide the button is 144 wide and this box 56, the
        // text plus its slack of 6.
        const QRectF textBox(circle.right() + 10, 0, width() - circle.right() - 10 - 34, height());
        p.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft, m_text);
        const QPixmap arrow = renderSvg(glyphAssetPath(Glyph::DropDownArrow), QSizeF(24, 24), Qt::black, dpr);
        p.drawPixmap(QRectF(width() - 34, (height() - 24) / 2.0, 24, 24), arrow, arrow.rect());
        if (FocusRing::keyboardFocusOn(this))
            FocusRing::paint(p, box, box.height() / 2);
    }

private:
    QString m_view;
    QString m_text;
};

// One row of a popup menu: an icon and a label; grey and inert while disabled.
class MenuRow : public QAbstractButton {
public:
    // The name is more than a label for lookups: filesItemEnabled() decides by it, and the display
    // popup's current entry is matched to it. The enabled value is only the starting one, as the
    // toolbar sets it again while the Files menu is open.
    MenuRow(const QString &name, const QString &icon, const QString &label, QColor color, bool enabled,
            std::function<void()> onPressed, QWidget *parent)
        : QAbstractButton(parent), m_icon(icon), m_color(color)
    {
        setObjectName(name);
        setText(label);
        setAccessibleName(label);
        setEnabled(enabled);
        setCursor(enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
        setFixedHeight(40);
        QFont f = font();
        f.setPixelSize(17);
        f.setWeight(QFont::Medium);
        setFont(f);
        // The row owns its action and is also the connection's context, so the action goes away
        // with the row. An empty action makes the press do nothing.
        connect(this, &QAbstractButton::clicked, this, [onPressed = std::move(onPressed)] {
            if (onPressed)
                onPressed();
        });
    }
    // As wide as its painting: the menu it stands in is made as wide as its widest row.
    QSize sizeHint() const override
    {
        // A label 100 wide gives 10 + 36 + 100 + 6 = 152 with an icon and 116 without. It uses the
        // font set in the constructor, the same one paintEvent() draws with.
        return {kStart + iconSpace() + QFontMetrics(font()).horizontalAdvance(text()) + kEnd, 40};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The menu's one mark: the entry that holds the keyboard, which the
        // pointer moved over an entry gives it (CustomPointedPopup2's menu).
        if (isEnabled() && (hasFocus() || isDown())) {
            QPainterPath bg;
            bg.addRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 8, 8);
            p.fillPath(bg, QColor(QStringLiteral("#eeefef")));
        }
        // The keyboard's focus shows as on every other stop: the light fill
        // alone hardly differs from the menu's white.
        if (FocusRing::keyboardFocusOn(this))
            FocusRing::paint(p, QRectF(rect()), 8);
        // Set after the highlight and the focus ring, so only the icon and the text fade on a
        // disabled row.
        p.setOpacity(isEnabled() ? 1.0 : 0.4);
        // Icon and text from the start edge, as the section headings above them.
        if (!m_icon.isEmpty()) {
            const QPixmap pm = renderSvg(m_icon, QSizeF(24, 24), m_color, devicePixelRatioF());
            // Mirrors the place for right-to-left languages: in a row 300 wide the icon starts at
            // 10 from the left, or at 266 when mirrored, which leaves the same 10 at the right.
            const QRect icon = QStyle::visualRect(layoutDirection(), rect(), QRect(kStart, (height() - 24) / 2, 24, 24));
            p.drawPixmap(QRectF(icon), pm, pm.rect());
        }
        p.setPen(m_color);
        p.setFont(font());
        const QRect textBox =
            QStyle::visualRect(layoutDirection(), rect(), rect().adjusted(kStart + iconSpace(), 0, -kEnd, 0));
        // AlignAbsolute stops Qt from swapping left and right by itself in a right-to-left layout;
        // the side is already chosen here and would otherwise be flipped twice.
        p.drawText(textBox, Qt::AlignVCenter | Qt::AlignAbsolute | (isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft),
                   text());
    }

private:
    // From the start edge to the icon, and from the text to the end edge.
    static constexpr int kStart = 10, kEnd = 6;
    // The icon and the gap after it.
    int iconSpace() const { return m_icon.isEmpty() ? 0 : 24 + 12; }

    QString m_icon;
    QColor m_color;
};

// Whether a Files menu item acts now.
bool filesItemEnabled(const QString &name)
{
    const auto &device = DeviceController::to();
    const auto &dataLogging = DataLoggingController::to();
    // A run the device records aside leaves the experiment on screen the
    // user's to save or print before making room for it.
    const bool recording = device.recordsRunOnScreen();
    // The series and the samples are tested apart: saving looks at the series, printing and Excel
    // export at the samples, and adding a graph needs both.
    const bool hasSeries = !dataLogging.loggingData().isEmpty();
    const bool hasSamples = !device.onlineData().isEmpty();
    if (name == QLatin1String("FilesLocalSave"))
        return !recording && hasSeries;
    if (name == QLatin1String("FilesLocalOpen") || name == QLatin1String("FilesLessonPlans"))
        return !recording;
    // Adding a graph is the one item here that needs data yet stays available while a run is
    // recorded on screen.
    if (name == QLatin1String("FilesAdd"))
        return hasSeries && hasSamples;
    if (name == QLatin1String("FilesPrint") || name == QLatin1String("FilesExcel"))
        return !recording && hasSamples;
    if (name == QLatin1String("FilesDownload"))
        return !device.deviceId().isEmpty();
    // Names without a rule, such as the two Share items, stay enabled. A new item that needs a
    // condition must get its own test above, under exactly the object name its row carries.
    return true;
}

// A plain widget and not a button, so the loops that enable and disable the menu's buttons pass
// over it. The key serves both as the translation key and as the end of the object name, as in
// "FilesHeaderLocal".
QWidget *sectionHeader(const QString &key, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("FilesHeader") + key);
    row->setFixedHeight(34);
    auto *layout = new QHBoxLayout(row);
    // The same 10 and 6 as a MenuRow's start and end, so the header's icon lines up with the icons
    // of the rows below it.
    layout->setContentsMargins(10, 0, 6, 0);
    layout->setSpacing(0);
    auto *icon = new QLabel(row);
    icon->setPixmap(renderSvg(kGeneral + QStringLiteral("laptop.svg"), QSizeF(24, 24), QColor(), row->devicePixelRatioF()));
    layout->addWidget(icon);
    // The leading spaces are the gap between icon and text, as the layout's own spacing is 0.
    auto *text = new QLabel(QStringLiteral("   ") + translate(key), row);
    text->setStyleSheet(QStringLiteral("color: #616161; font-size: 16px; font-weight: 600;"));
    layout->addWidget(text, 1);
    return row;
}

QWidget *separator(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: #d9d9d9;"));
    return line;
}

} // namespace

// onAction has to be callable, because presses call it without testing it first.
DataLoggingToolbar::DataLoggingToolbar(OnAction onAction, QWidget *parent)
    : QWidget(parent), m_onAction(std::move(onAction))
{
    setObjectName(QStringLiteral("DataLoggingToolbar"));
    setFixedHeight(kHeight);
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(10);
    // One request serves all the signals below. They go through m_rebuild instead of calling
    // rebuild() directly.
    auto request = [this] { m_rebuild.request(); };
    auto &dataLogging = DataLoggingController::to();
    connect(&dataLogging, &DataLoggingController::changed, this, request);
    connect(&dataLogging, &DataLoggingController::loggingDataChanged, this, request);
    connect(&dataLogging, &DataLoggingController::annotationsChanged, this, request);
    auto &device = DeviceController::to();
    connect(&device, &DeviceController::changed, this, request);
    connect(&device, &DeviceController::connectionChanged, this, request);
    connect(&device, &DeviceController::mainModeChanged, this, request);
    connect(&device, &DeviceController::onlineDataChanged, this, request);
    // These two controllers are optional, so they are looked up with find() and tested. One that
    // is registered after the toolbar is built does not get connected.
    if (auto *coding = Registry::find<CodingController>())
        connect(coding, &CodingController::changed, this, request);
    if (auto *landing = Registry::find<LandingController>())
        connect(landing, &LandingController::languageChanged, this, [this] {
            // The language is not part of shownState(). A real state always contains a '|', so the
            // empty text can't equal it and the next refresh() has to rebuild.
            m_builtState.clear(); // every text changes
            m_rebuild.request();
        });
    // Called directly, so the row is already filled when the constructor returns.
    rebuild();
}

DataLoggingToolbar::~DataLoggingToolbar()
{
    // The popups are closed here, while the toolbar's members still exist, because their onDismiss
    // callbacks read those members.
    if (m_filesMenu)
        m_filesMenu->dismiss();
    if (m_displayPopup)
        m_displayPopup->dismiss();
}

// A later call for the same tool replaces the earlier action. Presses look the action up when they
// happen, so it may be set before or after a toolbar is built.
void DataLoggingToolbar::setToolAction(Tool tool, ToolAction action) { toolActions()[tool] = std::move(action); }

// Gates the tools that work on finished samples: the run on screen must be at rest and there must
// be at least one sample.
bool DataLoggingToolbar::toolTest()
{
    const auto &device = DeviceController::to();
    return device.screenRunAtRest() && !device.onlineData().isEmpty();
}

// Busy means any main mode other than "00", or Python mode. Without a registered CodingController
// the main mode alone decides.
bool DataLoggingToolbar::busyTest()
{
    if (DeviceController::to().mainMode() != QLatin1String("00"))
        return true;
    auto *coding = Registry::find<CodingController>();
    return coding && coding->isPythonMode();
}

// Finds only what the row holds now, so it gives null for a tool the current view lacks, such as
// "ToolbarCrop" outside the line chart. Don't keep the pointer: the next rebuild() deletes the
// button.
QWidget *DataLoggingToolbar::button(const QString &objectName) const
{
    for (int i = 0; i < m_row->count(); ++i)
        if (QWidget *w = m_row->itemAt(i)->widget(); w && w->objectName() == objectName)
            return w;
    return nullptr;
}

// The names come in the order the buttons were added to the row.
QStringList DataLoggingToolbar::buttonNames() const
{
    QStringList names;
    for (int i = 0; i < m_row->count(); ++i)
        if (QWidget *w = m_row->itemAt(i)->widget())
            names.append(w->objectName());
    return names;
}

// Null while the Files menu is closed. The search covers all children, so section headers are
// found as well as rows.
QWidget *DataLoggingToolbar::menuItem(const QString &objectName) const
{
    if (!m_filesMenu || !m_filesMenu->isShown() || !m_filesMenuContent)
        return nullptr;
    return m_filesMenuContent->findChild<QWidget *>(objectName);
}

// A line chart with a device, samples at rest and nothing switched on gives "Line|11000001000".
// Whatever rebuild() reads to choose, enable or ring a button must be in this text, or refresh()
// will leave an outdated row standing.
QString DataLoggingToolbar::shownState() const
{
    const auto &dataLogging = DataLoggingController::to();
    const auto &device = DeviceController::to();
    const auto flag = [](bool b) { return b ? QLatin1Char('1') : QLatin1Char('0'); };
    QString state = dataLogging.activeFunction();
    state += QLatin1Char('|');
    // Counts are reduced to yes or no. New samples after the first, or a third marker, leave the
    // text as it was, so the buttons are not replaced over and over during a run.
    for (bool b : {toolTest(), !device.onlineData().isEmpty(), dataLogging.markAnnotations().size() >= 2,
                   dataLogging.markActive(), dataLogging.noteActive(), dataLogging.markBarActive(),
                   dataLogging.barNoteActive(), !device.deviceId().isEmpty(),
                   dataLogging.predictionEditActive() || !dataLogging.predictionData().isEmpty(),
                   dataLogging.splitLineActive(), dataLogging.splitBarActive()})
        state += flag(b);
    return state;
}

void DataLoggingToolbar::refresh()
{
    // An open Files menu follows the state too.
    if (m_filesMenu && m_filesMenu->isShown() && m_filesMenuContent)
        for (auto *item : m_filesMenuContent->findChildren<QAbstractButton *>())
            item->setEnabled(filesItemEnabled(item->objectName()));
    // The row is kept when the text matches, so a button being pressed or holding the focus is not
    // swapped for an identical one.
    if (shownState() != m_builtState)
        rebuild();
}

void DataLoggingToolbar::rebuild()
{
    // Records the state this row is built from, which is what the next refresh() compares with.
    m_builtState = shownState();
    // takeAt() hands over the layout item, but its widget stays a child of the toolbar, so both
    // must be disposed of. Hiding removes the old button from sight at once, and deleteLater()
    // keeps it alive in case its own click led here.
    while (QLayoutItem *item = m_row->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    // An open Files menu follows the state too.
    if (m_filesMenu && m_filesMenu->isShown() && m_filesMenuContent)
        for (auto *item : m_filesMenuContent->findChildren<QAbstractButton *>())
            item->setEnabled(filesItemEnabled(item->objectName()));
    auto &dataLogging = DataLoggingController::to();
    const auto &device = DeviceController::to();
    const QString view = dataLogging.activeFunction();
    const bool line = view == QLatin1String("Line");
    const bool bars = view == QLatin1String("Bars");
    const bool idleWithSamples = toolTest();
    const bool hasSamples = !device.onlineData().isEmpty();
    const bool twoMarkers = dataLogging.markAnnotations().size() >= 2;

    // A tool that is not enabled is built without an action. The ring marks a mode that is
    // switched on now.
    auto add = [this](const QString &name, const QString &icon, const QString &tooltipKey, bool enabled,
                      std::function<void()> action, bool ring = false) {
        IconButtonOptions options;
        options.imgPath = icon;
        options.iconWidth = kIconSize;
        options.iconHeight = kIconSize;
        options.tooltip = tooltipKey.isEmpty() ? QString() : translate(tooltipKey);
        if (ring) {
            options.borderColor = kRing;
            options.borderWidth = 2;
        }
        auto *button = new IconButtonWidget(Qt::white, Qt::black, enabled ? std::move(action) : nullptr, kButtonSize,
                                            options, this);
        button->setObjectName(name);
        // Home is the only button without a tooltip key, so its accessible name is set separately.
        if (tooltipKey.isEmpty())
            button->setAccessibleName(translate(QStringLiteral("Home")));
        m_row->addWidget(button);
        return button;
    };
    // Makes a press handler for a plugged-in tool. It passes null for the anchor, unlike
    // Statistics below, which passes its button.
    auto tool = [](Tool which) {
        return [which] {
            // The press reaches the tool's action once that part is installed.
            if (const auto it = toolActions().find(which); it != toolActions().end() && it->second)
                it->second(nullptr);
        };
    };

    add(QStringLiteral("ToolbarHome"), QStringLiteral("assets/svg/General/home.svg"), QString(), true, [] {
        DataLoggingController::to().setPredictionEditActiveToFalse();
        if (auto *router = Registry::find<Router>())
            router->maybePop();
    });
    m_filesButton = add(QStringLiteral("ToolbarFiles"), QStringLiteral("assets/svg/General/menu.svg"),
                        QStringLiteral("Files"), true, [this] {
                            DataLoggingController::to().setPredictionEditActiveToFalse();
                            openFilesMenu();
                        });
    auto *viewButton = new ViewButton(view, this);
    connect(viewButton, &QAbstractButton::clicked, this, [this] {
        DataLoggingController::to().setPredictionEditActiveToFalse();
        openDisplayPopup();
    });
    // Kept as the anchor for openDisplayPopup(); rebuild() replaces it along with the button.
    m_viewButton = viewButton;
    m_row->addWidget(viewButton);
    add(QStringLiteral("ToolbarClear"), kGeneral + QStringLiteral("delete.svg"), QStringLiteral("Clear"), true,
        [this] { m_onAction(QStringLiteral("clear")); });
    // The line and column charts use the same object names for markers and annotations but switch
    // different flags. Only one branch runs, so a name occurs once in the row. The table view gets
    // neither branch: just Home, Files, the view button, Clear and Statistics.
    if (line) {
        add(QStringLiteral("ToolbarMarkers"), kSub + QStringLiteral("location.svg"), QStringLiteral("Markers"),
            idleWithSamples, [] {
                auto &d = DataLoggingController::to();
                d.setMarkActive(!d.markActive());
            }, dataLogging.markActive());
        add(QStringLiteral("ToolbarAnnotation"), kSub + QStringLiteral("note.svg"), QStringLiteral("Annotation"),
            idleWithSamples, [] {
                auto &d = DataLoggingController::to();
                d.setNoteActive(!d.noteActive());
            }, dataLogging.noteActive());
        // Crop and Regression need two markers: with one they are disabled, with two or more
        // enabled.
        add(QStringLiteral("ToolbarCrop"), kSub + QStringLiteral("croup.svg"), QStringLiteral("Crop"), twoMarkers,
            tool(Tool::Crop));
        add(QStringLiteral("ToolbarRegression"), kSub + QStringLiteral("regression.svg"), QStringLiteral("Regression"),
            twoMarkers, tool(Tool::Regression));
        add(QStringLiteral("ToolbarAverage"), kSub + QStringLiteral("smooth.svg"), QStringLiteral("Average"),
            idleWithSamples, [] { DataLoggingController::to().setShowAverageDataModal(true); });
    } else if (bars) {
        add(QStringLiteral("ToolbarMarkers"), kSub + QStringLiteral("location.svg"), QStringLiteral("Markers"),
            idleWithSamples, [] {
                auto &d = DataLoggingController::to();
                d.setMarkBarActive(!d.markBarActive());
            }, dataLogging.markBarActive());
        add(QStringLiteral("ToolbarAnnotation"), kSub + QStringLiteral("note.svg"), QStringLiteral("Annotation"),
            idleWithSamples, [] {
                auto &d = DataLoggingController::to();
                d.setBarNoteActive(!d.barNoteActive());
            }, dataLogging.barNoteActive());
    }
    // Added without an action because the handler needs the button itself, which exists only once
    // add() has returned. The handler is connected below.
    auto *statistics = add(QStringLiteral("ToolbarStatistics"), kGeneral + QStringLiteral("statistics.svg"),
                           QStringLiteral("Statistics"), hasSamples, nullptr);
    // The statistics popup is anchored on its button.
    connect(statistics, &QAbstractButton::clicked, this, [statistics] {
        if (const auto it = toolActions().find(Tool::Statistics); it != toolActions().end() && it->second)
            it->second(statistics);
    });
    // Set explicitly, since the button was created with no action even when there are samples.
    statistics->setEnabled(hasSamples);
    if (line) {
        // Needs a device but no samples. The ring stays on after editing ends for as long as
        // prediction data exists.
        add(QStringLiteral("ToolbarPrediction"), kGeneral + QStringLiteral("predict.svg"), QStringLiteral("Prediction"),
            !device.deviceId().isEmpty(), [] { DataLoggingController::to().setPredictionEditActive(); },
            dataLogging.predictionEditActive() || !dataLogging.predictionData().isEmpty());
        add(QStringLiteral("ToolbarTable"), kSub + QStringLiteral("table.svg"), QStringLiteral("Table"), true, [] {
            auto &d = DataLoggingController::to();
            d.setPredictionEditActiveToFalse();
            d.setSplitLineActive();
        }, dataLogging.splitLineActive());
    } else if (bars) {
        add(QStringLiteral("ToolbarTable"), kSub + QStringLiteral("table.svg"), QStringLiteral("Table"), true,
            [] { DataLoggingController::to().setSplitBarActive(); }, dataLogging.splitBarActive());
    }
    // The number and width of the buttons differ between views, so the toolbar is fitted to the
    // new row.
    adjustSize();
}

void DataLoggingToolbar::openFilesMenu()
{
    if (m_filesMenu && m_filesMenu->isShown())
        return;
    PointedPopupOptions options;
    options.triangleDirection = PointerDirection::Straight;
    options.menu = true;
    QPointer<DataLoggingToolbar> self(this);
    // Called as the popup is dismissed, so the popup is deleted later and not in the middle of its
    // own call.
    options.onDismiss = [self] {
        if (self && self->m_filesMenu)
            self->m_filesMenu->deleteLater();
    };
    m_filesMenu = new CustomPointedPopup2(Qt::white, QPointF(0, 0), 3, 446, 60, 8, options, this);
    // Kept so that refresh(), rebuild() and menuItem() can reach the rows while the menu is open.
    m_filesMenuContent = filesMenuContent();
    // The toolbar itself is the anchor if the Files button is gone.
    m_filesMenu->show(m_filesMenuContent, m_filesButton ? m_filesButton.data() : this);
}

void DataLoggingToolbar::openDisplayPopup()
{
    if (m_displayPopup && m_displayPopup->isShown())
        return;
    PointedPopupOptions options;
    options.menu = true;
    // Must equal a row's object name from displayPopupContent(), for example "DisplayBars" while
    // the column chart is shown.
    options.currentEntry = QStringLiteral("Display") + DataLoggingController::to().activeFunction();
    QPointer<DataLoggingToolbar> self(this);
    options.onDismiss = [self] {
        if (self && self->m_displayPopup)
            self->m_displayPopup->deleteLater();
    };
    m_displayPopup = new CustomPointedPopup2(Qt::white, QPointF(0, 0), 3, 142, 0, 8, options, this);
    m_displayPopup->show(displayPopupContent(), m_viewButton ? m_viewButton.data() : this);
}

QWidget *DataLoggingToolbar::displayPopupContent()
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("DisplayPopup"));
    content->setLayoutDirection(Helpers::getTextDirection());
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    const QString current = DataLoggingController::to().activeFunction();
    QPointer<DataLoggingToolbar> self(this);
    // Each text does four jobs: object name ending, icon choice, translation key and the action
    // sent to the owner. A new view has to fit all four.
    for (const QString &view : {QStringLiteral("Line"), QStringLiteral("Bars"), QStringLiteral("Table")}) {
        const QColor color = view == current ? kSelected : QColor(Qt::black);
        column->addWidget(new MenuRow(QStringLiteral("Display") + view, viewIcon(view), translate(view), color, true,
                                      [self, view] {
                                          if (!self)
                                              return;
                                          // The popup is closed before the action, as the action
                                          // changes the view and with it the button the popup is
                                          // anchored on.
                                          if (self->m_displayPopup)
                                              self->m_displayPopup->dismiss();
                                          self->m_onAction(view);
                                      },
                                      content));
    }
    return content;
}

QWidget *DataLoggingToolbar::filesMenuContent()
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("FilesMenu"));
    content->setLayoutDirection(Helpers::getTextDirection());
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QPointer<DataLoggingToolbar> self(this);
    // Emits the action once the menu has closed: nothing it opens (a file
    // dialog, a page) shows with the menu still open behind it.
    auto emitting = [self](const QString &action) {
        return [self, action] {
            if (!self)
                return;
            if (self->m_filesMenu)
                self->m_filesMenu->dismiss();
            self->m_onAction(action);
        };
    };
    // Whether the row starts enabled is decided by filesItemEnabled() from its name, the same rule
    // that later updates use, so the two can't disagree.
    auto row = [&](const QString &name, const QString &icon, const QString &labelKey, bool,
                   std::function<void()> action) {
        column->addWidget(new MenuRow(name, icon.isEmpty() ? QString() : kGeneral + icon, translate(labelKey),
                                      Qt::black, filesItemEnabled(name), std::move(action), content));
    };

    column->addWidget(sectionHeader(QStringLiteral("Share"), content));
    row(QStringLiteral("FilesShareSave"), QStringLiteral("save.svg"), QStringLiteral("Save"), true,
        emitting(QStringLiteral("saveFileShare")));
    row(QStringLiteral("FilesShareOpen"), QStringLiteral("open.svg"), QStringLiteral("Open"), true,
        emitting(QStringLiteral("openFileShare")));
    column->addWidget(separator(content));
    column->addWidget(sectionHeader(QStringLiteral("Local"), content));
    row(QStringLiteral("FilesLocalSave"), QStringLiteral("save.svg"), QStringLiteral("Save"), true,
        emitting(QStringLiteral("saveFile")));
    row(QStringLiteral("FilesLocalOpen"), QStringLiteral("open.svg"), QStringLiteral("Open"), true,
        emitting(QStringLiteral("openFile")));
    column->addWidget(separator(content));
    row(QStringLiteral("FilesAdd"), QStringLiteral("addGraph.svg"), QStringLiteral("Add"), true,
        emitting(QStringLiteral("addGraph")));
    row(QStringLiteral("FilesPrint"), QStringLiteral("print.svg"), QStringLiteral("Print"), true,
        emitting(QStringLiteral("print")));
    row(QStringLiteral("FilesExcel"), QStringLiteral("excel.svg"), QStringLiteral("Export_to_Excel"), true, emitting(QStringLiteral("excel")));
    // Goes to download() and not through emitting(), because a busy device must be refused and the
    // status requested before the action is sent.
    row(QStringLiteral("FilesDownload"), QStringLiteral("download.svg"), QStringLiteral("Download_from_Velmora"), true, [self] {
            if (self)
                self->download();
        });
    row(QStringLiteral("FilesLessonPlans"), QStringLiteral("lessonPlan.svg"), QStringLiteral("Lesson_Plans"), true,
        emitting(QStringLiteral("lessonPlan")));
    // Takes up spare height, so the rows stay together at the top.
    column->addStretch();
    return content;
}

// Also shows the stop-first message when it refuses, so each call while busy shows it again.
// Without a ControlController the download is still refused, but silently.
bool DataLoggingToolbar::refusesDownload()
{
    if (!busyTest())
        return false;
    if (auto *control = Registry::find<ControlController>())
        control->showStopMsg();
    return true;
}

void DataLoggingToolbar::download()
{
    // The menu closes at the press: the download's dialog or the stop-first
    // message follows.
    if (m_filesMenu)
        m_filesMenu->dismiss();
    // Tested before anything is written, so no status request goes out while the device is busy.
    if (refusesDownload())
        return;
    const QString status = Command::frame(Command::GET_STATUS);
    qCInfo(lcToolbar).noquote() << "Get status Started: " + status;
    Helpers::writeValue(status, Helpers::kDefaultResponseTimerMs, false, false);
    QPointer<DataLoggingToolbar> self(this);
    // The action follows only after the pause, with the status request already written. The
    // toolbar may be destroyed in between, hence the guarded pointer.
    Registry::get<Scheduler>().after(kDownloadPauseMs, [self] {
        if (!self)
            return;
        self->m_onAction(QStringLiteral("download"));
    });
}

} // namespace brenlow
