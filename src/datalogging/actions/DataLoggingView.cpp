#include "DataLoggingView.h"

#include "core/Registry.h"
#include "datalogging/model/DataLoggingController.h"
#include "datalogging/model/RecordingSetup.h"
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
        // One press, one start: while the start asked for is awaited (Record
        // shows it busy) a press sends nothing, whatever the link's pace.
        if (device.startBelief().awaited()) {
            qCInfo(lcRecording) << "Record ignored: its start is awaited";
            co_return;
        }
        // What the set-up dialog shows is what is recorded (RecordingSetup).
        const RecordingSetup::Setup setup = RecordingSetup::shown();
        if (!RecordingSetup::recordable(setup)) {
            // The dialog shows no rate for this one: the user picks one first.
            qCInfo(lcRecording).noquote() << "Record asks for a rate: the set-up's rate" << setup.rate.code
                                          << "is not among the dialog's";
            dataLogging.setShowSetupModal(true);
            dataLogging.showMsg(translate(QStringLiteral("Select rate")));
            co_return;
        }
        dataLogging.setMarkActive(false);
        dataLogging.setMarkBarActive(false);
        dataLogging.setNoteActive(false);
        dataLogging.setBarNoteActive(false);
        // The experiment on screen is given up only once the device has taken
        // the start (StartBelief): then its rows, annotations,
        // x ranges and zoom go, and the status's set-up is the run's. A device
        // that has gone, or that refuses, leaves the page as it was.
        if (!device.startBelief().asked())
            co_return;
        QList<RequestQueue::Request> requests;
        if (const auto frame = RecordingSetup::frame(setup)) {
            qCInfo(lcRecording).noquote() << "Recording set-up: " + *frame;
            device.setSetupTold(setup.run, setup.rate.code, setup.samples);
            requests.append({*frame, Helpers::kDefaultResponseTimerMs});
        }
        const QString start = Command::frame(Command::START_LOGGING);
        qCInfo(lcRecording).noquote() << "Start login Started: " + start;
        // The start goes out once the set-up is answered.
        requests.append({start, Helpers::kDefaultResponseTimerMs, false, [](bool written) {
                             if (auto *device = Registry::find<DeviceController>())
                                 device->startBelief().startWritten(written);
                         }});
        if (!Helpers::writeValuesInTurn(requests))
            device.startBelief().startWritten(false);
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
