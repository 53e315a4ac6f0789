// The controller fields of the download of stored experiments and the 3 s
// check of the stored-experiment list.

#include "DataLoggingController.h"

#include "core/Registry.h"
#include "core/Scheduler.h"
#include "device/DeviceController.h"
#include "device/replies/Talvane.h"

#include <QPointer>

namespace brenlow {

void DataLoggingController::setDownloadExpNum(const QString &number)
{
    // An unchanged value sends no signal. The grid index, remove and failed-list setters below
    // keep the same rule.
    if (m_downloadExpNum == number)
        return;
    m_downloadExpNum = number;
    emit changed();
}

void DataLoggingController::setDownloadGridIndex(qint64 index)
{
    if (m_downloadGridIndex == index)
        return;
    m_downloadGridIndex = index;
    emit changed();
}

void DataLoggingController::setIsOnRemoveDownload(bool on)
{
    if (m_isOnRemoveDownload == on)
        return;
    m_isOnRemoveDownload = on;
    emit changed();
}

void DataLoggingController::setDownloadListFailed(bool failed)
{
    if (m_downloadListFailed == failed)
        return;
    m_downloadListFailed = failed;
    emit changed();
}

void DataLoggingController::setDownloadListAsked()
{
    // Stores the count of status replies at the moment of asking, as the mark downloadListRead
    // compares against.
    m_downloadListAskedAt = DeviceController::to().statusReplies();
    emit changed();
}

bool DataLoggingController::downloadListRead() const
{
    const auto &device = DeviceController::to();
    // A reply must have arrived after the asking: asked at count 7, only 8 or more will do. The
    // device's own experiment count must then match the list held here, so a half-filled list does
    // not pass.
    return m_downloadListAskedAt && device.statusReplies() > *m_downloadListAskedAt &&
           device.deviceStatus().experimentsCount == device.experimentsInfo().size();
}

void DataLoggingController::endDownload(const QString &message)
{
    // Callers may call this without a download under way; the message is then dropped.
    if (!m_isOnDownloading)
        return;
    setIsOnDownloading(false);
    Talvane::terminateDownload(message);
}

void DataLoggingController::closeDownloadModal()
{
    // Ending comes before closing. The other way round, modalsChanged would end the transfer
    // itself and pass on its message of an unread experiment.
    endDownload();
    setShowDownloadModal(false);
}

void DataLoggingController::startDataInformationTimer(std::function<void()> downloadInformationCallback)
{
    Scheduler &scheduler = Registry::get<Scheduler>();
    scheduler.cancel(m_dataInformationTimer);
    QPointer<DataLoggingController> self(this);
    m_dataInformationTimer = scheduler.every(3000, [self, callback = std::move(downloadInformationCallback)] {
        if (!self)
            return;
        // At most one tick.
        self->stopDataInformationTimer();
        // The timer is already stopped here, so a callback that starts a new one keeps it.
        if (callback && !self->downloadListRead())
            callback();
    });
    emit changed();
}

void DataLoggingController::stopDataInformationTimer()
{
    if (m_dataInformationTimer == Scheduler::kNoTimer)
        return;
    if (auto *scheduler = Registry::find<Scheduler>())
        scheduler->cancel(m_dataInformationTimer);
    // The id is cleared even when no scheduler is registered any more.
    m_dataInformationTimer = Scheduler::kNoTimer;
}

bool DataLoggingController::isDataInformationTimerRunning() const
{
    return m_dataInformationTimer != Scheduler::kNoTimer && Registry::get<Scheduler>().isActive(m_dataInformationTimer);
}

} // namespace brenlow
