/*
 * Carries out what the device layer asks of the sensing mode: placeholders when a connection ends,
 * and new ranges and converted bars when a unit changes. The installed object keeps a reference to
 * the controller, which must outlive it.
 */
#include "SensingReplyHooks.h"

#include "SensingController.h"

#include "core/Registry.h"
#include "device/UnitConversion.h"
#include "device/hooks/SensingHooks.h"
#include "protocol/SensorTables.h"
#include "settings/UnitHelpers.h"

#include <memory>

namespace brenlow {

namespace {

class SensingReplyHooks final : public SensingHooks {
public:
    explicit SensingReplyHooks(SensingController &sensing) : m_sensing(sensing) {}

    void connectionEnded() override { SensingView::setDefault(); }

    void convertUnits(const UnitConversion &c) override
    {
        // A unit change can come before the data was filled, and data() must not be read until
        // then.
        if (!m_sensing.sensingDataInitialized)
            m_sensing.initData();
        if (c.quantity == UnitConversion::Quantity::temperature) {
            for (qint64 id : {51, 30})
                m_sensing.setAllRanges(id, Helpers::getDefaultHardwareMinBySensorId(id),
                                       Helpers::getDefaultHardwareMaxBySensorId(id));
        } else {
            m_sensing.setAllRanges(84, 0, c.toBaseUnit ? 450 : 166);
        }
        // The held bars are converted only if the unit really changed and their sensor measures
        // that quantity; otherwise correct values would be scaled again.
        if (!c.unchanged && c.barSensor(m_sensing.data().barChart.id)) {
            QList<double> values = m_sensing.data().barChart.values;
            for (double &v : values)
                v = Helpers::roundTo2(c.convert(v));
            m_sensing.setBarChartValues(values);
        }
    }

private:
    SensingController &m_sensing;
};

} // namespace

void installSensingReplyHooks(SensingController &sensing)
{
    Registry::put<SensingHooks>(std::make_unique<SensingReplyHooks>(sensing));
}

} // namespace brenlow
