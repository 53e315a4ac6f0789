// The composer half of a composer file.
#include "ComposerController.h"

#include <cmath>
#include <limits>

namespace brenlow {

namespace {

constexpr int kHighestTone = 36;
// Far beyond any melody the grid can make, and small enough that no sum of
// lengths overflows.
constexpr qint64 kLongestMelody = 1 << 24;

using json = nlohmann::ordered_json;

std::optional<QString> textOf(const json &map, const char *key)
{
    const auto it = map.find(key);
    if (it == map.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

std::optional<int> intOf(const json &map, const char *key)
{
    const auto text = textOf(map, key);
    if (!text)
        return std::nullopt;
    bool ok = false;
    const int value = text->trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

std::optional<double> doubleOf(const json &map, const char *key)
{
    const auto text = textOf(map, key);
    if (!text)
        return std::nullopt;
    bool ok = false;
    const double value = text->trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

std::optional<int> itemField(const json &item, const char *key)
{
    const auto it = item.find(key);
    if (it == item.end() || !it->is_number_integer())
        return std::nullopt;
    const auto value = it->get<qint64>();
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(value);
}

} // namespace

JsonObject ComposerController::getDataToFile() const
{
    QString tones = QStringLiteral("[");
    for (qsizetype i = 0; i < m_tonsList.size(); ++i) {
        if (i > 0)
            tones += QLatin1Char(',');
        tones += m_tonsList[i].toJson();
    }
    tones += QLatin1Char(']');
    return JsonObject{{QStringLiteral("tonsList"), RawJson{tones}},
                      {QStringLiteral("startIndex"), m_startIndex},
                      {QStringLiteral("composerRate"), m_composerRate},
                      {QStringLiteral("musicRate"), m_musicRate},
                      {QStringLiteral("volume"), m_volume}};
}

bool ComposerController::getDataFromFile(const nlohmann::ordered_json &map, QString *error)
{
    auto fail = [error](const char *why) {
        if (error)
            *error = QString::fromLatin1(why);
        return false;
    };
    if (!map.is_object())
        return fail("the composer part is not an object");
    const auto list = map.find("tonsList");
    if (list == map.end() || !list->is_array())
        return fail("\"tonsList\" is not a list");
    QList<Tone> tones;
    qint64 total = 0;
    for (const json &item : *list) {
        if (!item.is_object())
            return fail("an item of \"tonsList\" is not an object");
        const auto tone = itemField(item, "tone");
        const auto length = itemField(item, "length");
        if (!tone || !length)
            return fail("an item of \"tonsList\" has no whole \"tone\" and \"length\"");
        // A length of 0 would make the playback loop spin without waiting.
        if (*tone < 0 || *tone > kHighestTone || *length < 1)
            return fail("an item of \"tonsList\" is out of range");
        total += *length;
        if (total > kLongestMelody)
            return fail("the melody is too long");
        tones.append(Tone{*tone, *length});
    }
    const auto startIndex = intOf(map, "startIndex");
    const auto composerRate = doubleOf(map, "composerRate");
    const auto musicRate = intOf(map, "musicRate");
    const auto volume = doubleOf(map, "volume");
    if (!startIndex || !composerRate || !musicRate || !volume)
        return fail("a setting is missing or not a number text");
    replaceState(std::move(tones), *startIndex, *composerRate, *musicRate, *volume);
    return true;
}

} // namespace brenlow
