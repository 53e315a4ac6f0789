// The notices shown across the top of every screen. The controller says what to
// show and for how long (each timed notice its text's reading time, at least
// its kind's duration); the screen shell draws the bar.

#include "ControlController.h"

#include "StopAction.h"

#include "coding/CodingController.h"
#include "core/MessageTime.h"
#include "core/Registry.h"
#include "device/DeviceController.h"
#include "settings/Translations.h"

namespace brenlow {

void ControlController::showNotice(Notice notice)
{
    auto *scheduler = Registry::find<Scheduler>();
    if (scheduler && m_noticeTimer != Scheduler::kNoTimer)
        scheduler->cancel(m_noticeTimer);
    m_noticeTimer = Scheduler::kNoTimer;
    m_notice = std::move(notice);
    if (scheduler && m_notice.durationMs > 0)
        m_noticeTimer = scheduler->after(m_notice.durationMs, [this] {
            m_noticeTimer = Scheduler::kNoTimer;
            closeNotice();
        });
    emit noticeChanged();
}

void ControlController::closeNotice()
{
    if (!m_notice.isShown())
        return;
    if (auto *scheduler = Registry::find<Scheduler>(); scheduler && m_noticeTimer != Scheduler::kNoTimer)
        scheduler->cancel(m_noticeTimer);
    m_noticeTimer = Scheduler::kNoTimer;
    m_notice = Notice();
    emit noticeChanged();
}

void ControlController::showMsg(const QString &title, const QString &text)
{
    const bool failure = title == QLatin1String("Error");
    showNotice({Notice::Kind::Message, title, text, Notice::kMessageMaxWidth, Notice::kTopMargin,
                MessageTime::readingMs(text, failure ? Notice::kFailureDurationMs : Notice::kMessageDurationMs)});
    emit messageRequested(title, text);
}

void ControlController::showStopMsg()
{
    const QString key = Helpers::getStopText();
    const QString text = key.isEmpty() ? QString() : translate(key);
    // Shown until its stop or close button is pressed, or until what it says
    // the device does is no longer so (the run ended by itself, Stop pressed
    // elsewhere, the link gone): a question about a state that has passed
    // would stop nothing.
    if (auto *device = Registry::find<DeviceController>())
        connect(device, &DeviceController::mainModeChanged, this, &ControlController::closeStopMsgIfPassed,
                Qt::UniqueConnection);
    if (auto *coding = Registry::find<CodingController>())
        connect(coding, &CodingController::changed, this, &ControlController::closeStopMsgIfPassed,
                Qt::UniqueConnection);
    showNotice({Notice::Kind::StopFirst, QString(), text, Notice::widthFor(text, Notice::kStopFirstExtraWidth),
                Notice::kTopMargin, 0});
    m_stopKey = key;
    emit stopMessageRequested(text);
}

void ControlController::showPythonConnectMsg()
{
    const QString text = translate(QStringLiteral("Turn_Velmora_off_and_on_then_reconnect"));
    showNotice({Notice::Kind::Restart, QString(), text, Notice::widthFor(text, Notice::kRestartExtraWidth),
                Notice::kTopMargin, MessageTime::readingMs(text, Notice::kRestartDurationMs)});
    emit pythonConnectMessageRequested(text);
}

void ControlController::closeStopMsgIfPassed()
{
    if (m_notice.kind == Notice::Kind::StopFirst && !m_stopKey.isEmpty() && Helpers::getStopText() != m_stopKey)
        closeStopMsg();
}

void ControlController::closeStopMsg()
{
    if (m_notice.kind == Notice::Kind::StopFirst)
        closeNotice();
    emit stopMessageClosed();
}

} // namespace brenlow
