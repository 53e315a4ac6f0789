#pragma once

namespace brenlow {

// The first step of every new connection, over either link: the previous
// device's state is cleared (the rows recorded stay) and the data-logging
// presentation (dialogs, chart range, annotations, regressions, marker) starts
// afresh.
void resetForNewConnection();

// The link went (a disconnect, an unplug, a Bluetooth loss), after the device's
// connection state was cleared: nothing is resent to it, and every transfer in
// progress (experiment download, animation or melody transfer, control rule
// upload, program upload) ends with its flag and progress cleared.
void endTransfersAtLinkLoss();

} // namespace brenlow
