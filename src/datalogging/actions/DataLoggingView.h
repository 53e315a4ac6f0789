#pragma once

#include <QCoroTask>
#include <QString>

namespace brenlow {

// The recording commands of the data-logging page's set-up, record and stop
// buttons, callable without the page (the device-busy notice stops a
// recording through stop()).
class DataLoggingView {
public:
    // "setup" opens the set-up dialog; "start" turns the tools off, sends the
    // set-up the dialog shows (RecordingSetup) and then START_LOGGING; once
    // the device has taken the start, its run replaces the experiment (a
    // manual-rate run then shows the column chart); "stop" sends STOP_LOGGING;
    // anything else does nothing.
    static QCoro::Task<> generalFunctions(QString action);
    // Sends STOP_LOGGING with the response timer.
    static void stop();
};

} // namespace brenlow
