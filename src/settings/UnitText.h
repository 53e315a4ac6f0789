#pragma once

#include <QString>
#include <Qt>

namespace brenlow::UnitText {

// Unit labels beside translated texts on screen. Under a right-to-left
// language the bidi algorithm resolves a label's leading neutral ("°" of "°C",
// "%" of "%RH") to the paragraph's direction and shows "C°"; a first-strong
// isolate (U+2068 … U+2069) keeps the label's own order, whatever sits around
// it. Left-to-right languages get the label unchanged.
//
// For screens only: what goes into a file (experiment, spreadsheet) keeps the
// plain label, so files read the same in every language (see plain()).

inline constexpr QChar kLeftToRightIsolate{0x2066};
inline constexpr QChar kFirstStrongIsolate{0x2068};
inline constexpr QChar kRightToLeftIsolate{0x2067};
inline constexpr QChar kPopDirectionalIsolate{0x2069};

// The label as shown under the given direction; empty stays empty.
QString shown(const QString &unit, Qt::LayoutDirection direction);
// The same under the direction of the language in force.
QString shown(const QString &unit);

enum class Brackets { Round, Square };

// name + " (" + shown(unit) + ")" (or " [" … "]"), under the language in force.
// The brackets stand even for an empty unit, as the screens always show them.
// Every screen that joins a name and its unit takes the text from here. Under a
// right-to-left language the whole text is a right-to-left isolate (U+2067 …
// U+2069): it reads name first, unit after it, even where it is drawn in a
// left-to-right paragraph (a header or a chart laid out left to right).
QString nameWithUnit(const QString &name, const QString &unit, Brackets brackets);

// A value and its unit: value + " " + shown(unit), the whole in the direction
// of the language in force (inLanguageDirection), so that it reads number
// first, unit after it, in every language and wherever it is drawn. An empty
// unit leaves the value alone.
QString valueWithUnit(const QString &value, const QString &unit);

// A whole text laid out in the direction of the language in force wherever it
// is drawn (a field or a list drawn in a left-to-right paragraph included):
// under a right-to-left language a right-to-left isolate (U+2067 … U+2069), so
// "1/שנ'" keeps its number at the right; left to right, the text unchanged.
// Inside it each negative number is a left-to-right isolate (U+2066 … U+2069):
// alone before its digits, a minus takes the paragraph's direction and would
// show after them ("4.29-").
QString inLanguageDirection(const QString &text, Qt::LayoutDirection direction);
QString inLanguageDirection(const QString &text);

// A shown text with the isolates taken out: what a file gets of it.
QString plain(QString text);

} // namespace brenlow::UnitText
