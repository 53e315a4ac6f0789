#pragma once

// A fresh application core for each test of the road from the device layer into
// the modes: the device layer's fixture, started with every mode at its place
// and each mode's reply hooks installed, as the application starts.

#include "device/DeviceFixture.h"

#include "art/ArtController.h"
#include "coding/CodingController.h"
#include "composer/ComposerController.h"
#include "control/ControlController.h"
#include "datalogging/model/DataLoggingController.h"
#include "sensing/SensingController.h"
#include "support/AppCore.h"

namespace brenlow::test {

class AppFixture : public DeviceFixture {
protected:
    void SetUp() override
    {
        DeviceFixture::SetUp();
        sensing = &Registry::get<SensingController>();
        dataLogging = &Registry::get<DataLoggingController>();
        control = &Registry::get<ControlController>();
        art = &Registry::get<ArtController>();
        composer = &Registry::get<ComposerController>();
        coding = &Registry::get<CodingController>();
    }

    ManualScheduler &compose() override { return registerCore(&usb, &ble); }

    // A data-logging series with the fields a test cares about.
    static LoggingData series(qint64 id, const QString &unit, const QString &name, const QString &colour = {},
                              bool active = false)
    {
        LoggingData s;
        s.id = id;
        s.unit = unit;
        s.name = name;
        s.color = colour;
        s.isActive = active;
        return s;
    }

    SensingController *sensing = nullptr;
    DataLoggingController *dataLogging = nullptr;
    ControlController *control = nullptr;
    ArtController *art = nullptr;
    ComposerController *composer = nullptr;
    CodingController *coding = nullptr;
};

} // namespace brenlow::test
