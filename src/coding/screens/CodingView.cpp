#include "CodingView.h"

#include "BlockEditor.h"
#include "CodingFilesMenu.h"
#include "PythonEditor.h"

#include "shell/widgets/IconButtonWidget.h"

#include "coding/CodingController.h"
#include "coding/CodingViewHeader.h"
#include "core/MyApp.h"
#include "core/Registry.h"
#include "device/DeviceController.h"
#include "settings/LandingController.h"
#include "settings/LanguageHelpers.h"
#include "settings/UnitHelpers.h"
#include "shell/Router.h"
#include "shell/widgets/LottieButton.h"
#include "shell/widgets/MessageBar.h"

#include <QDebug>
#include <QPainter>
#include <QRegularExpression>
#include <QResizeEvent>
#include <private/qwidget_p.h>

#include <coroutine>
#include <memory>
#include <utility>

namespace brenlow {

namespace {

// A window that has shown a texture-drawn widget (the web view) composes every
// later flush through the GPU path, which without a GPU costs a core for the
// landing page's animated tiles. Once no such widget is left in it, the window
// goes back to flushing its painted pixels directly; a later web view
// switches it over again.
void endTextureComposition(QWidget *window)
{
    if (!window)
        return;
    auto *top = QWidgetPrivate::get(window);
    if (!top->textureChildSeen && !top->usesRhiFlush)
        return;
    const QList<QWidget *> inside = window->findChildren<QWidget *>();
    for (QWidget *widget : inside)
        if (QWidgetPrivate::get(widget)->renderToTexture)
            return;
    for (QWidget *widget : inside)
        QWidgetPrivate::get(widget)->textureChildSeen = 0;
    top->textureChildSeen = 0;
    top->usesRhiFlush = 0;
    window->update();
}

QString languageCode()
{
    auto *landing = Registry::find<LandingController>();
    return Helpers::getLanguageCodeByLanguage(landing ? landing->language() : QStringLiteral("en"));
}

bool rightToLeft()
{
    const QString code = languageCode();
    return code == QLatin1String("ar") || code == QLatin1String("he");
}

// Awaits one script's result in the page: a named local of the awaiting
// coroutine (see workspace()). The editor's callback holds only the shared
// state; once the awaiter has gone (its coroutine ended) a late answer
// resumes nothing. With a limit, a page that has not answered by then
// yields an invalid result, and its answer, when it comes, is dropped.
class ScriptResult {
public:
    ScriptResult(BlockEditor &editor, QString script, int limitMs = 0)
        : m_editor(editor), m_script(std::move(script)), m_limitMs(limitMs)
    {
    }
    ~ScriptResult()
    {
        // The compiler may await a copy: only the one suspended on lets go.
        if (m_suspended && m_state->handle == m_suspended) {
            m_state->handle = {};
            if (auto *scheduler = Registry::find<Scheduler>())
                scheduler->cancel(m_state->limit);
        }
    }

    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<> handle)
    {
        m_editor.evaluate(m_script, [state = m_state](const QVariant &value) {
            if (state->arrived)
                return;
            state->result = value;
            state->arrived = true;
            if (auto *scheduler = Registry::find<Scheduler>())
                scheduler->cancel(state->limit);
            if (const auto waiting = std::exchange(state->handle, {}))
                waiting.resume();
        });
        // A result that came at once needs no suspension.
        if (m_state->arrived)
            return false;
        m_state->handle = m_suspended = handle;
        auto *scheduler = Registry::find<Scheduler>();
        if (m_limitMs > 0 && scheduler) {
            m_state->limit = scheduler->after(m_limitMs, [state = m_state] {
                if (state->arrived)
                    return;
                state->arrived = true;
                state->timedOut = true;
                if (const auto waiting = std::exchange(state->handle, {}))
                    waiting.resume();
            });
        }
        return true;
    }
    QVariant await_resume() const { return m_state->result; }
    bool timedOut() const { return m_state->timedOut; }

private:
    struct State {
        QVariant result;
        bool arrived = false;
        bool timedOut = false;
        Scheduler::TimerId limit = Scheduler::kNoTimer;
        std::coroutine_handle<> handle;
    };
    BlockEditor &m_editor;
    QString m_script;
    int m_limitMs = 0;
    std::shared_ptr<State> m_state = std::make_shared<State>();
    std::coroutine_handle<> m_suspended;
};

} // namespace

