/*
 * Sorts a count into a plural category by arithmetic on the number and its last digits, then turns
 * the category into one of the caller's translation keys. The language code and the texts come
 * from the same registered Translations, so the category and the word it selects belong to one
 * language.
 */
#include "PluralRules.h"

#include "Translations.h"

#include "core/Registry.h"

namespace brenlow {

namespace {

bool between(qint64 n, qint64 low, qint64 high) { return n >= low && n <= high; }

} // namespace

PluralCategory pluralCategory(const QString &language, qint64 count)
{
    using C = PluralCategory;
    // The sign is dropped first, so -1 takes the same form as 1 and the remainders below are not
    // negative.
    const qint64 n = count < 0 ? -count : count;
    const qint64 last = n % 10;
    const qint64 lastTwo = n % 100;
    const auto is = [&language](const char *code) { return language == QLatin1String(code); };

    if (is("vi") || is("th"))
        return C::Other;
    if (is("fr") || is("pt"))
        return n <= 1 ? C::One : C::Other;
    if (is("ru") || is("uk")) {
        // 21 gives One and 22 Few, but 11 and 12 give Many.
        if (last == 1 && lastTwo != 11)
            return C::One;
        return between(last, 2, 4) && !between(lastTwo, 12, 14) ? C::Few : C::Many;
    }
    if (is("pl")) {
        // Compares the whole number, not its last digit: 21 gives Many here, unlike in Russian.
        if (n == 1)
            return C::One;
        return between(last, 2, 4) && !between(lastTwo, 12, 14) ? C::Few : C::Many;
    }
    if (is("cs") || is("sk"))
        return n == 1 ? C::One : between(n, 2, 4) ? C::Few : C::Other;
    if (is("lt")) {
        // Must come before the last-digit test: 11 gives Other, while 21 gives One and 22 Few.
        if (between(lastTwo, 11, 19))
            return C::Other;
        return last == 1 ? C::One : last >= 2 ? C::Few : C::Other;
    }
    if (is("lv")) {
        // 0, 10, 11 and 20 give Zero; 21 gives One.
        if (last == 0 || between(lastTwo, 11, 19))
            return C::Zero;
        return last == 1 ? C::One : C::Other;
    }
    if (is("ro"))
        return n == 1 ? C::One : (n == 0 || between(lastTwo, 1, 19)) ? C::Few : C::Other;
    if (is("he"))
        return n == 1 ? C::One : n == 2 ? C::Two : C::Other;
    if (is("ar")) {
        // Whole numbers up to 2 leave here, so 102 falls through both ranges below to Other, while
        // 103 gives Few and 111 Many.
        if (n <= 2)
            return n == 0 ? C::Zero : n == 1 ? C::One : C::Two;
        return between(lastTwo, 3, 10) ? C::Few : between(lastTwo, 11, 99) ? C::Many : C::Other;
    }
    // English and the languages that write it alike: de, es, it, bg, el, da, sv.
    return n == 1 ? C::One : C::Other;
}

QString translateCount(const PluralKeys &keys, qint64 count)
{
    const auto *translations = Registry::find<Translations>();
    if (!translations)
        return translate(QString::fromLatin1(keys.other));
    const char *key = keys.other;
    switch (pluralCategory(translations->language(), count)) {
    case PluralCategory::Zero: key = keys.zero; break;
    case PluralCategory::One: key = keys.one; break;
    case PluralCategory::Two: key = keys.two; break;
    case PluralCategory::Few: key = keys.few; break;
    case PluralCategory::Many: key = keys.many; break;
    case PluralCategory::Other: break;
    }
    // hasText ignores English standing in, so a form known only in English gives way to the
    // language's own plain plural.
    const QString form = QString::fromLatin1(key);
    return translations->translate(translations->hasText(form) ? form : QString::fromLatin1(keys.other));
}

} // namespace brenlow
