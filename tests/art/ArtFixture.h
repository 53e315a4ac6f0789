#pragma once

#include "support/AppCore.h"
#include "art/AnimationPackets.h"
#include "art/ArtController.h"
#include "composer/ComposerController.h"
#include "core/Helpers.h"
#include "core/ManualScheduler.h"
#include "core/MyApp.h"
#include "core/Registry.h"
#include "device/AnimationMemoryHelpers.h"
#include "device/DeviceController.h"
#include "device/replies/ResponseParser.h"
#include "protocol/SenderParser.h"
#include "protocol/Strings.h"
#include "settings/Translations.h"
#include "support/QtPrinters.h"
#include "support/RecordingLink.h"
#include "support/Replies.h"

#include <gtest/gtest.h>

namespace brenlow::test {

// A device reply frame: header, opcode, payload and checksum.
inline QString reply(const QString &opcode, const QString &payload)
{
    return replyFrame(quint8(opcode.toUInt(nullptr, 16)), payload);
}

inline QString statusPayload(const QString &event, const QString &uploadAck)
{
    // An idle device of no known type with firmware 1.05 and every other field 0.
    StatusFields s;
    s.eventCode = event;
    s.devTypeCode = s.mainMode = s.experimentsCount = s.rateCode = s.samplesCode = QStringLiteral("00");
    s.firmware = QStringLiteral("0105");
    s.sensorsMask = QStringLiteral("0000");
    s.snPart1 = s.snPart2 = QStringLiteral("00");
    s.snPart3 = QStringLiteral("0000");
    s.uploadAck = uploadAck;
    s.animationSlot = s.settingsByte1 = s.settingsByte2 = QStringLiteral("00");
    return s.payload();
}

// A map of 30 slots with the given slots used.
inline QString mapWithUsed(std::initializer_list<int> used)
{
    QString map(60, QLatin1Char('0'));
    for (int slot : used)
        map.replace(2 * slot, 2, QStringLiteral("01"));
    return map;
}

// The device's answer that carries an upload packet back: the same payload
// under reply opcode 0x72.
inline QString downloadReplyOf(const QString &uploadPacket)
{
    return reply(QStringLiteral("72"), uploadPacket.mid(6, uploadPacket.size() - 8));
}

// A thumbnail reply: the 6 colour packets and the 2 packets of the first
// frame, each a whole device frame of its own.
inline QString thumbnailReply(const QStringList &uploadPackets)
{
    QString chained;
    for (int i = 0; i < 8; ++i)
        chained += reply(QStringLiteral("77"), uploadPackets[i].mid(6, uploadPackets[i].size() - 8));
    return chained;
}

// A device connected over USB through a fake link, the reply parser, and the art
// and composer controllers, in virtual time.
class ArtFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(loadStringTable()); }

    ArtFixture()
    {
        scheduler = &registerCore(&link, nullptr);
        device = &Registry::get<DeviceController>();
        parser = &Registry::get<ResponseParser>();
        art = &Registry::get<ArtController>();
        composer = &Registry::get<ComposerController>();
        device->setDevice(QStringLiteral("dev-1"), QStringLiteral("Velmora"), QStringLiteral("USB"));
        QObject::connect(art, &ArtController::message, [this](const QString &text) { messages.append(text); });
    }

    void TearDown() override
    {
        // Lets every pause of a running decoding end before the registry goes.
        scheduler->advance(60'000);
    }

    void pushStatus(const QString &event, const QString &uploadAck)
    {
        parser->pushBuffer(reply(QStringLiteral("83"), statusPayload(event, uploadAck)));
    }

    void pushMap(const QString &map) { parser->pushBuffer(reply(QStringLiteral("70"), map)); }

    // Sent frames since the last call.
    QStringList takeSent()
    {
        QStringList sent = link.written;
        link.written.clear();
        return sent;
    }

    // True when the last command is sent again exactly `ms` after now, and not before.
    bool resentAfter(int ms)
    {
        link.written.clear();
        scheduler->advance(ms - 1);
        if (!link.written.isEmpty())
            return false;
        scheduler->advance(1);
        return !link.written.isEmpty();
    }

    RecordingLink link;
    Registry registry;
    ManualScheduler *scheduler = nullptr;
    DeviceController *device = nullptr;
    ResponseParser *parser = nullptr;
    ArtController *art = nullptr;
    ComposerController *composer = nullptr;
    QStringList messages;
};

inline QString frameOf(quint8 opcode, const QString &payload = QString()) { return Command::frame(opcode, payload); }

} // namespace brenlow::test
