#pragma once

#include "core/Json.h"

#include <QString>

namespace brenlow {

// One entry of the art palette.
struct PaintColor {
    int id = 0; // 1 to 11
    QString color;
    bool isActive = false;

    bool operator==(const PaintColor &) const = default;

    // {"id": id, "color": color, "isActive": isActive}
    JsonObject toJson() const { return JsonObject{{"id", id}, {"color", color}, {"isActive", isActive}}; }
};

} // namespace brenlow
