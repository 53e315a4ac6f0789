/*
 * Translates between short device codes and the values or names they stand for, using fixed tables
 * and no stored state. Codes are compared as exact text, so letter case matters: "aa" is found and
 * "AA" is not. An unmatched code yields a neutral result rather than an error, and callers have to
 * recognise it.
 */
#include "CommonFunctions.h"

#include "settings/Translations.h"

#include <algorithm>

namespace brenlow {

Rate CommonFunctions::getRate(const QString &code)
{
    struct Row {
        const char *code;
        double seconds;
        const char *key;
    };
    // Every label in the language in force, the two fastest rates too (the
    // string table writes them in English only, which a right-to-left row
    // turns into "sec/100000").
    static const Row rows[] = {
        {"00", 0, "Manual"},           {"01", 60, "1_Min"},          {"02", 1, "1_Sec"},
        {"03", 0.1, "10_Sec"},         {"04", 0.04, "25_Sec"},       {"05", 0.01, "100_Sec"},
        {"06", 0.001, "1000_Sec"},     {"07", 0.00004, "25000_Sec"}, {"08", 0.00001, "100000_Sec"},
    };
    // The seconds are the time between samples: "04" gives 0.04 s, or 25 a second. Since "00" also
    // has 0 seconds, that value alone does not reveal an unknown code. The label is translated on
    // each call, so the static table holds only keys.
    for (const auto &row : rows) {
        if (code == QLatin1String(row.code))
            return Rate{row.seconds, translate(QString::fromLatin1(row.key)), code};
    }
    return Rate{0, QString(), code};
}

QString CommonFunctions::samplesNumToCode(qint64 samples)
{
    switch (samples) {
    case 100: return QStringLiteral("01");
    case 1000: return QStringLiteral("02");
    case 10000: return QStringLiteral("03");
    // 10 samples get their code here, as does any unlisted count: 500 becomes "00", which reads
    // back as 10.
    default: return QStringLiteral("00");
    }
}

qint64 CommonFunctions::samplesCodeToNum(const QString &code)
{
    if (code == QLatin1String("00")) return 10;
    if (code == QLatin1String("01")) return 100;
    if (code == QLatin1String("02")) return 1000;
    if (code == QLatin1String("03")) return 10000;
    return 0;
}

QString CommonFunctions::versionCodeToString(const QString &code)
{
    // Several codes share a name, so a name cannot be turned back into one code.
    static const std::pair<const char *, const char *> models[] = {
        {"11", "Fennick Tarn"},   {"12", "Fennick Tarn"},   {"13", "Fennick Tarn"},   {"22", "Fennick Quell"},
        {"23", "Fennick Quell"},  {"24", "Fennick Quell"},  {"25", "Fennick Quell"},  {"33", "Fennick Vardo"},
        {"44", "Fennick Pellin"}, {"55", "Fennick Tuvel"},  {"56", "Fennick Tuvel"},  {"66", "Fennick Dunmar"},
        {"77", "Fennick Halden"}, {"99", "Fennick Halden"}, {"88", "Fennick Wistam"}, {"aa", "Fennick Wistam"},
        {"fa", "Caddow"},         {"f0", "Lumbra"},         {"a3", "Talvane"},
    };
    for (const auto &[c, name] : models)
        if (code == QLatin1String(c))
            return QString::fromLatin1(name);
    return QString();
}

QString maskBitsLeastFirst(const QString &hexMask, int digits, bool *ok)
{
    bool parsed = false;
    const qulonglong value = hexMask.toULongLong(&parsed, 16);
    if (ok)
        *ok = parsed;
    // Padding comes before the reversal so that the added zeros end up as the high bits: "5" with
    // 4 digits goes from "101" to "0101" to "1010". Wider masks are not cut: "1f" with 4 digits
    // gives five ones. Text that is not hex, or exceeds 64 bits, gives all zeros, and only ok
    // tells it from a real zero mask.
    QString bits = QString::number(parsed ? value : 0, 2).rightJustified(digits, QLatin1Char('0'));
    std::reverse(bits.begin(), bits.end());
    return bits;
}

} // namespace brenlow
