#pragma once

#include <QStringList>

namespace brenlow {

// Thai, Arabic and Hebrew texts need a font that has their letters. Where the
// application font lacks one of these scripts, an installed font that has it
// (the Noto family first) is named behind it, so every translated text draws
// with real glyphs whatever the desktop's own fallback does.

// The families to name behind `family`, one per script it lacks, in the order
// Thai, Arabic, Hebrew; a script that no installed font has is skipped.
QStringList scriptFallbackFamilies(const QString &family);

// Adds those families behind the application font (once; later calls keep the
// list).
void installScriptFallbacks();

} // namespace brenlow
