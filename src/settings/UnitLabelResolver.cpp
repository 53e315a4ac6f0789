#include "UnitLabelResolver.h"

#include "Translations.h"
#include "UnitCatalog.h"

#include "core/Registry.h"

namespace brenlow {

QString UnitLabelResolver::label(std::optional<UnitKey> unit)
{
    if (!unit)
        return QString();
    const QString key = UnitCatalog::translationKey(*unit);
    const QString text = translate(key);
    // The lookup gives the key back when no language has a text for it.
    if (text.isEmpty() || text == key)
        return UnitCatalog::fallbackLabel(*unit);
    return text;
}

QString UnitLabelResolver::labelAfter(UnitKey unit, qint64 count)
{
    const auto *translations = Registry::find<Translations>();
    const qint64 lastTwo = count < 0 ? -count % 100 : count % 100;
    // Arabic counts from 3 to 10 (and 103 to 110, ...) take the plural.
    const bool arabicFew = translations && translations->language() == QLatin1String("ar") && lastTwo >= 3
                           && lastTwo <= 10;
    if (arabicFew && unit == UnitKey::minute) {
        const QString key = QStringLiteral("units.time.minute.few");
        const QString text = translate(key);
        if (!text.isEmpty() && text != key)
            return text;
    }
    return label(unit);
}

} // namespace brenlow
