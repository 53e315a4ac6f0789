// The one bounded JSON reader, and the file reader and writer that every small
// file of the application goes through.
#include "core/JsonRead.h"
#include "core/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

#include <sys/stat.h>

using namespace brenlow;

namespace {

std::string nested(int depth, const std::string &inner = "0")
{
    return std::string(std::size_t(depth), '[') + inner + std::string(std::size_t(depth), ']');
}

void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

} // namespace

TEST(JsonRead, RefusesTextNestedDeeperOrLongerThanItsLimits)
{
    EXPECT_FALSE(JsonRead::parse(nested(64)).is_discarded());
    EXPECT_TRUE(JsonRead::parse(nested(65)).is_discarded());
    // The crash input: tens of thousands of levels inside an ordinary object.
    const std::string deep = R"({"a":)" + nested(47702) + R"(,"b":0})";
    EXPECT_TRUE(JsonRead::parse(deep).is_discarded());
    EXPECT_TRUE(JsonRead::parse(nested(65581), JsonRead::kWorkspace).is_discarded());
    EXPECT_FALSE(JsonRead::parse(nested(2048), JsonRead::kWorkspace).is_discarded());

    // Brackets inside strings (escaped quotes included) are text, not nesting.
    const std::string text = "[\"" + std::string(100, '[') + "\\\"" + std::string(100, '{') + "\"]";
    const auto value = JsonRead::parse(text);
    ASSERT_TRUE(value.is_array());
    EXPECT_EQ(value[0].get<std::string>().size(), 201u);

    const JsonRead::Limits small{8, 10};
    EXPECT_FALSE(JsonRead::parse(std::string("[1,2,3,4]"), small).is_discarded());
    EXPECT_TRUE(JsonRead::parse(std::string("[1,2,3,4,5]"), small).is_discarded());
    EXPECT_TRUE(JsonRead::parse(std::string("{")).is_discarded());
}

TEST(SafeFileRead, RefusesWhatIsNotARegularFileOrTooLargeBeforeReading)
{
    QTemporaryDir temp;
    const QString fifo = temp.filePath("pipe.json");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QString error;
    // Opening a FIFO for reading would wait for a writer for ever.
    EXPECT_FALSE(SafeFile::read(fifo, 1024, &error));
    EXPECT_TRUE(error.contains("not a regular file")) << error.toStdString();
    EXPECT_FALSE(SafeFile::read(temp.path(), 1024, &error));
    EXPECT_FALSE(SafeFile::read(temp.filePath("none.json"), 1024, &error));

    const QString file = temp.filePath("file.json");
    write(file, QByteArray(1025, 'x'));
    EXPECT_FALSE(SafeFile::read(file, 1024, &error));
    EXPECT_TRUE(error.contains("larger than 1024 bytes")) << error.toStdString();
    const auto whole = SafeFile::read(file, 1025, &error);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->size(), 1025);
}

TEST(SafeFileWrite, ReplacesTheFileOrLeavesItWhole)
{
    QTemporaryDir temp;
    const QString path = temp.filePath("file.json");
    write(path, "old");
    QString error;
    ASSERT_TRUE(SafeFile::write(path, "new text", &error)) << error.toStdString();
    EXPECT_EQ(SafeFile::read(path, 100), QByteArray("new text"));

    // A folder that does not exist: nothing written, the reason given.
    EXPECT_FALSE(SafeFile::write(temp.filePath("none/file.json"), "x", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(temp.filePath("none/file.json")));
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::Files), QStringList({"file.json"}));
}
