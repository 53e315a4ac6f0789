#pragma once

#include <QString>

class QWidget;

namespace brenlow {

// What the shell and settings layers add to the application's registry, right
// after CodingController: the lesson-plan controller (the eleventh
// controller), the user's folders, the MIDI output, the file dialogs, the
// desktop's file opener and the platform's request to reduce animations. (The
// asset bundle, AssetBundle, is registered first of all: everything that reads
// an asset finds it there.) A service registered before stays.
void installShellServices();

// The desktop services behind the interfaces (QFileDialog, QDesktopServices,
// QPrintDialog).
void installDesktopFileServices();

// The palette and the style sheet of every page.
void applyTheme(QWidget *rootView);

} // namespace brenlow
