/*
 * Declares the logging category lcSensorCatalogue for the sources that log to it.
 */
#pragma once

#include <QLoggingCategory>

namespace brenlow {
Q_DECLARE_LOGGING_CATEGORY(lcSensorCatalogue)
}
