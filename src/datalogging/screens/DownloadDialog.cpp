#include "DownloadDialog.h"

#include "DataLoggingToolbar.h"

#include "core/Registry.h"
#include "datalogging/actions/DownloadModal.h"
#include "datalogging/model/DataLoggingController.h"
#include "device/DeviceController.h"
#include "protocol/CommonFunctions.h"
#include "protocol/SensorTables.h"
#include "settings/LandingController.h"
#include "settings/LanguageHelpers.h"
#include "settings/Translations.h"
#include "settings/UnitText.h"
#include "shell/widgets/A11y.h"
#include "shell/widgets/Dropdowns.h"
#include "shell/widgets/FocusRing.h"
#include "shell/widgets/ScreenUtils.h"
#include "shell/widgets/ActivitySpinner.h"
#include "shell/widgets/Glyph.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace brenlow {

namespace {

const QStringList kColumns = {QStringLiteral("index"), QStringLiteral("Date"), QStringLiteral("Time"),
                              QStringLiteral("Rate"), QStringLiteral("Samples"), QStringLiteral("Sensors")};
const int kColumnWidths[] = {30, 150, 100, 135, 125};

// The translation key of a column's header. The "Time" column holds the clock
// time the experiment started at, so its header takes the time-of-day word; the
// plain "Time" key is the elapsed time that titles the charts' time axis.
QString headerKey(const QString &column)
{
    return column == QLatin1String("Time") ? QStringLiteral("Time_of_day") : column;
}
constexpr int kSensorsColumn = 5;
// The body's pages.
constexpr int kSpinnerPage = 0;
constexpr int kGridPage = 1;
constexpr int kFailurePage = 2;
constexpr int kRowHeight = 44;
// The buttons' pills: 50 high, fully rounded.
constexpr int kPillRadius = 25;
constexpr int kIconSize = 28;

// Draws a row's texts (black, or the selection colour on the selected row) and
// the selected row's lines; the "index" column's text is invisible.
class RowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const qint64 selectedRow = DataLoggingController::to().downloadGridIndex();
        const bool selected = index.row() == selectedRow;
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        if (index.column() != kSensorsColumn) {
            QFont f = option.font;
            f.setPixelSize(16);
            f.setWeight(QFont::Medium);
            p->setFont(f);
            const QColor color = index.column() == 0 ? QColor(Qt::transparent)
                                 : selected           ? DownloadDialog::kSelectedText
                                                      : QColor(Qt::black);
            p->setPen(color);
            const QRect box = option.rect.adjusted(6, 0, -6, 0);
            // Each cell reads in the language's direction from its start edge,
            // under its header ("05 مارس 2024" day first, "1/ثانية" number
            // first): the text is isolated in that direction, as the other
            // tables' and lists' texts are, since the painter's direction alone
            // sets the alignment but not always the order of the words.
            p->setLayoutDirection(Helpers::getTextDirection());
            p->drawText(box, Qt::AlignVCenter | Qt::AlignLeading,
                        QFontMetrics(f).elidedText(UnitText::inLanguageDirection(index.data().toString()),
                                                   Qt::ElideRight, box.width()));
        }
        if (selected) {
            p->setPen(QPen(DownloadDialog::kSelectedLine, 1.5));
            p->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
            if (index.row() > 0)
                p->drawLine(option.rect.topLeft(), option.rect.topRight());
        }
        p->restore();
    }
};

// The sensors of one stored experiment, as icons 5 apart from the start edge
// (shifted 5 towards it). Icons that do not fit on one line go on to the next:
// each icon shows whole, and the row grows to hold the lines.
class SensorIconsCell : public QWidget {
public:
    static constexpr int kGap = 5;
    static constexpr int kInset = 1;
    static constexpr int kLineGap = 4;

    SensorIconsCell(const QList<int> &ids, QWidget *parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        for (int id : ids) {
            auto *icon = new QLabel(this);
            icon->setObjectName(QStringLiteral("SensorIcon"));
            icon->setAccessibleName(QString::number(id));
            icon->setPixmap(renderSvg(Helpers::getIconStrBySensorId(id), QSizeF(kIconSize, kIconSize), QColor(),
                                      devicePixelRatioF()));
            icon->setFixedSize(kIconSize, kIconSize);
            m_icons.append(icon);
        }
    }

