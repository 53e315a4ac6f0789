// The connection handshake in virtual time: the frames of a device that answers,
// the timeline of one that does not, and a device that drops the link.

#include "BleFixture.h"

#include "device/DateTimeCommand.h"
#include "settings/Translations.h"

#include <QTimeZone>

using namespace brenlow;
using namespace brenlow::test;

namespace {

using Handshake = BleFixture;

TEST(ClockCommand, EveryFieldTravelsAsTwoDecimalDigits)
{
    struct Case {
        QDateTime utc;
        std::optional<QString> payload;
    };
    const Case cases[] = {
        {QDateTime(QDate(2026, 12, 13), QTime(15, 4, 9), Qt::UTC), "131226150409"},
        {QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59), Qt::UTC), "311226235959"},
        {QDateTime(QDate(2005, 1, 2), QTime(0, 0, 0), Qt::UTC), "020105000000"},
        {QDateTime(QDate(2099, 12, 31), QTime(23, 59, 59), Qt::UTC), "311299235959"},
        {QDateTime(QDate(2026, 6, 1), QTime(2, 30), QTimeZone(3600 * 5)), "310526213000"},
        {QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59), Qt::UTC), std::nullopt},
        {QDateTime(QDate(2100, 1, 1), QTime(0, 0), Qt::UTC), std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.utc.toString(Qt::ISODate).toStdString());
        const auto command = Helpers::dateTimeCommand(c.utc);
        if (!c.payload)
            EXPECT_EQ(command, std::nullopt);
        else
            EXPECT_EQ(command, Command::frame(Command::SET_DATE_TIME, *c.payload));
    }
}

} // namespace
