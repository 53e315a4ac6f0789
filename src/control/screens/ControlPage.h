#pragma once

#include "shell/Page.h"
#include "shell/widgets/CoalescedCall.h"

#include <QList>
#include <QPointer>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace brenlow {

class ControlController;
class ControlFilesMenu;
class HeaderUsbBluetooth;
class IconButtonWidget;
class IfWidget;
class ThenWidget;

// The Control screen ("/Control"): the if rows on the start side and the then
// rows on the end side, Play and Stop, and the Files menu. It reads the rule
// from ControlController and the device state, and rebuilds once after any
// burst of changes to the rows, the device, the Python flag or the units.
class ControlPage : public Page {
    Q_OBJECT
public:
    explicit ControlPage(QWidget *parent = nullptr);
    ~ControlPage() override;

    // The page's width for a window width: 90 % above 1480, else 98 %.
    static double pageWidth(double windowWidth);

    // Home: closes an open notice first, else leaves the screen.
    void goBack();
    void openFilesMenu();
    void play();
    void stop();
    void addIf();
    void addThen();

    IconButtonWidget *homeButton() const { return m_home; }
    IconButtonWidget *filesButton() const { return m_files; }
    IconButtonWidget *playButton() const { return m_play; }
    IconButtonWidget *stopButton() const { return m_stop; }
    IconButtonWidget *ifAddButton() const { return m_ifAdd; }
    IconButtonWidget *thenAddButton() const { return m_thenAdd; }
    HeaderUsbBluetooth *header() const { return m_header; }
    ControlFilesMenu *filesMenu() const { return m_menu; }
    QWidget *ifPanel() const { return m_ifPanel; }
    QWidget *thenPanel() const { return m_thenPanel; }
    QWidget *headerRow() const { return m_headerRow; }
    QWidget *content() const { return m_content; }
    const QList<IfWidget *> &ifWidgets() const { return m_ifWidgets; }
    const QList<ThenWidget *> &thenWidgets() const { return m_thenWidgets; }

    // Done once per run, on the first page made (the controller keeps the flag).
    static void firstVisit(ControlController &control);

    // Closes the rows' popups and the Files menu (the page is left or covered).
    void closePopups();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuild();
    void layoutPage();
    QWidget *makePanel(const QString &name, const QString &fill, const QString &titleKey, QVBoxLayout **rows,
                       IconButtonWidget **add, void (ControlPage::*onAdd)());

    ControlController &m_control;
    QPointer<ControlController> m_controlAlive;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_content = nullptr;
    QWidget *m_headerRow = nullptr;
    QWidget *m_ruleArea = nullptr;
    QWidget *m_ifPanel = nullptr;
    QWidget *m_thenPanel = nullptr;
    QVBoxLayout *m_ifRows = nullptr;
    QVBoxLayout *m_thenRows = nullptr;
    IconButtonWidget *m_home = nullptr;
    IconButtonWidget *m_files = nullptr;
    IconButtonWidget *m_play = nullptr;
    IconButtonWidget *m_stop = nullptr;
    IconButtonWidget *m_ifAdd = nullptr;
    IconButtonWidget *m_thenAdd = nullptr;
    HeaderUsbBluetooth *m_header = nullptr;
    ControlFilesMenu *m_menu = nullptr;
    QList<IfWidget *> m_ifWidgets;
    QList<ThenWidget *> m_thenWidgets;
    CoalescedCall m_rebuild{this, [this] { rebuild(); }};
};

// Installs "/Control" on the router.
void installControlRoutes(class Router &router);

} // namespace brenlow
