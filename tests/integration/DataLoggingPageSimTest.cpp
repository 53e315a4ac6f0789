// The data-logging page end to end: the real serial stack, the shell's router
// and the page's own buttons, against the device simulator with stored
// experiments on the virtual serial port.

#include "app/Composition.h"
#include "core/Registry.h"
#include "datalogging/model/DataLoggingController.h"
#include "datalogging/screens/DataLoggingPage.h"
#include "datalogging/screens/DataLoggingToolbar.h"
#include "datalogging/screens/DownloadDialog.h"
#include "device/DeviceController.h"
#include "device/usb/UsbConnection.h"
#include "protocol/Strings.h"
#include "settings/Locations.h"
#include "shell/Router.h"
#include "shell/Shell.h"
#include "support/SimulatedDevice.h"
#include "support/TestPaths.h"

#include <QApplication>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace brenlow;
using namespace brenlow::test;

namespace {

class TempLocations : public Locations {
public:
    explicit TempLocations(QString documents) : m_documents(std::move(documents)) {}
    QString documents() const override { return m_documents; }
    QString downloads() const override { return m_documents; }

private:
    QString m_documents;
};

class DataLoggingPageSim : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const QString why = SimulatedDevice::unavailableReason(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "datalogging_sim";
        static char *argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QApplication(argc, argv); // kept for the process
        if (Strings::isEmpty()) {
            ASSERT_TRUE(Strings::readJsonToDataMap(assetsDir()));
        }
        ASSERT_TRUE(temp.isValid());
        CompositionParts parts;
        parts.assetsDir = assetsDir();
        parts.systemLocale = QLocale(QLocale::English, QLocale::UnitedStates);
        parts.shellServices = [this] { Registry::put<Locations>(std::make_unique<TempLocations>(temp.path())); };
        composeApplication(std::move(parts));
        device = &DeviceController::to();
        dataLogging = &Registry::get<DataLoggingController>();
        usb = &UsbConnection::to();
        simulator = std::make_unique<SimulatedDevice>(QStringList{"--sensors", "30,51,54"});
        ASSERT_TRUE(simulator->start()) << simulator->error().toStdString();
        root = std::make_unique<QWidget>();
        root->resize(1400, 760);
        shell = std::make_unique<Shell>(root.get());
        shell->showHome(QStringLiteral("en_US"));
        root->show();
    }

    void TearDown() override
    {
        if (!usb)
            return;
        usb->disconnect();
        EXPECT_TRUE(waitUntil([&] { return !usb->isConnecting(); }));
        shell.reset();
        root.reset();
    }

    void ok(const QString &command) { ASSERT_TRUE(simulator->command(command).startsWith("ok")) << command.toStdString(); }

    Registry registry;
    QTemporaryDir temp;
    DeviceController *device = nullptr;
    DataLoggingController *dataLogging = nullptr;
    UsbConnection *usb = nullptr;
    std::unique_ptr<SimulatedDevice> simulator;
    std::unique_ptr<QWidget> root;
    std::unique_ptr<Shell> shell;
};

TEST_F(DataLoggingPageSim, StoredExperimentIsListedSelectedAndDownloadedFromThePage)
{
    ok(QStringLiteral("store 30,54 02 120 2024-03-05T13:07:09"));
    ok(QStringLiteral("store 51 00 5"));
    usb->connect();
    ASSERT_TRUE(waitUntil([&] { return device->isReady() && !usb->isConnecting() && !device->snNumber().isEmpty(); }));

    auto *page = qobject_cast<DataLoggingPage *>(shell->router().push(QStringLiteral("/DataLoggingView")));
    ASSERT_NE(page, nullptr);
    // The base-data poll fills the sensor lists, then the page replaces its spinner.
    ASSERT_TRUE(waitUntil([&] { return !page->isShowingSpinner() && page->toolbar()->isVisible(); }));

    QTest::mouseClick(page->toolbar()->button(QStringLiteral("ToolbarFiles")), Qt::LeftButton);
    QWidget *downloadItem = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (downloadItem = page->toolbar()->menuItem(QStringLiteral("FilesDownload"))); }));
    ASSERT_TRUE(downloadItem->isEnabled());
    QTest::mouseClick(downloadItem, Qt::LeftButton);

    DownloadDialog *dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        dialog = qobject_cast<DownloadDialog *>(page->downloadDialog());
        return dialog && !dialog->isShowingSpinner();
    }));
    QTableWidget *grid = dialog->grid();
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->item(0, 4)->text(), "120");
    EXPECT_EQ(grid->item(1, 4)->text(), "5");

    const QRect cell = grid->visualItemRect(grid->item(0, 2));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_EQ(dataLogging->downloadGridIndex(), 0);
    QTest::mouseClick(dialog->downloadButton(), Qt::LeftButton);

    // The rows arrive and the dialog closes itself.
    ASSERT_TRUE(waitUntil([&] { return !page->downloadDialog() && device->onlineData().size() == 120; }))
        << "rows: " << device->onlineData().size();
    EXPECT_FALSE(dataLogging->isOnDownloading());
    EXPECT_EQ(device->onlineSensorsId(), (QList<qint64>{30, 54}));
    EXPECT_EQ(shell->router().currentRoute(), "/DataLoggingView");
}

} // namespace
