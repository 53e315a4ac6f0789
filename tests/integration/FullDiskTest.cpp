// Every small save of the application on a real full file system (a 1 MB tmpfs
// in a private mount namespace, see support/full-disk.sh): the save reports its
// failure with its own message, and the file saved before stays whole. A small
// write sits in the file's buffer until the commit flushes it, which is where a
// full disk shows.
#include "support/AppCore.h"
#include "support/RecordingLink.h"
#include "support/TempLocations.h"

#include "art/ArtController.h"
#include "art/ArtFiles.h"
#include "coding/CodingController.h"
#include "coding/CodingFiles.h"
#include "composer/ComposerController.h"
#include "composer/ComposerFiles.h"
#include "control/ControlController.h"
#include "control/ControlFile.h"
#include "core/Registry.h"
#include "datalogging/file/ExperimentFile.h"
#include "datalogging/model/DataLoggingController.h"
#include "device/DeviceController.h"
#include "settings/LandingController.h"
#include "settings/Translations.h"
#include "shell/service/SerialSnLog.h"
#include "shell/start/LandingStart.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>

using namespace brenlow;

namespace {

// Built on the first call and shared by every later test, since a process may hold only one
// QApplication. The argument count and array are static because Qt keeps referring to them for as
// long as the application object lives.
QApplication &app()
{
    static int argc = 1;
    static char name[] = "full_disk_tests";
    static char *argv[] = {name, nullptr};
    static QApplication *instance = new QApplication(argc, argv);
    return *instance;
}

// A file that cannot be opened reads as "(missing)" rather than as empty bytes, so a failed save
// that removed the earlier file shows up as a difference.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

class FullDisk : public ::testing::Test {
protected:
    void SetUp() override
    {
        app();
        const QString disk = qEnvironmentVariable("BRENLOW_FULL_DISK");
        // The skip returns from here, so the test body does not run, but TearDown still does, with
        // root left empty.
        if (disk.isEmpty())
            GTEST_SKIP() << "needs root and a private mount namespace (run through full-disk.sh)";
        root = QDir(disk).filePath("case");
        ASSERT_TRUE(QDir().mkpath(root));
        scheduler = &test::registerCore(&usb, &ble);
        auto &locations =
            static_cast<test::TempLocations &>(Registry::put<Locations>(std::make_unique<test::TempLocations>(root)));
        documents = locations.documentsDir;
        // These connections gather the message texts of four controllers in one list, so
        // expectKeptOnFullDisk can check any of them the same way. Here the signal's first string
        // is dropped.
        QObject::connect(&Registry::get<ControlController>(), &ControlController::messageRequested,
                         [this](const QString &, const QString &text) { messages.append(text); });
        QObject::connect(&Registry::get<ComposerController>(), &ComposerController::message,
                         [this](const QString &text) { messages.append(text); });
        QObject::connect(&Registry::get<CodingController>(), &CodingController::message,
                         [this](const QString &text) { messages.append(text); });
        QObject::connect(&Registry::get<ArtController>(), &ArtController::message,
                         [this](const QString &text) { messages.append(text); });
    }

    void TearDown() override
    {
        QFile::remove(filler());
        // An empty root, as after a skip, would make QDir mean the working directory, and that
        // would be deleted with all it holds.
        if (!root.isEmpty())
            QDir(root).removeRecursively();
    }

    QString filler() const { return QDir(root).filePath("filler"); }

    // Takes every free page of the file system.
    void fill()
    {
        // Unbuffered, so each write meets the file system at once and its result tells whether
        // room was left. A buffered write would still count bytes held in memory as written.
        QFile file(filler());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray page(4096, 'f');
        while (file.write(page) == page.size()) {
        }
        // A page write can fail or stop short while a few bytes still fit; single bytes use those
        // up, so that even a tiny save finds no room.
        const QByteArray byte(1, 'f');
        while (file.write(byte) == 1) {
        }
    }

