/*
 * Asks QStandardPaths on every call and passes its answer on unchanged, including the empty string
 * for an undeterminable folder.
 */
#include "Locations.h"

#include <QStandardPaths>

namespace brenlow {

QString StandardLocations::documents() const
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString StandardLocations::downloads() const
{
    return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
}

} // namespace brenlow
