#pragma once

// A fresh application core for the mode controllers' unit tests: virtual time,
// English texts, the device store with a connected device, the reply parser,
// and a link that records every frame sent (and can answer).

#include "support/AppCore.h"
#include "support/RecordingLink.h"
#include "coding/CodingController.h"
#include "control/ControlController.h"
#include "core/ManualScheduler.h"
#include "core/MyApp.h"
#include "core/Registry.h"
#include "datalogging/model/DataLoggingController.h"
#include "device/DeviceController.h"
#include "device/replies/ResponseParser.h"
#include "protocol/SenderParser.h"
#include "protocol/Strings.h"
#include "settings/LandingController.h"
#include "settings/Translations.h"

#include <gtest/gtest.h>

namespace brenlow::test {

class ModeFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(loadStringTable()); }

    void SetUp() override
    {
        scheduler = &registerCore(&usb, &ble);
        landing = &Registry::get<LandingController>();
        device = &Registry::get<DeviceController>();
        parser = &Registry::get<ResponseParser>();
        dataLogging = &Registry::get<DataLoggingController>();
        control = &Registry::get<ControlController>();
        coding = &Registry::get<CodingController>();
        device->setDevice(QStringLiteral("device"), QStringLiteral("Velmora"), QStringLiteral("USB"));
        // By default the device answers every command at once, so that the
        // response timer never resends.
        usb.onWrite = ble.onWrite = [this](const QString &, bool) { answerSoon(); };
    }

    // A valid reply arrives 1 ms from now.
    void answerSoon()
    {
        scheduler->after(1, [this] { device->setNeedGetResponse(false); });
    }

    void TearDown() override
    {
        // Every pending pause of a coroutine runs to its end before the
        // scheduler goes; periodic timers are stopped first.
        dataLogging->stopTimer();
        dataLogging->stopDataInformationTimer();
        device->setMainMode(QStringLiteral("00"));
        scheduler->advance(60000);
        device->stopResponseTimer();
    }

    // A complete command frame from the hex text before its checksum.
    static QString withCs(const QString &hex) { return *SenderParser::withChecksum(hex); }

    // Frames written since the last call, lower-cased.
    QStringList takeWritten(RecordingLink &link)
    {
        QStringList out;
        for (const auto &text : link.written)
            out.append(text.toLower());
        link.written.clear();
        return out;
    }
    QStringList takeWritten() { return takeWritten(usb); }

    RecordingLink usb;
    RecordingLink ble;
    Registry registry;
    ManualScheduler *scheduler = nullptr;
    LandingController *landing = nullptr;
    DeviceController *device = nullptr;
    ResponseParser *parser = nullptr;
    DataLoggingController *dataLogging = nullptr;
    ControlController *control = nullptr;
    CodingController *coding = nullptr;
};

} // namespace brenlow::test
