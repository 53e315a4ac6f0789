// The simulator's animation memory map and stored control rule, with the reply
// lengths the host cuts them by.

#include "AnimationMemorySubsystem.h"
#include "ControlCommands.h"
#include "ControlRulesSubsystem.h"
#include "DeviceSimulator.h"

#include "core/Hex.h"
#include "core/ManualScheduler.h"
#include "protocol/SenderParser.h"

#include <gtest/gtest.h>

using namespace brenlow;
using namespace brenlow::devsim;

namespace {

struct Device {
    ManualScheduler scheduler;
    QStringList replies;
    DeviceSimulator sim{scheduler, [this](const QByteArray &b) { replies << Hex::encode(b); }};

    QString ask(quint8 opcode, const QString &payload = QString())
    {
        replies.clear();
        sim.receive(Hex::decode(Command::frame(opcode, payload)).value());
        return replies.join(QString());
    }
};

TEST(MemoryAndRules, RepliesHaveTheLengthsTheHostCutsThemBy)
{
    Device d;
    const QString map = d.ask(Command::INFO_ANIMATIONS_MEMORY);
    EXPECT_EQ(map.size(), 68);
    EXPECT_EQ(map, *SenderParser::withChecksum("2e6970" + QString(60, '0'))) << "30 free slots";

    EXPECT_EQ(d.ask(Command::READ_SENSORS_CONDITIONS), *SenderParser::withChecksum("2e696305")) << "no rows";
    EXPECT_EQ(d.ask(Command::READ_OUTPUTS), *SenderParser::withChecksum("2e696405"));
    const QString time = d.ask(Command::READ_CONTROL_TIME);
    EXPECT_EQ(time.size(), 20);
    EXPECT_EQ(time, *SenderParser::withChecksum("2e6965080000111e00"));
}

TEST(MemoryAndRules, StoredRowsAndUsedSlotsAreReported)
{
    Device d;
    auto memory = std::make_unique<AnimationMemorySubsystem>();
    memory->setSlot(0, 0x01);
    memory->setSlot(29, 0x1e);
    memory->setSlot(30, 0x05); // no such slot
    auto rules = std::make_unique<ControlRulesSubsystem>();
    rules->setConditions(QByteArray::fromHex("a11e00fa"));
    rules->setOutputs(QByteArray::fromHex("c2"));
    rules->setTime(9, 5, 23, 59);
    d.sim.addSubsystem(std::move(memory));
    d.sim.addSubsystem(std::move(rules));

    EXPECT_EQ(d.ask(Command::INFO_ANIMATIONS_MEMORY), *SenderParser::withChecksum("2e697001" + QString(56, '0') + "1e"));
    const QString conditions = d.ask(Command::READ_SENSORS_CONDITIONS);
    EXPECT_EQ(conditions, *SenderParser::withChecksum("2e696309a11e00fa"));
    EXPECT_EQ(conditions.size(), 2 * 9) << "the length byte counts the whole frame";
    EXPECT_EQ(d.ask(Command::READ_OUTPUTS), *SenderParser::withChecksum("2e696406c2"));
    EXPECT_EQ(d.ask(Command::READ_CONTROL_TIME), *SenderParser::withChecksum("2e6965090500173b00"));
}

TEST(MemoryAndRules, AWrittenRuleIsEchoedStoredReadBackAndRun)
{
    Device d;
    ControlCommands ctl(d.sim, nullptr, nullptr);
    const QString cs = *SenderParser::withChecksum("2e6966" "0ea133006400a2150226");
    EXPECT_EQ(d.ask(Command::WRITE_SENSORS_CONDITIONS, "0ea133006400a2150226"), cs);
    EXPECT_EQ(d.ask(Command::WRITE_OUTPUTS, "08d1a6c2"), *SenderParser::withChecksum("2e696708d1a6c2"));
    EXPECT_EQ(d.ask(Command::READ_SENSORS_CONDITIONS), *SenderParser::withChecksum("2e69630ea133006400a2150226"));
    EXPECT_EQ(d.ask(Command::READ_OUTPUTS), *SenderParser::withChecksum("2e696408d1a6c2"));
    EXPECT_EQ(ctl.execute("rule"), "ok 0ea133006400a2150226 08d1a6c2");

    EXPECT_EQ(d.ask(Command::START_CONTROL), "2e696aff");
    EXPECT_EQ(d.sim.state().mainMode, 0x02);
    EXPECT_EQ(d.ask(Command::STOP_CONTROL), "2e696bfe");
    EXPECT_EQ(d.sim.state().mainMode, 0x00);

    // The next echo differs in its last byte; the one after is true again.
    EXPECT_EQ(ctl.execute("badecho"), "ok");
    EXPECT_EQ(d.ask(Command::WRITE_OUTPUTS, "08d1a6c2"), *SenderParser::withChecksum("2e696708d1a63d"));
    EXPECT_EQ(d.ask(Command::WRITE_OUTPUTS, "08d1a6c2"), *SenderParser::withChecksum("2e696708d1a6c2"));

    EXPECT_EQ(ctl.execute("ruletime 08:30 17:05"), "ok");
    EXPECT_EQ(d.ask(Command::READ_CONTROL_TIME), *SenderParser::withChecksum("2e6965081e00110500"));
    EXPECT_TRUE(ctl.execute("ruletime 25:00 17:05").startsWith("error"));

    d.replies.clear();
    EXPECT_EQ(ctl.execute("timereply 010203040506"), "ok");
    EXPECT_EQ(d.replies.join(QString()), *SenderParser::withChecksum("2e696d010203040506"));
    EXPECT_TRUE(ctl.execute("timereply 0102").startsWith("error"));
}

} // namespace

TEST(MemoryAndRules, TheMelodySlotKeepsAMelodySentAlone)
{
    Device d;
    const QString empty = d.ask(Command::READ_ANIMATION_FROM_VELMORA, "80");
    EXPECT_EQ(empty, *SenderParser::withChecksum("2e69728000000" "0" + QString(256, 'f')));

    const QString block = "01" "41" + QString(252, 'f');
    const QString status = d.ask(Command::SEND_ANIMATION_TO_VELMORA, "80000000" + block);
    ASSERT_EQ(status.size(), 2 * (3 + 29 + 1));
    EXPECT_EQ(status.mid(6, 2), "71") << "event";
    EXPECT_EQ(status.mid(6 + 44, 2), "01") << "upload acknowledged";

    EXPECT_EQ(d.ask(Command::READ_ANIMATION_FROM_VELMORA, "80"),
              *SenderParser::withChecksum("2e697280000000" + block));
}
