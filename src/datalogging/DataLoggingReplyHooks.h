#pragma once

namespace brenlow {

class DataLoggingController;

// Registers what the data-logging mode does when the device layer tells it
// (see DataLoggingHooks).
void installDataLoggingReplyHooks(DataLoggingController &dataLogging);

} // namespace brenlow
