#pragma once

// Finds the texts that do not fit their boxes: every visible label, button and
// drop-down under a widget whose text is wider than the room it has, and every
// button that paints its own text (it has an accessible name but no text) and
// is narrower than its size hint.

#include <QStringList>

class QWidget;

namespace brenlow::test {

// One line per clipped text: "<object name or class> '<text>' needs N, has M".
QStringList clippedTexts(QWidget *root);

} // namespace brenlow::test
