#pragma once

// The coding page's states for the tour: a small program in blocks, shown in
// the three layouts, under the Files menu, during an upload and with an error
// report from the device's shell.

#include "TourInput.h"
#include "TourSimulator.h"

#include "coding/CodingController.h"
#include "coding/CodingPage.h"
#include "coding/screens/BlockEditor.h"
#include "coding/screens/CodingView.h"
#include "coding/screens/PythonEditor.h"
#include "settings/LandingController.h"
#include "settings/LanguageHelpers.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace brenlow::tour {

// Counts to five, printing each number and whether it is even.
inline const QString kCodingWorkspace = QStringLiteral(
    R"({"blocks":{"languageVersion":0,"blocks":[{"type":"variables_set","x":40,"y":40,)"
    R"("fields":{"VAR":{"id":"n"}},"inputs":{"VALUE":{"block":{"type":"math_number","fields":{"NUM":0}}}},)"
    R"("next":{"block":{"type":"controls_repeat_ext","inputs":{"TIMES":{"shadow":{"type":"math_number","fields":{"NUM":5}}},)"
    R"("DO":{"block":{"type":"math_change","fields":{"VAR":{"id":"n"}},"inputs":{"DELTA":{"shadow":{"type":"math_number","fields":{"NUM":1}}}},)"
    R"("next":{"block":{"type":"text_print","inputs":{"TEXT":{"block":{"type":"variables_get","fields":{"VAR":{"id":"n"}}}}},)"
    R"("next":{"block":{"type":"controls_if","inputs":{"IF0":{"block":{"type":"math_number_property","fields":{"PROPERTY":"EVEN"},)"
    R"("inputs":{"NUMBER_TO_CHECK":{"block":{"type":"variables_get","fields":{"VAR":{"id":"n"}}}}}}},)"
    R"("DO0":{"block":{"type":"text_print","inputs":{"TEXT":{"shadow":{"type":"text","fields":{"TEXT":"even"}}}}}}}}}}}}}}}}}]},)"
    R"("variables":[{"name":"n","id":"n"}]})");

// How far from the toolbox's side the blocks stand: a little inside the
// workspace, or beside the Files menu (which opens over the workspace's start),
// as a user keeps a program in sight.
inline constexpr int kBlocksInset = 32;
inline constexpr int kBesideFilesMenu = 300;

// Lays the workspace's stacks out one under another, so that no block covers
// another, then places them inside the visible part, `inset` pixels from the
// toolbox's side (the right in a right-to-left workspace).
inline QString layOutBlocks(int inset)
{
    return QStringLiteral(
               "(function () { var ws = Blockly.getMainWorkspace(); ws.cleanUp();"
               " var view = ws.getMetricsManager().getViewMetrics(true); var box = ws.getBlocksBoundingBox();"
               " var dx = ws.RTL ? view.left + view.width - %1 - box.right : view.left + %1 - box.left;"
               " var dy = view.top + 24 - box.top;"
               " ws.getTopBlocks(true).forEach(function (b) { b.moveBy(dx, dy); }); return 1; })()")
        .arg(inset);
}

// Runs fn once the page's workspace is up; with a language, once the page of
// that language is. Counted in preparing() until fn has run, so that the
// step's picture waits for it; a workspace that never comes up fails the step.
inline void whenBlocksReady(QPointer<CodingView> page, std::function<void(const QPointer<CodingView> &)> fn,
                            int tries = 0, QString language = {})
{
    if (tries == 0)
        ++preparing();
    if (!page) {
        failStep(QStringLiteral("the coding page went before its blocks were ready"));
        --preparing();
        return;
    }
    const QString script =
        language.isEmpty()
            ? QStringLiteral("window.isBlockEditorReady && window.isBlockEditorReady()")
            : QStringLiteral("(document.documentElement || {}).lang === '%1' && !!window.isBlockEditorReady && "
                             "window.isBlockEditorReady()")
                  .arg(language);
    BlockEditor::ensure().evaluate(script, [page, fn, tries, language](const QVariant &ready) {
        if (!page) {
            failStep(QStringLiteral("the coding page went before its blocks were ready"));
            --preparing();
            return;
        }
        if (ready.toBool()) {
            fn(page);
            --preparing();
            return;
        }
        // A try every 100 ms at the least: kWaitMs of them and more.
        if (tries >= kWaitMs / 100) {
            failStep(QStringLiteral("the block editor did not come up"));
            --preparing();
            return;
        }
        // The next try from the event loop; the page is checked again then.
        QTimer::singleShot(100, qApp, [page, fn, tries, language] { whenBlocksReady(page, fn, tries + 1, language); });
    });
}

