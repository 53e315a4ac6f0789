/*
 * Maps a chart's time unit to its translated label and builds the time axis title from that label,
 * so both follow the same fallback to seconds.
 */
#include "SamplesMode.h"

#include "settings/Translations.h"
#include "settings/UnitLabelResolver.h"
#include "settings/UnitText.h"

namespace brenlow {

QString SamplesMode::localizedUnitLabel(const QString &unit)
{
    if (unit == QLatin1String("minute"))
        return UnitLabelResolver::label(UnitKey::minute);
    if (unit == QLatin1String("hour"))
        return UnitLabelResolver::label(UnitKey::hour);
    // An empty or misspelt unit also ends here, without an error; the comparison is
    // case-sensitive, so "Hour" gives the second label.
    return UnitLabelResolver::label(UnitKey::second);
}

QString SamplesMode::localizedTimeAxisTitle(const QString &unit)
{
    return UnitText::nameWithUnit(translate(QStringLiteral("Time")), localizedUnitLabel(unit),
                                  UnitText::Brackets::Square);
}

} // namespace brenlow
