#pragma once

#include "shell/Page.h"
#include "shell/widgets/CoalescedCall.h"
#include "shell/widgets/MessageBar.h"

#include "core/Scheduler.h"
#include "datalogging/model/ZoomPanBehavior.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <functional>

class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace brenlow {

class ActivitySpinner;
class DataLoggingController;
class DataLoggingToolbar;
class HeaderUsbBluetooth;
class Router;

// Which in-page dialogs to show, from the controller's dialog flags, in the
// order they stack in the centred column (top first), with what each is given.
struct InPageDialog {
    enum Kind {
        RangeLine, LineColor, NoteAnnotations, Regression, RangeBar, Title, BarColor, BarNoteAnnotations,
        AverageData, Marker, StayMarker, MarkerBar
    };
    Kind kind;
    qint64 argument = 0;
    bool operator==(const InPageDialog &) const = default;
};

struct DialogFlags {
    bool lineRangeY = false;
    bool lineColor = false;
    bool lineNote = false;
    qint64 lineNoteId = -1;
    bool regression = false;
    qint64 regressionId = -1;
    bool barRangeY = false;
    bool title = false;
    bool barColor = false;
    bool barNote = false;
    qint64 barNoteId = -1;
    bool averageData = false;
    bool marker = false;
    qint64 markerId = -1;
    bool stayMarker = false;
    qint64 stayMarkerId = -1;
    bool markerBar = false;
    qint64 markerBarId = -1;
    qint64 firstActiveLineId = 0;
    qint64 barActiveId = 0;
    static DialogFlags from(const DataLoggingController &dataLogging);
};

// The data-logging page ("/DataLoggingView"): while a connected device's base
// data is incomplete, a waiting indicator alone; else the toolbar with the
// header bar over it, the shown view, the in-page dialogs centred over the
// views, and the full-page dialogs over everything. Entering titles a new
// experiment and starts the base-data poll; leaving stops it.
class DataLoggingPage : public Page {
    Q_OBJECT
public:
    // Builds a later issue's in-page dialog (given the dialog's argument).
    using DialogFactory = std::function<QWidget *(qint64 argument, QWidget *parent)>;

    explicit DataLoggingPage(QWidget *parent = nullptr);
    ~DataLoggingPage() override;

    // 0 line chart, 1 column chart, 2 the table (any other text).
    static int activeFuncToIndex(const QString &activeFunction);
    // Complete with no device, or with the device's sensor lists and the series table filled.
    static bool baseDataComplete();
    static QList<InPageDialog> inPageDialogs(const DialogFlags &flags);
    // The zoom behaviours of the line chart (both axes) and the column chart (x only).
    static ZoomPanBehavior &zoomPan();
    static ZoomPanBehavior &zoomPanBar();
    // Where a later issue plugs in a dialog of the centred column.
    static void setDialogFactory(InPageDialog::Kind kind, DialogFactory factory);
    // The full-page dialogs of later issues (over everything, after the download dialog).
    enum class FullPageDialog { Setup, Legend };
    using FullPageFactory = std::function<QWidget *(QWidget *parent)>;
    static void setFullPageDialogFactory(FullPageDialog kind, FullPageFactory factory);

    // The toolbar's router of action texts.
    void switchFunction(const QString &action);

    bool isShowingSpinner() const;
    ActivitySpinner *spinner() const { return m_spinner; }
    DataLoggingToolbar *toolbar() const { return m_toolbar; }
    HeaderUsbBluetooth *header() const { return m_header; }
    QStackedWidget *views() const { return m_views; }
    // The full-page download dialog while its flag is set, else null.
    QWidget *downloadDialog() const { return m_downloadDialog; }
    QWidget *setupDialog() const { return m_setupDialog; }
    QWidget *legendDialog() const { return m_legendDialog; }
    QWidget *dialogColumn() const { return m_dialogColumn; }
    QLabel *snackbar() const { return m_snackbar; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    void syncDialogs();
    void showMessage(const QString &text, double maxWidth, MessageKind kind);
    void placeOverlays();

    DataLoggingController &m_dataLogging;
    CoalescedCall m_rebuild{this, [this] { rebuild(); }};
    ActivitySpinner *m_spinner = nullptr;
    QWidget *m_content = nullptr;
    DataLoggingToolbar *m_toolbar = nullptr;
    HeaderUsbBluetooth *m_header = nullptr;
    QStackedWidget *m_views = nullptr;
    QWidget *m_dialogColumn = nullptr;
    QVBoxLayout *m_dialogLayout = nullptr;
    QList<InPageDialog> m_shownDialogs;
    QPointer<QWidget> m_downloadDialog;
    QPointer<QWidget> m_setupDialog;
    QPointer<QWidget> m_legendDialog;
    MessageBar *m_snackbar = nullptr;
};

// Puts the page on its route.
void installDataLoggingRoute(Router &router);

} // namespace brenlow
