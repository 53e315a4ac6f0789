/*
 * Shows the stored animations as a grid and lets the user choose, download, delete or clear them,
 * or stop the reading of their thumbnails. Buttons, presses and keys act on DownloadArtBoxState
 * and leave the redrawing to refresh(). Changes in that state, in ArtController or in the data
 * logging's download flag ask for refresh() through m_refresh; it sets buttons, page and texts,
 * then goes on to rebuildGrid() and placeGrid(). The constructor has to build the widgets before
 * its own first refresh(), which uses them unchecked.
 */
#include "DownloadArtBox.h"

#include "ArtRunCanvas.h"

#include "art/ArtController.h"
#include "art/DownloadArtBoxState.h"
#include "core/Registry.h"
#include "datalogging/model/DataLoggingController.h"
#include "settings/Translations.h"
#include "shell/widgets/ActivitySpinner.h"
#include "shell/widgets/FocusRing.h"
#include "shell/widgets/Glyph.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cmath>

namespace brenlow {

namespace {

// One stored animation: its first frame on a rounded ground, the chosen one in
// "#E7A900"; one whose first frame could not be read says so in its place. A
// press selects it.
class ThumbnailCell : public QWidget {
public:
    ThumbnailCell(ArtController &art, int index, DownloadArtBoxState &state, QWidget *parent)
        : QWidget(parent), m_art(art), m_index(index), m_state(state)
    {
        setObjectName(QStringLiteral("DownloadArtCell%1").arg(index));
        setCursor(Qt::PointingHandCursor);
        ArtCanvasRunMode mode;
        mode.itemIndex = index;
        mode.isDownload = true;
        m_grid = new ArtRunCanvas(art, mode, this);
        m_unread = new QLabel(translate(QStringLiteral("Thumbnail_could_not_be_read")), this);
        m_unread->setObjectName(QStringLiteral("DownloadArtCellUnread"));
        m_unread->setAlignment(Qt::AlignCenter);
        m_unread->setWordWrap(true);
        // The label lies over the cell, so without this a press on its text would go to the label
        // first and not straight to the cell's mousePressEvent().
        m_unread->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_unread->setStyleSheet(QStringLiteral("color: #5c4a38; font-size: 15px; font-weight: 600;"));
        sync();
    }
    bool isSelected() const { return m_state.selectedIndex() == m_index; }
    // Follows whether its thumbnail could be read.
    void sync()
    {
        // The canvas and the label share one place, and exactly one of them is shown.
        const bool unread = m_art.isDownloadFrameUnread(m_index);
        m_grid->setVisible(!unread);
        m_unread->setVisible(unread);
        // Indices count from 0 and spoken names from 1: index 0 reads "Animation 1", with the
        // label's text after a colon when the frame is unread.
        QString name = translate(QStringLiteral("Animation")) + QLatin1Char(' ') + QString::number(m_index + 1);
        if (unread)
            name += QStringLiteral(": ") + m_unread->text();
        setAccessibleName(name);
        // isSelected() is read only while painting, so this repaint is what brings a changed
        // choice to the ground colour.
        update();
    }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        // Both children stand 8 in from each edge, which leaves a border of the ground where the
        // chosen colour shows.
        m_grid->setGeometry(rect().adjusted(8, 8, -8, -8));
        m_unread->setGeometry(rect().adjusted(8, 8, -8, -8));
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 10, 10);
        p.fillPath(path, QColor(isSelected() ? QStringLiteral("#E7A900") : QStringLiteral("#f4dec7")));
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        event->accept();
        m_state.selectThumbnail(m_index);
    }

private:
    ArtController &m_art;
    int m_index;
    DownloadArtBoxState &m_state;
    ArtRunCanvas *m_grid;
    QLabel *m_unread;
};

// The extra text is put inside a rule that is still open, and the template supplies the last
// closing brace. A caller adding a :disabled rule therefore closes the first rule itself and
// leaves its own second one open. Other placeholders have to be filled in before the call, as
// refresh() does with the border colour.
QString roundButtonStyle(const QString &extra)
{
    return QStringLiteral("QPushButton { font-size: 18px; font-weight: 600; border-radius: 40px; %1 }").arg(extra);
}

} // namespace

