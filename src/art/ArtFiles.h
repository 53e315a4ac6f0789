#pragma once

#include <QString>

namespace brenlow {

class ArtController;

// The art screen's Files menu: project files (".src") saved and opened in the
// animator data folder ("Local") or in Downloads ("Share"), GIF export, and the
// import of any GIF. The dialogs are the registered FilePicker; a cancelled
// dialog changes nothing. A file that cannot be read leaves the animation as it
// was; a file that cannot be written is reported. True when a file was written
// or read.
namespace ArtFiles {

// ".src" (or ".gif") appended unless the name already ends with it, in that case.
QString withExtension(const QString &name, const QString &extension);
// The text after the last "." of the file name, lower case.
QString fileType(const QString &path);

// Project file and GIF export of the present animation, at that path (the
// extension appended when missing). Refused, with a message and nothing
// written, when the animation has more than 256 colours.
bool saveProject(ArtController &art, const QString &path);
bool exportGif(ArtController &art, const QString &path);
// "src" files are read as projects, "gif" files imported; any other type is
// refused with "Unsupported animation file type".
bool openAnimationFile(ArtController &art, const QString &path);

bool saveLocalAnimation(ArtController &art);
bool shareSaveAnimation(ArtController &art);
bool exportAnimation(ArtController &art);
bool openLocalAnimation(ArtController &art);
bool shareOpenAnimation(ArtController &art);
bool importAnimation(ArtController &art);

} // namespace ArtFiles

} // namespace brenlow
