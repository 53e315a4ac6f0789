#pragma once

// The data-logging screens over the application core: virtual time, a
// temporary Documents and Downloads folder, and file dialogs that answer as
// the test says.

#include "shell/ShellFixture.h"
#include "app/ModeRoutes.h"

#include "datalogging/screens/DataLoggingPage.h"
#include "protocol/Rate.h"
#include "protocol/Sensors.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>

#include <functional>

namespace brenlow::test {

// Answers the open dialog with `pickAnswer` and the save dialog with the
// folder it was given plus `saveName` (the suggested name when empty);
// `cancel` cancels both; with `real` set, the real dialogs show instead.
class ScriptedPicker : public FilePicker {
public:
    struct Asked {
        QString title, folder, name, extensions;
    };
    std::optional<PickedFile> pickFile(const QString &title, const QString &folder,
                                       const QStringList &extensions) override
    {
        asked.append({title, folder, QString(), extensions.join(',')});
        if (real)
            return real->pickFile(title, folder, extensions);
        if (cancel || pickAnswer.isEmpty())
            return std::nullopt;
        return PickedFile{pickAnswer};
    }
    std::optional<QString> saveFile(const QString &title, const QString &folder, const QString &fileName,
                                    const QStringList &extensions) override
    {
        asked.append({title, folder, fileName, extensions.join(',')});
        if (real)
            return real->saveFile(title, folder, fileName, extensions);
        if (whileSaveDialogOpen)
            whileSaveDialogOpen();
        if (cancel)
            return std::nullopt;
        return QDir(folder).filePath(saveName.isEmpty() ? fileName : saveName);
    }
    QList<Asked> asked;
    QString pickAnswer;
    QString saveName;
    bool cancel = false;
    // Runs while the save dialog is open.
    std::function<void()> whileSaveDialogOpen;
    FilePicker *real = nullptr;
};

class ScreensFixture : public ModeFixture {
protected:
    void SetUp() override
    {
        uiApp();
        ModeFixture::SetUp();
        ASSERT_TRUE(temp.isValid());
        Registry::create<PdfController>();
        Registry::create<AssetBundle>(sourceDir());
        locations = &putTempLocations(temp);
        Registry::put<MidiOutput>(std::make_unique<FakeMidi>());
        scripted = &static_cast<ScriptedPicker &>(Registry::put<FilePicker>(std::make_unique<ScriptedPicker>()));
        landing->setLanguage(QStringLiteral("en"));
        QObject::connect(dataLogging, &DataLoggingController::messageRequested,
                         [this](const QString &text, double width) { messages.append({text, width}); });
    }

    // The root view with the shell and its home page, shown at 1400 x 760.
    void startShell()
    {
        root = std::make_unique<QWidget>();
        root->resize(1400, 760);
        shell = std::make_unique<Shell>(root.get(), installModeRoutes, std::make_unique<FakeAnnouncer>(announced));
        home = shell->showHome(QStringLiteral("en_US"));
        root->show();
    }

    // The page as the shell's router opens it under `language` (after
    // startShell and a settle: the home page's first frame reads the settings).
    DataLoggingPage *routedPage(const char *language)
    {
        landing->setLanguage(QString::fromLatin1(language));
        shell->router().push(QStringLiteral("/DataLoggingView"));
        settle();
        return qobject_cast<DataLoggingPage *>(shell->router().top());
    }

    void TearDown() override
    {
        page.reset();
        root.reset();
        shell.reset();
        // Pages the router let go are deleted before their controllers go.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ModeFixture::TearDown();
    }

    QTemporaryDir temp;
    TempLocations *locations = nullptr;
    QStringList announced;
    std::unique_ptr<QWidget> root;
    std::unique_ptr<Shell> shell;
    QWidget *home = nullptr;

    // The device's sensor lists and the series table, as the base-data poll leaves them.
    void baseData(const QList<qint64> &ids = {30, 54})
    {
        device->setSensorsId(ids);
        device->resetSensorsData();
        for (qint64 id : ids)
            device->appendSensorData(Sensors::getSensorData(id));
        device->setOnlineSensorsIdList(ids);
        dataLogging->initLoggingData();
    }

    // `count` samples, each sensor reading `from`, then one more each sample.
    void samples(int count, double from = 20)
    {
        for (int i = 0; i < count; ++i) {
            OnlineData row;
            row.sampleNumber = i;
            for (const auto &entry : device->sensorsData()) {
                SensorData reading = entry;
                reading.value = from + i;
                row.data.append(reading);
            }
            device->addOnlineData(row);
        }
    }

    // Lets the coalesced rebuilds and deferred setters run.
    void settle()
    {
        for (int i = 0; i < 3; ++i) {
            scheduler->runDue();
            QCoreApplication::processEvents();
        }
    }

    // Rebuilds, deferred setters, deletions and the short waits of clicked
    // actions (a press on the plot places its annotation after 400 ms).
    void settleAll()
    {
        for (int i = 0; i < 6; ++i) {
            scheduler->advance(120);
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // A click on the first shown widget of that name ("right:" before the
    // name: a right click), and what it set going settled.
    void clickShown(QString name)
    {
        Qt::MouseButton button = Qt::LeftButton;
        if (name.startsWith(QLatin1String("right:"))) {
            name = name.mid(6);
            button = Qt::RightButton;
        }
        const QList<QWidget *> found = visibleNamed(nullptr, name);
        ASSERT_FALSE(found.isEmpty()) << "no shown " << name.toStdString() << " to click";
        click(found.first(), button);
        settleAll();
    }

    DataLoggingPage &openPage()
    {
        page = std::make_unique<DataLoggingPage>();
        page->resize(1400, 760);
        page->show();
        settle();
        return *page;
    }

    static bool enabled(QWidget *w) { return w && w->isEnabled(); }

    ScriptedPicker *scripted = nullptr;
    QList<QPair<QString, double>> messages;
    std::unique_ptr<DataLoggingPage> page;
};

} // namespace brenlow::test
