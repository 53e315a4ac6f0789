#pragma once

#include <QCoroTask>

namespace brenlow {

// The device actions of the download dialog (list, download, clear last, clear
// all), callable without the dialog. The dialog's state lives in
// DataLoggingController and DeviceController; closing the dialog through
// DataLoggingController::setShowDownloadModal clears its selection.
class DownloadModal {
public:
    // On opening: asks the device for its stored-experiment list unless the held
    // list is complete, with one resend when the list is still incomplete 3 s later.
    static void initState();
    // Ends the device's current transfer ("471448"); the device's status event
    // "48" then asks for the list again. A list still not whole 3 s after the
    // last of these requests is not read (listNotRead).
    static void resendDownloadInformation();
    // The list of this opening did not come whole after its one resend: the
    // dialog says so and offers to ask again (initState).
    static void listNotRead();
    // Selects a row of the list: its experiment is the one Download fetches.
    static void selectRow(qsizetype index);
    // Clears the shown experiment; with a row selected (and no download under
    // way) downloads that experiment.
    static void downloadExp();
    // Deletes the last stored experiment; the list loses its last entry once the
    // device's status shows the smaller count. Nothing for an empty list, nor
    // while a download runs (the device would drop the transfer). A
    // device that does not confirm within kClearLastTimeoutMs leaves the wait:
    // the dialog stops waiting and asks for the list again.
    static void clearLast();
    static constexpr int kClearLastTimeoutMs = 10000;
    // Deletes every stored experiment and closes the dialog. Nothing for an
    // empty list, nor while a download runs.
    static QCoro::Task<> clearAll();
};

} // namespace brenlow
