/*
 * Works out what the device is busy with and stops it. The question and the stop test in the same
 * order, main mode "01", then "02", then the Python shell, so they agree unless the state changes
 * between the two calls.
 */
#include "StopAction.h"

#include "ControlController.h"
#include "ControlView.h"

#include "coding/CodingController.h"
#include "coding/CodingViewHeader.h"
#include "device/DeviceLink.h"
#include "core/Registry.h"
#include "datalogging/actions/DataLoggingView.h"
#include "device/DeviceController.h"
#include "device/SendPath.h"

namespace brenlow::Helpers {

namespace {

bool pythonMode()
{
    auto *coding = Registry::find<CodingController>();
    return coding && coding->isPythonMode();
}

QString mainMode()
{
    auto *device = Registry::find<DeviceController>();
    // Without a device controller the empty text matches neither mode, and only the Python test is
    // left.
    return device ? device->mainMode() : QString();
}

} // namespace

QString getStopText()
{
    const QString mode = mainMode();
    if (mode == QLatin1String("01"))
        return QStringLiteral("Velmora_records_sensors._STOP_recording?");
    if (mode == QLatin1String("02"))
        return QStringLiteral("Velmora_is_in_Control_mode._STOP_Control?");
    if (pythonMode())
        return QStringLiteral("Velmora_is_in_Coding_mode._STOP_Coding?");
    return QString();
}

void stopAction()
{
    if (auto *control = Registry::find<ControlController>())
        control->closeStopMsg();
    const QString mode = mainMode();
    if (mode == QLatin1String("01")) {
        DataLoggingView::stop();
    } else if (mode == QLatin1String("02")) {
        ControlView::stop();
    } else if (pythonMode()) {
        auto *device = Registry::find<DeviceController>();
        // The v2 stop needs new firmware and a known link other than USB; otherwise the plain one
        // runs.
        if (isNewFirmwareVersion() && device && device->connectionType() != ConnectionType::kUsb)
            CodingViewHeader::stopPythonMode_v2();
        else
            CodingViewHeader::stopPythonMode();
    }
}

} // namespace brenlow::Helpers
