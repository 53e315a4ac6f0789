#include "UnitLabelResolver.h"

#include "Translations.h"
#include "UnitCatalog.h"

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

} // namespace brenlow