DownloadArtBox::DownloadArtBox(ArtController &art, QWidget *parent)
    : QWidget(parent), m_art(art), m_state(new DownloadArtBoxState(this))
{
    setObjectName(QStringLiteral("DownloadArtBox"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto *separator = new QFrame(this);
    separator->setFixedHeight(1);
    separator->setStyleSheet(QStringLiteral("background: #f4dec7;"));
    column->addWidget(separator);

    // Tool row.
    auto *tools = new QHBoxLayout;
    tools->setContentsMargins(20, 0, 20, 0);
    tools->setSpacing(12);
    m_clearAll = new FocusRingButton(translate(QStringLiteral("Clear_all")), 25, this);
    m_clearAll->setObjectName(QStringLiteral("DownloadArtClearAll"));
    m_clearAll->setIcon(QIcon(renderSvg(QStringLiteral("assets/svg/Art/delete.svg"), QSizeF(35, 35), QColor(),
                                        devicePixelRatioF())));
    m_clearAll->setIconSize(QSize(35, 35));
    m_clearAll->setCursor(Qt::PointingHandCursor);
    m_clearAll->setFixedSize(m_state->getClearAllBtnWidthSize(), 50);
    m_clearAll->setStyleSheet(QStringLiteral(
        "QPushButton { background: white; color: black; font-size: 17px; border: 1.5px solid #E7A900;"
        " border-radius: 25px; } QPushButton:disabled { color: #9E9E9E; border-color: #f4dec7; }"));
    connect(m_clearAll, &QPushButton::clicked, this, [this] { m_state->clearAll(); });
    tools->addWidget(m_clearAll);
    // The layout already puts its own spacing of 12 between the two buttons, so 28 is added to
    // make the gap 40.
    tools->addSpacing(40 - tools->spacing());
    m_stop = new FocusRingButton(translate(QStringLiteral("Stop")), 18, this);
    m_stop->setObjectName(QStringLiteral("DownloadArtStop"));
    m_stop->setCursor(Qt::PointingHandCursor);
    m_stop->setFixedHeight(36);
    m_stop->setStyleSheet(QStringLiteral("QPushButton { background: black; color: white; font-size: 12px;"
                                         " font-weight: 700; border-radius: 18px; padding: 0 16px; }"));
    connect(m_stop, &QPushButton::clicked, this, [this] { m_state->stop(); });
    tools->addWidget(m_stop);
    m_readingSpinner = new ActivitySpinner(QColor(QStringLiteral("#E7A900")), this);
    m_readingSpinner->setObjectName(QStringLiteral("DownloadArtReadingSpinner"));
    m_readingSpinner->setFixedSize(35, 35);
    tools->addWidget(m_readingSpinner);
    m_progress = new QLabel(this);
    m_progress->setObjectName(QStringLiteral("DownloadArtProgress"));
    m_progress->setStyleSheet(QStringLiteral("color: black; font-size: 17px;"));
    tools->addWidget(m_progress);
    tools->addStretch(1);
    column->addLayout(tools);

    // Main area.
    m_main = new QStackedWidget(this);
    m_scroll = new QScrollArea(m_main);
    m_scroll->setObjectName(QStringLiteral("DownloadArtGridArea"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // placeGrid() sizes the grid by its number of rows; a resizable widget would be stretched by
    // the scroll area instead.
    m_scroll->setWidgetResizable(false);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: #F3F3F3; border-radius: 20px; }"));
    m_grid = new QWidget;
    m_grid->setObjectName(QStringLiteral("DownloadArtGrid"));
    m_grid->setStyleSheet(QStringLiteral("#DownloadArtGrid { background: #F3F3F3; }"));
    m_scroll->setWidget(m_grid);
    // The tiles follow the viewport: it gets its real width only when the grid
    // page is first shown (the dialog may open on its reading page).
    m_scroll->viewport()->installEventFilter(this);
    // The grid is one stop, ringed along its area's edge: the arrows choose
    // among the animations as they stand (three a row), Return downloads the
    // chosen one.
    m_scroll->setFocusPolicy(Qt::StrongFocus);
    m_scroll->setAccessibleName(translate(QStringLiteral("Animation")));
    m_scroll->installEventFilter(this);
    new FocusRingLayer(m_scroll, 20);
    m_main->addWidget(m_scroll);
    m_main->addWidget(new QWidget(m_main)); // empty while reading
    auto *removing = new QWidget(m_main);
    auto *removingLayout = new QVBoxLayout(removing);
    m_removingSpinner = new ActivitySpinner(QColor(QStringLiteral("#E7A900")), removing);
    m_removingSpinner->setObjectName(QStringLiteral("DownloadArtRemovingSpinner"));
    m_removingSpinner->setFixedSize(50, 50);
    removingLayout->addWidget(m_removingSpinner, 0, Qt::AlignCenter);
    m_main->addWidget(removing);
    column->addWidget(m_main, 1);

    // Bottom bar.
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("DownloadArtBottomBar"));
    bar->setMinimumHeight(64);
    bar->setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps the background and top border on the bar itself; bare declarations
    // would pass down to its buttons.
    bar->setStyleSheet(QStringLiteral("#DownloadArtBottomBar { background: #F3F3F3; border-top: 1px solid #e4e4e4; }"));
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(10, 6, 10, 6);
    barLayout->setSpacing(20);
    barLayout->addStretch(1);
    m_download = new FocusRingButton(translate(QStringLiteral("Download")), 40, bar);
    m_download->setObjectName(QStringLiteral("DownloadArtDownload"));
    m_download->setFixedSize(180, 80);
    m_download->setCursor(Qt::PointingHandCursor);
    connect(m_download, &QPushButton::clicked, this, [this] { m_state->downloadAnimation(); });
    m_delete = new FocusRingButton(translate(QStringLiteral("Delete")), 40, bar);
    m_delete->setObjectName(QStringLiteral("DownloadArtDelete"));
    m_delete->setFixedSize(180, 80);
    m_delete->setCursor(Qt::PointingHandCursor);
    connect(m_delete, &QPushButton::clicked, this, [this] { m_state->deleteAnimation(); });
    barLayout->addWidget(m_download);
    barLayout->addWidget(m_delete);
    barLayout->addStretch(1);
    column->addWidget(bar);

    connect(&art, &ArtController::changed, this, [this] { m_refresh.request(); });
    connect(m_state, &DownloadArtBoxState::changed, this, [this] { m_refresh.request(); });
    // The logging controller may be absent; then no connection is made, and refresh() draws the
    // Delete border black.
    if (auto *logging = Registry::find<DataLoggingController>())
        connect(logging, &DataLoggingController::isOnDownloadingChanged, this, [this] { m_refresh.request(); });
    // Called directly so that the box is complete when the constructor returns: this first run
    // also makes the cells and the trailing cell, which placeGrid() needs.
    refresh();
}

DownloadArtBox::~DownloadArtBox() = default;

QString DownloadArtBox::mainArea() const
{
    switch (m_main->currentIndex()) {
    case 0: return QStringLiteral("grid");
    case 1: return QStringLiteral("reading");
    default: return QStringLiteral("removing");
    }
}

void DownloadArtBox::refresh()
{
    const bool reading = m_art.isDownloadMode();
    const bool single = m_art.isOnDownloadingSingle();
    m_clearAll->setEnabled(m_state->isClearAllEnabled());
    m_stop->setVisible(reading);
    m_readingSpinner->setVisible(reading);
    m_progress->setVisible(reading);
    if (reading)
        m_progress->setText(m_state->progressText());

    // Removal goes before the other two states. The blank page serves both the reading of
    // thumbnails and the download of a single animation, so the grid cannot be pressed during
    // either.
    if (m_art.isOnRemoveDownload())
        m_main->setCurrentIndex(2);
    else if (reading || single)
        m_main->setCurrentIndex(1);
    else
        m_main->setCurrentIndex(0);
    // Runs whichever page is on top, so the cells are up to date when the grid page comes back.
    rebuildGrid();

    // Drawn disabled while they cannot act.
    const bool enabled = m_state->isDownloadEnabled();
    m_download->setEnabled(enabled);
    m_delete->setEnabled(enabled);
    // While a single animation downloads, the button's text is its progress, such as "40%".
    m_download->setText(single ? QString::number(m_art.downloadArtPercentage()) + QLatin1Char('%')
                               : translate(QStringLiteral("Download")));
    m_download->setStyleSheet(roundButtonStyle(QStringLiteral(
        "background: black; color: white; } QPushButton:disabled { background: #6b6b6b; color: #d0d0d0;")));
    // Looked up on each refresh, with a missing controller counted as not downloading. The flag
    // changes only the Delete border here; whether the button is enabled comes from the box's
    // state.
    auto *logging = Registry::find<DataLoggingController>();
    const bool loggingDownload = logging && logging->isOnDownloading();
    m_delete->setStyleSheet(roundButtonStyle(
        QStringLiteral("background: transparent; color: black; border: 2px solid %1; }"
                       " QPushButton:disabled { color: #9E9E9E; border-color: #BDBDBD;")
            .arg(loggingDownload ? QStringLiteral("grey") : QStringLiteral("black"))));
}

void DownloadArtBox::rebuildGrid()
{
    const int count = m_art.downloadFramesCount();
    // Cells are tied to an index and not to an animation's content, so an unchanged count lets
    // them be kept and only synced below. When the count differs they are all deleted and made
    // again, and the list is cleared first so that no dead pointer stays in it.
    if (m_cells.size() != count) {
        qDeleteAll(m_cells);
        m_cells.clear();
        for (int k = 0; k < count; ++k) {
            auto *cell = new ThumbnailCell(m_art, k, *m_state, m_grid);
            // A child added to a parent that is already visible stays hidden until it is shown.
            cell->show();
            m_cells.append(cell);
        }
    }
    if (!m_trailing) {
        m_trailing = new QWidget(m_grid);
        m_trailing->setObjectName(QStringLiteral("DownloadArtTrailingCell"));
        m_trailing->show();
    }
    // The cast holds because only the loop above fills m_cells, and only with ThumbnailCell
    // objects.
    for (QWidget *cell : m_cells)
        static_cast<ThumbnailCell *>(cell)->sync();
    // Needed on every path, as newly made cells have no geometry yet.
    placeGrid();
}

// Lays the cells and the trailing one out three to a row, with a gap of 25 around and between
// them. In a viewport 550 wide, available is 500 and the side (500 − 50) / 3 = 150, so the columns
// start at 25, 200 and 375 and the last ends 25 before the edge. Under a width of 250 the minimum
// side of 50 takes over.
void DownloadArtBox::placeGrid()
{
    const int available = m_scroll->viewport()->width() - 2 * kGridGap;
    const double side = std::max<double>(kMinCell, (available - 2.0 * kGridGap) / 3);
    QList<QWidget *> all = m_cells;
    all.append(m_trailing);
    // Rows read from the start edge: right to left the first cell stands at the right.
    const bool rtl = isRightToLeft();
    const double width = std::max(0, m_scroll->viewport()->width());
    for (int i = 0; i < all.size(); ++i) {
        const int row = i / 3;
        const int col = i % 3;
        const double start = kGridGap + col * (side + kGridGap);
        // Right to left mirrors the start: at 550 wide the first cell, starting at 25, goes to 550
        // − 25 − 150 = 375. Fractional edges are rounded outwards to whole pixels.
        all[i]->setGeometry(
            QRectF(rtl ? width - start - side : start, kGridGap + row * (side + kGridGap), side, side).toAlignedRect());
    }
    // Adding 2 rounds the division up: three animations and the trailing cell make (4 + 2) / 3 = 2
    // rows, and with a side of 150 a height of 25 + 2 × 175 = 375.
    const int rows = int((all.size() + 2) / 3);
    m_grid->resize(std::max(0, m_scroll->viewport()->width()), int(kGridGap + rows * (side + kGridGap)));
}

void DownloadArtBox::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeGrid();
}

bool DownloadArtBox::chooseByKey(int key)
{
    // With no cells the key is not taken and goes on to the scroll area.
    const int count = int(m_cells.size());
    if (count == 0)
        return false;
    const int current = m_state->selectedIndex();
    int next = current;
    // Right and Left go by where the cells stand: right to left the next cell is at the left.
    const int forward = isRightToLeft() ? -1 : 1;
    // Left and Right run through the indices across row ends, so from index 2 the next is 3; Up
    // and Down move by a whole row of three.
    switch (key) {
    case Qt::Key_Right: next = current + forward; break;
    case Qt::Key_Left: next = current - forward; break;
    case Qt::Key_Down: next = current + 3; break;
    case Qt::Key_Up: next = current - 3; break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The key counts as handled even when no download can start.
        if (m_state->isDownloadEnabled())
            m_state->downloadAnimation();
        return true;
    default: return false;
    }
    // The first arrow chooses the first animation; past either end the
    // choice stays.
    if (current < 0 || current >= count)
        next = 0;
    // With seven animations, Down from index 5 gives 8 and the choice stays at 5. The key is still
    // taken, so the scroll area does not scroll on it.
    if (next < 0 || next >= count)
        return true;
    m_state->selectThumbnail(next);
    // The vertical margin of one gap keeps the chosen cell off the edge of the view.
    m_scroll->ensureWidgetVisible(m_cells.at(next), 0, kGridGap);
    return true;
}

bool DownloadArtBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_scroll && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Arrows and Enter may arrive with the keypad modifier, so it is let through. With Shift,
        // Ctrl or Alt the key keeps its usual handling.
        if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier)
            if (chooseByKey(key->key()))
                return true;
    }
    // m_trailing is null until the first refresh(), and placeGrid() would use it. A new grid
    // height can also bring the vertical scroll bar in or out; that resizes the viewport, and the
    // cells are laid out again for the new width.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize && m_trailing)
        placeGrid();
    return QWidget::eventFilter(watched, event);
}

} // namespace brenlow
