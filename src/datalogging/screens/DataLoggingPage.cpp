/*
 * Builds the data-logging page and keeps its view and dialogs in step with the controllers. Most
 * of their signals ask m_rebuild for a rebuild; rebuild() then shows the spinner or the content,
 * picks the view and calls syncDialogs(). That method compares the dialogs the controller's flags
 * ask for with those that exist, and creates or deletes the difference. Apart from the download
 * dialog, dialogs come from factories registered by kind, and a kind without a factory does not
 * appear. Messages take a separate path through showMessage() to the snackbar.
 */
#include "DataLoggingPage.h"

#include "BarChartBox.h"
#include "DataLoggingToolbar.h"
#include "DataLoggingTools.h"
#include "DownloadDialog.h"
#include "DataLoggingViews.h"
#include "GridBox.h"
#include "SplineBox.h"
#include "ToolbarActions.h"
#include "ViewPlaceholder.h"

#include "core/Registry.h"
#include "datalogging/model/DataLoggingController.h"
#include "device/DeviceController.h"
#include "settings/Translations.h"
#include "shell/Router.h"
#include "shell/header/HeaderUsbBluetooth.h"
#include "shell/widgets/ActivitySpinner.h"
#include "shell/widgets/BlurredBackdrop.h"

#include <QGridLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <map>

