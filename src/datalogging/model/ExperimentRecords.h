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
    CropData() = default;
    // minX and minY start at 0.
    CropData(double sampleNumber, double x, double mapperX, double y, QString unit, qint64 id, qint64 relatedId)
        : sampleNumber(sampleNumber), x(x), mapperX(mapperX), y(y), unit(std::move(unit)), id(id), relatedId(relatedId)
    {
    }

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

// One straight line fitted to a series: y = a·x + b between startX and endX.
struct Regression {
    // Creation time in milliseconds since 1970 (UTC).
    qint64 id = 0;
    // Sensor id of the fitted series.
    qint64 lineId = 0;
    double a = 0;
    double b = 0;
    double startX = 0;
    double middleX = 0;
    double endX = 0;
    double startY = 0;
    double middleY = 0;
    double endY = 0;
    // The equation label drawn on the chart.
    QString str;

    JsonObject toJson() const;
    static Regression fromJson(const nlohmann::ordered_json &map);
    bool operator==(const Regression &) const = default;
};

// One drawn point of the line-active series with its pixel position.
struct LineActivePoints {
    double sampleNumber = 0;
    double x = 0;
    double y = 0;
    double pixelX = 0;
    double pixelY = 0;

    JsonObject toJson() const;
    bool operator==(const LineActivePoints &) const = default;
};

// What one overlay dialog of the data-logging page shows: the id of the item it
// edits (-1 for none) and whether it is shown. Three distinct types, so that a
// record of one dialog cannot be handed to another.
template<int Kind>
struct ShowModalRecord {
    qint64 id = -1;
    bool isShow = false;
    static ShowModalRecord closed() { return ShowModalRecord(); }
    bool operator==(const ShowModalRecord &) const = default;
};
using ShowLineNoteModal = ShowModalRecord<0>;
using ShowRegressionModal = ShowModalRecord<1>;
using ShowMarkerModal = ShowModalRecord<2>;

} // namespace brenlow
