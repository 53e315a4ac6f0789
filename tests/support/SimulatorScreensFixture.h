#pragma once

// SimulatorFixture with the application's screens: a QApplication on the
// offscreen platform, the user's folders in a temporary directory, and the shell
// showing the landing page in a 1400×760 window. USB stays disconnected until a
// test presses the header's button.

#include "support/TempLocations.h"
#include "app/ModeRoutes.h"
#include "shell/Shell.h"
#include "shell/landing/LandingView.h"
#include "shell/widgets/LottieButton.h"
#include "shell/widgets/MessageBar.h"
#include "settings/Translations.h"
#include "support/SimulatorFixture.h"
#include "support/UserInput.h"
#include "shell/Router.h"
#include "shell/header/HeaderUsbBluetooth.h"
#include "device/DeviceController.h"
#include "device/usb/UsbConnection.h"

#include <QApplication>
#include <QWidget>

namespace brenlow::test {

class SimulatorScreensFixture : public SimulatorFixture {
protected:
    void startApplication() override
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "brenlow_screens_sim";
        static char *argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QApplication(argc, argv); // kept for the process
    }

    void configure(CompositionParts &parts) override
    {
        ASSERT_TRUE(temp.isValid());
        // The screens' icons come from the source tree, as in the other screen tests.
        parts.dataDir = sourceDir();
        parts.shellServices = [this] { Registry::put<Locations>(std::make_unique<TempLocations>(temp.path())); };
    }

    void started() override
    {
        root = std::make_unique<QWidget>();
        root->resize(1400, 760);
        shell = std::make_unique<Shell>(root.get(), installModeRoutes);
        home = shell->showHome(QStringLiteral("en_US"));
        root->show();
    }

    void TearDown() override
    {
        if (!usb)
            return;
        SimulatorFixture::TearDown();
        shell.reset();
        root.reset();
    }

    // The tile of a landing or section page with this label key.
    static LottieButton *tile(QWidget *page, const QString &label)
    {
        auto *view = qobject_cast<LandingView *>(page);
        if (!view)
            return nullptr;
        for (LottieButton *t : view->tiles())
            if (t->label() == label)
                return t;
        return nullptr;
    }

    // USB by a click on the landing page's header button; true once the device is ready.
    bool connectByUsb()
    {
        // The header is built again once the first frame has read the
        // settings: the button is clicked once it shows, as a user would.
        QWidget *button = nullptr;
        const bool shown = waitUntil([&] {
            auto *view = qobject_cast<LandingView *>(shell->router().top());
            button = view && view->header() ? view->header()->usbButton() : nullptr;
            return button && button->isVisible();
        });
        if (!shown)
            return false;
        click(button);
        return waitUntil([&] { return device->isReady() && !usb->isConnecting() && !device->snNumber().isEmpty(); });
    }

    // From the landing page, a click on the section's tile and then on the
    // mode's: the mode's page once `route` is shown, else null.
    QWidget *openByTiles(const QString &section, const QString &mode, const QString &route)
    {
        LottieButton *first = tile(shell->router().top(), section);
        if (!first)
            return nullptr;
        click(first);
        if (!waitUntil([&] { return tile(shell->router().top(), mode) != nullptr; }))
            return nullptr;
        click(tile(shell->router().top(), mode));
        if (!waitUntil([&] { return shell->router().currentRoute() == route; }))
            return nullptr;
        return shell->router().top();
    }

    // Whether the window's message bar shows the text of this key.
    bool windowSays(const char *key) const
    {
        auto *bar = root->findChild<MessageBar *>(QStringLiteral("WindowMessageBar"));
        return bar && bar->isVisible() && bar->text() == translate(QLatin1String(key));
    }

    std::unique_ptr<QWidget> root;
    std::unique_ptr<Shell> shell;
    QWidget *home = nullptr;
};

} // namespace brenlow::test
