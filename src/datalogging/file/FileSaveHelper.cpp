/*
 * Passes a path to the OpenWithSystem object found in the Registry, either to open the file or to
 * show it in the file manager, and logs a warning and returns false when none is registered or the
 * call reports failure.
 */
#include "FileSaveHelper.h"

#include "core/Registry.h"
#include "settings/files/FileAccess.h"

#include <QDir>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcFileSaveHelper, "brenlow.datalogging.files")

namespace brenlow {

bool FileSaveHelper::launchFile(const QString &path)
{
    auto *opener = Registry::find<OpenWithSystem>();
    const bool opened = opener && opener->openFile(path);
    if (!opened)
        qCWarning(lcFileSaveHelper) << "cannot open" << path;
    return opened;
}

bool FileSaveHelper::shareFile(const QString &folder, const QString &name)
{
    auto *opener = Registry::find<OpenWithSystem>();
    const QString path = QDir(folder).filePath(name);
    const bool shown = opener && opener->showInFileManager(path);
    if (!shown)
        qCWarning(lcFileSaveHelper) << "cannot share" << path;
    return shown;
}

} // namespace brenlow
