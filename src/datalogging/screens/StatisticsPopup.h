#pragma once

#include "datalogging/model/AnalysisTools.h"

#include <QPointer>
#include <QWidget>

namespace brenlow {

class CustomPointedPopup2;

// The statistics of the shown series, computed once, in a pointed popup under
// the Statistics button: three columns (sensor and maximum, samples and
// minimum, rate and average).
class StatisticsPopup {
public:
    // The popup's content for these figures.
    static QWidget *content(const AnalysisTools::Statistics &figures, QWidget *parent = nullptr);
    // Shows the popup under anchor (a second press first closes the one shown).
    static CustomPointedPopup2 *show(QWidget *anchor);
    // The popup now shown, else null.
    static CustomPointedPopup2 *current();
};

} // namespace brenlow
