#pragma once

namespace brenlow {

// The first step of every new connection, over either link: the previous
// device's state is cleared and the data-logging presentation (dialogs, chart
// range, annotations, regressions, marker) starts afresh.
void resetForNewConnection();

} // namespace brenlow
