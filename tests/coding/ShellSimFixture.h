#pragma once

// The coding walks against the device simulator's shell in virtual time: over
// a USB link that hands every write to the simulator (the timed walks), or over
// the Bluetooth fake whose device is the simulator (the acknowledged walks).

#include "device/ble/FakeBleCentral.h"

#include "DeviceSimulator.h"
#include "ShellSubsystem.h"

#include "support/AppCore.h"
#include "support/QtPrinters.h"

#include "coding/CodingController.h"
#include "coding/CodingViewHeader.h"
#include "core/Hex.h"
#include "core/ManualScheduler.h"
#include "core/MyApp.h"
#include "core/Navigation.h"
#include "core/Registry.h"
#include "device/ConnectionReset.h"
#include "device/DeviceController.h"
#include "device/DeviceLink.h"
#include "device/SendPath.h"
#include "device/ble/BluetoothConnection.h"
#include "device/ble/BluetoothController.h"
#include "device/replies/ResponseParser.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace brenlow::test {

enum class Variant { Timed, Acknowledged };
inline void PrintTo(Variant v, std::ostream *os) { *os << (v == Variant::Timed ? "timed" : "acknowledged"); }

// The USB side: each write reaches the simulator at once; what it sends back
// arrives on the next read poll.
class SimUsbLink final : public DeviceLink {
public:
    bool writeValue(const QString &text, bool isAscii) override
    {
        keys.append(isAscii ? text : text.toLower());
        QByteArray bytes;
        if (isAscii) {
            bytes = Helpers::characterBytes(text);
        } else {
            bytes = Hex::decode(text).value_or(QByteArray());
        }
        if (sim)
            sim->receive(bytes);
        return true;
    }
    devsim::DeviceSimulator *sim = nullptr;
    QStringList keys;
};

class ShellSimFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(loadStringTable()); }

    void start(Variant v)
    {
        variant = v;
        registry.emplace();
        central = std::make_unique<FakeBleCentral>();
        scheduler = &registerCore(&usb, nullptr, QDateTime(QDate(2025, 2, 1), QTime(9, 30), Qt::UTC), central.get());
        device = &DeviceController::to();
        parser = &Registry::get<ResponseParser>();
        coding = &Registry::get<CodingController>();
        Registry::get<Navigation>().setCurrentRoute(QStringLiteral("/CodingView"));
        if (v == Variant::Timed) {
            // What the device sends while its link is gone reaches nobody.
            usbSim = std::make_unique<devsim::DeviceSimulator>(*scheduler, [this](const QByteArray &bytes) {
                if (!usb.sim)
                    return;
                scheduler->after(1, [this, bytes] {
                    if (usb.sim)
                        parser->pushBuffer(Hex::encode(bytes));
                });
            });
            usb.sim = usbSim.get();
            device->setDevice(QStringLiteral("device"), QStringLiteral("Velmora"), QStringLiteral("USB"));
        } else {
            BluetoothController::to().init();
            connectBle();
        }
        parser->clearBuffer();
    }

    void connectBle()
    {
        auto &link = BluetoothConnection::to();
        link.startScan();
        central->advertise({central->deviceAddress(), QStringLiteral("Velmora 12"), -60, {}});
        scheduler->runDue();
        link.stopScan();
        device->setIsConnecting(true);
        link.connect(central->deviceAddress());
        scheduler->advance(5000);
        ASSERT_TRUE(device->isReady());
        ASSERT_EQ(device->connectionType(), "BLE");
        central->clearWrites();
    }

    // The device goes: over USB as the serial link ends when its port is gone
    // (the device's record cleared, the transfers ended), over Bluetooth as the
    // peripheral drops the link.
    void loseLink()
    {
        if (variant == Variant::Timed) {
            usb.sim = nullptr;
            parser->clearBuffer();
            device->clearDeviceOnConnection();
            endTransfersAtLinkLoss();
        } else {
            central->dropLink(central->deviceAddress());
        }
        scheduler->runDue();
        ASSERT_TRUE(device->deviceId().isEmpty());
    }

    // The same device is connected again, its shell printing nothing yet.
    void reconnect()
    {
        if (variant == Variant::Timed) {
            usb.sim = usbSim.get();
            resetForNewConnection();
            device->setDevice(QStringLiteral("device"), QStringLiteral("Velmora"), QStringLiteral("USB"));
            coding->clearTerminal();
        } else {
            connectBle();
        }
        parser->clearBuffer();
    }

    void TearDown() override
    {
        if (!scheduler)
            return;
        scheduler->advance(60000);
        device->stopResponseTimer();
        if (variant == Variant::Acknowledged) {
            BluetoothConnection::to().disconnect(device->deviceId());
            scheduler->advance(10000);
        }
        usb.sim = nullptr;
        usbSim.reset();
        central.reset();
        registry.reset();
    }

    devsim::DeviceSimulator &sim() { return variant == Variant::Timed ? *usbSim : central->sim(); }
    devsim::ShellSubsystem &shell() { return sim().shell(); }

    // Puts the device's shell in a state, and the terminal in what the device
    // printed to get there.
    void startAt(const QString &start)
    {
        using State = devsim::ShellSubsystem::State;
        if (start == QLatin1String("silent")) {
            shell().setState(State::Off);
        } else if (start == QLatin1String("msh >")) {
            shell().setState(State::Shell);
            coding->setTerminalText(QStringLiteral("\r\nmsh >"));
        } else if (start == QLatin1String(">>>")) {
            shell().setState(State::Python);
            coding->setTerminalText(QStringLiteral("\r\n>>> "));
        } else if (start == QLatin1String("===")) {
            shell().setState(State::Paste);
            coding->setTerminalText(QStringLiteral("\r\n=== "));
        } else {
            shell().setState(State::Running);
            scheduler->advance(1000);
        }
        scheduler->advance(50);
        ASSERT_EQ(CodingController::to().lastTerminalStatus, start == QLatin1String("silent") ? QString() : start);
        takeKeys();
    }

    // What reached the device since the last call: each key as lower-case hex,
    // each text sent as characters as itself (without the carriage return a
    // coding message adds), any other frame as its hex.
    QStringList takeKeys()
    {
        if (variant == Variant::Timed)
            return std::exchange(usb.keys, {});
        QStringList keys;
        for (const auto &write : central->writes()) {
            const QByteArray bytes = Hex::decode(write.hex).value_or(QByteArray());
            if (!write.hex.startsWith(QLatin1String("471435")) || bytes.size() < 8) {
                keys.append(write.hex);
                continue;
            }
            const QByteArray payload = bytes.mid(6, bytes.size() - 7);
            if (payload.size() == 1 && quint8(payload[0]) < 0x20)
                keys.append(Hex::encode(payload));
            else if (payload.endsWith('\r') && !payload.startsWith(QByteArray::fromHex("4714")))
                keys.append(QString::fromUtf8(payload.chopped(1)));
            else
                keys.append(Hex::encode(payload));
        }
        central->clearWrites();
        return keys;
    }

    Variant variant = Variant::Timed;
    std::optional<Registry> registry;
    std::unique_ptr<FakeBleCentral> central;
    std::unique_ptr<devsim::DeviceSimulator> usbSim;
    SimUsbLink usb;
    ManualScheduler *scheduler = nullptr;
    DeviceController *device = nullptr;
    ResponseParser *parser = nullptr;
    CodingController *coding = nullptr;
};

} // namespace brenlow::test
