// The composer page end to end: the real serial stack, the shell's router and
// the page's own buttons and grid, against the device simulator on the virtual
// serial port; the built-in synthesiser renders offline, so the melody is heard
// as samples instead of on an audio device.

#include "composer/ComposerController.h"
#include "composer/FluidSynthesiser.h"
#include "composer/MelodyOutput.h"
#include "composer/screens/ComposerFooter.h"
#include "composer/screens/ComposerGrid.h"
#include "composer/screens/ComposerView.h"
#include "core/Registry.h"
#include "device/DeviceController.h"
#include "device/usb/UsbConnection.h"
#include "settings/Locations.h"
#include "settings/Translations.h"
#include "shell/Router.h"
#include "shell/header/HeaderUsbBluetooth.h"
#include "shell/landing/LandingView.h"
#include "shell/widgets/LottieButton.h"
#include "shell/widgets/MessageBar.h"
#include "support/QtPrinters.h"
#include "support/SimulatorScreensFixture.h"
#include "support/UserInput.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>

#include <gtest/gtest.h>

#include <cmath>

using namespace brenlow;
using namespace brenlow::test;

namespace {

const QString kSoundFont = QStringLiteral("/usr/share/sounds/sf2/TimGM6mb.sf2");

// The built-in synthesiser without an audio device: before every note event it
// renders the samples of the time gone by since the last one, so the recording
// follows the wall clock of the playback.
class OfflineRecorder : public Synthesiser {
public:
    struct Mark {
        QString event;
        qsizetype frame;
    };

    OfflineRecorder() : m_synth(FluidSynthesiser::Output::Offline) { m_clock.start(); }

    std::optional<int> loadSoundFont(const QString &file) override { return m_synth.loadSoundFont(file); }
    void selectProgram(int id, int channel, int bank, int program) override
    {
        m_synth.selectProgram(id, channel, bank, program);
    }
    void noteOn(int channel, int key, int velocity) override
    {
        catchUp();
        marks.append({QStringLiteral("on %1").arg(key), qsizetype(samples.size())});
        m_synth.noteOn(channel, key, velocity);
    }
    void noteOff(int channel, int key) override
    {
        catchUp();
        marks.append({QStringLiteral("off %1").arg(key), qsizetype(samples.size())});
        m_synth.noteOff(channel, key);
    }
    void catchUp()
    {
        const qint64 due = qint64(m_clock.elapsed() * m_synth.sampleRate() / 1000);
        const qint64 frames = due - qint64(samples.size());
        if (frames <= 0)
            return;
        std::vector<float> left(frames), right(frames);
        if (m_synth.render(int(frames), left.data(), right.data()))
            samples.insert(samples.end(), left.begin(), left.end());
    }
    double rate() const { return m_synth.sampleRate(); }
    // Root mean square between two frames.
    double rms(qsizetype from, qsizetype to) const
    {
        from = std::max<qsizetype>(0, from);
        to = std::min<qsizetype>(to, qsizetype(samples.size()));
        if (to <= from)
            return 0;
        double sum = 0;
        for (qsizetype i = from; i < to; ++i)
            sum += double(samples[i]) * samples[i];
        return std::sqrt(sum / double(to - from));
    }
    // The frame of the nth (from 1) mark of an event.
    std::optional<qsizetype> frameOf(const QString &event, int nth = 1) const
    {
        for (const Mark &m : marks)
            if (m.event == event && --nth == 0)
                return m.frame;
        return std::nullopt;
    }

    std::vector<float> samples;
    QList<Mark> marks;

private:
    FluidSynthesiser m_synth;
    QElapsedTimer m_clock;
};

class ComposerPageSim : public SimulatorScreensFixture {
protected:
    void SetUp() override
    {
        if (!QFile::exists(kSoundFont))
            GTEST_SKIP() << "no SoundFont installed";
        SimulatorScreensFixture::SetUp();
    }

    void configure(CompositionParts &parts) override
    {
        ASSERT_TRUE(temp.isValid());
        // The shipped files where the application looks for them: the icons and
        // the SoundFont under data/assets.
        QDir().mkpath(temp.filePath("data/assets/midi"));
        ASSERT_TRUE(QFile::link(kSoundFont, temp.filePath("data/assets/midi/TimGM6mb.sf2")));
        ASSERT_TRUE(QFile::link(assetsDir() + "/svg", temp.filePath("data/assets/svg")));
        parts.dataDir = temp.filePath("data");
        parts.shellServices = [this] {
            Registry::put<Locations>(std::make_unique<TempLocations>(temp.filePath("Documents")));
        };
    }

    void composed() override
    {
        composer = &ComposerController::to();
        composer->setMelodyOutput(std::make_unique<MelodyOutput>([this] {
            auto made = std::make_unique<OfflineRecorder>();
            recorder = made.get();
            return made;
        }));
    }

