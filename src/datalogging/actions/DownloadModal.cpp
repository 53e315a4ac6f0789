#include "DownloadModal.h"

#include "core/MyApp.h"
#include "core/Registry.h"
#include "core/Scheduler.h"
#include "datalogging/model/DataLoggingController.h"
#include "device/DeviceController.h"
#include "device/SendPath.h"
#include "device/replies/ResponseParser.h"
#include "protocol/SenderParser.h"
#include "device/replies/Talvane.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcDownloadList, "brenlow.datalogging.download")

namespace brenlow {

namespace {

void clearReceiveBuffer()
{
    if (auto *parser = Registry::find<ResponseParser>())
        parser->clearBuffer();
}

void sendWithoutTimer(quint8 opcode)
{
    Helpers::writeValue(Command::frame(opcode), Helpers::kDefaultResponseTimerMs, false, false);
}

// Asks the device for its list; the list held until now counts no more, nor
// does the row chosen in it.
void askForTheList()
{
    auto &dataLogging = DataLoggingController::to();
    dataLogging.setDownloadExpNum(QString());
    dataLogging.setDownloadGridIndex(-1);
    DeviceController::to().clearExperimentsInfo();
    dataLogging.setDownloadListAsked();
    sendWithoutTimer(Command::DOWNLOAD_ALL_RECORDING_INFORMATION);
}

} // namespace

void DownloadModal::initState()
{
    auto &dataLogging = DataLoggingController::to();
    dataLogging.setDownloadListFailed(false);
    // Every opening reads the list afresh, and the device's count with it:
    // the status answers after the list's entries, so once it is read the
    // list is whole or said not to be. A list held from before (the device may
    // have recorded or deleted since) is never shown, nor cleared.
    askForTheList();
    Helpers::writeValue(Command::frame(Command::GET_STATUS));
    dataLogging.startDataInformationTimer(&DownloadModal::resendDownloadInformation);
}

void DownloadModal::resendDownloadInformation()
{
    auto &dataLogging = DataLoggingController::to();
    dataLogging.stopDataInformationTimer();
    dataLogging.setDownloadListRetryCount(dataLogging.downloadListRetryCount() + 1);
    clearReceiveBuffer();
    sendWithoutTimer(Command::DOWNLOADING_TERMINATE);
    // The status "48" that answers it asks for the list again and restarts
    // this wait; a lost one leaves it to end here.
    dataLogging.startDataInformationTimer(&DownloadModal::listNotRead);
}

void DownloadModal::askAgainAfterEnd()
{
    auto &dataLogging = DataLoggingController::to();
    // The dialog went meanwhile: nothing of its list is asked for.
    if (!dataLogging.showDownloadModal())
        return;
    // The status "48" that comes with this request counts the experiments.
    askForTheList();
    dataLogging.startDataInformationTimer(&DownloadModal::listNotRead);
}

void DownloadModal::listNotRead()
{
    qCWarning(lcDownloadList) << "the stored-experiment list did not come whole after its resend";
    DataLoggingController::to().setDownloadListFailed(true);
}

void DownloadModal::statusRead()
{
    const auto &dataLogging = DataLoggingController::to();
    // Only a list that was read and is being shown: one still asked for has
    // its own resend and give-up, a failed one waits for the user's word, and
    // a clear or a download under way changes the list itself.
    if (!dataLogging.showDownloadModal() || !dataLogging.downloadListAsked() || dataLogging.downloadListRead() ||
        dataLogging.isDataInformationTimerRunning() || dataLogging.downloadListFailed() ||
        dataLogging.isOnRemoveDownload() || dataLogging.isOnDownloading())
        return;
    qCInfo(lcDownloadList) << "the device's count of stored experiments changed; asking for the list again";
    initState();
}

void DownloadModal::selectRow(qsizetype index)
{
    const auto &list = DeviceController::to().experimentsInfo();
    if (index < 0 || index >= list.size())
        return;
    auto &dataLogging = DataLoggingController::to();
    dataLogging.setDownloadGridIndex(index);
    dataLogging.setDownloadExpNum(list[index].expNumHex);
}

void DownloadModal::downloadExp()
{
    auto &dataLogging = DataLoggingController::to();
    // The Download button ignores presses while a download runs, and with no
    // row chosen it does nothing: the page keeps its experiment.
    if (dataLogging.isOnDownloading())
        return;
    const QString number = dataLogging.downloadExpNum();
    if (number.isEmpty())
        return;
    // The number comes from the device's list: it must be one hex byte.
    const auto frame = number.size() == 2 ? SenderParser::withChecksum(Command::prefix(Command::DOWNLOAD_STORED_DATA) + number)
                                          : std::nullopt;
    if (!frame) {
        qCWarning(lcDownloadList).noquote() << "download not sent, bad experiment number:" << number;
        return;
    }
    // The experiment on screen stays until the device starts the transfer
    // (DataLoggingHooks::downloadTransferStarted): a device that has gone or
    // refuses leaves it whole.
    DeviceController::to().setDownloadPercentage(0);
    dataLogging.setIsOnDownloading(true);
    Talvane::startDownload(*frame);
}

bool DownloadModal::canClear()
{
    const auto &dataLogging = DataLoggingController::to();
    return dataLogging.downloadListRead() && !DeviceController::to().experimentsInfo().isEmpty() &&
           !dataLogging.isOnDownloading() && !dataLogging.isOnRemoveDownload();
}

void DownloadModal::clearLast()
{
    if (!canClear())
        return;
    DataLoggingController::to().setIsOnRemoveDownload(true);
    // The status handler raises the event once the device reports one experiment fewer.
    const auto wait = MyApp::to().eventHandler.once([](const EventArgs &) {
        DeviceController::to().clearLastExperimentInfo();
        auto &dataLogging = DataLoggingController::to();
        dataLogging.setDownloadExpNum(QString());
        dataLogging.setDownloadGridIndex(-1);
        dataLogging.setIsOnRemoveDownload(false);
    });
    sendWithoutTimer(Command::CLEAR_LAST);
    // The device does not answer the clear itself: its status shows the new
    // count. The time for it counts from the status request's write.
    const auto unconfirmed = [wait] {
        auto *app = Registry::find<MyApp>();
        // Confirmed in time: the wait removed itself.
        if (!app || !app->eventHandler.remove(wait))
            return;
        qCWarning(lcDownloadList) << "clear last not confirmed; asking for the list again";
        DataLoggingController::to().setIsOnRemoveDownload(false);
        DeviceController::to().clearExperimentsInfo();
        initState();
    };
    Helpers::writeInTurn({Command::frame(Command::GET_STATUS), Helpers::kDefaultResponseTimerMs, false,
                          [unconfirmed](bool) {
                              if (auto *scheduler = Registry::find<Scheduler>())
                                  scheduler->after(kClearLastTimeoutMs, unconfirmed);
                          }});
}

QCoro::Task<> DownloadModal::clearAll()
{
    if (!canClear())
        co_return;
    sendWithoutTimer(Command::CLEAR_ALL);
    DeviceController::to().clearExperimentsInfo();
    auto &dataLogging = DataLoggingController::to();
    dataLogging.setDownloadExpNum(QString());
    dataLogging.setDownloadGridIndex(-1);
    dataLogging.setShowDownloadModal(false);
}

} // namespace brenlow
