/*
 * Turns a moment into the frame that sets the device clock.
 */
#include "DateTimeCommand.h"

#include "core/Registry.h"
#include "core/Scheduler.h"
#include "protocol/SenderParser.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcClock, "brenlow.device.clock")

namespace brenlow::Helpers {

std::optional<QString> dateTimeCommand(const QDateTime &time)
{
    const QDateTime utc = time.toUTC();
    const QDate date = utc.date();
    // Checked after the change to UTC, which can move the year: 00:30 on 1 January 2000 at UTC+1
    // falls in 1999 and is refused.
    if (!utc.isValid() || date.year() < 2000 || date.year() > 2099) {
        qCWarning(lcClock).noquote() << "no clock sent for a time outside 2000-2099:" << utc.toString(Qt::ISODate);
        return std::nullopt;
    }
    const QTime clock = utc.time();
    QString payload;
    // The year check keeps this field within 0 to 99, so the padded payload is exactly twelve
    // digits.
    for (int field : {date.day(), date.month(), date.year() - 2000, clock.hour(), clock.minute(), clock.second()})
        payload += QString::number(field).rightJustified(2, QLatin1Char('0'));
    return Command::frame(Command::SET_DATE_TIME, payload);
}

std::optional<QString> currentDateTimeCommand()
{
    return dateTimeCommand(Registry::get<Scheduler>().currentDateTimeUtc());
}

} // namespace brenlow::Helpers
