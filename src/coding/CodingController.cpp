/*
 * Keeps the coding mode's state and announces changes to it through signals. Shell text enters at
 * setTerminalText, which trims it and has setTerminalStatus derive a prompt and a shown status; a
 * program seen running there can switch the running flags on. Upload walks take a number from
 * beginUpload, and endUpload compares it before touching the percentage, so a superseded walk
 * cannot disturb its successor. Requests for a left page's workspace are counted, and the last
 * answer releases waiting visits.
 */
#include "CodingController.h"

#include "core/MyApp.h"
#include "core/Registry.h"
#include "settings/Locations.h"
#include "settings/Translations.h"

#include <utility>
#include <QDir>
#include <QLoggingCategory>
#include <QRegularExpression>

#include <stdexcept>

Q_LOGGING_CATEGORY(lcDocumentsFolder, "brenlow.files.folders")

namespace brenlow {

CodingController &CodingController::to() { return Registry::get<CodingController>(); }

bool CodingController::handleCodingViewInWin()
{
    if (!m_codingPage)
        return false;
    const auto capture = m_codingPage->grabContentArea();
    if (!capture || capture->image.isNull())
        return false;
    // The picture and rectangle are stored before setIsMenuOpened emits changed(), so a listener
    // on that signal already finds the new ones.
    overlayImage = capture->image;
    overlayLeft = capture->rect.left();
    overlayTop = capture->rect.top();
    overlayWidth = capture->rect.width();
    overlayHeight = capture->rect.height();
    setIsMenuOpened(true);
    return true;
}

void CodingController::setIsPageRequested(bool requested)
{
    if (m_isPageRequested == requested)
        return;
    m_isPageRequested = requested;
    emit changed();
}

void CodingController::setIsMenuOpened(bool open)
{
    const bool wasOpen = m_isMenuOpened;
    m_isMenuOpened = open;
    // The stored subscription is swapped for an empty one as it is handed over, so a later close
    // cannot remove the same wait again.
    if (wasOpen && !open)
        MyApp::to().eventHandler.remove(std::exchange(m_menuWait, {}));
    emit changed();
}

void CodingController::setIsRunning(bool running)
{
    if (m_isRunning == running)
        return;
    m_isRunning = running;
    emit changed();
}

void CodingController::setIsInsertedCode(bool inserted)
{
    // This comes before the early return, so the program is forgotten even when the flag was
    // already false.
    if (!inserted)
        m_insertedProgram.reset();
    if (m_isInsertedCode == inserted)
        return;
    m_isInsertedCode = inserted;
    emit changed();
}

void CodingController::setIsPythonMode(bool on)
{
    if (on != m_isPythonMode)
        codingCounter.changeCounter(0);
    m_isPythonMode = on;
    emit changed();
}

void CodingController::setUploadPercent(int percent)
{
    if (m_uploadPercent == percent)
        return;
    m_uploadPercent = percent;
    emit changed();
}

quint64 CodingController::beginUpload()
{
    m_insertedProgram.reset();
    // Incrementing first makes the first walk 1 and the next 2; 0 is left to mean that no upload
    // is under way.
    m_uploadWalk = ++m_lastUploadWalk;
    // This count falls in uploadWalkStopped, not in endUpload, so it still includes walks that
    // were ended but have not stopped.
    ++m_uploadWalksRunning;
    setUploadPercent(0);
    return m_uploadWalk;
}

void CodingController::endUpload(quint64 walk)
{
    // If walk 1 reports its end after walk 2 began, 1 differs from 2 and the percentage of walk 2
    // stays. A walk of 0 skips this check.
    if (walk != 0 && walk != m_uploadWalk)
        return;
    m_uploadWalk = 0;
    setUploadPercent(-1);
}

void CodingController::setStopInAction()
{
    // The stop takes the shell over: an upload under way ends at its next step.
    endUpload();
    if (m_stopInAction == true)
        return;
    m_stopInAction = true;
    emit changed();
}

void CodingController::clearStopInAction()
{
    m_stopInAction = false;
    emit changed();
}

void CodingController::setTerminalText(const QString &text)
{
    // The tail is kept because the newest prompt stands at the end: of 1200 characters, the first
    // 200 go.
    m_terminalText = text.size() > kTerminalLimit ? text.right(kTerminalLimit) : text;
    emit terminalTextChanged();
    setTerminalStatus();
}

void CodingController::setTerminalStatus()
{
    const DerivedStatus status = deriveTerminalStatus(m_terminalText);
    lastTerminalStatus = status.prompt;
    m_terminalStatus = status.shown;
    // The walks read the prompts themselves; outside them, a program seen
    // running is the device's state.
    if (status.prompt == QLatin1String("Running code") && !m_isRunning && !uploadUnderWay() && !m_stopInAction) {
        // This call emits changed() while m_isRunning is still false; the emit at the end of the
        // method announces the final state.
        setIsPythonMode(true);
        m_isRunning = true;
    }
    emit changed();
}

void CodingController::resetTerminalStatus()
{
    // Only the shown status is emptied. The text and lastTerminalStatus stay, so a walk waiting on
    // the prompt is not affected.
    m_terminalStatus.clear();
    emit changed();
}

void CodingController::replaceErrorReport()
{
    m_terminalStatus = QStringLiteral(">>>");
    emit changed();
}

void CodingController::clearTerminal()
{
    m_terminalText.clear();
    m_terminalStatus.clear();
    lastTerminalStatus.clear();
    emit terminalTextChanged();
    emit changed();
}

namespace {

// A number as the device's programs print them: decimal with optional sign,
// fraction and exponent, a hexadecimal integer, NaN or Infinity; white space
// around it (the carriage return of the device's line ends) is allowed.
bool isPrintedNumber(const QString &piece)
{
    // The pattern is anchored at both ends: "-3.5e2" and "0x1F" match, "12 cm" does not.
    static const QRegularExpression number(QStringLiteral(
        R"(^(?:[+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?|[+-]?0[xX][0-9a-fA-F]+|NaN|[+-]?Infinity)$)"));
    const QString trimmed = piece.trimmed();
    return !trimmed.isEmpty() && number.match(trimmed).hasMatch();
}

} // namespace

CodingController::DerivedStatus CodingController::deriveTerminalStatus(const QString &text)
{
    const QString window = text.size() > kStatusWindow ? text.right(kStatusWindow) : text;
    // The latest marker in the window wins, and an absent one counts as -1. In "msh >python", a
    // line feed and ">>>", the shell prompt is at 0 and the Python prompt at 12, so the status is
    // ">>>".
    const qsizetype traceback = window.lastIndexOf(QLatin1String("Traceback"));
    const qsizetype interrupt = window.lastIndexOf(QLatin1String("KeyboardInterrupt"));
    const qsizetype shell = window.lastIndexOf(QLatin1String("msh >"));
    const qsizetype paste = window.lastIndexOf(QLatin1String("==="));
    const qsizetype python = window.lastIndexOf(QLatin1String(">>>"));

    DerivedStatus status;
    if (shell > paste && shell > python) {
        status.prompt = QStringLiteral("msh >");
    } else if (paste > shell && paste > python) {
        status.prompt = QStringLiteral("===");
    } else if (python >= 0) {
        status.prompt = QStringLiteral(">>>");
    } else {
        // A running program that prints numbers line by line.
        const QStringList pieces = window.split(QLatin1Char('\n'));
        // The last piece may be an unfinished line, so the one before it is tested. "1\r\n2\r\n3"
        // gives three pieces, and "2\r" counts as a number.
        if (pieces.size() > 2 && isPrintedNumber(pieces[pieces.size() - 2]))
            status.prompt = QStringLiteral("Running code");
    }
    // With "Traceback" at 10 and the last ">>>" at 90, characters 10 to 89 are shown instead of
    // the prompt. A KeyboardInterrupt in the window prevents this, as an interrupted program
    // prints a traceback too.
    status.shown = status.prompt;
    // A Python error report is shown once the prompt after it has arrived.
    if (traceback >= 0 && interrupt == -1 && python > traceback)
        status.shown = window.mid(traceback, python - traceback);
    return status;
}

QString CodingController::createFolderInAppDocDir(const QString &parent, const QString &name)
{
    const QString path = parent + QLatin1Char('/') + name + QLatin1Char('/');
    if (!QDir(path).exists() && !QDir().mkpath(path))
        throw std::runtime_error(("cannot create the folder " + path).toStdString());
    return path;
}

std::optional<QString> CodingController::documentsFolder(const QStringList &levels)
{
    auto *locations = Registry::find<Locations>();
    const QString documents = locations ? locations->documents() : QString();
    // A relative path would make the folders under whatever directory the process runs in.
    if (documents.isEmpty() || QDir::isRelativePath(documents)) {
        qCWarning(lcDocumentsFolder) << "no documents folder";
        return std::nullopt;
    }
    try {
        QString path = documents;
        for (const QString &level : levels)
            path = createFolderInAppDocDir(QDir::cleanPath(path), level);
        // cleanPath drops the closing slash that createFolderInAppDocDir adds: "/docs/Data/"
        // becomes "/docs/Data".
        return QDir::cleanPath(path);
    } catch (const std::runtime_error &error) {
        qCWarning(lcDocumentsFolder) << error.what();
        return std::nullopt;
    }
}

void CodingController::endKeepingWorkspace(const std::optional<QString> &workspace, bool lost)
{
    if (workspace)
        keptWorkspace = *workspace;
    else if (lost)
        sayInWindow(QStringLiteral("Blocks_not_kept"));
    // The count falls after keptWorkspace is stored, so a visit woken by workspaceSettled loads
    // the new value. With two requests open, the first answer is silent and the second emits.
    if (m_workspaceKeeps > 0 && --m_workspaceKeeps == 0)
        emit workspaceSettled();
}

void CodingController::blocksChanged()
{
    // A second change in a row finds pythonSourceIsOwn false and leaves the program kept by the
    // first one alone.
    if (pythonSourceIsOwn && pythonSource && !pythonSource->trimmed().isEmpty())
        replacedPythonSource = *pythonSource;
    pythonSourceIsOwn = false;
}

void CodingController::showMsg(const QString &key, const QStringList &args)
{
    QString text = translate(key);
    // Each arg() call fills the lowest-numbered marker left, so args must follow the order of the
    // markers.
    for (const QString &arg : args)
        text = text.arg(arg);
    emit message(text);
}

void CodingController::sayInWindow(const QString &key) { emit windowMessage(translate(key)); }

} // namespace brenlow
