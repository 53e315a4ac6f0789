// The Files menus of the pages, by keys and by the pointer, through the
// window: opened by a key, the first entry holds the keyboard, ringed, and is
// the menu's one mark; the arrows move that mark, the pointer moved over an
// entry takes it, and Return acts on the marked entry. Every entry closes the
// menu before the dialog it opens shows, by a click as by a key, and Escape
// closes the menu and gives the keyboard back to its button, ringed.

#include "KeyboardPagesFixture.h"

#include "settings/files/FileAccess.h"
#include "settings/files/PrintFacility.h"
#include "shell/widgets/FocusRing.h"
#include "support/FocusMarks.h"
#include "support/QtPrinters.h"
#include "support/UserInput.h"
#include "support/WidgetNames.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QPointer>

#include <functional>
#include <optional>

namespace brenlow::test {
namespace {

// Each file dialog asked for notes whether a menu still showed behind it, and
// is cancelled.
class WatchingPicker : public FilePicker {
public:
    std::optional<PickedFile> pickFile(const QString &, const QString &, const QStringList &) override
    {
        asked();
        return std::nullopt;
    }
    std::optional<QString> saveFile(const QString &, const QString &, const QString &, const QStringList &) override
    {
        asked();
        return std::nullopt;
    }
    std::function<void()> asked;
};

// The print dialog, likewise.
class WatchingPrint : public PrintFacility {
public:
    Outcome layoutPdf(const QString &, const Layout &) override
    {
        if (asked)
            asked();
        return Outcome::Cancelled;
    }
    std::function<void()> asked;
};

struct Menu {
    const char *route, *button, *content;
};

const Menu kMenus[] = {
    {"/DataLoggingView", "ToolbarFiles", "FilesMenu"},
    {"/ComposerView", "ComposerMenu", "ComposerFilesMenu"},
    {"/Art", "ArtFiles", "ArtFilesMenu"},
    {"/Control", "ControlFiles", "ControlFilesMenu"},
    {"/CodingView", "CodingFiles", "CodingFilesMenu"},
};

class FilesMenuKeys : public KeyboardPagesFixture {
protected:
    void SetUp() override
    {
        KeyboardPagesFixture::SetUp();
        scripted->real = &picker;
        picker.asked = [this] { dialogAsked(); };
        print = &static_cast<WatchingPrint &>(Registry::put<PrintFacility>(std::make_unique<WatchingPrint>()));
        print->asked = [this] { dialogAsked(); };
        // The block page gives its workspace, which the coding page's saves write.
        if (auto *blocks = dynamic_cast<FakeBlockEditor *>(Registry::find<BlockEditor>()))
            blocks->answers[BlockEditor::sendJsonToHostScript()] = QStringLiteral(R"({"blocks": {"x": 1}})");
        startShell();
        settle();
    }

    void dialogAsked()
    {
        ++dialogs;
        if (menuShown())
            ++behindDialog;
    }

    static QWidget *named(const QString &name) { return visibleNamed(nullptr, name).value(0); }
    bool menuShown() const { return !visibleNamed(root.get(), QStringLiteral("CustomPointedPopup2")).isEmpty(); }

    void open(const QString &route)
    {
        home();
        shell->router().push(route);
        settle();
    }

    // Tab until the control holds the keyboard; false when it never does.
    bool tabTo(const QPointer<QWidget> &control)
    {
        for (int i = 0; i < 40 && control && !control->hasFocus(); ++i) {
            pressKey(root.get(), Qt::Key_Tab);
            settle();
        }
        return control && control->hasFocus();
    }

    // The menu's entries, in the order the keys go through them.
    static QList<QAbstractButton *> entries(const Menu &m)
    {
        QWidget *content = named(QString::fromLatin1(m.content));
        return content ? content->findChildren<QAbstractButton *>() : QList<QAbstractButton *>();
    }

    // Whether the entry is drawn marked in the window's picture: its light
    // fill inside its outline, near both its ends (where no icon or text
    // stands and the ring does not reach), on the menu's white.
    static bool drawnMarked(const QImage &window, QWidget *entry)
    {
        const QRect box(entry->mapTo(entry->window(), QPoint(0, 0)), entry->size());
        const int y = box.center().y();
        const auto filled = [&](int x) { return qGray(window.pixel(x, y)) < 250; };
        return filled(box.left() + 7) && filled(box.right() - 7);
    }

    // How many of the widget's pixels are of the ring's colour.
    static int ringPixels(QWidget *widget)
    {
        const QImage image = widget->grab().toImage();
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += nearRingColour(image.pixelColor(x, y), 20);
        return count;
    }

