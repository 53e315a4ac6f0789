#pragma once

// The application core with the shell over it: virtual time, English texts, a
// temporary Documents folder, fake MIDI, file dialogs and announcer.

#include "support/ModeFixture.h"

#include "shell/Announcer.h"
#include "shell/Router.h"
#include "app/ModeRoutes.h"
#include "shell/Shell.h"
#include "shell/landing/LandingView.h"
#include "shell/widgets/LottieButton.h"
#include "settings/MidiOutput.h"
#include "settings/PdfController.h"
#include "settings/files/AssetBundle.h"
#include "settings/files/FileAccess.h"
#include "support/FakeBlockEditor.h"
#include "support/TempLocations.h"
#include "support/TestPaths.h"
#include "support/UserInput.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QTemporaryDir>
#include <QWidget>

namespace brenlow::test {

inline QApplication &uiApp()
{
    static int argc = 1;
    static char name[] = "shell_tests";
    static char *argv[] = {name, nullptr};
    if (auto *existing = qobject_cast<QApplication *>(QCoreApplication::instance()))
        return *existing;
    // Never destroyed: the toolkit's input devices go with the process.
    static QApplication *app = new QApplication(argc, argv);
    return *app;
}

class FakeMidi : public MidiOutput {
public:
    std::optional<QStringList> outputs() override
    {
        ++listed;
        return list;
    }
    bool open(int index) override
    {
        opened.append(index);
        return true;
    }
    bool isOpen() const override { return !opened.isEmpty(); }
    bool send(const QByteArray &) override { return true; }
    std::optional<QStringList> list;
    int listed = 0;
    QList<int> opened;
};

// Answers the open dialog with `answer` and the save dialog with `saveAnswer`
// (none: cancelled); with `real` set, the real dialogs show instead.
class FakePicker : public FilePicker {
public:
    std::optional<PickedFile> pickFile(const QString &title, const QString &folder,
                                       const QStringList &extensions) override
    {
        asked.append({title, folder, extensions.join(',')});
        if (real)
            return real->pickFile(title, folder, extensions);
        return answer ? std::optional<PickedFile>(PickedFile{*answer}) : std::nullopt;
    }
    std::optional<QString> saveFile(const QString &title, const QString &folder, const QString &fileName,
                                    const QStringList &extensions) override
    {
        askedSave.append({title, folder, fileName, extensions.join(',')});
        if (real)
            return real->saveFile(title, folder, fileName, extensions);
        return saveAnswer;
    }
    std::optional<QString> answer;
    std::optional<QString> saveAnswer;
    QList<QStringList> askedSave;
    QList<QStringList> asked;
    FilePicker *real = nullptr;
};

class FakeAnnouncer : public Announcer {
public:
    explicit FakeAnnouncer(QStringList &log) : m_log(log) {}
    void announce(const QString &text, Qt::LayoutDirection direction) override
    {
        m_log.append(text + (direction == Qt::RightToLeft ? " rtl" : " ltr"));
    }

private:
    QStringList &m_log;
};

// The language chosen as a user does on the shell's home page: the header's
// Configuration button, the language by its display name, Apply. False when a
// control on the way is missing.
inline bool chooseLanguageOnHome(Shell &shell, QWidget *home, ManualScheduler &scheduler, const QString &name)
{
    const auto settle = [] {
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
    };
    auto *configuration = home ? home->findChild<QWidget *>(QStringLiteral("HeaderConfigurationButton")) : nullptr;
    if (!configuration || shell.router().currentRoute() != QLatin1String("/"))
        return false;
    click(configuration);
    settle();
    QWidget *dialog = shell.router().top();
    auto *language = dialog ? dialog->findChild<QComboBox *>(QStringLiteral("ConfigurationLanguage")) : nullptr;
    auto *apply = dialog ? dialog->findChild<QWidget *>(QStringLiteral("ConfigurationApply")) : nullptr;
    if (!language || !apply || !wheelIntoView(language) || !chooseItem(language, name))
        return false;
    settle();
    if (!wheelIntoView(apply))
        return false;
    click(apply);
    scheduler.advance(5000);
    settle();
    return shell.router().currentRoute() == QLatin1String("/");
}

class ShellFixture : public ModeFixture {
protected:
    void SetUp() override
    {
        uiApp();
        ModeFixture::SetUp();
        ASSERT_TRUE(temp.isValid());
        Registry::create<PdfController>();
        Registry::create<AssetBundle>(sourceDir());
        locations = &static_cast<TempLocations &>(Registry::put<Locations>(std::make_unique<TempLocations>()));
        locations->documentsDir = temp.filePath("Documents");
        QDir().mkpath(locations->documentsDir);
        midi = &static_cast<FakeMidi &>(Registry::put<MidiOutput>(std::make_unique<FakeMidi>()));
        picker = &static_cast<FakePicker &>(Registry::put<FilePicker>(std::make_unique<FakePicker>()));
        // The coding page's block editor without a browser.
        blocks = &static_cast<FakeBlockEditor &>(Registry::put<BlockEditor>(std::make_unique<FakeBlockEditor>()));
    }

    // The root view with the shell and its home page, shown at 1400 × 760.
    void startShell()
    {
        root = std::make_unique<QWidget>();
        root->resize(1400, 760);
        shell = std::make_unique<Shell>(root.get(), installModeRoutes, std::make_unique<FakeAnnouncer>(announced));
        home = shell->showHome(QStringLiteral("en_US"));
        root->show();
    }

    // The language chosen as a user does on the home page (chooseLanguageOnHome).
    bool chooseLanguageFromHome(const QString &name)
    {
        return shell && chooseLanguageOnHome(*shell, home, *scheduler, name);
    }

    void TearDown() override
    {
        root.reset();
        shell.reset();
        // Pages the router let go are deleted while their scheduler lives.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ModeFixture::TearDown();
    }

    QTemporaryDir temp;
    TempLocations *locations = nullptr;
    FakeMidi *midi = nullptr;
    FakePicker *picker = nullptr;
    FakeBlockEditor *blocks = nullptr;
    QStringList announced;
    std::unique_ptr<QWidget> root;
    std::unique_ptr<Shell> shell;
    QWidget *home = nullptr;
};

// The tile of this label on the landing or section page in sight, or null.
inline LottieButton *tileLabelled(Router &router, const QString &label)
{
    if (auto *view = qobject_cast<LandingView *>(router.top()))
        for (LottieButton *tile : view->tiles())
            if (tile->label() == label)
                return tile;
    return nullptr;
}

} // namespace brenlow::test
