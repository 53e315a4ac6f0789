#pragma once

#include <QList>
#include <QRect>

namespace brenlow {

// A widget that paints texts the user reads (a chart's axis labels) instead of
// holding them in label widgets. It tells where it paints them, so that a
// message shown over its page stands clear of them (MessageBar).
class PaintedTexts {
public:
    virtual ~PaintedTexts() = default;
    // The places of those texts now, in the widget's own coordinates.
    virtual QList<QRect> paintedTextRects() const = 0;
};

} // namespace brenlow