    void TearDown() override
    {
        if (!usb)
            return;
        if (composer->timerInAction())
            composer->stopTimer();
        SimulatorScreensFixture::TearDown();
    }

    // Connected by USB, the composer opened by its tiles, and one note put on
    // the grid (its first column, top row) by a click.
    void openWithOneNote(ComposerView *&page)
    {
        ASSERT_TRUE(connectByUsb());
        page = qobject_cast<ComposerView *>(
            openByTiles(QStringLiteral("ART"), QStringLiteral("COMPOSER"), QStringLiteral("/ComposerView")));
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(waitUntil([&] { return page->uploadButton()->isEnabled() && composer->gridColumns() > 21; }));
        ComposerGrid *grid = page->grid();
        click(grid, grid->geometryModel().columnBox(1, 0).center().toPoint());
    }

    ComposerController *composer = nullptr;
    OfflineRecorder *recorder = nullptr;
};

TEST_F(ComposerPageSim, ComposePlayUploadClearAndDownload)
{
    // USB from the landing page's header.
    auto *home = qobject_cast<LandingView *>(shell->router().top());
    ASSERT_NE(home, nullptr);
    ASSERT_TRUE(connectByUsb());

    // Art section, then its COMPOSER tile.
    LottieButton *art = tile(home, QStringLiteral("ART"));
    ASSERT_NE(art, nullptr);
    click(art);
    ASSERT_TRUE(waitUntil([&] { return shell->router().currentRoute() == "/ArtNavigationView"; }));
    LottieButton *composerTile = tile(shell->router().top(), QStringLiteral("COMPOSER"));
    ASSERT_NE(composerTile, nullptr);
    click(composerTile);
    ASSERT_TRUE(waitUntil([&] { return shell->router().currentRoute() == "/ComposerView"; }));
    auto *page = qobject_cast<ComposerView *>(shell->router().top());
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitUntil([&] { return page->uploadButton()->isEnabled() && composer->gridColumns() > 21; }));

    // C of 4 at the start, E of 4 a second later: the gap becomes one rest.
    ComposerGrid *grid = page->grid();
    auto cell = [&](int k, int row) { return grid->geometryModel().columnBox(k, row).center().toPoint(); };
    click(grid, cell(1, 0));
    click(grid, cell(21, 4));
    const QList<Tone> melody = {{6, 4}, {0, 16}, {10, 4}};
    ASSERT_EQ(composer->tonsList(), melody);
    ASSERT_NE(recorder, nullptr);
    ASSERT_TRUE(composer->melodyOutput().hasSoundFont());

    // Play: the playhead walks the three items while the notes sound. The
    // second pass is measured: by then the E that the tap sounded has been
    // released by the first pass.
    ComposerFooter *footer = page->footer();
    recorder->catchUp();
    recorder->marks.clear();
    click(footer->playButton());
    ASSERT_TRUE(composer->timerInAction());
    for (int pass = 0; pass < 2; ++pass)
        for (const char *text : {"1/3 notes", "2/3 notes", "3/3 notes"})
            EXPECT_TRUE(waitUntil([&] { return footer->countText()->text() == text; })) << pass << text;
    EXPECT_TRUE(waitUntil([&] { return recorder->frameOf("off 52", 2).has_value(); }));
    click(footer->stopButton());
    EXPECT_FALSE(composer->timerInAction());
    EXPECT_TRUE(waitUntil([&] { return footer->countText()->text() == "3 notes"; }));
    recorder->catchUp();

    const auto cOn = recorder->frameOf("on 48", 2);
    const auto cOff = recorder->frameOf("off 48", 2);
    const auto eOn = recorder->frameOf("on 52", 2);
    const auto eOff = recorder->frameOf("off 52", 2);
    ASSERT_TRUE(cOn && cOff && eOn && eOff);
    const double rate = recorder->rate();
    const double during = recorder->rms(*cOn + qsizetype(rate * 0.02), *cOff);
    const double second = recorder->rms(*eOn + qsizetype(rate * 0.02), *eOff);
    // The last tenth of a second of the rest, long after the C was released.
    const double lateRest = recorder->rms(*eOn - qsizetype(rate * 0.1), *eOn);
    EXPECT_GT(during, 1e-3);
    EXPECT_GT(second, 1e-3);
    EXPECT_LT(lateRest, during / 20);
    // A second of rest between the notes, on the wall clock (generous bounds).
    EXPECT_GT(double(*eOn - *cOff) / rate, 0.8);

