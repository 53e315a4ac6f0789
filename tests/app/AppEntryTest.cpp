// Starts the application library's entry point in this process, offscreen, the
// way the host does, and looks at the core it has built.

#include "art/ArtController.h"
#include "coding/CodingController.h"
#include "composer/ComposerController.h"
#include "control/ControlController.h"
#include "core/MyApp.h"
#include "core/Registry.h"
#include "datalogging/model/DataLoggingController.h"
#include "device/DeviceController.h"
#include "device/DeviceLink.h"
#include "device/ble/BluetoothConnection.h"
#include "device/ble/BluetoothController.h"
#include "device/service/SerialNumberController.h"
#include "device/usb/UsbConnection.h"
#include "host/HostApi.h"
#include "protocol/Strings.h"
#include "sensing/SensingController.h"
#include "settings/LandingController.h"
#include "settings/PdfController.h"
#include "settings/Translations.h"

#include "app/Composition.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <typeindex>

// With C linkage the symbol carries no parameter types, so a definition whose parameters differ
// would still link; keep both declarations in step with their definitions.
extern "C" QWidget *brenlow_app_main(int argc, const char *const *argv);
extern "C" void brenlow_app_stop();

using namespace brenlow;

namespace {

// Gives the index of the first match, or -1 when the type is absent; -1 lies below every real
// index, so the caller can tell the two apart with one comparison.
std::ptrdiff_t position(const std::vector<std::type_index> &types, std::type_index type)
{
    const auto it = std::find(types.begin(), types.end(), type);
    return it == types.end() ? -1 : it - types.begin();
}

} // namespace

TEST(AppEntry, BuildsTheWholeCoreInStartOrder)
{
    // The system locale, as the process environment gives it, is German.
    qputenv("LC_ALL", "de_DE.UTF-8");
    // QApplication keeps references to argc and argv, so they are locals declared before it and
    // outlive it.
    int argc = 1;
    char name[] = "app_entry_tests";
    char *argv[] = {name, nullptr};
    QApplication app(argc, argv);
    // Stops here if the environment did not take effect, since the check for "de" further down
    // rests on it.
    ASSERT_EQ(QLocale::system().language(), QLocale::German) << "the test's environment sets the system locale";

    // The array has no closing null; the count of 1 passed with it is its only bound.
    const char *arguments[] = {"--first"};
    QWidget *root = brenlow_app_main(1, arguments);
    ASSERT_NE(root, nullptr);

    const auto types = Registry::activeTypes();
    const std::vector<std::type_index> order = {
        typeid(BluetoothController), typeid(DeviceController),      typeid(SensingController),
        typeid(DataLoggingController), typeid(ControlController),   typeid(ArtController),
        typeid(ComposerController),  typeid(LandingController),     typeid(SerialNumberController),
        typeid(CodingController),    typeid(PdfController)};
    // Starting at -1 lets the first controller sit at index 0. Other types may stand between the
    // listed ones: positions 2, 5, 6 pass, while 2, 6, 5 fail at the third.
    std::ptrdiff_t previous = -1;
    for (const auto &type : order) {
        const auto at = position(types, type);
        ASSERT_GE(at, 0) << type.name() << " is registered";
        EXPECT_GT(at, previous) << type.name() << " comes after the controller before it in the start order";
        previous = at;
    }

    auto *links = Registry::find<DeviceLinks>();
    ASSERT_NE(links, nullptr);
    EXPECT_EQ(links->usb, Registry::find<UsbConnection>()) << "the USB link is the serial connection";
    // Two null pointers would also compare equal above, so each link is checked for null as well.
    EXPECT_NE(links->usb, nullptr);
    EXPECT_EQ(links->ble, Registry::find<BluetoothConnection>()) << "the Bluetooth link is the BLE connection";
    EXPECT_NE(links->ble, nullptr);

    EXPECT_FALSE(Strings::isEmpty());
    EXPECT_TRUE(Strings::contains(QStringLiteral("pulse")));

    auto &translations = Registry::get<Translations>();
    EXPECT_EQ(translations.language(), QStringLiteral("de"));

    // Called while the QApplication still exists, which goes only when the test returns.
    brenlow_app_stop();
    EXPECT_FALSE(Registry::hasActive());
}

TEST(StartLanguage, ExactThenSameLanguageThenEnglish)
{
    // The order matters: pt_PT has no exact entry, so it takes pt_BR, which stands before the
    // plain pt.
    const QStringList supported = {"en", "pt_BR", "pt", "de", "fr_CA"};
    struct Case {
        QLocale system;
        QString expected;
    } cases[] = {
        {QLocale(QLocale::Portuguese, QLocale::Brazil), "pt_BR"},
        {QLocale(QLocale::Portuguese, QLocale::Portugal), "pt_BR"}, // first of the same language
        {QLocale(QLocale::German, QLocale::Austria), "de"},
        {QLocale(QLocale::French, QLocale::Canada), "fr_CA"},
        {QLocale(QLocale::Japanese, QLocale::Japan), "en"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(startLanguage(c.system, supported), c.expected) << c.system.name().toStdString();
    // The same rules on the application's own list: uk_UA comes out as uk, and Japanese falls back
    // to en, an expectation that holds only while the list has no Japanese entry.
    EXPECT_EQ(startLanguage(QLocale(QLocale::Ukrainian, QLocale::Ukraine), MyApp::supportedLocales), "uk");
    EXPECT_EQ(startLanguage(QLocale(QLocale::Japanese), MyApp::supportedLocales), "en");
}
