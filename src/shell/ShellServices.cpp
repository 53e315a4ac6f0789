/*
 * Fills the application's registry with the desktop versions of its services and gives the root
 * view its colours. Services are looked up by type, and those behind a find() check are only put
 * in when none of that type is there, so a tool or test can register its own first.
 * installShellServices() calls installDesktopFileServices() as one of its steps, while
 * applyTheme() stands apart and touches only the widget it is given and the script fonts.
 */
#include "ShellServices.h"

#include "DialogFilePicker.h"

#include "core/Registry.h"
#include "settings/Locations.h"
#include "settings/PdfController.h"
#include "settings/files/AssetBundle.h"
#include "settings/files/FileAccess.h"
#include "settings/midi/RtMidiOutput.h"
#include "shell/print/DialogPrintFacility.h"
#include "widgets/DesktopMotion.h"
#include "widgets/PlatformMotion.h"
#include "widgets/ScriptFonts.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QPalette>
#include <QUrl>
#include <QWidget>

namespace brenlow {

namespace {

class DesktopOpenWithSystem final : public OpenWithSystem {
public:
    bool openFile(const QString &path) override { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }
    // A folder is opened itself, anything else through the folder that holds it: "/a/b.txt" opens
    // "/a". A path that does not exist counts as no folder, so its parent is tried.
    bool showInFileManager(const QString &path) override
    {
        const QFileInfo info(path);
        return QDesktopServices::openUrl(QUrl::fromLocalFile(info.isDir() ? path : info.absolutePath()));
    }
};

} // namespace

void installShellServices()
{
    Registry::create<PdfController>();
    // A service registered before (a tool's own folders, a fake) stays.
    if (!Registry::find<Locations>())
        Registry::put<Locations>(std::make_unique<StandardLocations>());
    if (!Registry::find<MidiOutput>())
        Registry::put<MidiOutput>(std::make_unique<RtMidiOutput>());
    installDesktopFileServices();
    if (!Registry::find<PlatformMotion>()) {
        auto &motion = Registry::create<PlatformMotion>();
#if defined(Q_OS_LINUX)
        // Only a session that has a bus: asking for one otherwise may start a
        // bus daemon of its own.
        const QString runtimeBus = qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/bus");
        // The XDG_RUNTIME_DIR check guards the path test: with the variable unset, runtimeBus
        // would be just "/bus".
        if (qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS") ||
            (qEnvironmentVariableIsSet("XDG_RUNTIME_DIR") && QFileInfo::exists(runtimeBus)))
            new DesktopMotion(motion, QDBusConnection::sessionBus(), &motion);
#endif
    }
}

// Each service has its own check, so a caller may supply one of the three and still get the other
// two.
void installDesktopFileServices()
{
    if (!Registry::find<FilePicker>())
        Registry::put<FilePicker>(std::make_unique<DialogFilePicker>());
    if (!Registry::find<OpenWithSystem>())
        Registry::put<OpenWithSystem>(std::make_unique<DesktopOpenWithSystem>());
    if (!Registry::find<PrintFacility>())
        Registry::put<PrintFacility>(std::make_unique<DialogPrintFacility>());
}

void applyTheme(QWidget *rootView)
{
    installScriptFallbacks();
    // Starting from the widget's own palette keeps the roles that are not set below.
    QPalette palette = rootView->palette();
    const QColor surface(0xff, 0xf9, 0xf3);
    palette.setColor(QPalette::Window, surface);
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::WindowText, QColor(0x24, 0x24, 0x24));
    palette.setColor(QPalette::Text, Qt::black);
    palette.setColor(QPalette::Button, QColor(0xee, 0xef, 0xef));
    palette.setColor(QPalette::ButtonText, Qt::black);
    palette.setColor(QPalette::Highlight, QColor(0x64, 0xb5, 0xf6));
    palette.setColor(QPalette::HighlightedText, Qt::black);
    palette.setColor(QPalette::ToolTipBase, QColor(0x61, 0x61, 0x61));
    palette.setColor(QPalette::ToolTipText, Qt::white);
    rootView->setPalette(palette);
    rootView->setAutoFillBackground(true);
    // Some colours stand both here and in the palette above: #fff9f3 is the Window colour, #64B5F6
    // the Highlight and #616161 the tooltip base. Change them in both places.
    rootView->setStyleSheet(QStringLiteral(
        "*[brenlowPage=\"true\"] { background-color: #fff9f3; }"
        "QLineEdit, QTextEdit, QPlainTextEdit { selection-background-color: #64B5F6; }"
        "QLineEdit { border: 1px solid #9E9E9E; border-radius: 4px; padding: 6px; background: white; }"
        "QLineEdit:focus { border: 2px solid #569FA8; }"
        "QToolTip { color: white; background: #616161; border: none; padding: 4px; }"));
}

} // namespace brenlow
