/*
 * Checks how language folders are resolved under the Documents folder, how a folder or an asset
 * bundle is listed, and how picked files are read. The fixture's helpers build paths under the
 * Documents folder and put one-byte files there, so each test lays out its own tree before calling
 * the code under test. Failures show in three ways: no path, an empty list or a FileReadError.
 */
#include "ShellFixture.h"

#include "settings/files/FileRepository.h"

#include <QFile>

namespace brenlow::test {
namespace {

class FilesTest : public ShellFixture {
protected:
    // Reads documentsDir at each call, so a path built after a test changes that field has another
    // root.
    QString docs(const QString &rest) { return QDir(locations->documentsDir).filePath(rest); }
    // Makes the missing parent folders first, since opening a file for writing does not create
    // them. A failed ASSERT_TRUE leaves only this helper; the calling test runs on.
    void touch(const QString &path)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
};

TEST_F(FilesTest, ResolversFallBackToEnglishWhenTheLanguageFolderHasNoFiles)
{
    const QString de = docs("Corbanel/Brenlow/Control/de/Lesson plans");
    const QString en = docs("Corbanel/Brenlow/Control/en/Lesson plans");
    QDir().mkpath(de + "/sub");
    // Empty, or holding only a folder: English, even when that does not exist.
    EXPECT_EQ(FileRepositoryPaths::controlLessonPlans("de"), en);
    touch(de + "/Lesson 1.pdf");
    EXPECT_EQ(FileRepositoryPaths::controlLessonPlans("de"), de);
    EXPECT_EQ(FileRepositoryPaths::controlLessonPlans("English"), FileRepositoryPaths::controlLessonPlans("en"));
    EXPECT_TRUE(FileRepositoryPaths::codingBlockly("en")->endsWith("/Coding/en/Data/Blockly"));
    EXPECT_TRUE(FileRepositoryPaths::composerData("he")->endsWith("/Composer/en/Data"));
    // Outside text never reaches the path.
    EXPECT_EQ(FileRepositoryPaths::animatorData("../x"), docs("Corbanel/Brenlow/Animator/en/Data"));
    // No Documents folder: an error, never a relative path.
    locations->documentsDir.clear();
    EXPECT_EQ(FileRepositoryPaths::scienceData("en"), std::nullopt);
    locations->documentsDir = "relative/Documents";
    EXPECT_EQ(FileRepositoryPaths::scienceData("en"), std::nullopt);
    EXPECT_EQ(shareDirectory(), QDir::homePath()) << "a relative folder is never used";
}

TEST_F(FilesTest, ListingOnDiskAndThroughTheManifest)
{
    const QString folder = docs("list");
    touch(folder + "/notes");
    touch(folder + "/a.b.json");
    QDir().mkpath(folder + "/deeper");
    touch(folder + "/deeper/hidden.pdf");
    auto entries = createRepository()->listFiles(folder);
    // Sorted by path, so the checks by index do not depend on the order of the listing.
    std::sort(entries.begin(), entries.end(), [](auto &a, auto &b) { return a.path < b.path; });
    ASSERT_EQ(entries.size(), 2);
    // Only the last suffix is split off: "a.b.json" gives the name "a.b" and the extension
    // ".json".
    EXPECT_EQ(entries[0], (FileRepoEntry{"a.b", folder + "/a.b.json", false, ".json"}));
    EXPECT_EQ(entries[1], (FileRepoEntry{"notes", folder + "/notes", false, ""}));
    EXPECT_TRUE(createRepository()->listFiles(docs("missing")).isEmpty());

    // A bundle whose manifest lists assets; "assets\…" is a folder on disk.
    const QString data = temp.filePath("data");
    // Called for the data folder it makes; the WriteOnly open below empties the file again.
    touch(data + "/AssetManifest.json");
    QFile manifest(data + "/AssetManifest.json");
    ASSERT_TRUE(manifest.open(QIODevice::WriteOnly));
    manifest.write(R"(["assets/i18n/de.json", "assets/svg/General/stop.svg", "assets/svg/General/x/y.svg"])");
    manifest.close();
    Registry registry2; // a registry of its own with only this bundle
    Registry::create<AssetBundle>(data);
    const auto assets = createRepository()->listFiles("assets/svg\\General");
    ASSERT_EQ(assets.size(), 2);
    EXPECT_EQ(assets[0], (FileRepoEntry{"stop", "assets/svg/General/stop.svg", true, ".svg"}));
    EXPECT_EQ(assets[1].path, "assets/svg/General/x/y.svg");
    // The manifest has two entries below assets/svg, so an empty list shows that it was not
    // consulted here.
    EXPECT_TRUE(createRepository()->listFiles("assets\\svg").isEmpty());
}

TEST_F(FilesTest, PickedFilesPassReadErrorsOn)
{
    constexpr qint64 limit = 16;
    const QString good = docs("good.txt");
    touch(good);
    EXPECT_EQ(FilePickerHelper::readAsString({good}, limit), "x");
    EXPECT_THROW(FilePickerHelper::readAsBytes({docs("gone.txt")}, limit), FileReadError);
    const QString bad = docs("bad.txt");
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // 0xff can never occur in UTF-8, so these three bytes can be read as bytes but not as text.
    f.write("\xff\xfe\xfa");
    f.close();
    EXPECT_EQ(FilePickerHelper::readAsBytes({bad}, limit).size(), 3);
    EXPECT_THROW(FilePickerHelper::readAsString({bad}, limit), FileReadError);
    // Larger than the caller's limit.
    EXPECT_THROW(FilePickerHelper::readAsBytes({bad}, 2), FileReadError);
}

} // namespace
} // namespace brenlow::test
