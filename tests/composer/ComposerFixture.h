/*
 * Runs the composer against fakes that write down what reaches them, so tests compare lists of
 * text instead of listening to sound. A note from the controller passes through its MelodyOutput
 * and ends either in the MIDI fake's list or in the synthesiser log, and the constructor puts both
 * in place before a test body starts. Waits in the playback end when a test advances the
 * scheduler, which makes the times exact. The raw pointers refer to objects held elsewhere, the
 * MIDI fake by the registry, so they must not be deleted here.
 */
#pragma once

#include "support/AppCore.h"
#include "composer/ComposerController.h"
#include "composer/MelodyOutput.h"
#include "composer/Synthesiser.h"
#include "core/ManualScheduler.h"
#include "core/MyApp.h"
#include "core/Registry.h"
#include "device/DeviceController.h"
#include "support/TempLocations.h"
#include "settings/MidiOutput.h"
#include "settings/files/AssetBundle.h"
#include "settings/files/FileAccess.h"
#include "support/QtPrinters.h"
#include "support/RecordingLink.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace brenlow::test {

// Every message sent to the MIDI output, as spaced hex ("90 30 28").
class FakeMidiOutput : public MidiOutput {
public:
    std::optional<QStringList> outputs() override { return QStringList{name}; }
    bool open(int) override { return opened = true; }
    bool isOpen() const override { return opened; }
    QString openName() const override { return opened ? name : QString(); }
    bool send(const QByteArray &message) override
    {
        // Recorded whether or not the output is open, so a test with a closed output can prove
        // that nothing was sent to it.
        sent.append(QString::fromLatin1(message.toHex(' ')));
        return true;
    }
    QString name = QStringLiteral("USB MIDI Keyboard");
    bool opened = true;
    QStringList sent;
};

// Records what the synthesiser is asked to do; loads only the accepted files.
class FakeSynthesiser : public Synthesiser {
public:
    explicit FakeSynthesiser(QStringList &log, QStringList accepted) : m_log(log), m_accepted(std::move(accepted)) {}
    std::optional<int> loadSoundFont(const QString &file) override
    {
        // Logged before the file is checked, so a refused path leaves its line too and the order
        // of attempts can be compared.
        m_log.append("load " + file);
        return m_accepted.contains(file) ? std::optional<int>(1) : std::nullopt;
    }
    void selectProgram(int id, int channel, int bank, int program) override
    {
        m_log.append(QStringLiteral("program %1 %2 %3 %4").arg(id).arg(channel).arg(bank).arg(program));
    }
    void noteOn(int channel, int key, int velocity) override
    {
        m_log.append(QStringLiteral("on %1 %2 %3").arg(channel).arg(key).arg(velocity));
    }
    void noteOff(int channel, int key) override { m_log.append(QStringLiteral("off %1 %2").arg(channel).arg(key)); }

private:
    QStringList &m_log;
    QStringList m_accepted;
};

// Answers file dialogs from values set beforehand; an empty answer stands for a cancelled dialog.
// Each call adds a row to asked with the kind, title and folder at 0 to 2. A save row has the
// suggested name at 3 and the extensions at 4, while an open row has the extensions at 3.
class ScriptedPicker : public FilePicker {
public:
    std::optional<PickedFile> pickFile(const QString &title, const QString &folder, const QStringList &ext) override
    {
        asked.append({QStringLiteral("open"), title, folder, ext.join(',')});
        return openAnswer ? std::optional<PickedFile>(PickedFile{*openAnswer}) : std::nullopt;
    }
    std::optional<QString> saveFile(const QString &title, const QString &folder, const QString &name,
                                    const QStringList &ext) override
    {
        asked.append({QStringLiteral("save"), title, folder, name, ext.join(',')});
        return saveAnswer;
    }
    std::optional<QString> openAnswer;
    std::optional<QString> saveAnswer;
    QList<QStringList> asked;
};

// The composer in the application core, in virtual time, with a MIDI
// instrument connected and a recording synthesiser behind it.
class ComposerFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(loadStringTable()); }

    ComposerFixture()
    {
        scheduler = &registerCore(&link, nullptr);
        composer = &Registry::get<ComposerController>();
        midi = &static_cast<FakeMidiOutput &>(Registry::put<MidiOutput>(std::make_unique<FakeMidiOutput>()));
        useSynthesiser({MelodyOutput::firstSoundFontPath()});
        QObject::connect(composer, &ComposerController::message, [this](const QString &t) { messages.append(t); });
    }

    ~ComposerFixture() override
    {
        // Lets a running playback loop end before the registry goes.
        if (composer->timerInAction())
            composer->stopTimer();
        // Stopping does not cut short the wait for the current item. The longest item, 16
        // sixteenths, waits 1000 ms, so ten seconds outlast it.
        scheduler->advance(10'000);
    }

    void useSynthesiser(QStringList accepted)
    {
        // The factory keeps its own copy of the accepted paths and runs at the first note that
        // needs a synthesiser, so the counter shows real creations, not calls of this method.
        composer->setMelodyOutput(std::make_unique<MelodyOutput>([this, accepted] {
            ++synthesisersMade;
            return std::make_unique<FakeSynthesiser>(synthLog, accepted);
        }));
    }

    void setMelody(const QList<Tone> &tones)
    {
        // The start goes back to 0, but the old duration is passed in unchanged; a test that needs
        // the matching one calls updateComposerRate afterwards.
        composer->replaceState(tones, 0, composer->composerRate(), composer->musicRate(), composer->volume());
    }

    QStringList takeMidi()
    {
        QStringList sent = midi->sent;
        midi->sent.clear();
        return sent;
    }

    // Declared before the registry so that it is destroyed after it, because the core is
    // registered with its address.
    RecordingLink link;
    Registry registry;
    ManualScheduler *scheduler = nullptr;
    ComposerController *composer = nullptr;
    FakeMidiOutput *midi = nullptr;
    QStringList synthLog;
    int synthesisersMade = 0;
    QStringList messages;
};

} // namespace brenlow::test