OverlayPicture::OverlayPicture(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CodingOverlayPicture"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void OverlayPicture::setImage(const QImage &image)
{
    m_image = image;
    update();
}

void OverlayPicture::paintEvent(QPaintEvent *)
{
    if (m_image.isNull())
        return;
    QPainter painter(this);
    // The grab keeps its pixel ratio: its logical size is the area's.
    painter.drawImage(QPointF(0, 0), m_image);
}

void OverlayPicture::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Laid out: the sizes it was shown with have arrived.
    m_laidOut = true;
}

void OverlayPicture::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_laidOut = false;
}

void OverlayPicture::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (!m_laidOut)
        return;
    // The window was resized under an open menu: every open menu closes.
    if (auto *scheduler = Registry::find<Scheduler>())
        scheduler->after(0, [] {
            if (auto *app = Registry::find<MyApp>())
                app->eventHandler.raise();
        });
}

CodingView::CodingView(QWidget *parent)
    : Page(parent), m_coding(CodingController::to()), m_scheduler(Registry::get<Scheduler>())
{
    setObjectName(QStringLiteral("CodingView"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#CodingView { background: #fff9f3; }"));

    CodingHeaderBar::Actions actions;
    actions.home = [this] { goBack(); };
    actions.files = [this] { openFilesMenu(); };
    actions.layoutSwitch = [this] { switchLayout(); };
    actions.program = [this] { return program(); };
    actions.programNow = [this] { return programNow(); };
    m_header = new CodingHeaderBar(std::move(actions), this);

    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("webViewBuilderKey"));
    m_content->setLayoutDirection(Qt::LeftToRight);
    m_editor = new PythonEditor(m_content);
    m_editor->setReadOnly(true);
    m_loader = new Loader(m_content);
    m_loader->setObjectName(QStringLiteral("CodingLoader"));
    m_overlay = new OverlayPicture(m_content);
    m_overlay->hide();
    m_menu = new CodingFilesMenu(this);
    m_messages = new MessageBar(this);
    m_messages->setObjectName(QStringLiteral("CodingMessageBar"));
    // Under X the block editor is another process's window over the content area.
    m_messages->standOverForeignWindows();
    connect(&m_coding, &CodingController::message, this,
            [this](const QString &text) { m_messages->showMessage(text, kMessageWidth); });

    connect(m_editor, &PythonEditor::userEdited, this, [this](const QString &text) {
        m_coding.pythonSource = text;
        // An editor emptied holds nothing to keep: the Python layout starts
        // from the blocks again.
        m_coding.pythonSourceIsOwn = !text.trimmed().isEmpty();
        m_rebuild.request();
    });
    connect(&m_coding, &CodingController::changed, this, [this] { m_rebuild.request(); });
    connect(&m_coding, &CodingController::pythonSourceOpened, this, [this] {
        m_editor->setProgram(m_coding.pythonSource.value_or(QString()));
        m_rebuild.request();
    });
    if (auto *device = Registry::find<DeviceController>())
        connect(device, &DeviceController::changed, this, [this] { m_rebuild.request(); });

    // Every way off the page (Home, Escape, another route over it) ends an
    // upload under way, as Home does: its walk writes nothing more, and the
    // device's shell is taken back from paste mode with what it holds. A
    // dialog over the page keeps it.
    if (auto *router = Registry::find<Router>())
        connect(router, &Router::stackChanged, this, [this, router] {
            const bool onRoute = parentWidget() && router->currentRoute() == QLatin1String("/CodingView");
            if (m_onRoute && !onRoute)
                CodingViewHeader::cancelUpload();
            m_onRoute = onRoute;
        });

    // The page comes back in the layout it was left in, with the program the
    // Python layout had.
    m_mode = m_coding.codeMode;
    if (m_mode == CodeModes::PYTHON)
        m_editor->setProgram(m_coding.pythonSource.value_or(QString()));
    m_coding.setCodingPage(this);
    // The page's set-up runs on the next turn, once the screen is up.
    std::weak_ptr<bool> alive = m_alive;
    m_scheduler.after(0, [this, alive] {
        if (alive.lock())
            init();
    });
    rebuild();
}

CodingView::~CodingView()
{
    *m_alive = false;
    m_scheduler.cancel(m_fetchTimer);
    if (m_coding.codingPage() == this)
        m_coding.setCodingPage(nullptr);
    // The web view is handed back; the block editor ends it once the page's
    // last answers (the workspace asked for on leaving) are in. A coding page
    // opened before this one went (a left page is deleted a turn later) may
    // have taken the view already: the editor is that page's then, and stays.
    const bool holdsEditor = !m_blockView || isAncestorOf(m_blockView);
    if (m_blockView && holdsEditor) {
        m_blockView->hide();
        m_blockView->setParent(nullptr);
        // Only a page that has left its window: one still inside is going
        // with the whole window.
        if (!parentWidget())
            endTextureComposition(m_blockWindow);
    }
    if (m_blocks && holdsEditor)
        m_blocks->release();
}

void CodingView::init()
{
    m_blocks = &BlockEditor::ensure();
    connect(m_blocks, &BlockEditor::loadFinished, this, [this] { layoutContent(); });
    m_blockView = m_blocks->view();
    if (m_blockView) {
        m_blockView->setParent(m_content);
        m_blockView->hide();
        m_blockWindow = window();
    }
    m_blocks->loadPage(languageCode());
    if (m_fetchTimer == Scheduler::kNoTimer)
        startCodeFetch();
    if (m_coding.isKeepingWorkspace() || (m_coding.keptWorkspace && !m_coding.keptWorkspace->isEmpty())) {
        std::weak_ptr<bool> alive = m_alive;
        m_scheduler.after(kReloadDelayMs, [this, alive] {
            if (alive.lock())
                reloadKeptWorkspace();
        });
    }
    rebuild();
}

void CodingView::reloadKeptWorkspace()
{
    if (!isShown())
        return;
    // The blocks of the visit before may still be on their way (a slow
    // editor): loaded before they have come, the older workspace would show.
    if (m_coding.isKeepingWorkspace()) {
        connect(&m_coding, &CodingController::workspaceSettled, this, [this] { reloadKeptWorkspace(); },
                Qt::SingleShotConnection);
        return;
    }
    if (!m_coding.keptWorkspace || m_coding.keptWorkspace->isEmpty())
        return;
    if (const auto argument = workspaceArgument(*m_coding.keptWorkspace))
        m_blocks->evaluate(BlockEditor::readJsonFromHostScript(*argument));
}

void CodingView::startCodeFetch()
{
    m_blocks->evaluate(BlockEditor::sendTempUnitScript(Helpers::getUnitTemperatureBySettings()));
    m_ticks = 0;
    m_fetchTimer = m_scheduler.every(kFetchPeriodMs, [this] { fetchTick(); });
}

void CodingView::fetchTick()
{
    if (++m_ticks <= kIdleTicks || m_mode == CodeModes::PYTHON || !m_blocks)
        return;
    std::weak_ptr<bool> alive = m_alive;
    m_blocks->evaluate(BlockEditor::getCodeScript(), [this, alive](const QVariant &result) {
        // A failed evaluation skips this tick; the later answer wins.
        if (!alive.lock() || result.typeId() != QMetaType::QString)
            return;
        takeBlocksCode(result.toString());
    });
}

void CodingView::takeBlocksCode(const QString &code)
{
    // The Python layout shows the user's program, not the blocks'.
    if (m_mode == CodeModes::PYTHON)
        return;
    // A page still starting gives no program; once it has given one, a
    // program unlike the last the blocks gave is a change of the blocks.
    m_pageGaveCode = m_pageGaveCode || !code.isEmpty();
    if (m_pageGaveCode && code != m_coding.blocksCode) {
        m_coding.blocksCode = code;
        m_coding.blocksChanged();
    }
    if (code != m_editor->text()) {
        m_editor->setProgram(code);
        m_rebuild.request();
    }
}

QCoro::Task<std::optional<QString>> CodingView::programNow()
{
    if (m_mode == CodeModes::PYTHON || !m_blocks)
        co_return program();
    std::weak_ptr<bool> alive = m_alive;
    // Named: the awaiter must not be a temporary inside the co_await.
    ScriptResult script(*m_blocks, BlockEditor::takeCodeScript(), kPressAnswerLimitMs);
    const QVariant result = co_await script;
    // The page went meanwhile: nothing is taken from it any more.
    if (!alive.lock() || !isShown())
        co_return std::nullopt;
    if (script.timedOut()) {
        qDebug() << "The block editor did not give the program in time";
        co_return std::nullopt;
    }
    if (result.typeId() != QMetaType::QString) {
        qDebug() << "The block editor gave no program";
        co_return std::nullopt;
    }
    const QString code = result.toString();
    takeBlocksCode(code);
    co_return code;
}

bool CodingView::willPop()
{
    // Escape closes the editor's find bar before it leaves the page.
    if (m_editor->closeFindBar())
        return false;
    // The page ends when this page goes, so its blocks are kept in every
    // layout (the blocks the user left behind the Python editor too). The
    // editor's answer may come late, after this page has gone: the editor
    // waits for it, and the next visit waits before it loads the workspace.
    if (m_blocks) {
        m_coding.beginKeepingWorkspace();
        // Blocks that were never shown (no page came) are no loss to report.
        const bool shown = m_coding.isPageRequested();
        m_blocks->evaluateLasting(BlockEditor::sendJsonToHostScript(), [shown](const QVariant &result) {
            auto *coding = Registry::find<CodingController>();
            if (!coding)
                return;
            if (result.typeId() != QMetaType::QString) {
                qDebug() << "Failed to save blockly data on exit: " << "the block editor gave no workspace";
                coding->endKeepingWorkspace(std::nullopt, shown);
                return;
            }
            // "null": a page still starting, with no workspace of its own yet.
            if (result.toString() == QLatin1String("null")) {
                qDebug() << "Failed to save blockly data on exit: " << "the page had not started";
                coding->endKeepingWorkspace(std::nullopt, false);
                return;
            }
            coding->endKeepingWorkspace(result.toString(), false);
        });
    }
    return true;
}

void CodingView::goBack()
{
    CodingViewHeader::cancelUpload();
    m_editor->closeFindBar();
    if (auto *router = Registry::find<Router>())
        router->maybePop();
    else
        willPop();
}

void CodingView::onBlocklyBtn()
{
    // The user's own program stays; only a program the blocks gave, not
    // typed into since, starts again from the blocks. One the blocks
    // replaced when they changed after it was typed is one undo away, and
    // the page says so.
    if (m_coding.replacedPythonSource) {
        const QString blocksProgram = m_editor->text();
        m_editor->setProgram(*std::exchange(m_coding.replacedPythonSource, std::nullopt));
        m_editor->replaceProgram(blocksProgram);
        m_coding.pythonSource = blocksProgram;
        m_coding.pythonSourceIsOwn = false;
        m_coding.showMsg(QStringLiteral("Python_follows_the_blocks"));
    } else if (m_coding.pythonSourceIsOwn && m_coding.pythonSource) {
        m_editor->setProgram(*m_coding.pythonSource);
    } else {
        m_coding.pythonSource = m_editor->text();
        m_coding.pythonSourceIsOwn = false;
    }
    setMode(CodeModes::PYTHON);
}

void CodingView::onCodeBtn() { setMode(CodeModes::BOTH); }

void CodingView::onBothBtn() { setMode(CodeModes::BLOCKLY); }

void CodingView::setMode(CodeModes mode)
{
    m_mode = mode;
    m_coding.codeMode = mode;
    rebuild();
}

void CodingView::switchLayout()
{
    switch (m_mode) {
    case CodeModes::BLOCKLY:
        enterPython();
        break;
    case CodeModes::PYTHON:
        onCodeBtn();
        break;
    case CodeModes::BOTH:
        onBothBtn();
        break;
    }
}

QCoro::Task<> CodingView::enterPython()
{
    // A second press while the blocks are asked acts once.
    if (m_enteringPython)
        co_return;
    m_enteringPython = true;
    m_header->setLayoutSwitchBusy(true);
    std::weak_ptr<bool> alive = m_alive;
    // The Python layout starts from the blocks as they are at the press; a
    // page that cannot say (within the time limit) leaves the program it
    // last gave, and the page says so.
    auto asked = programNow();
    const std::optional<QString> program = co_await asked;
    if (!alive.lock())
        co_return;
    m_enteringPython = false;
    m_header->setLayoutSwitchBusy(false);
    if (m_mode != CodeModes::BLOCKLY || !isShown())
        co_return;
    // A typed program replaced is said first (one undo brings it back).
    const bool replacedSaid = m_coding.replacedPythonSource.has_value();
    onBlocklyBtn();
    if (!program && !replacedSaid)
        m_coding.showMsg(QStringLiteral("Python_shows_the_blocks_last_read"));
}

QString CodingView::program() const
{
    if (m_mode == CodeModes::PYTHON && m_coding.pythonSource)
        return *m_coding.pythonSource;
    return m_editor->text();
}

void CodingView::openFilesMenu()
{
    if (!m_coding.handleCodingViewInWin())
        return;
    if (!isShown())
        return;
    m_menu->open(m_header->filesButton(),
                 m_mode == CodeModes::PYTHON ? CodingFiles::Form::Python : CodingFiles::Form::Blocks);
}

QCoro::Task<std::optional<QString>> CodingView::workspace()
{
    if (!m_blocks)
        co_return std::nullopt;
    // Named: the awaiter must not be a temporary inside the co_await (the
    // compiler releases such a temporary's members twice).
    ScriptResult script(*m_blocks, BlockEditor::sendJsonToHostScript());
    const QVariant result = co_await script;
    if (result.typeId() != QMetaType::QString)
        co_return std::nullopt;
    co_return result.toString();
}

void CodingView::loadWorkspace(const QString &json)
{
    if (m_blocks)
        m_blocks->evaluate(BlockEditor::readJsonFromHostScript(json));
}

bool CodingView::isShown() const
{
    auto *router = Registry::find<Router>();
    if (router)
        return router->top() == this;
    return isVisible();
}

std::optional<CodingPage::Capture> CodingView::grabContentArea()
{
    if (!m_content->isVisible() || m_content->size().isEmpty())
        return std::nullopt;
    QPixmap pixmap = m_content->grab();
    if (pixmap.isNull())
        return std::nullopt;
    if (m_blocks && m_blockView && m_blockView->isVisible()) {
        const QImage page = m_blocks->viewPicture();
        if (!page.isNull()) {
            QPainter painter(&pixmap);
            painter.drawImage(m_blockView->geometry().topLeft(), page);
        }
    }
    const double ratio = pixmap.devicePixelRatio();
    const QPoint topLeft = m_content->mapToGlobal(QPoint(0, 0));
    Capture capture;
    capture.image = pixmap.toImage();
    capture.rect = QRectF(topLeft.x() * ratio, topLeft.y() * ratio, m_content->width() * ratio,
                          m_content->height() * ratio);
    return capture;
}

bool CodingView::pictureShown() const
{
    return m_coding.isMenuOpened() && !m_coding.overlayImage.isNull() && m_coding.overlayLeft &&
           m_coding.overlayTop && m_coding.overlayWidth && m_coding.overlayHeight;
}

void CodingView::resizeEvent(QResizeEvent *event)
{
    Page::resizeEvent(event);
    layoutContent();
}

void CodingView::rebuild()
{
    m_header->refresh(m_mode);
    m_editor->setReadOnly(m_mode != CodeModes::PYTHON);
    // The program's line that the shell's error report names, in the gutter.
    int errorLine = 0;
    if (m_mode == CodeModes::PYTHON && m_coding.terminalStatus().contains(QLatin1String("Traceback"))) {
        static const QRegularExpression named(QStringLiteral(R"(line (\d+))"));
        const auto match = named.match(m_coding.terminalStatus());
        if (match.hasMatch())
            errorLine = match.captured(1).toInt();
    }
    m_editor->markErrorLine(errorLine);
    if (pictureShown())
        m_overlay->setImage(m_coding.overlayImage);
    layoutContent();
}

void CodingView::layoutContent()
{
    const QWidget *screen = window() ? window() : this;
    const int screenWidth = screen->width();
    const int columnWidth = std::max(0, width() - kSideMargin);
    const int left = (width() - columnWidth) / 2;
    m_header->setGeometry(left, 0, columnWidth, CodingHeaderBar::kHeight);
    int contentHeight = std::max(0, height() - CodingHeaderBar::kHeight - kBottomGap);
    if (m_mode == CodeModes::PYTHON)
        contentHeight = std::max(0, std::min(contentHeight, screen->height() - 140));
    m_content->setGeometry(left, CodingHeaderBar::kHeight, columnWidth, contentHeight);
    m_messages->place();
    const QRect area(0, 0, columnWidth, contentHeight);

    const bool picture = pictureShown();
    // Sized before it shows: only a later change of size is a resize.
    m_overlay->setGeometry(area);
    m_overlay->setVisible(picture);
    const bool requested = m_coding.isPageRequested();
    const bool blocksMode = m_mode != CodeModes::PYTHON;
    // Under a menu the page's picture stands in for the web view.
    const bool showBlocks = blocksMode && requested && !picture && m_blockView;
    // The page stays blank for a second or two after it is requested: the
    // loader shows over it until it has loaded.
    const bool loading = m_blocks && m_blocks->isLoading();
    m_loader->setVisible(blocksMode && (!requested || loading) && !picture);
    if (m_loader->isVisible()) {
        m_loader->raise();
        const QSize hint = m_loader->sizeHint();
        m_loader->setGeometry(QRect(QPoint((area.width() - hint.width()) / 2, (area.height() - hint.height()) / 2),
                                    hint));
    }
    if (m_blockView)
        m_blockView->setVisible(showBlocks);

    switch (m_mode) {
    case CodeModes::PYTHON:
        m_editor->setVisible(true);
        m_editor->setGeometry(area);
        break;
    case CodeModes::BLOCKLY:
        m_editor->setVisible(false);
        if (showBlocks)
            m_blockView->setGeometry(area);
        break;
    case CodeModes::BOTH: {
        // Left to right in every language; in right-to-left languages the
        // editor comes first.
        const int pageWidth = columnWidth * 2 / 3;
        const int editorWidth = columnWidth - pageWidth;
        const bool editorFirst = rightToLeft();
        const QRect pageRect(editorFirst ? editorWidth : 0, 0, pageWidth, contentHeight);
        const QRect editorRect(editorFirst ? 0 : pageWidth, 0, editorWidth, contentHeight);
        m_editor->setVisible(!picture && requested);
        m_editor->setGeometry(editorRect);
        if (showBlocks)
            m_blockView->setGeometry(pageRect);
        break;
    }
    }
    if (picture)
        m_overlay->raise();
    Q_UNUSED(screenWidth);
}

void installCodingRoutes(Router &router)
{
    router.setRoute(QStringLiteral("/CodingView"), [] { return new CodingView; });
}

} // namespace brenlow
