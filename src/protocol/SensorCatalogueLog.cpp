/*
 * Defines the logging category lcSensorCatalogue and the name that filters it.
 */
#include "SensorCatalogueLog.h"

namespace brenlow {
Q_LOGGING_CATEGORY(lcSensorCatalogue, "brenlow.protocol.catalogue")
}
