/*
 * Connects the data-logging toolbar and page to the code that does the work: three tool actions
 * and one factory for each dialog kind set here. Crop and regression act on the controllers
 * directly, while statistics opens a popup at the pressed button. Dialogs that belong to no single
 * item, and the two range dialogs, are simply constructed. Regression, note and marker dialogs go
 * through itemDialog, which checks that the item is listed before building and then watches
 * annotationsChanged. When the item is gone, closeLater clears the matching show flag in
 * DataLoggingController, the state these dialogs share.
 */
#include "DataLoggingTools.h"

#include "AverageDataModal.h"
#include "ColorModals.h"
#include "DataLoggingPage.h"
#include "DataLoggingToolbar.h"
#include "MarkerModals.h"
#include "NoteAnnotationsModal.h"
#include "RangeModals.h"
#include "RegressionModal.h"
#include "StatisticsPopup.h"
#include "TitleModal.h"

#include "core/Registry.h"
#include "core/Scheduler.h"
#include "datalogging/model/AnalysisTools.h"
#include "datalogging/model/DataLoggingController.h"
#include "device/DeviceController.h"

#include <QPointer>

#include <functional>

namespace brenlow {

namespace {

using Flag = std::function<bool(const DataLoggingController &)>;

// A dialog for an item that is no longer listed shows nothing and closes; so
// does a shown one whose item goes. The flag is switched off only while it
// still shows that item, on a later turn of the event loop.
void closeLater(Flag stillShown, std::function<void(DataLoggingController &)> close)
{
    // The callback owns copies of both functions because it runs after this call has returned. The
    // controller is looked up only then, with find, so a controller gone by that time means
    // nothing is done.
    Registry::get<Scheduler>().after(0, [stillShown, close] {
        auto *d = Registry::find<DataLoggingController>();
        // The close functions reset the flag whichever item it names. If item 4 vanished but the
        // flag names item 7 by this turn, the test for 4 fails and the dialog for 7 stays.
        if (d && stillShown(*d))
            close(*d);
    });
}

// Hands back the dialog it was given, so the call can wrap a make expression. The dialog must not
// be null, as it is the context object of the connection.
QWidget *whileListed(QWidget *dialog, std::function<bool()> listed, Flag stillShown,
                     std::function<void(DataLoggingController &)> close)
{
    // With the dialog as context, Qt drops the connection when the dialog is destroyed, so no
    // check outlives it.
    QObject::connect(&DataLoggingController::to(), &DataLoggingController::annotationsChanged, dialog,
                     [listed, stillShown, close] {
                         if (!listed())
                             closeLater(stillShown, close);
                     });
    return dialog;
}

template<typename Make>
DataLoggingPage::DialogFactory itemDialog(std::function<bool(qint64)> listed,
                                          std::function<bool(const DataLoggingController &, qint64)> shows,
                                          std::function<void(DataLoggingController &)> close, Make make)
{
    // Everything is captured by value: the factory is kept and called long after the installing
    // function has ended.
    return [=](qint64 id, QWidget *parent) -> QWidget * {
        // Binds the id now, so the later check asks about this item and not whichever one is
        // current.
        const Flag stillShown = [shows, id](const DataLoggingController &d) { return shows(d, id); };
        // Checked before make, so no dialog is constructed for a missing item. The flag that asked
        // for it is still on, hence the close even though nothing was shown.
        if (!listed(id)) {
            closeLater(stillShown, close);
            return nullptr;
        }
        return whileListed(make(id, parent), [listed, id] { return listed(id); }, stillShown, close);
    };
}

} // namespace

void installDataLoggingTools()
{
    using Tool = DataLoggingToolbar::Tool;
    // The controllers are fetched at each press, not at installation.
    DataLoggingToolbar::setToolAction(Tool::Crop, [](QWidget *) {
        AnalysisTools::crop(DataLoggingController::to(), DeviceController::to());
    });
    DataLoggingToolbar::setToolAction(Tool::Regression, [](QWidget *) {
        AnalysisTools::addRegression(DataLoggingController::to(), DeviceController::to());
    });
    DataLoggingToolbar::setToolAction(Tool::Statistics, [](QWidget *anchor) { StatisticsPopup::show(anchor); });

    using Kind = InPageDialog::Kind;
    DataLoggingPage::setDialogFactory(Kind::AverageData,
                                      [](qint64, QWidget *parent) { return new AverageDataModal(parent); });
    DataLoggingPage::setDialogFactory(Kind::Title, [](qint64, QWidget *parent) { return new TitleModal(parent); });
    // Range dialogs receive the id directly, without itemDialog's check and watch.
    DataLoggingPage::setDialogFactory(Kind::RangeLine,
                                      [](qint64 id, QWidget *parent) { return new RangeLineModal(id, parent); });
    DataLoggingPage::setDialogFactory(Kind::RangeBar,
                                      [](qint64 id, QWidget *parent) { return new RangeBarModal(id, parent); });
    DataLoggingPage::setDialogFactory(Kind::LineColor,
                                      [](qint64, QWidget *parent) { return new LineColorModal(parent); });
    DataLoggingPage::setDialogFactory(Kind::BarColor,
                                      [](qint64, QWidget *parent) { return new BarColorModal(parent); });
    DataLoggingPage::setDialogFactory(Kind::MarkerBar,
                                      [](qint64, QWidget *parent) { return new MarkerBarModal(parent); });

    // For each item dialog, the shows and close functions must use the same flag; otherwise one
    // flag would be tested and another cleared.
    DataLoggingPage::setDialogFactory(
        Kind::Regression,
        itemDialog(&RegressionModal::exists,
                   [](const DataLoggingController &d, qint64 id) {
                       // Both parts matter: a flag that is off, or on for another id, no longer
                       // shows this item.
                       return d.showRegressionModal().isShow && d.showRegressionModal().id == id;
                   },
                   [](DataLoggingController &d) { d.setShowRegressionModal(-1, false); },
                   [](qint64 id, QWidget *parent) { return new RegressionModal(id, parent); }));
    DataLoggingPage::setDialogFactory(
        Kind::NoteAnnotations,
        itemDialog([](qint64 id) { return NoteDialog::exists(NoteDialog::Chart::Line, id); },
                   [](const DataLoggingController &d, qint64 id) {
                       return d.showLineNoteModal().isShow && d.showLineNoteModal().id == id;
                   },
                   [](DataLoggingController &d) { d.setShowLineNoteModal(-1, false); },
                   [](qint64 id, QWidget *parent) { return new NoteAnnotationsModal(id, parent); }));
    // Line and bar notes share the exists test, told apart by the chart argument, but each has its
    // own flag.
    DataLoggingPage::setDialogFactory(
        Kind::BarNoteAnnotations,
        itemDialog([](qint64 id) { return NoteDialog::exists(NoteDialog::Chart::Bar, id); },
                   [](const DataLoggingController &d, qint64 id) {
                       return d.showBarNoteModal().isShow && d.showBarNoteModal().id == id;
                   },
                   [](DataLoggingController &d) { d.setShowBarNoteModal(-1, false); },
                   [](qint64 id, QWidget *parent) { return new BarNoteAnnotationsModal(id, parent); }));
    DataLoggingPage::setDialogFactory(
        Kind::Marker,
        itemDialog(&MarkerModal::exists,
                   [](const DataLoggingController &d, qint64 id) {
                       return d.showMarkerModal().isShow && d.showMarkerModal().id == id;
                   },
                   [](DataLoggingController &d) { d.setShowMarkerModal(-1, false); },
                   [](qint64 id, QWidget *parent) { return new MarkerModal(id, parent); }));
    DataLoggingPage::setDialogFactory(
        Kind::StayMarker,
        itemDialog(&StayMarkerModal::exists,
                   [](const DataLoggingController &d, qint64 id) {
                       return d.showStayMarkerModal().isShow && d.showStayMarkerModal().id == id;
                   },
                   [](DataLoggingController &d) { d.setShowStayMarkerModal(-1, false); },
                   [](qint64 id, QWidget *parent) { return new StayMarkerModal(id, parent); }));
}

} // namespace brenlow
