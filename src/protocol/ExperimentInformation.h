#pragma once

#include "Rate.h"

#include <QDate>
#include <QList>
#include <QString>

namespace brenlow {

// One experiment stored in the device, as its information reply describes it.
struct ExperimentInformation {
    // Local start date, two-digit day, the month's short name and the year as
    // the language of the reply's arrival writes them
    // (Helpers::dayMonthYearFormat); empty when the device gave no date.
    QString date;
    // The same date, for showing it in a later language; null without a date.
    QDate startDate;
    // Local start time, 24-hour with seconds; without a date, the hour, minute
    // and second as sent, joined by ":".
    QString dateTime;
    Rate rateData;
    int samples = 0;
    int expNum = 0;
    // The experiment number as two hex digits, as sent.
    QString expNumHex;
    QList<int> sensIds;

    bool operator==(const ExperimentInformation &) const = default;
};

} // namespace brenlow
