#pragma once

#include "core/Json.h"

#include <QByteArray>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>

namespace brenlow {

// The display settings of one sensor series.
struct LoggingData {
    qint64 id = 0;
    QString unit;
    QString name;
    QString color;
    bool isActive = false;
    bool isCalculateRange = false;
    bool isPoint = false;
    bool isVisible = false;
    double minY = 0;
    double maxY = 0;
    bool isBarActive = false;
    QString barColor;
    bool isBarCalculateRange = false;
    double barMinY = 0;
    double barMaxY = 0;

    // What a lookup gives when no series matches.
    static LoggingData empty()
    {
        LoggingData e;
        e.name = QStringLiteral("empty");
        e.color = QStringLiteral("#000000");
        e.barColor = QStringLiteral("#000000");
        e.isCalculateRange = true;
        e.isVisible = true;
        return e;
    }
    JsonObject toJson() const;
    // The stored name is not read: the series is named by the column-name rule
    // of its id, in the language in force. Throws FormatError.
    static LoggingData fromJson(const nlohmann::ordered_json &map);
    bool operator==(const LoggingData &) const = default;
};

// One marker point.
struct CropData {
    double sampleNumber = 0;
    double x = 0;
    double minX = 0;
    double mapperX = 0;
    double y = 0;
    double minY = 0;
    QString unit;
    qint64 id = -1;
    qint64 relatedId = -1;

    static CropData empty() { return CropData(); }
    JsonObject toJson() const;
    static CropData fromJson(const nlohmann::ordered_json &map);
    bool operator==(const CropData &) const = default;
};

// One note attached to a point of a chart.
struct NoteData {
    double x = 0;
    double y = 0;
    double sampleNumber = 0;
    QString text;
    qint64 id = 0;
    qint64 lineId = 0;
    bool isShowBubble = true;
    bool isLocationTop = false;
    bool isEnabled = false;
    std::optional<QString> imgPath;
    std::optional<QByteArray> imgData;
    // "imgData" (standard Base64) is written only when the note has a picture.
    JsonObject toJson() const;
    static NoteData fromJson(const nlohmann::ordered_json &map);
    bool operator==(const NoteData &) const = default;
};

} // namespace brenlow