    // How many icons go on one line of that width (at least one).
    static int perLine(int width) { return std::max(1, (width - kInset + kGap) / (kIconSize + kGap)); }
    int lines(int width) const
    {
        const int n = int(m_icons.size());
        return n == 0 ? 0 : (n + perLine(width) - 1) / perLine(width);
    }
    // The height the icons take in a cell of that width.
    int iconsHeight(int width) const
    {
        const int k = lines(width);
        return k == 0 ? 0 : k * kIconSize + (k - 1) * kLineGap;
    }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        const int across = perLine(width());
        const int top = (height() - iconsHeight(width())) / 2;
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        for (int i = 0; i < m_icons.size(); ++i) {
            const int column = i % across;
            const int line = i / across;
            const int offset = kInset + column * (kIconSize + kGap);
            const int x = rtl ? width() - offset - kIconSize : offset;
            m_icons[i]->move(x, top + line * (kIconSize + kLineGap));
        }
    }

private:
    QList<QLabel *> m_icons;
};

// The list of stored experiments as one Tab stop: the arrows move from row
// to row (selecting it), Return or Enter downloads the current row, and the
// keyboard's focus rings that row (the whole list while it has none).
class DownloadGrid : public QTableWidget {
public:
    DownloadGrid(int columns, std::function<void(int row)> onActivate, QWidget *parent)
        : QTableWidget(0, columns, parent), m_onActivate(std::move(onActivate))
    {
        setTabKeyNavigation(false);
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
            event->accept();
            if (currentIndex().isValid() && m_onActivate)
                m_onActivate(currentIndex().row());
            return;
        }
        QTableWidget::keyPressEvent(event);
    }
    void paintEvent(QPaintEvent *event) override
    {
        QTableWidget::paintEvent(event);
        if (!FocusRing::keyboardFocusOn(this))
            return;
        QRect box = viewport()->rect();
        if (const QModelIndex current = currentIndex(); current.isValid()) {
            const QRect first = visualRect(model()->index(current.row(), 0));
            const QRect last = visualRect(model()->index(current.row(), columnCount() - 1));
            box = QRect(QPoint(0, first.top()), QPoint(viewport()->width() - 1, last.bottom()));
        }
        QPainter painter(viewport());
        FocusRing::paint(painter, QRectF(box), 8);
    }
    // The ring spans the whole row: the whole list is drawn anew as it moves.
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override
    {
        QTableWidget::currentChanged(current, previous);
        viewport()->update();
    }
    void focusInEvent(QFocusEvent *event) override
    {
        QTableWidget::focusInEvent(event);
        // Reached by the keyboard with no row chosen, the list starts at its
        // first row in every direction, chosen where the ring shows it:
        // Return downloads it and Down goes on to the second.
        if (event->reason() != Qt::MouseFocusReason && rowCount() > 0 && !selectionModel()->hasSelection())
            setCurrentCell(currentIndex().isValid() ? currentRow() : 0, 0);
        viewport()->update();
    }
    void focusOutEvent(QFocusEvent *event) override
    {
        QTableWidget::focusOutEvent(event);
        viewport()->update();
    }

private:
    std::function<void(int row)> m_onActivate;
};

QString outlined(const QString &text, const QString &outline)
{
    return QStringLiteral("QPushButton { background: transparent; color: %1; border: 2px solid %2; border-radius: 25px;"
                          " font-size: 18px; font-weight: 600; padding: 0 16px; }"
                          "QPushButton:pressed { background: rgba(0,0,0,20); }")
        .arg(text, outline);
}

} // namespace

