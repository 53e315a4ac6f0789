/*
 * Offers Set-up, Record and Stop as a toolbar, with a slot in front whose width follows the widest
 * sensor button. Changes of the device or of the coding state ask for a rebuild, and changes of
 * the series or the language ask for a new slot width. actions() turns the current state into
 * callbacks and a short key, and rebuild() replaces the buttons only when that key or a label
 * differs. Otherwise just the busy mark is updated, so the existing buttons live on.
 */
#include "RecordingSubToolbar.h"

#include "coding/CodingController.h"
#include "control/ControlController.h"
#include "core/Registry.h"
#include "datalogging/actions/DataLoggingView.h"
#include "datalogging/model/DataLoggingController.h"
#include "device/DeviceController.h"
#include "settings/LandingController.h"
#include "settings/UnitText.h"
#include "settings/Translations.h"
#include "shell/widgets/FocusKeeper.h"
#include "shell/widgets/IconButtonWidget.h"

#include <QFontMetrics>
#include <QHBoxLayout>

namespace brenlow {

namespace {

// Looked up through the registry, so a missing CodingController counts as not being in Python
// mode.
bool pythonMode()
{
    const auto *coding = Registry::find<CodingController>();
    return coding && coding->isPythonMode();
}

void showStopMsg()
{
    if (auto *control = Registry::find<ControlController>())
        control->showStopMsg();
}

void general(const char *action) { DataLoggingView::generalFunctions(QString::fromLatin1(action)); }

} // namespace

// Takes one snapshot of the state, so that callbacks, visibility and key agree with each other. An
// action left empty belongs to a button that has nothing to do.
RecordingSubToolbar::Actions RecordingSubToolbar::actions()
{
    const auto &device = DeviceController::to();
    // Samples held for a status that is still to come are a recording too.
    const bool recording = device.deviceRecords();
    const bool noDevice = device.deviceId().isEmpty();
    Actions a;
    // One letter for each button's behaviour: '-' for nothing, 'm' for the stop message, 's' for
    // set-up and 'r' for record.
    QChar setup = u'-', record = u'-';
    if (!recording && !noDevice) {
        setup = pythonMode() ? u'm' : u's';
        // Marks actions that really send a command; showing the message doesn't count, and
        // rebuild() uses this to decide where the hook runs.
        a.setupSends = !pythonMode();
        a.setup = pythonMode() ? std::function<void()>(showStopMsg) : [] { general("setup"); };
    }
    a.recordShown = !recording;
    if (!device.onlineSensorsId().isEmpty() && !noDevice) {
        if (device.mainMode() == QLatin1String("02") || pythonMode()) {
            record = u'm';
            a.record = showStopMsg;
        } else {
            record = u'r';
            a.recordSends = true;
            a.record = [] { general("start"); };
        }
    }
    // Kept out of the key below on purpose: a change of it alone must not replace the buttons,
    // only mark them busy.
    a.startAwaited = device.startBelief().awaited();
    a.stopShown = recording;
    a.stop = [] { general("stop"); };
    // An idle device with sensors gives "srR-", the same in Python mode "mmR-", and no device
    // "--R-". Any new difference in behaviour needs its place in this key, or rebuild() keeps
    // buttons with old callbacks.
    a.shape = QString(setup) + record + QChar(a.recordShown ? u'R' : u'-') + QChar(a.stopShown ? u'S' : u'-');
    return a;
}

// Fixed parts of 75 px plus the text: a text 80 px wide gives 155. The font must be the one the
// text is drawn with, or the width won't fit.
int RecordingSubToolbar::sensorButtonWidth(const QFont &font, const QString &text)
{
    return 5 + 40 + 10 + QFontMetrics(font).horizontalAdvance(text) + 20;
}

QFont RecordingSubToolbar::sensorFont()
{
    QFont font;
    font.setPixelSize(16);
    font.setWeight(QFont::Medium);
    return font;
}

// Widest sensor button plus a gap of 10: buttons of 135 and 155 px give 165. Without series the
// result is 0, gap included, so the slot collapses.
int RecordingSubToolbar::leadingWidth()
{
    const auto *dataLogging = Registry::find<DataLoggingController>();
    if (!dataLogging)
        return 0;
    const QFont font = sensorFont();
    int widest = 0;
    for (const LoggingData &series : dataLogging->loggingData()) {
        const QString text = UnitText::nameWithUnit(DeviceController::idCoefficient_getDisplayName(series.id),
                                                    series.unit, UnitText::Brackets::Round);
        widest = std::max(widest, sensorButtonWidth(font, text));
    }
    return widest > 0 ? widest + 10 : 0;
}

RecordingSubToolbar::RecordingSubToolbar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("RecordingSubToolbar"));
    // Fixed to left-to-right, so the order of slot and buttons doesn't turn round with a
    // right-to-left language.
    setLayoutDirection(Qt::LeftToRight);
    setFixedHeight(kButtonSize > 50 ? int(kButtonSize) : 50);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_leadingSlot = new QWidget(this);
    m_leadingSlot->setObjectName(QStringLiteral("SubToolbarLeading"));
    m_leading = new QHBoxLayout(m_leadingSlot);
    m_leading->setContentsMargins(0, 0, 0, 0);
    m_leading->setSpacing(0);
    row->addWidget(m_leadingSlot);
    m_buttons = new QHBoxLayout;
    m_buttons->setSpacing(5);
    row->addLayout(m_buttons);
    row->addStretch(1);

    // The views rebuild it too; the buttons are remade only when they differ.
    auto request = [this] { m_rebuildSoon.request(); };
    auto &device = DeviceController::to();
    connect(&device, &DeviceController::changed, this, request);
    connect(&device, &DeviceController::mainModeChanged, this, request);
    connect(&device, &DeviceController::connectionChanged, this, request);
    connect(&device, &DeviceController::onlineSensorsIdChanged, this, request);
    connect(&device, &DeviceController::startAwaitedChanged, this, request);
    // The registry lookups may find nothing; the toolbar then works without those signals.
    if (auto *coding = Registry::find<CodingController>())
        connect(coding, &CodingController::changed, this, request);
    // The slot is measured when the series or the language change, not on
    // every sample.
    auto refit = [this] { m_fitSoon.request(); };
    if (auto *dataLogging = Registry::find<DataLoggingController>())
        connect(dataLogging, &DataLoggingController::loggingDataChanged, this, refit);
    if (auto *landing = Registry::find<LandingController>())
        connect(landing, &LandingController::languageChanged, this, refit);
    // Both run directly here, so the toolbar has its width and its buttons before any signal
    // arrives.
    fitLeading();
    rebuild();
}

