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

bool listComplete()
{
    const auto &device = DeviceController::to();
    return device.deviceStatus().experimentsCount == device.experimentsInfo().size();
}

} // namespace

void DownloadModal::initState()
{
    DataLoggingController::to().setDownloadListFailed(false);
    if (listComplete())
        return;
    DeviceController::to().clearExperimentsInfo();
    sendWithoutTimer(Command::DOWNLOAD_ALL_RECORDING_INFORMATION);
    DataLoggingController::to().startDataInformationTimer(&DownloadModal::resendDownloadInformation);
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

void DownloadModal::listNotRead()
{
    qCWarning(lcDownloadList) << "the stored-experiment list did not come whole after its resend";
    DataLoggingController::to().setDownloadListFailed(true);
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
    // The Download button ignores presses while a download runs.
    if (dataLogging.isOnDownloading())
        return;
    dataLogging.clearExp();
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
    DeviceController::to().setDownloadPercentage(0);
    dataLogging.setIsOnDownloading(true);
    clearReceiveBuffer();
    Talvane::downloadComplete() = false;
    Helpers::writeValue(*frame);
}

void DownloadModal::clearLast()
{
    if (DeviceController::to().experimentsInfo().isEmpty() || DataLoggingController::to().isOnDownloading())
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
    if (DeviceController::to().experimentsInfo().isEmpty() || DataLoggingController::to().isOnDownloading())
        co_return;
    sendWithoutTimer(Command::CLEAR_ALL);
    DeviceController::to().clearExperimentsInfo();
    auto &dataLogging = DataLoggingController::to();
    dataLogging.setDownloadExpNum(QString());
    dataLogging.setDownloadGridIndex(-1);
    dataLogging.setShowDownloadModal(false);
}

} // namespace brenlow