// The program that the page generates from its blocks has come (the code
// fetch brings it a few seconds after the page opens).
inline bool programGenerated(const QPointer<CodingView> &view)
{
    return view && view->editor() && view->editor()->text().contains(QLatin1String("even"));
}

// Runs fn on the page once its generated program has come (counted, as when() counts it).
inline void whenProgramGenerated(const QPointer<CodingView> &view, std::function<void(const QPointer<CodingView> &)> fn)
{
    when(view, QStringLiteral("the generated program"), [view] { return programGenerated(view); },
         [view, fn] { fn(view); });
}

// Clicks the header's layout switch until the page shows `mode` (blocks →
// Python → both → blocks).
inline void switchLayoutTo(const QPointer<CodingView> &view, CodeModes mode)
{
    for (int i = 0; i < 3 && view && view->mode() != mode; ++i) {
        const CodeModes before = view->mode();
        if (!clickNamed(view, QStringLiteral("CodingLayoutSwitch")))
            return;
        // The switch to Python waits for the blocks' program from the page.
        if (!waitFor("the layout switched", [view, before] { return !view || view->mode() != before; }))
            break;
    }
    if (!view || view->mode() != mode)
        failStep(QStringLiteral("the coding page did not switch its layout"));
}

inline void codingReset()
{
    auto &coding = CodingController::to();
    // An upload of the picture before ends first.
    if (coding.uploadPercent() != -1)
        waitFor("the earlier upload done", [&coding] { return coding.uploadPercent() == -1; }, kTransferWaitMs);
    coding.setUploadPercent(-1);
    coding.clearTerminal();
}

// The program in blocks, laid out `inset` pixels from the toolbox's side, then
// the steps of a layout.
inline void codingBlocks(QWidget *widget, std::function<void(const QPointer<CodingView> &)> then = {},
                         int inset = kBlocksInset)
{
    codingReset();
    auto *page = qobject_cast<CodingView *>(widget);
    if (!page)
        return;
    whenBlocksReady(page, [then, inset](const QPointer<CodingView> &view) {
        if (const auto argument = CodingPage::workspaceArgument(kCodingWorkspace))
            view->loadWorkspace(*argument);
        BlockEditor::ensure().evaluate(layOutBlocks(inset));
        if (then)
            then(view);
    });
}

// The program in both layouts on a block page of the language in force, as
// the application shows it after a restart in that language (it keeps the
// page of its first visit until then).
inline void codingAfterRestart(QWidget *widget, std::function<void(const QPointer<CodingView> &)> then)
{
    codingReset();
    auto *page = qobject_cast<CodingView *>(widget);
    if (!page)
        return;
    const QString language = Helpers::getLanguageCodeByLanguage(LandingController::to().language());
    CodingController::to().isUrlLoaded = false;
    BlockEditor::ensure().loadPage(language);
    whenBlocksReady(
        page,
        [then](const QPointer<CodingView> &view) {
            if (const auto argument = CodingPage::workspaceArgument(kCodingWorkspace))
                view->loadWorkspace(*argument);
            BlockEditor::ensure().evaluate(layOutBlocks(kBlocksInset));
            // On a turn of its own, not inside the page's answer: a press
            // there (the layout switch) waits for another answer of the page.
            ++preparing();
            QTimer::singleShot(0, qApp, [view, then] {
                if (view)
                    then(view);
                --preparing();
            });
        },
        0, language);
}

inline void codingBothAfterRestart(QWidget *widget)
{
    codingAfterRestart(widget, [](const QPointer<CodingView> &view) { switchLayoutTo(view, CodeModes::BOTH); });
}

