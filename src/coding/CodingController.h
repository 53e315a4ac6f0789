#pragma once

#include "CodeModes.h"
#include "CodingPage.h"

#include "core/Event.h"
#include "protocol/Counter.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace brenlow {

// The state of the coding mode that outlives the coding page: the flags of its
// use of the device's Python shell, the text the shell printed and the prompt
// derived from it, the progress of an upload, and the menu-open flag of the
// page's overlay.
class CodingController : public QObject {
    Q_OBJECT
public:
    explicit CodingController(QObject *parent = nullptr) : QObject(parent) {}
    static CodingController &to();

    // Numbers the acknowledged coding writes over Bluetooth; lives for the whole run.
    Counter codingCounter;
    // The prompt last derived from the terminal text ("msh >", "===", ">>>",
    // "Running code" or ""; never an error report): what the shell walks wait on.
    QString lastTerminalStatus;

    // The Python editor's program.
    std::optional<QString> pythonSource;
    // pythonSource is the user's own program (typed, or opened from a file)
    // rather than the code the blocks last gave: entering the Python layout
    // shows it instead of starting again from the blocks, until the blocks
    // change (blocksChanged).
    bool pythonSourceIsOwn = false;
    // The program the blocks last gave ("" until a page gave one): the code
    // fetch tells a change of the blocks by it.
    QString blocksCode;
    // The user's own program that a change of the blocks replaced, until the
    // Python layout shows the blocks' program in its place (one undo away).
    std::optional<QString> replacedPythonSource;
    // The layout the coding page was last in: the next visit opens in it.
    CodeModes codeMode = CodeModes::BLOCKLY;
    // The block workspace kept when the coding page was last left.
    std::optional<QString> keptWorkspace;
    // The block editor page on the application's own loopback server.
    QString pageAddress = QStringLiteral("http://127.0.0.1:8080/blockly/index_win_and_ios.html");
    // The picture shown in the web view's place while a menu is open, and its
    // rectangle on the screen in screen pixels; kept after the menu closes.
    QImage overlayImage;
    std::optional<double> overlayLeft;
    std::optional<double> overlayTop;
    std::optional<double> overlayWidth;
    std::optional<double> overlayHeight;
    // The web view's controller has been created; its page address has been loaded once.
    bool isWebViewCreated = false;
    bool isUrlLoaded = false;

    static constexpr qsizetype kTerminalLimit = 1000;
    static constexpr qsizetype kStatusWindow = 200;

    bool isMenuOpened() const { return m_isMenuOpened; }
    // Clearing a flag that was set also ends the open menu's wait (setMenuWait).
    void setIsMenuOpened(bool open);
    // The open menu's wait on MyApp's eventHandler; closing the menu removes it
    // (and only it).
    void setMenuWait(Event<>::Subscription wait) { m_menuWait = wait; }
    // Before a menu opens over the coding page: the page grabs its content
    // area as the overlay picture (painted in the web view's place while the
    // menu is open) and the menu flag is set. False, and nothing changed,
    // without a page or when the grab fails.
    bool handleCodingViewInWin();
    // The coding page while it exists (null when it goes); not owned.
    CodingPage *codingPage() const { return m_codingPage; }
    void setCodingPage(CodingPage *page) { m_codingPage = page; }
    // The block editor page has been requested (the page shows its loading
    // indicator until then).
    bool isPageRequested() const { return m_isPageRequested; }
    void setIsPageRequested(bool requested);
    bool isRunning() const { return m_isRunning; }
    void setIsRunning(bool running);
    bool isInsertedCode() const { return m_isInsertedCode; }
    // Clearing the flag also forgets the program pasted (insertedProgram).
    void setIsInsertedCode(bool inserted);
    // The program the last upload that went through pasted into the device's
    // shell, as it was taken at Upload's press; none once the shell may hold
    // anything else (a later upload began, Stop, the link lost). Play runs the
    // program shown only when it is this one.
    const std::optional<QString> &insertedProgram() const { return m_insertedProgram; }
    void setInsertedProgram(const QString &program) { m_insertedProgram = program; }
    // The device's Python shell is in use.
    bool isPythonMode() const { return m_isPythonMode; }
    // Restarts the numbering of coding writes when the flag changes.
    void setIsPythonMode(bool on);
    int uploadPercent() const { return m_uploadPercent; }
    // -1 when no upload is under way.
    void setUploadPercent(int percent);
    // An upload walk owns uploadPercent from its start to its end. Starting one
    // sets the percentage to 0, forgets the program pasted before (the walk
    // takes the shell out of paste mode) and gives the walk its number; a walk that no
    // longer owns the upload (a later walk began, or endUpload() ended it at a
    // link loss or when the page was left) sends and shows nothing more.
    quint64 beginUpload();
    bool ownsUpload(quint64 walk) const { return walk != 0 && walk == m_uploadWalk; }
    // An upload walk owns the upload (none has ended it yet).
    bool uploadUnderWay() const { return m_uploadWalk != 0; }
    // Ends the walk `walk`, or whichever runs (0): the percentage goes back to
    // -1. A walk that is no longer the one running changes nothing.
    void endUpload(quint64 walk = 0);
    // Upload walks whose steps have not ended yet: one ended from outside
    // still finishes the pause it is in (nothing more) before it stops.
    int uploadWalksRunning() const { return m_uploadWalksRunning; }
    void uploadWalkStopped() { --m_uploadWalksRunning; }
    bool stopInAction() const { return m_stopInAction; }
    // Also ends an upload under way (endUpload).
    void setStopInAction();
    // The stop walks end their stop directly.
    void clearStopInAction();