namespace brenlow {

namespace {

constexpr int kMargin = 20;
constexpr double kHeaderHeight = 50;
constexpr int kDialogColumnLift = 25;

// The map is a local static, so it is built on first use and a factory can be registered before
// any page exists. It is shared by all pages.
std::map<DataLoggingPage::FullPageDialog, DataLoggingPage::FullPageFactory> &fullPageFactories()
{
    static std::map<DataLoggingPage::FullPageDialog, DataLoggingPage::FullPageFactory> factories;
    return factories;
}

std::map<InPageDialog::Kind, DataLoggingPage::DialogFactory> &dialogFactories()
{
    static std::map<InPageDialog::Kind, DataLoggingPage::DialogFactory> factories;
    return factories;
}

} // namespace

// Takes a snapshot of the controller's dialog state, so that the choice of dialogs in
// inPageDialogs() depends on plain values alone.
DialogFlags DialogFlags::from(const DataLoggingController &d)
{
    DialogFlags f;
    f.lineRangeY = d.showLineRangeYModal();
    f.lineColor = d.showLineColorModal();
    f.lineNote = d.showLineNoteModal().isShow;
    f.lineNoteId = d.showLineNoteModal().id;
    f.regression = d.showRegressionModal().isShow;
    f.regressionId = d.showRegressionModal().id;
    f.barRangeY = d.showBarRangeYModal();
    f.title = d.showTitleModal();
    f.barColor = d.showBarColorModal();
    f.barNote = d.showBarNoteModal().isShow;
    f.barNoteId = d.showBarNoteModal().id;
    f.averageData = d.showAverageDataModal();
    f.marker = d.showMarkerModal().isShow;
    f.markerId = d.showMarkerModal().id;
    f.stayMarker = d.showStayMarkerModal().isShow;
    f.stayMarkerId = d.showStayMarkerModal().id;
    f.markerBar = d.showMarkerBarModal().isShow;
    f.markerBarId = d.showMarkerBarModal().id;
    // The first active series in list order supplies the id for the line range dialog; without an
    // active one the field keeps its default.
    for (const auto &series : d.loggingData())
        if (series.isActive) {
            f.firstActiveLineId = series.id;
            break;
        }
    f.barActiveId = d.getBarActiveLoggingData().id;
    return f;
}

// The order of these tests is the order of the dialogs in the column from top to bottom. Several
// can be wanted at once, and the argument is 0 for a dialog that is given no id.
QList<InPageDialog> DataLoggingPage::inPageDialogs(const DialogFlags &f)
{
    QList<InPageDialog> out;
    if (f.lineRangeY)
        out.append({InPageDialog::RangeLine, f.firstActiveLineId});
    if (f.lineColor)
        out.append({InPageDialog::LineColor, 0});
    if (f.lineNote)
        out.append({InPageDialog::NoteAnnotations, f.lineNoteId});
    if (f.regression)
        out.append({InPageDialog::Regression, f.regressionId});
    if (f.barRangeY)
        out.append({InPageDialog::RangeBar, f.barActiveId});
    if (f.title)
        out.append({InPageDialog::Title, 0});
    if (f.barColor)
        out.append({InPageDialog::BarColor, 0});
    if (f.barNote)
        out.append({InPageDialog::BarNoteAnnotations, f.barNoteId});
    if (f.averageData)
        out.append({InPageDialog::AverageData, 0});
    if (f.marker)
        out.append({InPageDialog::Marker, f.markerId});
    if (f.stayMarker)
        out.append({InPageDialog::StayMarker, f.stayMarkerId});
    if (f.markerBar)
        out.append({InPageDialog::MarkerBar, 0});
    return out;
}

// The numbers must match the order in which the constructor adds the views to the stack: spline,
// bars, grid. Any name other than "Line" and "Bars" selects the grid.
int DataLoggingPage::activeFuncToIndex(const QString &activeFunction)
{
    if (activeFunction == QLatin1String("Line"))
        return 0;
    if (activeFunction == QLatin1String("Bars"))
        return 1;
    return 2;
}

// Without a connected device there is nothing to wait for, so the page shows its content at once.
// With one, the sensor ids, the sensor data and the series must all be present; a single empty
// list keeps the spinner on.
bool DataLoggingPage::baseDataComplete()
{
    const auto &device = DeviceController::to();
    if (device.deviceId().isEmpty())
        return true;
    return !device.sensorsId().isEmpty() && !device.sensorsData().isEmpty()
           && !DataLoggingController::to().loggingData().isEmpty();
}

ZoomPanBehavior &DataLoggingPage::zoomPan() { return ZoomPanBehavior::line(); }

ZoomPanBehavior &DataLoggingPage::zoomPanBar() { return ZoomPanBehavior::bar(); }

// A later registration for the same kind replaces the earlier one. Pages already open look the
// factory up at their next sync.
void DataLoggingPage::setFullPageDialogFactory(FullPageDialog kind, FullPageFactory factory)
{
    fullPageFactories()[kind] = std::move(factory);
}

void DataLoggingPage::setDialogFactory(InPageDialog::Kind kind, DialogFactory factory)
{
    dialogFactories()[kind] = std::move(factory);
}

DataLoggingPage::DataLoggingPage(QWidget *parent) : Page(parent), m_dataLogging(DataLoggingController::to())
{
    setObjectName(QStringLiteral("DataLoggingPage"));
    setAccessibleName(translate(QStringLiteral("DATALOGGING")));

    // Entry: fresh charts, the title, the series table and the base-data poll.
    // An experiment on screen keeps its own title: a run the device is
    // recording (also one found recording at a connection made before the
    // page opened), and one whose rows stay, however its run ended (a link cut
    // off while the user was on another page included); a switch of language
    // in between changes only the title of one with no name of its own.
    m_dataLogging.renewChartKeys();
    auto &device = DeviceController::to();
    if (!device.recordsRunOnScreen())
        m_dataLogging.renewTitleOnEntry();
    // Only a connected device has base data to fetch. Until it is there, the rebuild() at the end
    // of the constructor leaves the spinner showing.
    if (!device.deviceId().isEmpty()) {
        m_dataLogging.initLoggingData();
        m_dataLogging.getAgainDeviceBaseData();
    }

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    m_spinner = new ActivitySpinner(QColor(QStringLiteral("#E7A900")), this);
    m_spinner->setFixedSize(60, 60);
    // The spinner and the content share this one grid cell, and rebuild() shows one and hides the
    // other.
    grid->addWidget(m_spinner, 0, 0, Qt::AlignCenter);

    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("DataLoggingContent"));
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    column->setSpacing(10);