// The page as it opens, once its block page is ready.
inline void codingReady(QWidget *widget)
{
    codingReset();
    if (auto *page = qobject_cast<CodingView *>(widget))
        whenBlocksReady(page, [](const QPointer<CodingView> &) {});
}

inline void codingBlockly(QWidget *page) { codingBlocks(page); }

inline void codingPython(QWidget *page)
{
    codingBlocks(page, [](const QPointer<CodingView> &view) {
        // Python starts from the generated program.
        whenProgramGenerated(view, [](const QPointer<CodingView> &v) { switchLayoutTo(v, CodeModes::PYTHON); });
    });
}

inline void codingBoth(QWidget *page)
{
    codingBlocks(page, [](const QPointer<CodingView> &view) { switchLayoutTo(view, CodeModes::BOTH); });
}

// Whether a picture of the page shows the sample program's blocks: its loop
// block's green (the block editor's colour of loops) over a good part of a block.
inline bool showsProgramBlocks(const QImage &picture)
{
    const QImage pixels = picture.convertToFormat(QImage::Format_RGB32);
    const QRgb loopGreen = qRgb(0x5b, 0xa5, 0x5b);
    int count = 0;
    for (int y = 0; y < pixels.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x)
            count += (line[x] & RGB_MASK) == (loopGreen & RGB_MASK);
    }
    return count >= 2000;
}

// Runs fn once the page shows its program's blocks where the step laid them
// out: the web view has drawn them (the program is generated before the page
// paints it) and the page's picture, as the Files menu grabs it, holds still
// over several looks. fn gets that picture. Counted as when() counts it; a
// page that never shows its blocks fails the step.
inline void whenBlocksShown(const QPointer<CodingView> &view,
                            std::function<void(const QPointer<CodingView> &, const QImage &)> fn)
{
    whenProgramGenerated(view, [fn](const QPointer<CodingView> &v) {
        struct Looks {
            QImage last;
            int still = 0;
            QElapsedTimer since;
        };
        auto looks = std::make_shared<Looks>();
        when(v, QStringLiteral("the program's blocks drawn and still"), [v, looks] {
            // A look every 150 ms, still over five of them.
            if (!v || (looks->since.isValid() && looks->since.elapsed() < 150))
                return false;
            looks->since.start();
            const auto capture = v->grabContentArea();
            const QImage picture = capture ? capture->image : QImage();
            looks->still = !picture.isNull() && picture == looks->last && showsProgramBlocks(picture) ? looks->still + 1 : 0;
            looks->last = picture;
            return looks->still >= 5;
        }, [v, looks, fn] { fn(v, looks->last); });
    });
}

// The Files menu over the page's picture: opened once the blocks show, still,
// where the step laid them out; the picture under the menu is that page.
inline void codingMenu(QWidget *page)
{
    codingBlocks(
        page,
        [](const QPointer<CodingView> &view) {
            whenBlocksShown(view, [](const QPointer<CodingView> &v, const QImage &shown) {
                if (!clickNamed(v, QStringLiteral("CodingFiles")))
                    return;
                auto &coding = CodingController::to();
                when(v, QStringLiteral("the Files menu over the page's picture"),
                     [&coding] { return coding.isMenuOpened(); }, [&coding, shown] {
                         if (coding.overlayImage != shown)
                             failStep(QStringLiteral("the picture under the Files menu is not the page as it showed"));
                     });
            });
        },
        kBesideFilesMenu);
}

// The desktop's file dialog once it is up (it runs a loop of its own until it
// closes); null until then.
inline QFileDialog *shownFileDialog()
{
    auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
    return dialog && dialog->isVisible() ? dialog : nullptr;
}

// The program in blocks, its Files menu's Local Save clicked; `then` runs
// inside the save dialog's loop once the dialog is up, and the picture waits
// for it (taken inside that loop too; the next step closes a dialog left
// open). The dialog opens once the page has given its workspace: on a later
// turn than the click, or on one that the click's own delivery runs, so the
// wait for it begins before the click.
inline void codingLocalSave(QWidget *page,
                            std::function<void(const QPointer<CodingView> &, const QPointer<QFileDialog> &)> then)
{
    codingBlocks(page, [then](const QPointer<CodingView> &view) {
        whenBlocksShown(view, [then](const QPointer<CodingView> &v, const QImage &) {
            if (!clickNamed(v, QStringLiteral("CodingFiles")))
                return;
            when(v, QStringLiteral("the save dialog"), [] { return shownFileDialog() != nullptr; },
                 [v, then] { then(v, QPointer<QFileDialog>(shownFileDialog())); });
            clickNamed(nullptr, QStringLiteral("CodingMenuLocalSave"));
        });
    });
}

