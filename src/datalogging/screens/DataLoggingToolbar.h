#pragma once

#include "shell/widgets/CoalescedCall.h"
#include "shell/widgets/CustomPointedPopup2.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <map>

class QHBoxLayout;

namespace brenlow {


// The row of buttons at the top of the data-logging page: home, the Files
// menu, the view button with its display popup, clear, and the tools of the
// shown chart. Page-level actions go to the page's router as action texts;
// tools call DataLoggingController. Rebuilt (once a turn) when what it shows
// changes; a change that leaves every button as it was (a live sample) costs
// only the comparison.
class DataLoggingToolbar : public QWidget {
    Q_OBJECT
public:
    using OnAction = std::function<void(const QString &action)>;
    // The tools whose actions another part of the mode supplies.
    enum class Tool { Crop, Regression, Statistics };
    // tool(anchor): the button pressed, for a popup anchored on it.
    using ToolAction = std::function<void(QWidget *anchor)>;

    static constexpr int kHeight = 50;
    static constexpr int kButtonSize = 50;
    static inline const QColor kRing{QStringLiteral("#569FA8")};

    explicit DataLoggingToolbar(OnAction onAction, QWidget *parent = nullptr);
    ~DataLoggingToolbar() override;

    static void setToolAction(Tool tool, ToolAction action);

    // Markers and notes need an idle device and samples.
    static bool toolTest();
    // Busy: not idle, or idle with the Python shell in use.
    static bool busyTest();
    // A download from the device is refused while it is busy: true, with the
    // stop-first question shown, when busy.
    static bool refusesDownload();

    // The buttons now shown, by object name ("ToolbarHome", "ToolbarFiles"...).
    QWidget *button(const QString &objectName) const;
    QStringList buttonNames() const;
    CustomPointedPopup2 *filesMenu() const { return m_filesMenu; }
    CustomPointedPopup2 *displayPopup() const { return m_displayPopup; }
    // Files menu items by object name ("FilesShareSave"...) while the menu is shown.
    QWidget *menuItem(const QString &objectName) const;

    void openFilesMenu();
    void openDisplayPopup();

public slots:
    // Rebuilds every button now, whatever changed.
    void rebuild();

private:
    // Everything the buttons show, to tell whether a rebuild changes anything.
    QString shownState() const;
    // Rebuilds when the shown state differs from the last build's.
    void refresh();

    QWidget *filesMenuContent();
    QWidget *displayPopupContent();
    void download();

    OnAction m_onAction;
    CoalescedCall m_rebuild{this, [this] { refresh(); }};
    QString m_builtState;
    QHBoxLayout *m_row = nullptr;
    QPointer<QWidget> m_filesButton;
    QPointer<QWidget> m_viewButton;
    QPointer<CustomPointedPopup2> m_filesMenu;
    QPointer<CustomPointedPopup2> m_displayPopup;
    QPointer<QWidget> m_filesMenuContent;
};

} // namespace brenlow