DownloadDialog::DownloadDialog(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DownloadDialog"));
    setAttribute(Qt::WA_StyledBackground, false);
    setLayoutDirection(Helpers::getTextDirection());

    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("DownloadPanel"));
    m_panel->setAttribute(Qt::WA_StyledBackground);
    m_panel->setStyleSheet(QStringLiteral("#DownloadPanel { background: #F3F3F3; border-radius: 8px; }"));
    addPanelShadow(m_panel);

    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(24, 16, 16, 20);
    column->setSpacing(12);
    auto *header = new QHBoxLayout;
    auto *title = new QLabel(translate(QStringLiteral("Download_from_Velmora")), inner);
    title->setObjectName(QStringLiteral("DownloadTitle"));
    markPanelTitle(title);
    title->setStyleSheet(QStringLiteral("color: black; font-size: 22px; font-weight: 600;"));
    header->addWidget(title, 1);
    m_close = new A11yModalCloseButton([] { DataLoggingController::to().closeDownloadModal(); }, inner);
    m_close->setObjectName(QStringLiteral("DownloadClose"));
    header->addWidget(m_close);
    column->addLayout(header);

    m_body = new QStackedWidget(inner);
    auto *spinnerBox = new QWidget(m_body);
    auto *spinnerLayout = new QVBoxLayout(spinnerBox);
    m_spinner = new ActivitySpinner(QColor(QStringLiteral("#E7A900")), spinnerBox);
    m_spinner->setFixedSize(60, 60);
    spinnerLayout->addWidget(m_spinner, 0, Qt::AlignCenter);
    m_body->addWidget(spinnerBox);

    m_grid = new DownloadGrid(int(kColumns.size()), [this](int row) { downloadRow(row); }, m_body);
    m_grid->setObjectName(QStringLiteral("DownloadGrid"));
    QStringList headers;
    for (const QString &key : kColumns)
        headers.append(key == QLatin1String("index") ? QString() : translate(headerKey(key)));
    m_grid->setHorizontalHeaderLabels(headers);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(kRowHeight);
    // The header's own minimum follows the font; the narrow index column must not.
    m_grid->horizontalHeader()->setMinimumSectionSize(kColumnWidths[0]);
    for (int i = 0; i < kSensorsColumn; ++i)
        m_grid->setColumnWidth(i, kColumnWidths[i]);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section) {
        if (section == kSensorsColumn)
            fitRows();
    });
    // Each header at its column's start edge, over its cells.
    m_grid->horizontalHeader()->setDefaultAlignment(startEdgeAlignment());
    m_grid->horizontalHeader()->setTextElideMode(Qt::ElideRight);
    m_grid->horizontalHeader()->setSectionsClickable(false);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setShowGrid(false);
    m_grid->setFocusPolicy(Qt::StrongFocus);
    m_grid->setItemDelegate(new RowDelegate(m_grid));
    m_grid->setStyleSheet(QStringLiteral(
        "QTableWidget { background: transparent; border: none; selection-background-color: transparent; }"
        "QTableWidget::item:selected { background: transparent; }"
        "QHeaderView::section { background: transparent; color: black; font-size: 16px; font-weight: 500;"
        " border: none; border-bottom: 2px solid #569FA8; padding: 6px; }"));
    connect(m_grid->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection &selected) {
                // Only an added selection counts; the row's "index" names the entry.
                if (selected.indexes().isEmpty())
                    return;
                const int row = selected.indexes().first().row();
                if (auto *item = m_grid->item(row, 0))
                    DownloadModal::selectRow(item->text().toInt());
                m_grid->viewport()->update();
            });
    m_body->addWidget(m_grid);

    auto *failureBox = new QWidget(m_body);
    auto *failureLayout = new QVBoxLayout(failureBox);
    failureLayout->setSpacing(16);
    failureLayout->addStretch();
    m_listFailure = new QLabel(translate(QStringLiteral("Experiment_list_could_not_be_read")), failureBox);
    m_listFailure->setObjectName(QStringLiteral("DownloadListFailure"));
    m_listFailure->setAlignment(Qt::AlignCenter);
    m_listFailure->setWordWrap(true);
    m_listFailure->setStyleSheet(QStringLiteral("color: black; font-size: 18px;"));
    failureLayout->addWidget(m_listFailure);
    m_askAgain = new FocusRingButton(translate(QStringLiteral("Ask_again")), kPillRadius, failureBox);
    m_askAgain->setObjectName(QStringLiteral("DownloadAskAgain"));
    m_askAgain->setAccessibleName(m_askAgain->text());
    m_askAgain->setFixedHeight(50);
    m_askAgain->setMinimumWidth(200);
    m_askAgain->setStyleSheet(outlined(QStringLiteral("black"), QStringLiteral("black")));
    connect(m_askAgain, &QPushButton::clicked, this, [] { DownloadModal::initState(); });
    failureLayout->addWidget(m_askAgain, 0, Qt::AlignHCenter);
    failureLayout->addStretch();
    m_body->addWidget(failureBox);
    column->addWidget(m_body, 1);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch();
    m_download = new FocusRingButton(QString(), kPillRadius, inner);
    m_download->setObjectName(QStringLiteral("DownloadButton"));
    m_download->setMinimumWidth(200);
    m_download->setFixedHeight(50);
    connect(m_download, &QPushButton::clicked, this, [] { download(); });
    buttons->addWidget(m_download);
    m_clearLast = new FocusRingButton(translate(QStringLiteral("Clear_last")), kPillRadius, inner);
    m_clearLast->setObjectName(QStringLiteral("ClearLastButton"));
    m_clearLast->setFixedHeight(50);
    connect(m_clearLast, &QPushButton::clicked, this, [] { DownloadModal::clearLast(); });
    buttons->addWidget(m_clearLast);
    m_clearAll = new FocusRingButton(translate(QStringLiteral("Clear_all")), kPillRadius, inner);
    m_clearAll->setObjectName(QStringLiteral("ClearAllButton"));
    m_clearAll->setFixedHeight(50);
    m_clearAll->setMinimumWidth(200);
    connect(m_clearAll, &QPushButton::clicked, this, [] { DownloadModal::clearAll(); });
    buttons->addWidget(m_clearAll);
    buttons->addStretch();
    column->addLayout(buttons);

    auto *panelLayout = new QVBoxLayout(m_panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(new A11yDialogFocusScope(inner, m_panel));

    auto request = [this] { m_rebuild.request(); };
    auto &device = DeviceController::to();
    auto &dataLogging = DataLoggingController::to();
    connect(&device, &DeviceController::changed, this, request);
    connect(&device, &DeviceController::experimentsInfoChanged, this, request);
    connect(&device, &DeviceController::deviceStatusChanged, this, request);
    connect(&device, &DeviceController::statusReplyRead, this, [request] {
        DownloadModal::statusRead();
        request();
    });
    connect(&dataLogging, &DataLoggingController::changed, this, request);
    connect(&dataLogging, &DataLoggingController::isOnDownloadingChanged, this, request);

    DownloadModal::initState();
    rebuild();
}