// The save dialog of the program in blocks, over the coding page (whole screen:
// a window of its own).
inline void codingSaveDialog(QWidget *page)
{
    codingLocalSave(page, [](const QPointer<CodingView> &, const QPointer<QFileDialog> &) {});
}

// Whether the file dialog's list (in its list or its detail view) shows a file
// of that name.
inline bool dialogLists(const QFileDialog *dialog, const QString &fileName)
{
    if (!dialog)
        return false;
    for (const auto *view : dialog->findChildren<QAbstractItemView *>()) {
        const QAbstractItemModel *model = view->model();
        if (!view->isVisible() || !model || view->objectName() == QLatin1String("sidebar"))
            continue;
        for (int row = 0; row < model->rowCount(view->rootIndex()); ++row)
            if (model->index(row, 0, view->rootIndex()).data().toString() == fileName)
                return true;
    }
    return false;
}

// The program saved by Local Save under a name typed into the dialog, and
// what proves it: the page's Local Open dialog, which lists the saved file in
// the folder it opens (whole screen: a window of its own).
inline void codingSaved(QWidget *page)
{
    codingLocalSave(page, [](const QPointer<CodingView> &view, const QPointer<QFileDialog> &dialog) {
        QLineEdit *name = dialog ? dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")) : nullptr;
        if (!name || !name->isVisible()) {
            failStep(QStringLiteral("the save dialog has no file name field"));
            return;
        }
        const QString fileName = QStringLiteral("Counting to five.json");
        const QString path = dialog->directory().filePath(fileName);
        // The field focused by a click, as a user does, its proposed name
        // replaced by the one typed, and the dialog accepted with Return.
        if (!typeInto(name, {}))
            return;
        test::pressKey(name, Qt::Key_A, Qt::ControlModifier);
        test::typeText(name, QStringLiteral("Counting to five"));
        test::pressKey(name, Qt::Key_Return);
        when(view, QStringLiteral("the program saved"), [path] {
            QFile file(path);
            return !shownFileDialog() && file.open(QIODevice::ReadOnly)
                   && file.readAll().contains("controls_repeat_ext");
        }, [view, fileName, path] {
            // A fixed modification time: the open dialog shows it, and the
            // picture is the same in every run.
            QFile saved(path);
            if (!saved.open(QIODevice::ReadWrite)
                || !saved.setFileTime(QDateTime(QDate(2024, 3, 5), QTime(13, 7)), QFileDevice::FileModificationTime)) {
                failStep(QStringLiteral("the saved program's time cannot be set"));
                return;
            }
            saved.close();
            if (!clickNamed(view, QStringLiteral("CodingFiles")))
                return;
            // Counted until the open dialog lists the file; the picture is
            // taken inside that dialog's loop.
            when(view, QStringLiteral("the open dialog listing the saved program"), [fileName] {
                const QFileDialog *open = shownFileDialog();
                return open && open->acceptMode() == QFileDialog::AcceptOpen && dialogLists(open, fileName);
            }, [] {});
            clickNamed(nullptr, QStringLiteral("CodingMenuLocalOpen"));
        });
    });
}

// Whether the page offers the header's button `name`.
inline bool codingOffers(const QPointer<CodingView> &view, const char *name)
{
    const QWidget *button = view ? view->findChild<QWidget *>(QLatin1String(name)) : nullptr;
    return button && button->isEnabled();
}

