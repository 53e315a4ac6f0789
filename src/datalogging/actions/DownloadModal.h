#pragma once

#include <QCoroTask>

namespace brenlow {

// The device actions of the download dialog (list, download, clear last, clear
// all), callable without the dialog. The dialog's state lives in
// DataLoggingController and DeviceController; closing the dialog through
// DataLoggingController::setShowDownloadModal clears its selection.
class DownloadModal {
public:
    // On opening (and "ask again"): asks the device for its stored-experiment
    // list and then for its status, whose count says when the list is whole;
    // the list held from before is never shown. One resend when the list is
    // still not read 3 s later.
    static void initState();
    // Ends the device's current transfer ("471448"); the device's status event
    // "48" then asks for the list again. A list still not whole 3 s after the
    // last of these requests is not read (listNotRead).
    static void resendDownloadInformation();
    // The status event "48" that answers a resend: the list is asked for again
    // while the dialog is shown (that status counts the experiments).
    static void askAgainAfterEnd();
    // The list of this opening did not come whole after its one resend: the
    // dialog says so and offers to ask again (initState).
    static void listNotRead();
    // A status reply was read: a list that was read and no longer matches the
    // device's count (a run the device finished, an experiment deleted on it)
    // is asked for again.
    static void statusRead();
    // Selects a row of the list: its experiment is the one Download fetches.
    static void selectRow(qsizetype index);
    // With a row selected (and no download under way) downloads that
    // experiment: once the device starts the transfer the shown experiment is
    // cleared, its title included; with no row selected it does nothing.
    static void downloadExp();
    // Clear last and Clear all act only on a list just read and shown whole,
    // not empty, while no download or clear is under way.
    static bool canClear();
    // Deletes the last stored experiment; the list loses its last entry once the
    // device's status shows the smaller count. A device that does not confirm
    // within kClearLastTimeoutMs leaves the wait: the dialog stops waiting and
    // asks for the list again.
    static void clearLast();
    static constexpr int kClearLastTimeoutMs = 10000;
    // Deletes every stored experiment and closes the dialog.
    static QCoro::Task<> clearAll();
};

} // namespace brenlow