    // The toolbar and, in the same place, the header bar; left to right in every language.
    auto *top = new QWidget(m_content);
    top->setObjectName(QStringLiteral("DataLoggingTopRow"));
    top->setLayoutDirection(Qt::LeftToRight);
    auto *topGrid = new QGridLayout(top);
    topGrid->setContentsMargins(0, 0, 0, 0);
    m_header = new HeaderUsbBluetooth(kHeaderHeight, 0, top);
    // The bar's round buttons are taller than the bar: the row gives them room.
    const int rowHeight = std::max(int(kHeaderHeight), int(HeaderUsbBluetooth::kButtonSize));
    m_header->setFixedHeight(rowHeight);
    top->setFixedHeight(rowHeight);
    topGrid->addWidget(m_header, 0, 0);
    // The handler holds a guarded pointer, so an action reported after the page is gone does
    // nothing.
    QPointer<DataLoggingPage> self(this);
    m_toolbar = new DataLoggingToolbar([self](const QString &action) {
        if (self)
            self->switchFunction(action);
    }, top);
    topGrid->addWidget(m_toolbar, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    // The toolbar takes the pointer where it is; the header's buttons sit past its end.
    m_toolbar->raise();
    column->addWidget(top);

    auto *viewArea = new QWidget(m_content);
    auto *viewGrid = new QGridLayout(viewArea);
    viewGrid->setContentsMargins(0, 0, 0, 0);
    m_views = new QStackedWidget(viewArea);
    m_views->setObjectName(QStringLiteral("DataLoggingViews"));
    // The positions of these three views are the indexes that activeFuncToIndex() returns, so a
    // change of order has to be made in both places.
    m_views->addWidget(new SplineBox(m_views));
    m_views->addWidget(new BarChartBox(m_views));
    m_views->addWidget(new GridBox(m_views));
    viewGrid->addWidget(m_views, 0, 0);
    m_dialogColumn = new QWidget(viewArea);
    m_dialogColumn->setObjectName(QStringLiteral("DataLoggingDialogColumn"));
    m_dialogLayout = new QVBoxLayout(m_dialogColumn);
    // The bottom margin is twice the lift because centring halves it: 50 pixels below move the
    // centred dialogs up by 25.
    m_dialogLayout->setContentsMargins(0, 0, 0, 2 * kDialogColumnLift);
    m_dialogLayout->setAlignment(Qt::AlignCenter);
    // The column lies in the same cell as the views, so it stays hidden while it holds no dialog
    // and does not cover them.
    m_dialogColumn->hide();
    viewGrid->addWidget(m_dialogColumn, 0, 0);
    column->addWidget(viewArea, 1);
    grid->addWidget(m_content, 0, 0);

    m_snackbar = new MessageBar(this);
    m_snackbar->setObjectName(QStringLiteral("DataLoggingSnackbar"));

    // The signals go through m_rebuild instead of calling rebuild() directly, as live samples can
    // raise them in quick succession.
    auto request = [this] { m_rebuild.request(); };
    connect(&m_dataLogging, &DataLoggingController::changed, this, request);
    connect(&m_dataLogging, &DataLoggingController::loggingDataChanged, this, request);
    connect(&m_dataLogging, &DataLoggingController::messageRequested, this, &DataLoggingPage::showMessage);
    connect(&m_dataLogging, &DataLoggingController::messageWithdrawn, m_snackbar, &MessageBar::withdraw);
    connect(&device, &DeviceController::changed, this, request);
    connect(&device, &DeviceController::connectionChanged, this, request);
    connect(&device, &DeviceController::sensorsIdChanged, this, request);
    connect(&device, &DeviceController::sensorsDataChanged, this, request);
    connect(&device, &DeviceController::onlineDataChanged, this, request);
    // Called directly, so the page has its right state before any signal arrives.
    rebuild();
}

DataLoggingPage::~DataLoggingPage()
{
    // The controller is looked up again because it may already be gone when the page is destroyed,
    // for instance while the application shuts down; the lookup then gives null.
    if (auto *dataLogging = Registry::find<DataLoggingController>())
        dataLogging->stopTimer();
}

// isHidden() tells whether the spinner itself was hidden. isVisible() would also be false whenever
// the page is not on screen.
bool DataLoggingPage::isShowingSpinner() const { return !m_spinner->isHidden(); }

void DataLoggingPage::switchFunction(const QString &action)
{
    ToolbarActions::switchFunction(action, QPointer<QWidget>(this));
}

// Can be run at any time and as often as needed: it derives everything from the controllers'
// present state.
void DataLoggingPage::rebuild()
{
    const bool complete = baseDataComplete();
    m_spinner->setVisible(!complete);
    m_content->setVisible(complete);
    m_views->setCurrentIndex(activeFuncToIndex(m_dataLogging.activeFunction()));
    // A placeholder draws what the controllers hold; the real views repaint on
    // their own changes (a repaint of the whole view per sample costs a frame each).
    if (dynamic_cast<ViewPlaceholder *>(m_views->currentWidget()))
        m_views->currentWidget()->update();
    syncDialogs();
}

// While the base data is incomplete no dialog is wanted, so open ones are deleted. The
// controller's flags are only read here, so a dialog whose flag is still set is built anew once
// the data is complete.
void DataLoggingPage::syncDialogs()
{
    const bool complete = baseDataComplete();
    // The centred column: rebuilt when the set of shown dialogs changes.
    const QList<InPageDialog> wanted = complete ? inPageDialogs(DialogFlags::from(m_dataLogging)) : QList<InPageDialog>();
    // An unchanged list leaves the widgets alone. Rebuilds also come with live data, and making
    // the dialogs anew each time would lose what the user has entered.
    if (wanted != m_shownDialogs) {
        // takeAt() hands the layout item to the caller and does not delete its widget, so both are
        // deleted here.
        while (QLayoutItem *item = m_dialogLayout->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        // The whole wanted list is recorded, including kinds that yield no widget, so these are
        // not tried again at every rebuild but only when the list changes.
        m_shownDialogs = wanted;
        for (const InPageDialog &dialog : wanted) {
            const auto it = dialogFactories().find(dialog.kind);
            if (it == dialogFactories().end() || !it->second)
                continue;
            if (QWidget *widget = it->second(dialog.argument, m_dialogColumn))
                m_dialogLayout->addWidget(widget, 0, Qt::AlignHCenter);
        }
        // The layout is counted and not the wanted list, because a missing factory or a null
        // result adds nothing.
        m_dialogColumn->setVisible(m_dialogLayout->count() > 0);
        if (m_dialogColumn->isVisible())
            m_dialogColumn->raise();
    }

    // The full-page dialogs exist exactly while their flags are set.
    const bool download = complete && m_dataLogging.showDownloadModal();
    if (download && !m_downloadDialog) {
        m_downloadDialog = new DownloadDialog(this);
        new BlurredBackdrop(m_downloadDialog, {m_content});
        // The dialog belongs to no layout, so it gets the page's size before it is first shown.
        // The focus is set only on creation; later rebuilds leave it where the user put it.
        placeOverlays();
        m_downloadDialog->show();
        m_downloadDialog->raise();
        m_downloadDialog->setFocus();
    } else if (!download && m_downloadDialog) {
        // Deleting the dialog clears the guarded pointer, so the next time the flag is set a new
        // one is made.
        delete m_downloadDialog.data();
    }
    // Makes the dialog when it is wanted and missing, deletes it when it exists and is not wanted,
    // and otherwise leaves it alone. A factory that returns null leaves the pointer empty and is
    // asked again at the next sync.
    auto sync = [this, complete](QPointer<QWidget> &dialog, bool flag, FullPageDialog kind) {
        const auto it = fullPageFactories().find(kind);
        const bool wanted = complete && flag && it != fullPageFactories().end() && it->second;
        if (wanted && !dialog) {
            dialog = it->second(this);
            if (dialog) {
                // The page shows through blurred and darkened.
                new BlurredBackdrop(dialog, {m_content});
                dialog->setGeometry(rect());
                dialog->show();
            }
        } else if (!wanted && dialog) {
            delete dialog.data();
        }
    };
    sync(m_setupDialog, m_dataLogging.showSetupModal(), FullPageDialog::Setup);
    sync(m_legendDialog, m_dataLogging.showLegendModal(), FullPageDialog::Legend);
    // Stacked in their order: download, set-up, legend.
    for (QWidget *dialog : {m_downloadDialog.data(), m_setupDialog.data(), m_legendDialog.data()})
        if (dialog)
            dialog->raise();
    // Raised after the dialogs, so a message in sight stays above them.
    if (m_snackbar->isVisible())
        m_snackbar->raise();
}

void DataLoggingPage::showMessage(const QString &text, double maxWidth, MessageKind kind)
{
    // Inside the shell a lasting message shows over whatever page is in sight
    // (the shell's window message); a page on its own shows it itself.
    if (kind == MessageKind::Lasting && Registry::find<Router>())
        return;
    placeOverlays();
    m_snackbar->showMessage(text, maxWidth, kind);
}

// The full-page dialogs and the snackbar lie over the page outside its layout, so their geometry
// has to be set by hand whenever the page changes size.
void DataLoggingPage::placeOverlays()
{
    for (QWidget *dialog : {m_downloadDialog.data(), m_setupDialog.data(), m_legendDialog.data()})
        if (dialog)
            dialog->setGeometry(rect());
    m_snackbar->place();
}

void DataLoggingPage::resizeEvent(QResizeEvent *event)
{
    Page::resizeEvent(event);
    placeOverlays();
}

void installDataLoggingRoute(Router &router)
{
    installDataLoggingTools();
    installDataLoggingSetupAndLegend();
    // Each call of the route's function makes a new page, so the entry steps in the constructor
    // run again for it.
    router.setRoute(QStringLiteral("/DataLoggingView"), [] { return new DataLoggingPage; });
}

} // namespace brenlow
