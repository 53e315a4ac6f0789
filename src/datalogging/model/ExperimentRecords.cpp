/*
 * Turns the records of a data-logging experiment (series, crop marks, notes, regressions, active
 * points) into JSON objects and reads them back. Each toJson writes the members under keys of the
 * same name, and the matching fromJson starts from a default record and fills it key by key
 * through the JsonFields helpers. The keys are therefore the stored format: a key renamed on one
 * side only no longer finds its value. Active points are the exception and are only written. Notes
 * need the most care, as their image fields may be absent and the image bytes travel as text.
 */
#include "ExperimentRecords.h"

#include "device/DeviceController.h"
#include "settings/FormatError.h"
#include "settings/JsonFields.h"

#include <nlohmann/json.hpp>

namespace brenlow {

namespace {

using OJson = nlohmann::ordered_json;
using JsonFields::boolean;
using JsonFields::integer;
using JsonFields::real;
using JsonFields::text;

} // namespace

JsonObject LoggingData::toJson() const
{
    return JsonObject{{"id", id},
                      {"unit", unit},
                      {"name", name},
                      {"color", color},
                      {"isActive", isActive},
                      {"isCalculateRange", isCalculateRange},
                      {"isPoint", isPoint},
                      {"isVisible", isVisible},
                      {"minY", minY},
                      {"maxY", maxY},
                      {"isBarActive", isBarActive},
                      {"barColor", barColor},
                      {"isBarCalculateRange", isBarCalculateRange},
                      {"barMinY", barMinY},
                      {"barMaxY", barMaxY}};
}

LoggingData LoggingData::fromJson(const OJson &map)
{
    LoggingData d;
    d.id = integer(map, "id");
    d.unit = text(map, "unit");
    // The name is looked up from the id instead of taken from the JSON, so the id has to be read
    // first. A stored name that differs from the current display name has no effect.
    d.name = DeviceController::idCoefficient_getDisplayName(d.id);
    d.color = text(map, "color");
    d.isActive = boolean(map, "isActive");
    d.isCalculateRange = boolean(map, "isCalculateRange");
    d.isPoint = boolean(map, "isPoint");
    d.isVisible = boolean(map, "isVisible");
    d.minY = real(map, "minY");
    d.maxY = real(map, "maxY");
    d.isBarActive = boolean(map, "isBarActive");
    d.barColor = text(map, "barColor");
    d.isBarCalculateRange = boolean(map, "isBarCalculateRange");
    d.barMinY = real(map, "barMinY");
    d.barMaxY = real(map, "barMaxY");
    return d;
}

JsonObject CropData::toJson() const
{
    return JsonObject{{"sampleNumber", sampleNumber}, {"x", x}, {"minX", minX}, {"mapperX", mapperX}, {"y", y},
                      {"minY", minY}, {"unit", unit}, {"id", id}, {"relatedId", relatedId}};
}

CropData CropData::fromJson(const OJson &map)
{
    // The values are found by key, so their order in the JSON does not matter. A new member has to
    // be added here as well as in toJson, or it comes back with its default.
    CropData c;
    c.sampleNumber = real(map, "sampleNumber");
    c.x = real(map, "x");
    c.minX = real(map, "minX");
    c.mapperX = real(map, "mapperX");
    c.y = real(map, "y");
    c.minY = real(map, "minY");
    c.unit = text(map, "unit");
    c.id = integer(map, "id");
    c.relatedId = integer(map, "relatedId");
    return c;
}

JsonObject NoteData::toJson() const
{
    JsonObject o{{"x", x},
                 {"y", y},
                 {"sampleNumber", sampleNumber},
                 {"text", text},
                 {"id", id},
                 {"lineId", lineId},
                 {"isShowBubble", isShowBubble},
                 {"isLocationTop", isLocationTop},
                 {"isEnabled", isEnabled},
                 {"imgPath", imgPath}};
    // The key is written only when the note has an image. JSON text cannot hold raw bytes, so they
    // go out as Base64, four characters for every three bytes.
    if (imgData)
        o.insert(QStringLiteral("imgData"), QString::fromLatin1(imgData->toBase64()));
    return o;
}

NoteData NoteData::fromJson(const OJson &map)
{
    NoteData n;
    n.x = real(map, "x");
    n.y = real(map, "y");
    n.sampleNumber = real(map, "sampleNumber");
    // Inside NoteData the plain name means the member, so the helper function needs its namespace
    // in front.
    n.text = brenlow::text(map, "text");
    n.id = integer(map, "id");
    n.lineId = integer(map, "lineId");
    n.isShowBubble = boolean(map, "isShowBubble");
    n.isLocationTop = boolean(map, "isLocationTop");
    n.isEnabled = boolean(map, "isEnabled");
    // An absent or null path is accepted and leaves the member at its default. Any other value
    // that is not a string is refused.
    if (const auto it = map.find("imgPath"); it != map.end() && !it->is_null()) {
        // Tested before the conversion, so that a wrong type is reported as a FormatError naming
        // the field and not as the JSON library's own exception.
        if (!it->is_string())
            throw FormatError(QStringLiteral("\"imgPath\" is not a text"));
        n.imgPath = QString::fromStdString(it->get<std::string>());
    }
    if (const auto it = map.find("imgData"); it != map.end() && !it->is_null()) {
        if (!it->is_string())
            throw FormatError(QStringLiteral("\"imgData\" is not a text"));
        // Without the abort option Qt skips invalid characters and returns whatever bytes are
        // left, so a damaged image would be taken as a good one. With it, decoding fails and the
        // whole note is refused below.
        auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromStdString(it->get<std::string>()),
                                                      QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            throw FormatError(QStringLiteral("\"imgData\" is not Base64"));
        n.imgData = *decoded;
    }
    return n;
}

JsonObject Regression::toJson() const
{
    // The three points, start, middle and end, are stored as they are next to a, b and the text,
    // so reading a regression back computes nothing.
    return JsonObject{{"id", id},         {"lineId", lineId}, {"a", a},         {"b", b},
                      {"startX", startX}, {"middleX", middleX}, {"endX", endX}, {"startY", startY},
                      {"middleY", middleY}, {"endY", endY},   {"str", str}};
}

Regression Regression::fromJson(const OJson &map)
{
    Regression r;
    r.id = integer(map, "id");
    r.lineId = integer(map, "lineId");
    r.a = real(map, "a");
    r.b = real(map, "b");
    r.startX = real(map, "startX");
    r.middleX = real(map, "middleX");
    r.endX = real(map, "endX");
    r.startY = real(map, "startY");
    r.middleY = real(map, "middleY");
    r.endY = real(map, "endY");
    r.str = text(map, "str");
    return r;
}

JsonObject LineActivePoints::toJson() const
{
    // Holds the pixel position beside the data values x and y.
    return JsonObject{{"sampleNumber", sampleNumber}, {"x", x}, {"y", y}, {"pixelX", pixelX}, {"pixelY", pixelY}};
}

} // namespace brenlow
