// Every message drawn whole and clear of what the user reads or types under
// it: the window's messages over the landing page, the Control page and an
// open Configuration dialog, and the coding page's own message over its Python
// editor, in English, German, Russian, Hebrew and Arabic at 1400 x 760 and
// 1100 x 700. What a message covers is read from the window as the user sees
// it (the ink of every label in sight, the tiles' labels, the editor's caret
// lines); whether its text is whole, from the pixels it draws.

#include "datalogging/screens/ScreensFixture.h"

#include "coding/CodingController.h"
#include "coding/screens/CodingHeaderBar.h"
#include "coding/screens/CodingView.h"
#include "coding/screens/PythonEditor.h"
#include "device/DeviceController.h"
#include "settings/LanguageHelpers.h"
#include "settings/Translations.h"
#include "shell/header/HeaderUsbBluetooth.h"
#include "shell/landing/LandingView.h"
#include "shell/widgets/IconButtonWidget.h"
#include "shell/widgets/LottieButton.h"
#include "shell/widgets/MessageBar.h"
#include "support/FakeBlockEditor.h"
#include "support/Pictures.h"
#include "support/UserInput.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>

#include <functional>

namespace brenlow::test {
namespace {

// What the user reads or uses on the window in sight, each by a name and
// its place in the window.
using Places = QList<std::pair<QString, QRect>>;

// The box of the pixels in `area` of `picture` that stand out from the
// colour at the area's top-left corner (a text's ink on its background).
QRect inkIn(const QImage &picture, QRect area)
{
    area &= picture.rect();
    if (area.isEmpty())
        return {};
    const int background = qGray(picture.pixel(area.topLeft()));
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (std::abs(qGray(picture.pixel(x, y)) - background) > 60)
                box |= QRect(x, y, 1, 1);
    return box;
}

// The rows of a message's own picture that hold its white letters.
QRect lettersOf(const QImage &picture)
{
    QRect box;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (qGray(picture.pixel(x, y)) > 128)
                box |= QRect(x, y, 1, 1);
    return box;
}

class MessageWhole : public ScreensFixture {
protected:
    void SetUp() override
    {
        ScreensFixture::SetUp();
        Registry::put<BlockEditor>(std::make_unique<FakeBlockEditor>());
        startShell();
        settle();
    }

    static QRect inRoot(const QWidget *w) { return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size()); }

    void home()
    {
        while (shell->router().depth() > 1)
            shell->router().pop();
        settle();
        settle();
    }

    // The Configuration dialog, opened by its header button on the landing page.
    void openConfiguration()
    {
        auto *landingPage = qobject_cast<LandingView *>(shell->router().top());
        ASSERT_TRUE(landingPage && landingPage->header() && landingPage->header()->configurationButton());
        click(landingPage->header()->configurationButton());
        settle();
        ASSERT_EQ(shell->router().top()->objectName(), "ConfigurationDialog");
    }

    // The coding page's Python layout, its editor holding a program typed
    // through the window long enough to fill it, the caret on its last line
    // at the editor's foot.
    void openPythonEditorTypedToItsFoot()
    {
        auto *page = qobject_cast<CodingView *>(shell->router().push(QStringLiteral("/CodingView")));
        ASSERT_NE(page, nullptr);
        settle();
        scheduler->advance(2500);
        settle();
        // The layout the page comes back in is the one it was left in.
        for (int presses = 0; presses < 3 && page->mode() != CodeModes::PYTHON; ++presses) {
            click(page->header()->layoutButton());
            scheduler->advance(CodingView::kFetchPeriodMs);
            settle();
        }
        ASSERT_EQ(page->mode(), CodeModes::PYTHON);
        PythonEditor *editor = page->editor();
        click(editor);
        pressKey(editor, Qt::Key_End, Qt::ControlModifier);
        for (int line = 0; line < 40; ++line) {
            pressKey(editor, Qt::Key_Return);
            typeText(editor, QStringLiteral("value_%1 = %1 * 2").arg(line));
        }
        settle();
        int caret = 0, index = 0;
        editor->getCursorPosition(&caret, &index);
        ASSERT_EQ(caret, editor->lines() - 1);
        ASSERT_GT(editor->firstVisibleLine(), 0) << "the program fills the editor";
    }

