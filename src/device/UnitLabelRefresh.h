#pragma once

#include <QString>

namespace brenlow::Helpers {

// The time-unit entries of the string table ("sec", "mSec", "minute", "hour")
// follow the language; nothing while the table is not loaded.
void refreshLocalizedTimeUnitStrings();

// A column's name in the language in force; a merged instance (above 10000)
// carries its instance number after the name.
QString columnDisplayName(qint64 id);

// Re-derives every held name and unit label after a language or unit change:
// the device's sensors, every reading of every sample row, and the data-logging
// series. Stops quietly where a controller is not registered.
void refreshLocalizedUnitCaches();

} // namespace brenlow::Helpers