void RecordingSubToolbar::fitLeading() { m_leadingSlot->setFixedWidth(leadingWidth()); }

void RecordingSubToolbar::rebuild()
{
    // Rebuilt on every change of the device, so while recording on each
    // sample: new buttons only when they would differ.
    const Actions a = actions();
    // The translated labels are part of the key, so a rebuild after a language change makes new
    // buttons with new tooltips.
    const QString shape = a.shape + translate(QStringLiteral("Setup")) + translate(QStringLiteral("Record"))
                          + translate(QStringLiteral("Stop"));
    // Busy in place: the button that holds the keyboard keeps it.
    const auto showBusy = [this, &a] {
        // Stop is left out, and a button that isn't there at the moment is null and skipped.
        for (IconButtonWidget *button : {m_setup, m_record})
            if (button)
                button->setBusy(a.startAwaited);
    };
    // m_setup is null only before the first build, as every build creates it.
    if (m_setup && shape == m_shape) {
        showBusy();
        return;
    }
    m_shape = shape;
    for (IconButtonWidget *button : {m_setup, m_record, m_stop})
        delete button;
    // Record and Stop are created only under a condition below, so an old pointer left here would
    // dangle and be used by showBusy().
    m_setup = m_record = m_stop = nullptr;
    // Puts the m_beforeCommand hook in front of actions that send a command; empty ones and the
    // message pass through unchanged. The hook is read at the press, so one set after the buttons
    // were built still runs.
    auto beforeCommand = [this](std::function<void()> action, bool sends) -> std::function<void()> {
        if (!action || !sends)
            return action;
        return [this, action = std::move(action)] {
            if (m_beforeCommand)
                m_beforeCommand();
            action();
        };
    };
    // Appends to the button layout, so the order of the calls is the order on screen: Set-up
    // first, then Record or Stop.
    auto make = [this](const char *name, const char *label, const char *icon, const char *colour,
                       std::function<void()> action) {
        IconButtonWidget::Options options;
        options.imgPath = QString::fromLatin1(icon);
        options.iconWidth = options.iconHeight = kIconSize;
        options.tooltip = translate(QString::fromLatin1(label));
        auto *button = new IconButtonWidget(QColor(QString::fromLatin1(colour)), Qt::black, std::move(action),
                                            kButtonSize, options, this);
        button->setObjectName(QString::fromLatin1(name));
        m_buttons->addWidget(button);
        return button;
    };
    m_setup = make("SubToolbarSetup", "Setup", "assets/svg/DataLogging/general/setup.svg", "#E7A900",
                   beforeCommand(a.setup, a.setupSends));
    // Record and Stop take each other's place: the keyboard on the one that
    // went passes to the other.
    if (a.recordShown) {
        m_record = make("SubToolbarRecord", "Record", "assets/svg/General/play.svg", "#0a6d4e",
                        beforeCommand(a.record, a.recordSends));
        m_record->setProperty(FocusKeeper::kTakesPlaceOf, QStringList{QStringLiteral("SubToolbarStop")});
    }
    if (a.stopShown) {
        // Stop's action is passed on without the hook.
        m_stop = make("SubToolbarStop", "Stop", "assets/svg/General/stop.svg", "#DD2121", a.stop);
        m_stop->setProperty(FocusKeeper::kTakesPlaceOf, QStringList{QStringLiteral("SubToolbarRecord")});
    }
    // New buttons haven't been given the busy state yet, so a start still awaited has to be marked
    // on them again.
    showBusy();
}

} // namespace brenlow
