#pragma once

#include <QString>

namespace brenlow {

// The form a language gives a word after a whole count, by the categories of
// the Unicode CLDR cardinal plural rules ("1 note", "2 notes"; Russian "1 нота",
// "3 ноты", "5 нот"). Counts of a million and more, which no screen shows,
// take the form of their last digits.
enum class PluralCategory { Zero, One, Two, Few, Many, Other };

// The category of `count` in the language of that code; a code outside the
// supported languages counts as English (one for 1, other for the rest).
PluralCategory pluralCategory(const QString &language, qint64 count);

// The translation keys of one counted word, a key per category. `other` is
// the word's plain plural key; it stands in for a form that the language in
// force has no text for.
struct PluralKeys {
    const char *zero;
    const char *one;
    const char *two;
    const char *few;
    const char *many;
    const char *other;
};

// The word's form after `count` in the language in force.
QString translateCount(const PluralKeys &keys, qint64 count);

} // namespace brenlow
