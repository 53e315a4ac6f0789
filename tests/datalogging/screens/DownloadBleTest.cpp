// The download dialog over the Bluetooth link: the fake central and its
// simulated device, the data-logging page on top, in virtual time.

#include "app/AppBleFixture.h"

#include "StoredExperimentsSubsystem.h"

#include "datalogging/screens/DataLoggingPage.h"
#include "datalogging/screens/DataLoggingToolbar.h"
#include "datalogging/screens/DownloadDialog.h"
#include "settings/Translations.h"
#include "shell/ShellFixture.h"

#include <QPushButton>
#include <QTableWidget>

namespace brenlow::test {
namespace {

class DownloadOverBle : public AppBleFixture {
protected:
    void SetUp() override
    {
        uiApp();
        AppBleFixture::SetUp();
        ASSERT_TRUE(temp.isValid());
        Registry::create<PdfController>();
        Registry::create<AssetBundle>(sourceDir());
        putTempLocations(temp);
        Registry::put<MidiOutput>(std::make_unique<FakeMidi>());
        Registry::put<FilePicker>(std::make_unique<FakePicker>());
        Registry::get<LandingController>().setLanguage(QStringLiteral("en"));
        dataLogging = &Registry::get<DataLoggingController>();
        QObject::connect(dataLogging, &DataLoggingController::messageRequested,
                         [this](const QString &text, double) { messages << text; });
    }
    void TearDown() override
    {
        page.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        AppBleFixture::TearDown();
    }
    // Lets `ms` of virtual time pass, the page's rebuilds running on the way.
    void pass(int ms)
    {
        for (int t = 0; t < ms; t += 50) {
            scheduler->advance(50);
            QCoreApplication::processEvents();
        }
        QCoreApplication::processEvents();
    }
    DownloadDialog *dialog() const { return qobject_cast<DownloadDialog *>(page->downloadDialog()); }

    QTemporaryDir temp;
    DataLoggingController *dataLogging = nullptr;
    QStringList messages;
    std::unique_ptr<DataLoggingPage> page;
};

// The link lost during a download, as over USB: the dialog closes, the end of
// the download is said, and no row of the closed dialog is left to download.
TEST_F(DownloadOverBle, ALinkLostDuringADownloadClosesTheDialogWithAMessage)
{
    auto &sim = central->sim();
    sim.state().sensorIds = {30, 54, 21};
    QString why;
    ASSERT_TRUE(sim.storedExperiments().add(sim.state(), {30, 54}, 0x02, 3000,
                                            QDateTime(QDate(2024, 3, 5), QTime(13, 7, 9), Qt::UTC), &why))
        << why.toStdString();
    connectDevice();
    pass(5000);
    ASSERT_TRUE(device->isReady());

    page = std::make_unique<DataLoggingPage>();
    page->resize(1400, 760);
    page->show();
    pass(2000);
    click(page->toolbar()->button(QStringLiteral("ToolbarFiles")));
    pass(100);
    click(page->toolbar()->menuItem(QStringLiteral("FilesDownload")));
    pass(1000);
    ASSERT_NE(dialog(), nullptr);
    ASSERT_FALSE(dialog()->isShowingSpinner());
    QTableWidget *grid = dialog()->grid();
    ASSERT_EQ(grid->rowCount(), 1);
    click(grid->viewport(), grid->visualItemRect(grid->item(0, 2)).center());
    // The device sends three packets, then keeps the rest: the download is
    // under way when the link goes.
    sim.hold(Command::DOWNLOADING_NEXT_PACKET, 3);
    click(dialog()->downloadButton());
    pass(1000);
    ASSERT_TRUE(dataLogging->isOnDownloading());
    ASSERT_GT(device->downloadPercentage(), 0);

    central->dropLink(central->deviceAddress());
    pass(500);
    EXPECT_EQ(page->downloadDialog(), nullptr) << "the dialog of the lost link stays open";
    EXPECT_FALSE(dataLogging->isOnDownloading());
    EXPECT_EQ(messages, QStringList{translate("Experiment_could_not_be_read")});
    EXPECT_EQ(dataLogging->downloadExpNum(), "");
    EXPECT_TRUE(device->onlineData().isEmpty());
}

} // namespace
} // namespace brenlow::test
