// The notices shown across the top of every screen. The controller only says
// what to show; the screen shell draws the bar.

#include "ControlController.h"

#include "StopAction.h"

#include "settings/Translations.h"

namespace brenlow {

void ControlController::showMsg(const QString &title, const QString &text) { emit messageRequested(title, text); }

void ControlController::showStopMsg()
{
    const QString key = Helpers::getStopText();
    emit stopMessageRequested(key.isEmpty() ? QString() : translate(key));
}

void ControlController::showPythonConnectMsg()
{
    emit pythonConnectMessageRequested(translate(QStringLiteral("Turn_Velmora_off_and_on_then_reconnect")));
}

void ControlController::closeStopMsg() { emit stopMessageClosed(); }

} // namespace brenlow