    // Upload into the device's melody slot; the status reply ends it.
    ASSERT_TRUE(waitUntil([&] { return page->uploadButton()->isVisibleTo(page) && page->uploadButton()->isEnabled(); }));
    click(page->uploadButton());
    EXPECT_TRUE(composer->isOnUpload());
    EXPECT_TRUE(waitUntil([&] { return page->uploadCircle()->isVisibleTo(page) || !composer->isOnUpload(); }));
    ASSERT_TRUE(waitUntil([&] { return !composer->isOnUpload(); }));
    EXPECT_EQ(composer->presentUpload(), 100);
    EXPECT_EQ(count("71"), 1);
    ASSERT_TRUE(waitUntil([&] { return page->uploadButton()->isVisibleTo(page); }));

    // Clear, then Download: the same melody back on the grid.
    click(page->clearButton());
    ASSERT_TRUE(composer->tonsList().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return footer->countText()->text() == "0 notes"; }));
    ASSERT_TRUE(waitUntil([&] { return page->downloadButton()->isVisibleTo(page) && page->downloadButton()->isEnabled(); }));
    click(page->downloadButton());
    ASSERT_TRUE(waitUntil([&] { return !composer->isOnDownload(); }));
    EXPECT_EQ(count("72"), 1);
    EXPECT_EQ(composer->tonsList(), melody);
    ASSERT_TRUE(waitUntil([&] { return footer->countText()->text() == "3 notes"; }));
    EXPECT_TRUE(grid->cellLook(1, 0).note);
    EXPECT_TRUE(grid->cellLook(21, 4).note);
    EXPECT_FALSE(grid->cellLook(10, 0).note);
}

// The cable pulled while the device's answer to the melody is awaited: the
// upload's circle gives way to Upload, and the window says that the device did
// not answer (the packet had gone out; whether it arrived is not known).
TEST_F(ComposerPageSim, AMelodyUploadCutOffByThePulledCableIsSaid)
{
    ASSERT_TRUE(connectByUsb());
    auto *page = qobject_cast<ComposerView *>(
        openByTiles(QStringLiteral("ART"), QStringLiteral("COMPOSER"), QStringLiteral("/ComposerView")));
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitUntil([&] { return page->uploadButton()->isEnabled(); }));
    // The device loses the melody's packet: no answer ends the upload.
    ok(QStringLiteral("hold 71 0"));
    click(page->uploadButton());
    ASSERT_TRUE(composer->isOnUpload());
    simulator->unplug();
    ASSERT_TRUE(waitUntil([&] { return device->deviceId().isEmpty(); }));
    EXPECT_TRUE(waitUntil([&] { return windowSays("Melody_upload_unanswered"); }));
    EXPECT_TRUE(waitUntil([&] { return !composer->isOnUpload() && page->uploadButton()->isVisibleTo(page); }));
}

// The user's own USB button ends the link while the device's answer to the
// melody is awaited: the upload's circle gives way to Upload, and the window
// says that the link was ended during the upload, never that the device did
// not answer (it did not fail; the user ended the link).
TEST_F(ComposerPageSim, AMelodyUploadCutShortByTheUsersOwnEndOfTheLinkSaysSo)
{
    ASSERT_TRUE(connectByUsb());
    auto *page = qobject_cast<ComposerView *>(
        openByTiles(QStringLiteral("ART"), QStringLiteral("COMPOSER"), QStringLiteral("/ComposerView")));
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitUntil([&] { return page->uploadButton()->isEnabled(); }));
    QStringList said;
    QObject::connect(composer, &ComposerController::windowMessage, page, [&](const QString &t) { said.append(t); });
    ASSERT_TRUE(waitUntil([&] { return page->header() && page->header()->usbButton()->isVisible(); }));
    // The device loses the melody's packet: no answer ends the upload. The
    // button is pressed at once, long before the upload's resends give up
    // (the press ends the link before the event loop turns again).
    ok(QStringLiteral("hold 71 0"));
    click(page->uploadButton());
    ASSERT_TRUE(composer->isOnUpload());
    click(page->header()->usbButton());
    ASSERT_TRUE(waitUntil([&] { return device->deviceId().isEmpty(); }));
    EXPECT_TRUE(waitUntil([&] { return !composer->isOnUpload() && page->uploadButton()->isVisibleTo(page); }));
    EXPECT_EQ(said, QStringList{translate(QStringLiteral("Melody_upload_ended_with_link"))});
    EXPECT_TRUE(windowSays("Melody_upload_ended_with_link"));
    EXPECT_FALSE(windowSays("Melody_upload_unanswered"));
}