    // The entries drawn marked, by name, one blank between.
    std::string marked(const Menu &m) const
    {
        const QImage window = root->grab().toImage();
        QStringList names;
        for (QAbstractButton *entry : entries(m))
            if (drawnMarked(window, entry))
                names.append(entry->objectName());
        return names.join(QLatin1Char(' ')).toStdString();
    }

    WatchingPicker picker;
    WatchingPrint *print = nullptr;
    int dialogs = 0;
    int behindDialog = 0;
};

// Opened by Return with the pointer resting where an entry shows: the first
// entry holds the keyboard with its ring and is the one entry marked; Down
// moves the mark; the pointer moved onto an entry takes it (no ring), Down
// goes on from there; Return acts on the marked entry (an Open), the menu
// closed; opened by Space and closed by Escape, the menu gives the keyboard
// back to its button, ringed. Left to right and right to left, on every
// page's Files menu.
TEST_F(FilesMenuKeys, OpenedByAKeyOneEntryIsMarkedAndTheKeysActOnIt)
{
    for (const char *language : {"en", "ar"}) {
        landing->setLanguage(QString::fromLatin1(language));
        for (const Menu &m : kMenus) {
            SCOPED_TRACE(std::string(language) + " " + m.route);
            open(QString::fromLatin1(m.route));
            const QPointer<QWidget> files = named(QString::fromLatin1(m.button));
            ASSERT_NE(files, nullptr);

            // The pointer left over the third entry of a menu closed by Escape.
            click(files);
            settle();
            ASSERT_TRUE(menuShown());
            QList<QAbstractButton *> shown = entries(m);
            ASSERT_GE(shown.size(), 4);
            moveTo(shown[2], centreOf(shown[2]));
            settle();
            pressKey(root.get(), Qt::Key_Escape);
            settle();
            ASSERT_FALSE(menuShown());

            ASSERT_TRUE(tabTo(files));
            pressKey(root.get(), Qt::Key_Return);
            settle();
            ASSERT_TRUE(menuShown()) << "Return did not open the menu";
            shown = entries(m);
            ASSERT_GE(shown.size(), 4);
            QWidget *focus = QApplication::focusWidget();
            EXPECT_EQ(focus, shown[0]) << nameOf(focus).toStdString() << " holds the keyboard";
            EXPECT_TRUE(focus && FocusRing::keyboardFocusOn(focus));
            EXPECT_GT(ringPixels(shown[0]), 40) << "no ring on the first entry";
            EXPECT_EQ(marked(m), shown[0]->objectName().toStdString());

            pressKey(root.get(), Qt::Key_Down);
            settle();
            EXPECT_EQ(QApplication::focusWidget(), shown[1]);
            EXPECT_TRUE(FocusRing::keyboardFocusOn(shown[1]));
            EXPECT_EQ(marked(m), shown[1]->objectName().toStdString()) << "after Down";

            // The pointer moved onto the third entry (a Save).
            moveTo(shown[2], centreOf(shown[2]) + QPoint(2, 1));
            settle();
            EXPECT_EQ(QApplication::focusWidget(), shown[2]);
            EXPECT_FALSE(FocusRing::keyboardFocusOn(shown[2])) << "a ring from the pointer";
            EXPECT_EQ(marked(m), shown[2]->objectName().toStdString()) << "after the pointer moved";
            pressKey(root.get(), Qt::Key_Down);
            settle();
            EXPECT_EQ(QApplication::focusWidget(), shown[3]);
            EXPECT_TRUE(FocusRing::keyboardFocusOn(shown[3]));
            EXPECT_EQ(marked(m), shown[3]->objectName().toStdString()) << "after Down from the pointer's entry";
            pressKey(root.get(), Qt::Key_Up);
            pressKey(root.get(), Qt::Key_Down);
            settle();
            EXPECT_EQ(QApplication::focusWidget(), shown[3]) << "Up then Down";

            // Return on the marked entry (an Open): it acts, once.
            const std::string acting = shown[3]->objectName().toStdString();
            const int before = dialogs;
            pressKey(root.get(), Qt::Key_Return);
            settle();
            EXPECT_EQ(dialogs, before + 1) << "Return did not act on " << acting;
            EXPECT_FALSE(menuShown());
            ASSERT_EQ(QApplication::focusWidget(), files.data());
            EXPECT_TRUE(FocusRing::keyboardFocusOn(files));

            // Opened again by Space, closed by Escape: the Files button, ringed.
            pressKey(root.get(), Qt::Key_Space);
            settle();
            ASSERT_TRUE(menuShown());
            pressKey(root.get(), Qt::Key_Escape);
            settle();
            EXPECT_FALSE(menuShown()) << "Escape left the menu open";
            ASSERT_EQ(QApplication::focusWidget(), files.data())
                << nameOf(QApplication::focusWidget()).toStdString() << " holds the keyboard";
            EXPECT_TRUE(FocusRing::keyboardFocusOn(files));
        }
    }
    landing->setLanguage(QStringLiteral("en"));
    EXPECT_EQ(behindDialog, 0);
}

// The data-logging page's view menu, opened by a key, marks the view shown:
// Down goes on to the next view, and Return shows it, the menu closed and its
// button holding the keyboard, ringed.
TEST_F(FilesMenuKeys, TheViewMenuOpenedByAKeyMarksTheViewShown)
{
    open(QStringLiteral("/DataLoggingView"));
    click(named(QStringLiteral("ToolbarView")));
    settle();
    click(named(QStringLiteral("DisplayBars")));
    settle();
    ASSERT_EQ(dataLogging->activeFunction(), "Bars");
    const QPointer<QWidget> view = named(QStringLiteral("ToolbarView"));
    ASSERT_TRUE(tabTo(view));
    pressKey(root.get(), Qt::Key_Return);
    settle();
    ASSERT_TRUE(menuShown());
    QWidget *focus = QApplication::focusWidget();
    EXPECT_EQ(nameOf(focus), QStringLiteral("DisplayBars"));
    EXPECT_TRUE(focus && FocusRing::keyboardFocusOn(focus));
    pressKey(root.get(), Qt::Key_Down);
    settle();
    EXPECT_EQ(nameOf(QApplication::focusWidget()), QStringLiteral("DisplayTable"));
    pressKey(root.get(), Qt::Key_Return);
    settle();
    EXPECT_EQ(dataLogging->activeFunction(), "Table");
    EXPECT_FALSE(menuShown());
    focus = QApplication::focusWidget();
    EXPECT_EQ(nameOf(focus), QStringLiteral("ToolbarView"));
    EXPECT_TRUE(focus && FocusRing::keyboardFocusOn(focus));
}

// Every entry that can act, pressed by a click and by Return: the menu has
// closed before the dialog the entry opens shows (one file or print dialog,
// or the page's download dialog), and stays closed.
TEST_F(FilesMenuKeys, EveryEntryClosesTheMenuBeforeItsDialog)
{
    for (const Menu &m : kMenus) {
        open(QString::fromLatin1(m.route));
        const QPointer<QWidget> files = named(QString::fromLatin1(m.button));
        ASSERT_NE(files, nullptr);
        click(files);
        settle();
        QStringList names;
        for (QAbstractButton *entry : entries(m))
            if (entry->isEnabled())
                names.append(entry->objectName());
        pressKey(root.get(), Qt::Key_Escape);
        settle();
        ASSERT_GE(names.size(), 4) << m.route;
        for (const QString &name : names)
            for (const bool byKeys : {false, true}) {
                SCOPED_TRACE(std::string(m.route) + " " + name.toStdString() + (byKeys ? " by keys" : " by a click"));
                open(QString::fromLatin1(m.route));
                const QPointer<QWidget> button = named(QString::fromLatin1(m.button));
                ASSERT_NE(button, nullptr);
                if (byKeys) {
                    ASSERT_TRUE(tabTo(button));
                    pressKey(root.get(), Qt::Key_Return);
                } else {
                    click(button);
                }
                settle();
                ASSERT_TRUE(menuShown());
                QPointer<QWidget> entry = named(name);
                ASSERT_NE(entry, nullptr);
                const int before = dialogs;
                if (byKeys) {
                    for (int i = 0; i < 12 && entry && !entry->hasFocus(); ++i) {
                        pressKey(root.get(), Qt::Key_Down);
                        settle();
                    }
                    ASSERT_TRUE(entry && entry->hasFocus()) << "Down never reaches the entry";
                    pressKey(root.get(), Qt::Key_Return);
                } else {
                    click(entry);
                }
                // The download's dialog is the page's own, over it.
                const bool inPage = name == QLatin1String("FilesDownload");
                if (inPage) {
                    EXPECT_FALSE(menuShown()) << "the menu is open at the press's end";
                }
                settle();
                EXPECT_FALSE(menuShown()) << "the menu stayed open";
                EXPECT_EQ(behindDialog, 0) << "a dialog showed over the open menu";
                behindDialog = 0;
                if (inPage) {
                    EXPECT_NE(named(QStringLiteral("DownloadDialog")), nullptr) << "no download dialog";
                } else {
                    EXPECT_EQ(dialogs, before + 1) << "no dialog, or more than one";
                }
            }
    }
}

} // namespace
} // namespace brenlow::test
