#pragma once

#include <QSizeF>

class QPainter;

namespace brenlow {

// The frame of a regression label: a rounded outline in #E7A900 with a pointer
// under the middle of its bottom edge, pointing down at the line.
class RegressionNote {
public:
    static void paint(QPainter &painter, QSizeF size);
};

} // namespace brenlow
