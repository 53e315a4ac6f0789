#include "DataLoggingView.h"

#include "datalogging/model/DataLoggingController.h"
#include "datalogging/model/RecordingSetup.h"
#include "datalogging/model/ZoomPanBehavior.h"
#include "device/DeviceController.h"
#include "device/SendPath.h"
#include "protocol/SenderParser.h"
#include "settings/Translations.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcRecording, "brenlow.datalogging.recording")

namespace brenlow {

QCoro::Task<> DataLoggingView::generalFunctions(QString action)
{
    auto &dataLogging = DataLoggingController::to();
    if (action == QLatin1String("setup")) {
        dataLogging.setShowSetupModal(true);
    } else if (action == QLatin1String("start")) {
        auto &device = DeviceController::to();
        // A device that records (its samples may come before its status says
        // so) is never sent a set-up: its run is shown, or waits, as its own.
        if (device.deviceRecords()) {
            qCInfo(lcRecording) << "Record ignored: the device records";
            co_return;
        }
        // What the set-up dialog shows is what is recorded (RecordingSetup):
        // taken before the reset below, which drops joined columns.
        const RecordingSetup::Setup setup = RecordingSetup::shown();
        if (!RecordingSetup::recordable(setup)) {
            // The dialog shows no rate for this one: the user picks one first.
            qCInfo(lcRecording).noquote() << "Record asks for a rate: the set-up's rate" << setup.rate.code
                                          << "is not among the dialog's";
            dataLogging.setShowSetupModal(true);
            dataLogging.showMsg(translate(QStringLiteral("Select rate")));
            co_return;
        }
        device.resetOnlineData();
        dataLogging.resetLineChartMaximumX();
        dataLogging.resetMarkAnnotations();
        dataLogging.resetStayMarkAnnotations();
        dataLogging.resetBarChartMaximumX();
        dataLogging.resetNoteAnnotations();
        dataLogging.resetRegressionList();
        dataLogging.resetBarNoteAnnotations();
        dataLogging.setIsAfterDownload(false);
        dataLogging.setMarkActive(false);
        dataLogging.setMarkBarActive(false);
        dataLogging.setNoteActive(false);
        dataLogging.setBarNoteActive(false);
        dataLogging.setMarkBarAnnotation(CropData());
        ZoomPanBehavior::line().reset();
        ZoomPanBehavior::bar().reset();
        RecordingSetup::adopt(setup);
        QList<RequestQueue::Request> requests;
        if (const auto frame = RecordingSetup::frame(setup)) {
            qCInfo(lcRecording).noquote() << "Recording set-up: " + *frame;
            device.setSetupTold(setup.run, setup.rate.code, setup.samples);
            requests.append({*frame, Helpers::kDefaultResponseTimerMs});
        }
        const QString start = Command::frame(Command::START_LOGGING);
        qCInfo(lcRecording).noquote() << "Start login Started: " + start;
        // The start goes out once the set-up is answered.
        requests.append({start, Helpers::kDefaultResponseTimerMs});
        Helpers::writeValuesInTurn(requests);
        // Manual sampling is shown as columns, one a sample.
        if (device.onlineRate().code == QLatin1String("00"))
            dataLogging.setActiveFunction(QStringLiteral("Bars"));
    } else if (action == QLatin1String("stop")) {
        stop();
    }
    co_return;
}

void DataLoggingView::stop()
{
    const QString stop = Command::frame(Command::STOP_LOGGING);
    qCInfo(lcRecording).noquote() << "Stop login Started: " + stop;
    Helpers::writeValue(stop);
}

} // namespace brenlow
