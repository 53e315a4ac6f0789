// The channel to the block editor's own process: scripts' results keep their
// exact types across it, and messages are cut at line ends whatever the
// reads' sizes.

#include "coding/screens/BlockEditorChannel.h"

#include <gtest/gtest.h>

#include <QJsonObject>
#include <QVariantList>
#include <QVariantMap>

using namespace brenlow;

// Type ids are compared beside the values because QVariant's == converts between number types: an
// int 2 that came back as the double 2.0 would still compare equal.
TEST(BlockEditorChannel, ResultsKeepTheirTypes)
{
    // Nested on purpose: a list with an int, a double and a string holding a line break, inside a
    // map.
    const QVariantMap map{{QStringLiteral("blocks"), QVariantList{1, 2.5, QStringLiteral("a\nb")}}};
    for (const QVariant &value : {QVariant(), QVariant(true), QVariant(2), QVariant(2.5),
                                  QVariant(QStringLiteral("say \"hi\"\n\u00e9")), QVariant(QVariantList{1, QVariant()}),
                                  QVariant(map)}) {
        const QVariant back = blockchannel::decodeValue(blockchannel::encodeValue(value));
        EXPECT_EQ(back.typeId(), value.typeId()) << value.typeName();
        EXPECT_EQ(back, value);
    }
    // Text that can't be decoded gives an invalid QVariant, the same result as a decoded
    // QVariant().
    EXPECT_FALSE(blockchannel::decodeValue(QStringLiteral("not base64 at all")).isValid());
}

TEST(BlockEditorChannel, CutsMessagesAtLineEnds)
{
    const QByteArray one = blockchannel::frame({{QStringLiteral("op"), QStringLiteral("eval")},
                                                {QStringLiteral("script"), QStringLiteral("a\nb")}});
    EXPECT_EQ(one.count('\n'), 1) << "a line break inside a message is escaped";
    const QByteArray two = blockchannel::frame({{QStringLiteral("op"), QStringLiteral("quit")}});
    // Five bytes hold no line end, so take() returns nothing and must leave them in the buffer for
    // the rest to be appended.
    QByteArray buffer = one.left(5);
    EXPECT_TRUE(blockchannel::take(buffer).isEmpty());
    // The buffer now holds one whole message, a line that isn't JSON and three bytes of the next
    // message. One object comes out: the bad line is dropped without ending the stream, and the
    // tail stays.
    buffer += one.mid(5) + "not json\n" + two.left(3);
    const QList<QJsonObject> first = blockchannel::take(buffer);
    ASSERT_EQ(first.size(), 1);
    EXPECT_EQ(first[0].value(QStringLiteral("script")).toString(), QStringLiteral("a\nb"));
    EXPECT_EQ(buffer, two.left(3));
    buffer += two.mid(3);
    const QList<QJsonObject> second = blockchannel::take(buffer);
    ASSERT_EQ(second.size(), 1);
    EXPECT_EQ(second[0].value(QStringLiteral("op")).toString(), QStringLiteral("quit"));
    EXPECT_TRUE(buffer.isEmpty());
}
