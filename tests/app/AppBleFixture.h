#pragma once

// The whole application core, every mode with its reply hooks, with the
// Bluetooth link over the fake central, in virtual time.

#include "device/ble/BleFixture.h"

#include "art/ArtController.h"
#include "coding/CodingController.h"
#include "control/ControlController.h"
#include "datalogging/model/DataLoggingController.h"
#include "sensing/SensingController.h"
#include "support/AppCore.h"

namespace brenlow::test {

class AppBleFixture : public BleFixture {
protected:
    ManualScheduler &compose(const QDateTime &utc) override
    {
        ManualScheduler &s = registerCore(&usb, nullptr, utc, central.get());
        coding = &Registry::get<CodingController>();
        return s;
    }

    CodingController *coding = nullptr;
};

} // namespace brenlow::test
