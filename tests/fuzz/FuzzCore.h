#pragma once

// The application core of a fuzz target: every controller in virtual time, a
// link that takes every command and answers none, and the English texts. One
// per process; inputs run one after another on it.

#include "core/ManualScheduler.h"
#include "core/Registry.h"
#include "device/DeviceLink.h"
#include "support/AppCore.h"
#include "support/TestPaths.h"

namespace brenlow::fuzz {

struct NullLink : DeviceLink {
    bool writeValue(const QString &, bool) override { return true; }
};

struct FuzzCore {
    FuzzCore()
    {
        test::loadStringTable();
        scheduler = &test::registerCore(&link, &link);
    }
    // Runs what the last input started (pauses of coroutines included) to its end.
    void settle()
    {
        for (int i = 0; i < 100 && scheduler->pendingCount() > 0; ++i)
            scheduler->advance(10000);
    }

    Registry registry;
    NullLink link;
    ManualScheduler *scheduler = nullptr;
};

} // namespace brenlow::fuzz
