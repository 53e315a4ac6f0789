#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

#include <optional>

namespace brenlow {

class ComposerController;

// Composer files: {"composerController" :{…}} with the composer half written by
// the project's writer, and the actions of the composer's file menu and of the
// art screen's sound chooser. The dialogs are the registered FilePicker; a
// cancelled dialog does nothing, a file that cannot be read or written leaves
// the melody as it was and shows a notice.
namespace ComposerFiles {

// The whole file text; none when a setting has no JSON form.
std::optional<QByteArray> fileText(const ComposerController &composer);
// Reads a whole file text into the composer (all or nothing).
bool readFileText(ComposerController &composer, const QByteArray &text, QString *error = nullptr);

// ".json" appended unless the path already ends with it.
QString withJsonExtension(const QString &path);
// Writes the file atomically, then tells the waiting screens (MyApp's eventHandler).
bool saveToPath(ComposerController &composer, const QString &path);
// Stops the playback when it runs, then reads the file.
bool openFromPath(ComposerController &composer, const QString &path);

// The file menu: "Local" saves under Documents/Corbanel/Brenlow/Composer/<language>/Data
// and opens from the composer data folder; "Share" saves and opens in Downloads.
// True when a file was written or read.
bool saveLocalComposer(ComposerController &composer);
bool shareSave(ComposerController &composer);
bool openLocalComposer(ComposerController &composer);
bool shareOpen(ComposerController &composer);
// The art screen's "Choose_sound": a composer file from the animator data folder.
// beforeRead runs once a file is chosen, before it is read (the art screen stops
// its playback there, so that the volume it restores does not replace the file's).
bool artOpenLocalComposer(ComposerController &composer, const std::function<void()> &beforeRead = {});

} // namespace ComposerFiles

} // namespace brenlow