DownloadDialog::~DownloadDialog()
{
    // Leaving forgets the selection and ends a download under way (also when
    // the page goes with the dialog open).
    if (auto *dataLogging = Registry::find<DataLoggingController>()) {
        dataLogging->setDownloadExpNum(QString());
        dataLogging->setDownloadGridIndex(-1);
        dataLogging->stopDataInformationTimer();
        dataLogging->endDownload();
    }
}

QSize DownloadDialog::panelSize(QSize page)
{
    return {std::min(int(page.width() * 0.9), kMaxWidth), std::min(int(page.height() * 0.9), kMaxHeight)};
}

void DownloadDialog::download()
{
    // Refused as the toolbar's Download is: a busy device is asked to stop first.
    if (DataLoggingController::to().isOnDownloading() || DataLoggingToolbar::refusesDownload())
        return;
    DownloadModal::downloadExp();
}

void DownloadDialog::downloadRow(int row)
{
    // A download under way keeps its row.
    if (DataLoggingController::to().isOnDownloading())
        return;
    m_grid->selectRow(row);
    download();
}

bool DownloadDialog::isWaiting()
{
    const auto &dataLogging = DataLoggingController::to();
    return !dataLogging.downloadListRead() || dataLogging.isOnRemoveDownload();
}

bool DownloadDialog::isShowingSpinner() const { return m_body->currentIndex() == kSpinnerPage; }

bool DownloadDialog::isShowingListFailure() const { return m_body->currentIndex() == kFailurePage; }