    // The lines the caret stands in and the two either side, as far as they
    // are in sight, across the editor's text area: the text being typed.
    static QRect typedLines(PythonEditor *editor)
    {
        const long at = editor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
        const int top = int(editor->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, at));
        const int height = int(editor->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, 0UL));
        const QPoint origin = editor->viewport()->mapTo(editor->window(), QPoint(0, 0));
        return QRect(origin.x(), origin.y() + top - 2 * height, editor->viewport()->width(), 5 * height)
               & QRect(origin, editor->viewport()->size());
    }

    // Everything the user reads or uses in the page or dialog in sight, read
    // from the window as it is drawn before a message shows: the ink of each
    // label's text in sight (a title, a setting's name, the app's title), the
    // tiles' labels, and the controls; on the coding page the editor's caret
    // lines stand for the editor, which a message may cover away from them.
    Places whatIsReadOrUsed()
    {
        Places places;
        QWidget *top = shell->router().top();
        const QImage picture = windowPicture(root.get());
        for (QLabel *label : top->findChildren<QLabel *>()) {
            if (!label->isVisible() || qobject_cast<MessageBar *>(label) || label->text().trimmed().isEmpty())
                continue;
            const QRect shown = label->visibleRegion().boundingRect().translated(label->mapTo(root.get(), QPoint(0, 0)));
            if (const QRect ink = inkIn(picture, shown); !ink.isEmpty())
                places.append({QStringLiteral("label \"%1\"").arg(label->text()), ink});
        }
        if (auto *landingPage = qobject_cast<LandingView *>(top))
            for (LottieButton *tile : landingPage->tiles())
                places.append({QStringLiteral("tile label \"%1\"").arg(tile->label()),
                               LottieButton::labelBarRect(tile->size(), tile->label())
                                   .toAlignedRect()
                                   .translated(tile->mapTo(root.get(), QPoint(0, 0)))});
        for (QWidget *w : top->findChildren<QWidget *>()) {
            if (!w->isVisible() || w->visibleRegion().isEmpty())
                continue;
            if (auto *editor = qobject_cast<PythonEditor *>(w)) {
                places.append({QStringLiteral("the line being typed"), typedLines(editor)});
                continue;
            }
            const bool control = qobject_cast<QAbstractButton *>(w) || qobject_cast<QAbstractSlider *>(w)
                                 || qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w)
                                 || (qobject_cast<QAbstractScrollArea *>(w) && !qobject_cast<QScrollArea *>(w));
            if (control)
                places.append({QStringLiteral("control %1").arg(w->objectName().isEmpty()
                                                                   ? QString::fromLatin1(w->metaObject()->className())
                                                                   : w->objectName()),
                               w->visibleRegion().boundingRect().translated(w->mapTo(root.get(), QPoint(0, 0)))});
        }
        return places;
    }

    // The message's text drawn whole: its box as tall as its lines, and the
    // letters it draws the same as in a box 200 taller (a line cut off, or
    // squeezed by a box too small, draws fewer or other rows of letters),
    // with the box's padding above and below them.
    static void expectDrawnWhole(MessageBar *bar)
    {
        EXPECT_GE(bar->height(), bar->heightForWidth(bar->width())) << "its box is lower than its lines";
        const QSize size = bar->size();
        const QImage shown = bar->grab().toImage();
        bar->resize(size.width(), size.height() + 200);
        const QImage tall = bar->grab().toImage();
        bar->resize(size);
        const QRect letters = lettersOf(shown), whole = lettersOf(tall);
        ASSERT_FALSE(letters.isEmpty());
        EXPECT_EQ(letters.height(), whole.height()) << "rows of letters cut off";
        EXPECT_EQ(letters.width(), whole.width());
        EXPECT_GE(letters.top(), 4) << "the first line's top cut";
        EXPECT_LE(letters.bottom(), size.height() - 5) << "the last line's foot cut";
    }

    // The names of `places` that `box` reaches into.
    static QString covered(const Places &places, const QRect &box)
    {
        QStringList names;
        for (const auto &[name, place] : places)
            if (place.intersects(box))
                names.append(name);
        return names.join(QStringLiteral(", "));
    }

    // The window's pictures of the cases go to BRENLOW_TEST_PICTURES when set.
    void keepPicture(const QString &name)
    {
        const QString folder = qEnvironmentVariable("BRENLOW_TEST_PICTURES");
        if (!folder.isEmpty() && QDir().mkpath(folder))
            windowPicture(root.get()).save(QDir(folder).filePath(name + QStringLiteral(".png")));
    }
};

