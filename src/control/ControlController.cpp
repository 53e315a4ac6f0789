#include "ControlController.h"

#include "core/Registry.h"

namespace brenlow {

ControlController &ControlController::to() { return Registry::get<ControlController>(); }

void ControlController::setIfItems(const QList<IfObject> &items)
{
    m_ifItems = items;
    emit ifItemsChanged();
}

void ControlController::showMsg(const QString &title, const QString &text) { emit messageRequested(title, text); }

void ControlController::getDataFromDevice_ifWidget(const QString &payload) { emit ifRowsReadBack(payload); }

void ControlController::getDataFromDevice_thenWidget(const QString &payload) { emit thenRowsReadBack(payload); }

void ControlController::getDataFromDevice_timer(const QString &payload)
{
    auto field = [&payload](int byte) {
        bool ok = false;
        const int value = payload.mid(2 * byte, 2).toInt(&ok, 16);
        return ok ? QString::number(value).rightJustified(2, QLatin1Char('0')) : QString();
    };
    m_startHour = field(0);
    m_startMinute = field(1);
    m_stopHour = field(3);
    m_stopMinute = field(4);
    emit changed();
}

} // namespace brenlow
