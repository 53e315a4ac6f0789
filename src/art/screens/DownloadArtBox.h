#pragma once

#include "shell/widgets/CoalescedCall.h"

#include <QList>
#include <QWidget>

class QAbstractButton;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;

namespace brenlow {

class ActivitySpinner;
class ArtController;
class DownloadArtBoxState;

// The body of the dialog of the device's animations: the tool row (Clear all;
// while the thumbnails are read, Stop, a spinner and "k + 1 from n"), the main
// area (a spinner while an animation is removed, empty while reading, else the
// thumbnails three to a row with a trailing empty cell) and the bottom bar
// (Download with its percentage, Delete). Its state is made anew with it.
class DownloadArtBox : public QWidget {
    Q_OBJECT
public:
    static constexpr int kGridGap = 25;
    static constexpr int kMinCell = 50;

    explicit DownloadArtBox(ArtController &art, QWidget *parent = nullptr);
    ~DownloadArtBox() override;

    DownloadArtBoxState &state() const { return *m_state; }
    QPushButton *clearAllButton() const { return m_clearAll; }
    QPushButton *stopButton() const { return m_stop; }
    QLabel *progressLabel() const { return m_progress; }
    ActivitySpinner *readingSpinner() const { return m_readingSpinner; }
    ActivitySpinner *removingSpinner() const { return m_removingSpinner; }
    QPushButton *downloadButton() const { return m_download; }
    QPushButton *deleteButton() const { return m_delete; }
    // The thumbnail cells shown now; the trailing empty cell is not among them.
    const QList<QWidget *> &cells() const { return m_cells; }
    QWidget *trailingCell() const { return m_trailing; }
    // "grid", "reading" or "removing".
    QString mainArea() const;

    void refresh();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A key pressed on the grid: an arrow moves the choice, Return downloads.
    // False for any other key.
    bool chooseByKey(int key);
    void rebuildGrid();
    void placeGrid();

    ArtController &m_art;
    DownloadArtBoxState *m_state;
    QPushButton *m_clearAll = nullptr;
    QPushButton *m_stop = nullptr;
    ActivitySpinner *m_readingSpinner = nullptr;
    QLabel *m_progress = nullptr;
    QStackedWidget *m_main = nullptr;
    ActivitySpinner *m_removingSpinner = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_grid = nullptr;
    QList<QWidget *> m_cells;
    QWidget *m_trailing = nullptr;
    QPushButton *m_download = nullptr;
    QPushButton *m_delete = nullptr;
    CoalescedCall m_refresh{this, [this] { refresh(); }};
};

} // namespace brenlow
