#pragma once

#include "ComposerGeometry.h"

#include "shell/Page.h"
#include "shell/widgets/CoalescedCall.h"

#include <QPointer>

class QHBoxLayout;
#include <QLabel>

namespace brenlow {

class ComposerController;
class ComposerFilesMenu;
class ComposerFooter;
class ComposerGrid;
class HeaderUsbBluetooth;
class IconButtonWidget;
class MessageBar;

// The melody composer's page ("/ComposerView"): the page actions and the
// connection header, the note grid and its footer. It keeps no melody state of
// its own; everything is read from and written to ComposerController.
class ComposerView : public Page {
    Q_OBJECT
public:
    explicit ComposerView(QWidget *parent = nullptr);
    ~ComposerView() override;

    // Home and Escape: stop the playback when it runs, then leave.
    bool willPop() override;
    void goBack();
    // The Upload and Download buttons' presses.
    void upload();
    void download();
    // The Menu and Clear buttons' presses (nothing while playing).
    void openFilesMenu();
    void clear();

    ComposerGrid *grid() const { return m_grid; }
    ComposerFooter *footer() const { return m_footer; }
    ComposerFilesMenu *filesMenu() const { return m_menu; }
    MessageBar *messageBar() const { return m_messages; }
    static constexpr double kMessageWidth = 350;
    HeaderUsbBluetooth *header() const { return m_header; }
    IconButtonWidget *homeButton() const { return m_home; }
    IconButtonWidget *menuButton() const { return m_menuButton; }
    IconButtonWidget *clearButton() const { return m_clear; }
    IconButtonWidget *uploadButton() const { return m_upload; }
    IconButtonWidget *downloadButton() const { return m_download; }
    QLabel *uploadCircle() const { return m_uploadCircle; }
    QLabel *downloadCircle() const { return m_downloadCircle; }

    // The grid's measures for a grid area and a window width.
    static ComposerGeometry geometryFor(QSizeF area, double screenWidth);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    void layoutGrid();
    // A busy device gets the stop-first notice; true when the action may run.
    static bool deviceReady();

    ComposerController &m_composer;
    // A popped page waits for its deferred deletion; a rebuild asked for before
    // then must not reach a composer that has gone meanwhile (end of a run).
    QPointer<ComposerController> m_composerAlive;
    QWidget *m_headerRow = nullptr;
    QHBoxLayout *m_actions = nullptr;
    HeaderUsbBluetooth *m_header = nullptr;
    IconButtonWidget *m_home = nullptr;
    IconButtonWidget *m_menuButton = nullptr;
    IconButtonWidget *m_clear = nullptr;
    IconButtonWidget *m_upload = nullptr;
    IconButtonWidget *m_download = nullptr;
    QLabel *m_uploadCircle = nullptr;
    QLabel *m_downloadCircle = nullptr;
    QWidget *m_gridArea = nullptr;
    ComposerGrid *m_grid = nullptr;
    ComposerFooter *m_footer = nullptr;
    ComposerFilesMenu *m_menu = nullptr;
    MessageBar *m_messages = nullptr;
    CoalescedCall m_rebuild{this, [this] { rebuild(); }};
};

// Installs "/ComposerView" on the router.
void installComposerRoutes(class Router &router);

} // namespace brenlow
