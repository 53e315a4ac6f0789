#pragma once

// Set-up shared by the benchmarks: a device link that takes every command, a
// complete application core holding a large experiment, and the offscreen
// application that the screen benchmarks paint in.

#include "core/Registry.h"
#include "device/DeviceLink.h"

#include <QList>
#include <QString>

namespace brenlow {
class DataLoggingController;
class DeviceController;
class ManualScheduler;
} // namespace brenlow

namespace brenlow::bench {

// Takes every command; the device's answers are fed by the benchmark itself.
class NullLink : public DeviceLink {
public:
    bool writeValue(const QString &, bool) override
    {
        ++written;
        return true;
    }
    int written = 0;
};

// A complete application core (in its own registry, English texts, logging
// off) holding an experiment of `rows` samples of `sensors` at the rate
// `rateCode`: sample i of the k-th sensor reads 20 + k + (i % 1000) × `step`.
struct ExperimentCore {
    ExperimentCore(int rows, const QList<qint64> &sensors, const QString &rateCode, double step,
                   bool runSensors);
    Registry registry;
    NullLink link;
    DeviceController *device = nullptr;
    DataLoggingController *dataLogging = nullptr;
};

// Starts the offscreen application once (logging off, English texts).
void startApplication(const char *name);

// Registers the core with the link into the active registry, with the
// assets from the source tree; returns its scheduler.
ManualScheduler &registerScreensCore(DeviceLink *link);

// The calling thread's CPU time.
double threadCpuSeconds();
// The process' resident size now and at its peak (VmHWM: unlike the resource
// usage's peak, not carried over from the process that started this one), in MB.
double residentMB();
double peakResidentMB();

} // namespace brenlow::bench
