/*
 * Hands what the device layer reports to the ControlController: echoes go to the pending echo
 * checks, stored rules to the read-back decoders, messages to its notices. The adapter keeps no
 * rule data of its own, only a reference to the controller. Two calls do more than forward: losing
 * the link ends a waiting upload, and a change of unit rewrites the bounds of the if rows.
 */
#include "ControlReplyHooks.h"

#include "ControlController.h"

#include "core/Registry.h"
#include "device/UnitConversion.h"
#include "device/hooks/ControlHooks.h"
#include "settings/Translations.h"
#include "settings/UnitHelpers.h"

#include <QLoggingCategory>

#include <memory>

Q_LOGGING_CATEGORY(lcRuleUnits, "brenlow.units")

namespace brenlow {

namespace {

// Rewrites the bound in place as a whole number; an unset or empty one is skipped. The fraction is
// dropped, so converting back need not restore the old text.
void convertRuleBound(std::optional<QString> &bound, const UnitConversion &c, qint64 sensor)
{
    if (!bound || bound->isEmpty())
        return;
    bool ok = false;
    const double v = bound->toDouble(&ok);
    if (!ok) {
        qCWarning(lcRuleUnits) << "control bound" << *bound << "of sensor" << sensor << "is not a number, left as it is";
        return;
    }
    double converted = c.convert(v);
    // Keeps a result just under a whole number from losing one: 68.999 becomes 69, not 68.
    if (c.roundBoundsFirst)
        converted = Helpers::roundTo2(converted);
    *bound = QString::number(Helpers::truncToInt(converted));
}

class ControlReplyHooks final : public ControlHooks {
public:
    explicit ControlReplyHooks(ControlController &control) : m_control(control) {}

    void showMsg(const QString &title, const QString &text) override { m_control.showMsg(title, text); }
    QString timeEcho() const override { return m_control.timeEcho(); }
    void takeConditionsEcho(const QString &payload) override { m_control.pendingConditionsEcho.takeEcho(payload); }
    void takeOutputsEcho(const QString &payload) override { m_control.pendingOutputsEcho.takeEcho(payload); }
    void readBackConditions(const QString &payload) override { m_control.getDataFromDevice_ifWidget(payload); }
    void readBackOutputs(const QString &payload) override { m_control.getDataFromDevice_thenWidget(payload); }
    void readBackTimer(const QString &payload) override { m_control.getDataFromDevice_timer(payload); }
    void showPythonConnectMsg() override { m_control.showPythonConnectMsg(); }

    void linkLost() override
    {
        // An upload waiting for its echo ends with the link, and the user is
        // told, as when the device stops answering: Play did not start the rule.
        const bool uploading = m_control.uploadWait.isWaiting();
        // Cancelled before the echoes it watches are cleared, the same order as in play().
        m_control.uploadWait.cancel();
        m_control.pendingConditionsEcho.clear();
        m_control.pendingOutputsEcho.clear();
        if (uploading)
            m_control.showMsg(QStringLiteral("Error"), translate(QStringLiteral("Connection_Failed._Try_again!")));
    }

    void convertUnits(const UnitConversion &c) override
    {
        for (auto &row : m_control.ifItemsRef()) {
            if (!row.chosenSensor || !c.ruleSensor(*row.chosenSensor) || !row.valueA || row.valueA->isEmpty())
                continue;
            convertRuleBound(row.valueA, c, *row.chosenSensor);
            convertRuleBound(row.valueB, c, *row.chosenSensor);
        }
        // Once, after all rows have been edited through the reference.
        m_control.refreshIfItems();
    }

private:
    ControlController &m_control;
};

} // namespace

// The registered object refers to the controller, so the controller must outlive its use.
void installControlReplyHooks(ControlController &control)
{
    Registry::put<ControlHooks>(std::make_unique<ControlReplyHooks>(control));
}

} // namespace brenlow