    // Saves (which must succeed), changes the state, fills the disk and saves
    // again: that save fails, shows `message` (if any), and the file holds what
    // the first save wrote; with room again, the same save succeeds.
    void expectKeptOnFullDisk(const QString &path, const std::function<bool()> &save,
                              const std::function<void()> &change, const QString &message)
    {
        ASSERT_TRUE(save());
        const QByteArray before = contents(path);
        ASSERT_FALSE(before.isEmpty());
        change();
        fill();
        // Listed after fill(), so the filler is in both listings and only a file left behind or
        // removed by the failed save makes them differ.
        const QStringList folderBefore = QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files);
        // Drops whatever the first save and the change reported; the comparison below then demands
        // exactly one message, from the failing save.
        messages.clear();
        EXPECT_FALSE(save());
        EXPECT_EQ(contents(path), before);
        EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files), folderBefore);
        if (!message.isEmpty()) {
            EXPECT_EQ(messages, QStringList({message}));
        }
        QFile::remove(filler());
        EXPECT_TRUE(save());
        // Different contents show that the retry wrote the changed state, so each test's change
        // must alter what its save writes.
        EXPECT_NE(contents(path), before);
    }

    // The links are declared before the registry because members are destroyed in reverse order:
    // what was registered with their addresses goes first.
    test::RecordingLink usb;
    test::RecordingLink ble;
    Registry registry;
    ManualScheduler *scheduler = nullptr;
    QString root;
    QString documents;
    QStringList messages;
};

} // namespace

TEST_F(FullDisk, SettingsFile)
{
    // Captured by reference in both lambdas, so the second save writes "fr" where the first wrote
    // "de".
    QString language = "de";
    expectKeptOnFullDisk(
        LandingStart::settingsFilePath(), [&] { return LandingStart::writeSettingsFile(language); },
        [&] { language = "fr"; }, QString());
}

TEST_F(FullDisk, ControlFile)
{
    const QString path = QDir(root).filePath("rule.json");
    auto &landing = Registry::get<LandingController>();
    expectKeptOnFullDisk(
        path, [&] { return ControlFile::saveToPath(path); }, [&] { landing.setTemperatureUnitIsC(false); },
        ControlFile::kCouldNotSave);
}

TEST_F(FullDisk, ComposerFile)
{
    const QString path = QDir(root).filePath("tune.json");
    auto &composer = Registry::get<ComposerController>();
    expectKeptOnFullDisk(
        path, [&] { return ComposerFiles::saveToPath(composer, path); }, [&] { composer.addToneToList(0, 6); },
        "The file could not be saved");
}

TEST_F(FullDisk, CodingFile)
{
    const QString path = QDir(root).filePath("program.json");
    CodingFiles::SaveJob job;
    // Both texts are eight characters long, so only a comparison of contents, not of size, can
    // tell the two saves apart.
    job.text = "print(1)";
    expectKeptOnFullDisk(
        path, [&] { return CodingFiles::finishSave(job, path); }, [&] { job.text = "print(2)"; },
        "The file could not be saved");
}

TEST_F(FullDisk, ArtProjectFile)
{
    const QString path = QDir(root).filePath("animation.src");
    auto &art = Registry::get<ArtController>();
    // The new time differs from the current one whatever that is: 5 becomes 6, anything else
    // becomes 5.
    expectKeptOnFullDisk(
        path, [&] { return ArtFiles::saveProject(art, path); }, [&] { art.setTimerTime(art.timerTime() == 5 ? 6 : 5); },
        "The file could not be saved");
}

TEST_F(FullDisk, ExperimentFile)
{
    const QString path = QDir(root).filePath("experiment.json");
    auto &dataLogging = Registry::get<DataLoggingController>();
    const ExperimentFile file(Registry::get<DeviceController>(), dataLogging);
    // The empty message skips the message check: here the outcome is read from the ok field of the
    // save's result.
    expectKeptOnFullDisk(
        path, [&] { return file.save(path).ok; }, [&] { dataLogging.setLoggingChartTitle("changed"); }, QString());
}

TEST_F(FullDisk, SerialNumberLog)
{
    SerialSnLog log(documents);
    ASSERT_TRUE(log.getFileDataPath());
    qint64 number = 2023070001;
    expectKeptOnFullDisk(
        *log.getFileDataPath(), [&] { return log.writeSNNumberToFile(number); }, [&] { ++number; }, QString());
    // The failure named the log (tested apart: its message is the log's error).
    const QString path = *log.getFileDataPath();
    // The helper removed its filler before its last save, so the disk is filled again. By now
    // number is 2023070002, and the write that must fail is for 2023070003.
    fill();
    EXPECT_FALSE(log.writeSNNumberToFile(number + 1));
    EXPECT_EQ(log.error(), translate("The_serial-number_log_cannot_be_written:_%1").arg(path));
}