    // Output of the device shell shown on the coding page: the last 1000 characters.
    const QString &terminalText() const { return m_terminalText; }
    // Replaces the terminal text and derives the status again. A program
    // that the shell is seen running ("Running code") while no walk of ours
    // is under way is running, whatever the flags held (a link made again
    // while it ran, a stop that could not end it): isRunning and isPythonMode
    // are set, so Play is not offered over it and Stop is.
    void setTerminalText(const QString &text);
    // "msh >", "===", ">>>", "Running code", "" or a Python error report.
    const QString &terminalStatus() const { return m_terminalStatus; }
    void setTerminalStatus();
    void resetTerminalStatus();
    // An opened program replaces an error report on show with the prompt.
    void replaceErrorReport();
    // Empties the terminal text, its status and lastTerminalStatus.
    void clearTerminal();

    // The prompt status of a terminal text, and the status to show (the error
    // report after "Traceback" once a prompt follows it).
    struct DerivedStatus {
        QString prompt;
        QString shown;
    };
    static DerivedStatus deriveTerminalStatus(const QString &text);

    // parent + "/" + name + "/", created with any missing parents when absent.
    // Throws std::runtime_error when the folder cannot be created.
    static QString createFolderInAppDocDir(const QString &parent, const QString &name);
    // The user's documents folder followed by these levels, each made when
    // missing (through createFolderInAppDocDir); none, with a log line, when
    // there is no absolute documents folder or a level cannot be made.
    static std::optional<QString> documentsFolder(const QStringList &levels);

    // A notice for the user (a file that could not be read or written, a
    // program that cannot be uploaded): the key's text in the current
    // language, its placeholders filled in order.
    void showMsg(const QString &key, const QStringList &args = {});
    // A lasting message that the window says over whatever page is shown (an
    // upload that the link ended): the key's text in the current language.
    void sayInWindow(const QString &key);
    // The workspace of a page that was left is asked for; the block editor
    // may answer late (a slow computer). Until every answer asked for has
    // come (or failed), keptWorkspace may be older than the blocks last
    // shown, and a visit waits (workspaceSettled) before it loads it.
    bool isKeepingWorkspace() const { return m_workspaceKeeps > 0; }
    void beginKeepingWorkspace() { ++m_workspaceKeeps; }
    // The answer: the workspace, or none when the editor gave none (the user
    // is told, on whatever page is shown, when `lost`: the blocks were there
    // and are gone).
    void endKeepingWorkspace(const std::optional<QString> &workspace, bool lost);

    // The blocks changed (a block file opened, a block added or edited): the
    // Python layout follows them again. A program of the user's own that is
    // not blank is kept in replacedPythonSource, to be said and undone there.
    void blocksChanged();

    // A program was opened into pythonSource: the editor takes it.
    void notifyPythonSourceOpened() { emit pythonSourceOpened(); }

signals:
    void changed();
    void terminalTextChanged();
    void message(const QString &text); // already translated
    void windowMessage(const QString &text); // already translated
    void pythonSourceOpened();
    // No answer for the workspace of a page that was left is awaited any more.
    void workspaceSettled();

private:
    Event<>::Subscription m_menuWait;
    bool m_isMenuOpened = false;
    CodingPage *m_codingPage = nullptr;
    bool m_isPageRequested = false;
    bool m_isRunning = false;
    bool m_isInsertedCode = false;
    std::optional<QString> m_insertedProgram;
    bool m_isPythonMode = false;
    QString m_terminalText;
    QString m_terminalStatus;
    int m_uploadPercent = -1;
    quint64 m_uploadWalk = 0;
    quint64 m_lastUploadWalk = 0;
    int m_uploadWalksRunning = 0;
    bool m_stopInAction = false;
    int m_workspaceKeeps = 0;
};

} // namespace brenlow
