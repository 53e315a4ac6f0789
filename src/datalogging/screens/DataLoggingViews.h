#pragma once

namespace brenlow {

// Puts the recording set-up dialog and the graph-settings dialog in the
// data-logging page's full-page dialog layer, and the table of samples beside
// the line chart. Idempotent.
void installDataLoggingSetupAndLegend();

} // namespace brenlow