void DownloadDialog::rebuild()
{
    const bool waiting = isWaiting();
    if (waiting) {
        const auto &dataLogging = DataLoggingController::to();
        m_body->setCurrentIndex(dataLogging.downloadListFailed() && !dataLogging.isOnRemoveDownload() ? kFailurePage
                                                                                                      : kSpinnerPage);
        m_gridInView = false;
    } else if (!m_gridInView) {
        // Built each time it comes into view, from the list of that moment.
        fillGrid();
        m_body->setCurrentIndex(kGridPage);
        m_gridInView = true;
    }
    m_grid->viewport()->update();
    styleButtons();
}

void DownloadDialog::fillGrid()
{
    const QSignalBlocker blocker(m_grid->selectionModel());
    m_grid->clearSelection();
    const auto &list = DeviceController::to().experimentsInfo();
    m_grid->setRowCount(int(list.size()));
    for (int i = 0; i < list.size(); ++i) {
        const auto &entry = list[i];
        // The month's name and the rate's text in the language in force, whatever
        // the language of the reply's arrival.
        const QString date = entry.startDate.isValid()
                                 ? Helpers::formatDate(entry.startDate, Helpers::dayMonthYearFormat(true))
                                 : entry.date;
        const QStringList cells = {QString::number(i), date, entry.dateTime,
                                   CommonFunctions::getRate(entry.rateData.code).str,
                                   QString::number(entry.samples), QString()};
        for (int c = 0; c < cells.size(); ++c)
            m_grid->setItem(i, c, new QTableWidgetItem(cells[c]));
        m_grid->setCellWidget(i, kSensorsColumn, new SensorIconsCell(entry.sensIds, m_grid));
    }
    fitRows();
}

void DownloadDialog::fitRows()
{
    // A row holds its icons on as many lines as the Sensors column needs.
    const int width = m_grid->columnWidth(kSensorsColumn);
    for (int row = 0; row < m_grid->rowCount(); ++row) {
        const auto *cell = dynamic_cast<SensorIconsCell *>(m_grid->cellWidget(row, kSensorsColumn));
        const int icons = cell ? cell->iconsHeight(width) : 0;
        m_grid->setRowHeight(row, std::max(kRowHeight, icons + kRowHeight - kIconSize));
    }
}

void DownloadDialog::styleButtons()
{
    const auto &dataLogging = DataLoggingController::to();
    const bool downloading = dataLogging.isOnDownloading();
    m_download->setText(downloading ? QString::number(DeviceController::to().downloadPercentage()) + QLatin1Char('%')
                                    : translate(QStringLiteral("Download")));
    m_clearLast->setFixedWidth(LandingController::to().language() == QLatin1String("el") ? kClearLastWidthGreek
                                                                                          : kClearLastWidth);
    const QString grey = QStringLiteral("#9E9E9E");
    // Download looks unavailable as the clears do while no list is shown to
    // download from (still asked for, not read, or a clear waiting); during a
    // download it shows the progress.
    const bool downloadable = downloading || !isWaiting();
    m_download->setEnabled(downloadable);
    m_download->setStyleSheet(
        downloadable ? QStringLiteral("QPushButton { background: black; color: white; border: none; border-radius: 25px;"
                                      " font-size: 18px; font-weight: 600; padding: 0 16px; }"
                                      " QPushButton:pressed { background: #333333; }")
                     : outlined(grey, grey));
    // Clear last and Clear all look unavailable, text and outline, whenever
    // they would do nothing (a download under way, no list read and shown).
    const bool clearable = DownloadModal::canClear();
    m_clearLast->setEnabled(clearable);
    m_clearAll->setEnabled(clearable);
    m_clearLast->setStyleSheet(clearable ? outlined(QStringLiteral("black"), QStringLiteral("black")) : outlined(grey, grey));
    m_clearAll->setStyleSheet(clearable ? outlined(QStringLiteral("#DD2121"), QStringLiteral("#DD2121"))
                                        : outlined(grey, grey));
}

void DownloadDialog::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 120));
}

void DownloadDialog::resizeEvent(QResizeEvent *)
{
    const QSize size = panelSize(this->size());
    m_panel->setGeometry((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(), size.height());
}

void DownloadDialog::mousePressEvent(QMouseEvent *event)
{
    // The backdrop takes the pointer: nothing under the dialog reacts.
    event->accept();
}

} // namespace brenlow
