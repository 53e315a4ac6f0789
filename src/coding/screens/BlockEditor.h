#pragma once

#include <QImage>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class QWidget;

namespace brenlow {

// The block editor page of the run, as the coding page uses it: the widget
// that shows it, the one loading of its address, and the scripts evaluated in
// it. The real one (BlockEditorHost) is a web view on the loopback server;
// screen tests register a fake before the coding page opens.
class BlockEditor : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(const QVariant &result)>;

    ~BlockEditor() override = default;

    // The run's block editor: the registered one, or a new BlockEditorHost.
    static BlockEditor &ensure();

    // The page's widget, lent to the coding page while that is shown; built
    // again after a release.
    virtual QWidget *view() = 0;
    // Loads the page. The first call of the run picks the language; later
    // calls load only a page that was released, in that same language.
    virtual void loadPage(const QString &languageCode) = 0;
    // The coding page has gone: once the scripts sent so far have answered,
    // the page and its widget end (and with them the web engine's processes
    // for it). The next view() and loadPage() start it again.
    virtual void release() = 0;
    // Evaluates a script in the page; done gets its result (an invalid value
    // when the script failed or the page is gone).
    virtual void evaluate(const QString &script, Done done = {}) = 0;
    // Evaluates a script whose answer holds the user's work (the workspace
    // kept as the coding page is left): a release waits for its answer up to
    // the editor's longer keep limit (kKeepWaitMs by default) rather than
    // kReleaseWaitMs, and only then ends the page (done gets an invalid value).
    virtual void evaluateLasting(const QString &script, Done done) { evaluate(script, std::move(done)); }
    // The page was requested and has not finished loading yet (the view is
    // still blank); loadFinished follows.
    virtual bool isLoading() const { return false; }
    // The page as shown, for an editor whose view the widgets' own drawing
    // cannot grab (a window of another process); null when grabbing the view
    // gives the page.
    virtual QImage viewPicture() { return {}; }
    // The longest wait of a release for the page's answers.
    static constexpr int kReleaseWaitMs = 3000;
    // The longest wait of a release for a lasting answer (a slow computer
    // may take well over kReleaseWaitMs to give the workspace).
    static constexpr int kKeepWaitMs = 60000;

    // The page's functions as scripts. Every value passed in is a JSON value,
    // so no text reaches the page as script.
    static QString getCodeScript();
    // getCode at a press (Upload, Play, the layout switch): a field's editor
    // left open in the page closes first, its value kept.
    static QString takeCodeScript();
    static QString sendTempUnitScript(const QString &label);
    // json: a workspace already re-encoded as a JSON value (CodingPage::workspaceArgument).
    static QString readJsonFromHostScript(const QString &json);
    // The workspace as JSON text.
    static QString sendJsonToHostScript();

signals:
    void loadFinished(bool ok);
};

// Makes the run's real block editor for ensure(). Whoever links the screens
// defines it: the application runs the web view in a process of its own where
// the window system can embed it (BlockEditorProcess), elsewhere it loads the
// web view from its own module on the first visit of the coding page (the web
// engine stays out of the start either way), and executables that link the
// web view in (BlockEditorLinked) build it directly.
std::unique_ptr<BlockEditor> createBlockEditor();

// The web view's module beside the application library, and its one entry
// point: `BlockEditor *brenlow_block_editor_create()`, a new editor owned by
// the caller.
inline constexpr char kBlockEditorModuleName[] = "blockeditor";
inline constexpr char kBlockEditorModuleEntry[] = "brenlow_block_editor_create";
// The web view's own program beside the module (BlockEditorProcess).
inline constexpr char kBlockEditorProgramName[] = "velmora-blocks";

} // namespace brenlow
