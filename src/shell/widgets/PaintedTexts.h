#pragma once

#include <QList>
#include <QRect>

namespace brenlow {

// A widget that paints texts the user reads (a chart's axis labels, an
// editor's lines) instead of holding them in label widgets. It tells where it
// paints them, so that a message shown over its page stands clear of them
// (MessageBar).
class PaintedTexts {
public:
    virtual ~PaintedTexts() = default;
    // The places of those texts now, in the widget's own coordinates.
    virtual QList<QRect> paintedTextRects() const = 0;
    // What stays in sight even where a message finds no place but over this
    // widget's texts: a tile's label, the lines an editor's caret stands in
    // (the text being typed). All of them unless a widget says less.
    virtual QList<QRect> keptTextRects() const { return paintedTextRects(); }
};

} // namespace brenlow