// The window's message that no device answered on USB and its longest one,
// that the link ended while the device recorded, over the landing page, the
// Control page and the Configuration dialog, and the coding page's word that
// the blocks replaced the typed program, over the Python editor typed to its
// foot: each drawn whole, over no label, title, tile label or control, wholly
// inside or outside the dialog's box, and never over the line being typed,
// also once the caret goes to the editor's first line in sight or back to
// its last.
TEST_F(MessageWhole, EveryMessageIsDrawnWholeClearOfWhatIsReadOrTyped)
{
    const struct Case {
        const char *name;
        std::function<void()> open;
        const char *key;
        // The window's message, else the coding page's own.
        bool window = true;
    } cases[] = {
        {"landing", [] {}, "No_device_answered_on_USB"},
        {"landing", [] {}, "Device_run_goes_on_in_memory"},
        {"control", [this] { shell->router().push(QStringLiteral("/Control")); }, "No_device_answered_on_USB"},
        {"control", [this] { shell->router().push(QStringLiteral("/Control")); }, "Device_run_goes_on_in_memory"},
        {"configuration", [this] { openConfiguration(); }, "No_device_answered_on_USB"},
        {"configuration", [this] { openConfiguration(); }, "Device_run_goes_on_in_memory"},
        {"coding", [this] { openPythonEditorTypedToItsFoot(); }, "Python_follows_the_blocks", false},
        {"coding", [this] { openPythonEditorTypedToItsFoot(); }, "No_device_answered_on_USB"},
    };
    for (const QSize size : {QSize(1400, 760), QSize(1100, 700)}) {
        for (const char *language : {"en", "de", "ru", "he", "ar"}) {
            landing->setLanguage(QString::fromLatin1(language));
            root->resize(size);
            for (const Case &c : cases) {
                const QString name = QStringLiteral("%1-%2-%3-%4")
                                         .arg(QLatin1String(c.name), QLatin1String(language))
                                         .arg(size.width())
                                         .arg(QLatin1String(c.key));
                SCOPED_TRACE(name.toStdString());
                home();
                c.open();
                settle();
                if (HasFatalFailure())
                    return;
                const Places before = whatIsReadOrUsed();
                const QString text = translate(QLatin1String(c.key));
                if (!c.window)
                    CodingController::to().showMsg(QLatin1String(c.key));
                else if (QLatin1String(c.key) == QLatin1String("No_device_answered_on_USB"))
                    device->sayInWindow(QLatin1String(c.key));
                else
                    dataLogging->showLastingMsg(text);
                settle();
                MessageBar *bar = c.window ? shell->messageBar() : shell->router().top()->findChild<MessageBar *>();
                ASSERT_NE(bar, nullptr);
                ASSERT_TRUE(bar->isVisible());
                ASSERT_EQ(bar->text(), Helpers::inTextDirection(text));
                keepPicture(name);
                const QRect box = inRoot(bar);
                EXPECT_TRUE(root->rect().contains(box));
                expectDrawnWhole(bar);
                EXPECT_EQ(covered(before, box).toStdString(), "")
                    << "message at " << box.x() << "," << box.y() << " " << box.width() << "x" << box.height();
                if (auto *panel = shell->router().top()->findChild<QWidget *>(QStringLiteral("ConfigurationPanel"))) {
                    const QRect dialog = inRoot(panel);
                    EXPECT_TRUE(dialog.contains(box) || !dialog.intersects(box)) << "across the dialog's edge";
                }
                if (auto *editor = shell->router().top()->findChild<PythonEditor *>()) {
                    // The caret to the first line in sight, by a click, then
                    // typing there; then back to the program's end by keys.
                    click(editor, editor->viewport()->mapTo(editor, QPoint(PythonEditor::kGutterWidth + 40, 8)));
                    typeText(editor, QStringLiteral("# "));
                    settle();
                    EXPECT_FALSE(inRoot(bar).intersects(typedLines(editor))) << "over the first line, typed";
                    pressKey(editor, Qt::Key_End, Qt::ControlModifier);
                    typeText(editor, QStringLiteral("x"));
                    settle();
                    EXPECT_FALSE(inRoot(bar).intersects(typedLines(editor))) << "over the last line, typed";
                    expectDrawnWhole(bar);
                }
                if (QLatin1String(c.key) == QLatin1String("No_device_answered_on_USB")) {
                    device->withdrawWindowMessage(QLatin1String(c.key));
                } else if (c.window) {
                    dataLogging->withdrawMsg(text);
                } else {
                    scheduler->advance(MessageBar::briefMs(text));
                }
                settle();
                ASSERT_FALSE(bar->isVisible());
            }
        }
    }
    landing->setLanguage(QStringLiteral("en"));
}

} // namespace
} // namespace brenlow::test
