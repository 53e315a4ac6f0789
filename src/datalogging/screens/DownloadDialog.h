#pragma once

#include "shell/widgets/CoalescedCall.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QStackedWidget;
class QTableWidget;

namespace brenlow {

class ActivitySpinner;

// The dialog over the whole data-logging page that lists the experiments
// stored in the device, downloads one and deletes the last one or all. It
// exists while DataLoggingController::showDownloadModal is set: creating it
// asks the device for its list (unless the held list is complete); the device
// actions are DownloadModal's.
class DownloadDialog : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 830;
    static constexpr int kMaxHeight = 630;
    static constexpr int kClearLastWidth = 245;
    static constexpr int kClearLastWidthGreek = 264;
    static inline const QColor kSelectedText{QStringLiteral("#569FA8")};
    static inline const QColor kSelectedLine{QStringLiteral("#0a6d4e")};

    explicit DownloadDialog(QWidget *parent = nullptr);
    ~DownloadDialog() override;

    // The panel's size in a page of that size.
    static QSize panelSize(QSize page);
    // Waiting: the list is incomplete or a clear-last waits for the device.
    static bool isWaiting();

    QWidget *panel() const { return m_panel; }
    QTableWidget *grid() const { return m_grid; }
    ActivitySpinner *spinner() const { return m_spinner; }
    bool isShowingSpinner() const;
    // The list could not be read: its message and the button that asks again.
    bool isShowingListFailure() const;
    QLabel *listFailureText() const { return m_listFailure; }
    QPushButton *askAgainButton() const { return m_askAgain; }
    QPushButton *downloadButton() const { return m_download; }
    QPushButton *clearLastButton() const { return m_clearLast; }
    QPushButton *clearAllButton() const { return m_clearAll; }
    QWidget *closeButton() const { return m_close; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    // Download pressed: the selected row's experiment, unless refused.
    static void download();
    // Return on a row of the list: that row selected, then Download.
    void downloadRow(int row);
    void rebuild();
    void fillGrid();
    void fitRows();
    void styleButtons();

    CoalescedCall m_rebuild{this, [this] { rebuild(); }};
    QWidget *m_panel = nullptr;
    QWidget *m_close = nullptr;
    QStackedWidget *m_body = nullptr;
    ActivitySpinner *m_spinner = nullptr;
    QTableWidget *m_grid = nullptr;
    QLabel *m_listFailure = nullptr;
    QPushButton *m_askAgain = nullptr;
    QPushButton *m_download = nullptr;
    QPushButton *m_clearLast = nullptr;
    QPushButton *m_clearAll = nullptr;
    bool m_gridInView = false;
};

} // namespace brenlow
