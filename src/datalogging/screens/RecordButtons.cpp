/*
 * Shows Set-up, Record and Stop and keeps them in step with the device. Each relevant signal of
 * DeviceController leads to refresh(), which derives the whole button state anew and so doesn't
 * depend on the order of the signals. Presses go to static handlers, which check for conflicting
 * modes and then pass a command word to DataLoggingView.
 */
#include "RecordButtons.h"

#include "coding/CodingController.h"
#include "control/ControlController.h"
#include "datalogging/actions/DataLoggingView.h"
#include "datalogging/model/DataLoggingController.h"
#include "device/DeviceController.h"
#include "settings/Translations.h"
#include "shell/widgets/IconButtonWidget.h"

#include <QHBoxLayout>

namespace brenlow {

namespace {

constexpr double kSize = 60;

// The tooltip text does double duty: it is the translation key and the stem of the object name, so
// "Setup" gives "SetupButton". The action is a plain function pointer, which is why the handlers
// are static.
IconButtonWidget *button(const char *colour, const char *icon, const char *tooltip, void (*action)(), QWidget *parent)
{
    IconButtonWidget::Options options;
    options.imgPath = QString::fromLatin1(icon);
    options.tooltip = translate(QString::fromLatin1(tooltip));
    auto *b = new IconButtonWidget(QColor(QString::fromLatin1(colour)), Qt::black, action, kSize, options, parent);
    b->setObjectName(QString::fromLatin1(tooltip) + QStringLiteral("Button"));
    return b;
}

} // namespace

RecordButtons::RecordButtons(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("RecordButtons"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    m_setup = button("#E7A900", "assets/svg/DataLogging/general/setup.svg", "Setup", &RecordButtons::onSetup, this);
    m_record = button("#0a6d4e", "assets/svg/General/play.svg", "Record", &RecordButtons::onRecord, this);
    m_stop = button("#DD2121", "assets/svg/General/stop.svg", "Stop", &RecordButtons::onStop, this);
    row->addWidget(m_setup);
    row->addWidget(m_record);
    row->addWidget(m_stop);
    auto &device = DeviceController::to();
    connect(&device, &DeviceController::changed, this, &RecordButtons::refresh);
    connect(&device, &DeviceController::mainModeChanged, this, &RecordButtons::refresh);
    connect(&device, &DeviceController::connectionChanged, this, &RecordButtons::refresh);
    connect(&device, &DeviceController::onlineSensorsIdChanged, this, &RecordButtons::refresh);
    // The signals report only later changes, so the first state has to be set here.
    refresh();
}

// Record and Stop are shown in turn: in mode "01" Stop is visible and Set-up is off, in any other
// mode Record is visible. Without a device id both Set-up and Record are disabled.
void RecordButtons::refresh()
{
    const auto &device = DeviceController::to();
    const bool recording = device.mainMode() == QLatin1String("01");
    const bool noDevice = device.deviceId().isEmpty();
    m_setup->setEnabled(!recording && !noDevice);
    m_record->setVisible(!recording);
    m_record->setEnabled(!device.onlineSensorsId().isEmpty() && !noDevice);
    m_stop->setVisible(recording);
}

// Python mode gets the message and leaves prediction editing untouched. Mode "02" isn't checked
// here, unlike in onRecord().
void RecordButtons::onSetup()
{
    if (CodingController::to().isPythonMode()) {
        ControlController::to().showStopMsg();
        return;
    }
    DataLoggingController::to().setPredictionEditActiveToFalse();
    DataLoggingView::generalFunctions(QStringLiteral("setup"));
}

void RecordButtons::onRecord()
{
    // This check runs at the press, since refresh() doesn't disable Record for either of these
    // modes.
    if (DeviceController::to().mainMode() == QLatin1String("02") || CodingController::to().isPythonMode()) {
        ControlController::to().showStopMsg();
        return;
    }
    // Starting resets the zoom of both charts.
    DataLoggingController::to().setPredictionEditActiveToFalse();
    DataLoggingView::generalFunctions(QStringLiteral("start"));
}

void RecordButtons::onStop() { DataLoggingView::generalFunctions(QStringLiteral("stop")); }

} // namespace brenlow
