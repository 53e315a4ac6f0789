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

// What the widgets under root (root included) really draw, read from their
// painting: one line per text cut short by an ellipsis, per run of text whose
// ink leaves its widget or the clip it was drawn in (a letter cut off), and per
// label that wraps although its row leaves it room for its text on one line.
QStringList cutTexts(QWidget *root);

} // namespace brenlow::test