// The device refuses the melody's packet (its acknowledgement 00): the upload
// ends without its 100 %, the window says that the melody did not reach the
// device, and the page keeps its melody; the device keeps the one it had,
// which Download brings back.
TEST_F(ComposerPageSim, AMelodyTheDeviceRefusesIsSaid)
{
    ComposerView *page = nullptr;
    ASSERT_NO_FATAL_FAILURE(openWithOneNote(page));
    ComposerGrid *grid = page->grid();
    const QList<Tone> stored = composer->tonsList();
    ASSERT_EQ(stored.size(), 1);
    click(page->uploadButton());
    ASSERT_TRUE(waitUntil([&] { return !composer->isOnUpload() && page->uploadButton()->isVisibleTo(page); }));

    click(grid, grid->geometryModel().columnBox(21, 4).center().toPoint());
    const QList<Tone> refused = composer->tonsList();
    ASSERT_NE(refused, stored);
    QStringList said;
    QList<int> percents;
    QObject listening; // goes with the test's own lists
    QObject::connect(composer, &ComposerController::windowMessage, &listening, [&](const QString &t) { said.append(t); });
    QObject::connect(composer, &ComposerController::changed, &listening,
                     [&] { percents.append(composer->presentUpload()); });
    ok(QStringLiteral("anim refuse"));
    ASSERT_TRUE(waitUntil([&] { return page->uploadButton()->isVisibleTo(page) && page->uploadButton()->isEnabled(); }));
    click(page->uploadButton());
    ASSERT_TRUE(composer->isOnUpload());
    EXPECT_TRUE(waitUntil([&] { return !composer->isOnUpload() && page->uploadButton()->isVisibleTo(page); }));
    EXPECT_EQ(said, QStringList{translate(QStringLiteral("Melody_did_not_reach_the_device"))});
    EXPECT_TRUE(windowSays("Melody_did_not_reach_the_device"));
    EXPECT_FALSE(percents.contains(100)) << "a refused upload never shows as done";
    EXPECT_EQ(composer->tonsList(), refused);

    ASSERT_TRUE(waitUntil([&] { return page->downloadButton()->isVisibleTo(page) && page->downloadButton()->isEnabled(); }));
    click(page->downloadButton());
    ASSERT_TRUE(waitUntil([&] { return !composer->isOnDownload(); }));
    EXPECT_EQ(composer->tonsList(), stored) << "the device kept the melody it had";
}

// The device never answers the melody's packet: after its resends the upload
// ends, its circle gives way to Upload, and the window says only what is
// known, that the device did not answer. The program cannot tell a packet lost
// on the way from one whose answers were lost; with only the answers lost the
// melody is in the device, and Download brings it back. Then the device never
// answers the request for its melody: that ends too, and is said.
TEST_F(ComposerPageSim, AMelodyTransferTheDeviceNeverAnswersIsSaid)
{
    ComposerView *page = nullptr;
    ASSERT_NO_FATAL_FAILURE(openWithOneNote(page));
    const QList<Tone> melody = {{6, 4}};
    ASSERT_EQ(composer->tonsList(), melody);
    QStringList said;
    QObject::connect(composer, &ComposerController::windowMessage, page, [&](const QString &t) { said.append(t); });

    const struct {
        const char *fault;
        const char *what;
    } faults[] = {{"hold 71 0", "the packet lost on the way"}, {"drop 6", "the packet taken, its six answers lost"}};
    for (const auto &f : faults) {
        SCOPED_TRACE(f.what);
        ok(QStringLiteral("hold off"));
        ok(QStringLiteral("clear"));
        ok(QString::fromLatin1(f.fault));
        said.clear();
        ASSERT_TRUE(waitUntil([&] { return page->uploadButton()->isVisibleTo(page) && page->uploadButton()->isEnabled(); }));
        click(page->uploadButton());
        ASSERT_TRUE(composer->isOnUpload());
        EXPECT_TRUE(waitUntil([&] { return !composer->isOnUpload() && page->uploadButton()->isVisibleTo(page); }, 20000));
        EXPECT_EQ(said, QStringList{translate(QStringLiteral("Melody_upload_unanswered"))});
        EXPECT_TRUE(windowSays("Melody_upload_unanswered"));
    }
    ok(QStringLiteral("clear"));
    click(page->clearButton());
    ASSERT_TRUE(composer->tonsList().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return page->downloadButton()->isEnabled(); }));
    click(page->downloadButton());
    ASSERT_TRUE(waitUntil([&] { return !composer->isOnDownload(); }));
    EXPECT_EQ(composer->tonsList(), melody) << "the melody whose answers were lost is in the device";

    ok(QStringLiteral("hold 72 0"));
    ASSERT_TRUE(waitUntil([&] { return page->downloadButton()->isVisibleTo(page) && page->downloadButton()->isEnabled(); }));
    click(page->downloadButton());
    ASSERT_TRUE(composer->isOnDownload());
    EXPECT_TRUE(waitUntil([&] { return windowSays("Melody_could_not_be_read"); }, 20000));
    EXPECT_TRUE(waitUntil([&] { return !composer->isOnDownload() && page->downloadButton()->isVisibleTo(page); }));
    EXPECT_GT(count("72"), 1) << "asked again before it ended";
}

} // namespace
