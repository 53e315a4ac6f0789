#pragma once

#include <QString>

namespace brenlow {

// Hands a saved file to the desktop. A path is never given to a command
// shell: the desktop's opener gets it as a file URL, so no file name can run
// anything.
class FileSaveHelper {
public:
    // Opens the file with the program the system associates with its type.
    // False when there is no opener or it refused.
    static bool launchFile(const QString &path);
    // Offers the file folder/name to the user. Without a share facility on
    // this platform the file is shown in the file manager.
    static bool shareFile(const QString &folder, const QString &name);
};

} // namespace brenlow
