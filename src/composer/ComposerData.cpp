// The composer half of a composer file.
#include "ComposerController.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace brenlow {

namespace {

constexpr int kHighestTone = 36;
// The longest item: a whole note, the longest length the note-length slider
// and the device's length codes give.
constexpr int kLongestItem = 16;
// The melody's duration in seconds can be no longer than the longest melody.
constexpr double kLongestDuration = ComposerController::kMaxItems * kLongestItem / 16.0;
// The volumes of the sliders; a volume stored as 0.30000000000000004 is kept.
constexpr double kLowestVolume = 0.3;
constexpr double kHighestVolume = 1.0;
constexpr double kVolumeSlack = 1e-9;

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
    if (list->size() > std::size_t(kMaxItems))
        return fail("the melody holds more items than the device can play");
    QList<Tone> tones;
    int total = 0;
    for (const json &item : *list) {
        if (!item.is_object())
            return fail("an item of \"tonsList\" is not an object");
        const auto tone = itemField(item, "tone");
        const auto length = itemField(item, "length");
        if (!tone || !length)
            return fail("an item of \"tonsList\" has no whole \"tone\" and \"length\"");
        // A length of 0 would make the playback loop spin without waiting.
        if (*tone < 0 || *tone > kHighestTone || *length < 1 || *length > kLongestItem)
            return fail("an item of \"tonsList\" is out of range");
        total += *length;
        tones.append(Tone{*tone, *length});
    }
    const auto startIndex = intOf(map, "startIndex");
    const auto composerRate = doubleOf(map, "composerRate");
    const auto musicRate = intOf(map, "musicRate");
    const auto volume = doubleOf(map, "volume");
    if (!startIndex || !composerRate || !musicRate || !volume)
        return fail("a setting is missing or not a number text");
    if (*musicRate < 1 || *musicRate > kLongestItem)
        return fail("\"musicRate\" is not a note length");
    if (*volume < kLowestVolume - kVolumeSlack || *volume > kHighestVolume + kVolumeSlack)
        return fail("\"volume\" is out of range");
    // The stored duration is kept as it is (it is not recomputed), within the
    // durations that a melody can have.
    if (*composerRate < 0 || *composerRate > kLongestDuration)
        return fail("\"composerRate\" is out of range");
    if (*startIndex < 0)
        return fail("\"startIndex\" is negative");
    // The grid's start is not moved when a melody gets shorter, so a stored one
    // may lie past the melody's end: it is taken as the grid takes it, at the end.
    const int start = std::min(*startIndex, total);
    replaceState(std::move(tones), start, *composerRate, *musicRate, std::clamp(*volume, kLowestVolume, kHighestVolume));
    return true;
}

} // namespace brenlow
