#pragma once

#include "CodingHeaderBar.h"

#include "coding/CodingPage.h"
#include "core/Scheduler.h"
#include "shell/Page.h"
#include "shell/widgets/CoalescedCall.h"

#include <QPointer>

class QLabel;

namespace brenlow {

class BlockEditor;
class CodingController;
class CodingFilesMenu;
class Loader;
class MessageBar;
class PythonEditor;

// The picture of the content area shown in its place while a menu is open.
class OverlayPicture : public QWidget {
    Q_OBJECT
public:
    explicit OverlayPicture(QWidget *parent = nullptr);
    void setImage(const QImage &image);
    const QImage &image() const { return m_image; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QImage m_image;
    bool m_laidOut = false;
};

// The coding page ("/CodingView"): the header and, below it, the block
// editor, the Python editor or both side by side (CodeModes). The block
// editor's web view lives for the whole run and is lent to each visit; each
// visit keeps its own editor, code fetch and layout, and starts in BLOCKLY.
class CodingView : public Page, public CodingPage {
    Q_OBJECT
public:
    // The code fetch: every 500 ms, the first four ticks idle.
    static constexpr int kFetchPeriodMs = 500;
    static constexpr int kIdleTicks = 4;
    static constexpr int kReloadDelayMs = 250;
    static constexpr int kSideMargin = 60;
    // The notices' bar: at most this wide, over the page's foot.
    static constexpr double kMessageWidth = 350;
    static constexpr int kBottomGap = 30;

    explicit CodingView(QWidget *parent = nullptr);
    ~CodingView() override;

    // Back navigation keeps the block workspace (outside PYTHON).
    bool willPop() override;
    void goBack();

    CodeModes mode() const { return m_mode; }
    // The layout switch's actions.
    void onBlocklyBtn();
    void onCodeBtn();
    void onBothBtn();
    void switchLayout();
    void setMode(CodeModes mode);
    // The Files button: the picture first, then the menu.
    void openFilesMenu();
    // The program the shown layout holds (the Python layout's own, or the
    // blocks' as last fetched): whether Upload has anything to send.
    QString program() const;
    // The program the shown layout holds at a press (Upload, Play, the
    // switch to Python): the Python layout's own, or the blocks' as they are
    // now, asked anew from the page (a field's editor left open there closes,
    // its value kept) and shown in the layout's editor. None when the page
    // gave none, went, or did not answer within kPressAnswerLimitMs (a later
    // answer is dropped: no press acts long after it was made).
    QCoro::Task<std::optional<QString>> programNow();
    static constexpr int kPressAnswerLimitMs = 10000;

    // CodingPage.
    QCoro::Task<std::optional<QString>> workspace() override;
    void loadWorkspace(const QString &json) override;
    bool isShown() const override;
    std::optional<Capture> grabContentArea() override;

    CodingHeaderBar *header() const { return m_header; }
    MessageBar *messageBar() const { return m_messages; }
    PythonEditor *editor() const { return m_editor; }
    QWidget *contentArea() const { return m_content; }
    OverlayPicture *overlay() const { return m_overlay; }
    Loader *loader() const { return m_loader; }
    CodingFilesMenu *filesMenu() const { return m_menu; }
    // The block editor's widget while it is in this page (null before).
    QWidget *blockView() const { return m_blockView; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void init();
    void startCodeFetch();
    // Loads keptWorkspace once no answer for it is awaited any more.
    void reloadKeptWorkspace();
    void fetchTick();
    // A program the blocks gave (the fetch, or a press that asked anew).
    void takeBlocksCode(const QString &code);
    // The switch from BLOCKLY: the blocks asked anew, then onBlocklyBtn.
    QCoro::Task<> enterPython();
    void rebuild();
    void layoutContent();
    bool pictureShown() const;

    CodingController &m_coding;
    Scheduler &m_scheduler;
    CodeModes m_mode = CodeModes::BLOCKLY;
    CodingHeaderBar *m_header = nullptr;
    QWidget *m_content = nullptr;
    PythonEditor *m_editor = nullptr;
    OverlayPicture *m_overlay = nullptr;
    Loader *m_loader = nullptr;
    CodingFilesMenu *m_menu = nullptr;
    MessageBar *m_messages = nullptr;
    BlockEditor *m_blocks = nullptr;
    QPointer<QWidget> m_blockView;
    // The window the web view was shown in (the page is already out of it
    // when it is destroyed).
    QPointer<QWidget> m_blockWindow;
    Scheduler::TimerId m_fetchTimer = Scheduler::kNoTimer;
    int m_ticks = 0;
    // This visit's page has given a program (before it, an empty answer is
    // a page still starting, not blocks removed).
    bool m_pageGaveCode = false;
    // The switch to the Python layout waits for the blocks' program.
    bool m_enteringPython = false;
    // The page is on the router as the current route.
    bool m_onRoute = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    CoalescedCall m_rebuild{this, [this] { rebuild(); }};
};

// Installs "/CodingView" on the router.
void installCodingRoutes(class Router &router);

} // namespace brenlow
