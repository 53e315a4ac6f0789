#pragma once

namespace brenlow {

// Puts the analysis tools on the toolbar (crop, regression, statistics) and the
// small dialogs (smoothing, regression, title, notes, markers, ranges,
// colours) in the data-logging page's dialog layer. Idempotent.
void installDataLoggingTools();

} // namespace brenlow