// The program sent by the page's Upload, pictured on its way: the device's
// shell is in Python's paste mode and takes the program's lines (the per cent
// shown is the upload's own, a little different in each run).
inline void codingUpload(QWidget *page)
{
    codingBlocks(page, [](const QPointer<CodingView> &view) {
        // The upload sends the generated program.
        whenProgramGenerated(view, [](const QPointer<CodingView> &v) {
            auto &coding = CodingController::to();
            if (waitFor("Upload offered", [v] { return codingOffers(v, "CodingUpload"); })
                && clickNamed(v, QStringLiteral("CodingUpload")))
                waitFor("the program's lines on their way", [&coding] {
                    return coding.uploadPercent() > 0 && coding.terminalStatus() == QLatin1String("===");
                });
        });
    });
}

// The program sent by Upload and started by Play: the device runs it and
// prints as it goes (on the block page of the language in force).
inline void codingRunning(QWidget *page)
{
    codingAfterRestart(page, [](const QPointer<CodingView> &view) {
        whenProgramGenerated(view, [](const QPointer<CodingView> &v) {
            auto &coding = CodingController::to();
            if (waitFor("Upload offered", [v] { return codingOffers(v, "CodingUpload"); })
                && clickNamed(v, QStringLiteral("CodingUpload"))
                && waitFor("the upload done",
                           [&coding] { return coding.isInsertedCode() && coding.uploadPercent() == -1; }, kTransferWaitMs)
                && waitFor("Play offered", [v] { return codingOffers(v, "CodingPlay"); })
                && clickNamed(v, QStringLiteral("CodingPlay")))
                waitFor("the program running", [&coding] { return coding.isRunning(); })
                    // Its readings fill the terminal past the pasted program.
                    && waitFor("the program's readings",
                               [&coding] { return coding.terminalStatus() == QLatin1String("Running code"); });
        });
    });
}

// A slip typed into the Python program (a name that was never set), the
// program sent by Upload and started by Play: the device stops at that line
// with Python's error report, and the editor marks the line.
inline void codingTraceback(QWidget *page)
{
    codingBlocks(page, [](const QPointer<CodingView> &view) {
        whenProgramGenerated(view, [](const QPointer<CodingView> &v) {
            auto &coding = CodingController::to();
            switchLayoutTo(v, CodeModes::PYTHON);
            QPointer<PythonEditor> editor = v ? v->editor() : nullptr;
            const QString slip = QStringLiteral("print(m)");
            const auto slipLine = [editor, slip] {
                return editor ? int(editor->text().split(QLatin1Char('\n')).indexOf(slip)) + 1 : 0;
            };
            // As a user does: once the editor shows the program and takes
            // typing, a click on its first line (a message that the switch
            // brought, the blocks took the layout's program, may stand over
            // its middle); once the caret is there, the slip typed on a line
            // of its own before the program, and read in the program.
            const bool typed =
                waitFor("the program in the Python editor, open to typing",
                        [v, editor] {
                            return v && editor && v->mode() == CodeModes::PYTHON && editor->isVisible()
                                   && !editor->isReadOnly() && !editor->text().isEmpty();
                        })
                && clickAt(editor->viewport(), QPoint(editor->viewport()->width() / 2, 8))
                && waitFor("the caret in the Python editor", [editor] { return editor && editor->hasFocus(); })
                && [&] {
                       test::pressKey(editor, Qt::Key_Home, Qt::ControlModifier);
                       if (editor)
                           test::typeText(editor, slip);
                       if (editor)
                           test::pressKey(editor, Qt::Key_Return);
                       return waitFor("the slip in the program", [slipLine] { return slipLine() > 0; });
                   }();
            const int line = slipLine();
            if (!typed || line <= 0) {
                failStep(QStringLiteral("the slip was not typed into the program"));
                return;
            }
            if (askSimulator("shell error " + QByteArray::number(line) + " NameError: name 'm' isn't defined")
                && waitFor("Upload offered", [v] { return codingOffers(v, "CodingUpload"); })
                && clickNamed(v, QStringLiteral("CodingUpload"))
                && waitFor("the upload done",
                           [&coding] { return coding.isInsertedCode() && coding.uploadPercent() == -1; }, kTransferWaitMs)
                && waitFor("Play offered", [v] { return codingOffers(v, "CodingPlay"); })
                && clickNamed(v, QStringLiteral("CodingPlay")))
                waitFor("the error report", [&coding] { return coding.terminalText().contains(QLatin1String("NameError")); });
        });
    });
}

} // namespace brenlow::tour
