#include "UnitLabelResolver.h"

#include "PluralRules.h"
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
    // Arabic writes 3 to 10 minutes (and 103 to 110, ...) in the plural; the
    // other languages' "few" texts are those of their labels.
    if (translations && unit == UnitKey::minute &&
        pluralCategory(translations->language(), count) == PluralCategory::Few) {
        const QString key = QStringLiteral("units.time.minute.few");
        const QString text = translate(key);
        if (!text.isEmpty() && text != key)
            return text;
    }
    return label(unit);
}

} // namespace brenlow
