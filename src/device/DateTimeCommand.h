#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace brenlow::Helpers {

// The command that sets the device clock: "4714cc", then day, month, year - 2000,
// hour, minute and second of the UTC time, each as two decimal digits that
// travel as one byte (13 December 2026 15:04:09 gives 13 12 26 15 04 09), and
// the checksum. None (logged) for a time outside the years 2000 to 2099, which
// the two-digit year cannot carry.
std::optional<QString> dateTimeCommand(const QDateTime &utc);

// The command for the present time of the application's scheduler.
std::optional<QString> currentDateTimeCommand();

} // namespace brenlow::Helpers
