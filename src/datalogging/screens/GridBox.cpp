#include "GridBox.h"

#include "RecordingSubToolbar.h"

#include "core/Registry.h"
#include "datalogging/model/DataLoggingController.h"
#include "datalogging/table/DataSource.h"
#include "datalogging/table/SamplesTableModel.h"
#include "device/DeviceController.h"
#include "settings/LandingController.h"
#include "settings/LanguageHelpers.h"
#include "settings/Translations.h"
#include "shell/widgets/CoalescedCall.h"
#include "shell/widgets/FocusRing.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <utility>

namespace brenlow {

namespace {

constexpr const char *kPending = "pendingValue";

// The edit field of a value cell: one line, centred, underlined while focused.
// Each change of its text that reads as a number becomes the pending value; an
// empty text clears it; anything else leaves it as it was.
class ValueDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *field = new QLineEdit(parent);
        field->setObjectName(QStringLiteral("GridEditField"));
        field->setAlignment(Qt::AlignCenter);
        field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        field->setStyleSheet(QStringLiteral(
            "QLineEdit { color: black; background: white; border: none; border-bottom: 2px solid transparent; }"
            "QLineEdit:focus { border-bottom: 2px solid #0a6d4e; }"));
        field->setProperty(kPending, QVariant());
        QObject::connect(field, &QLineEdit::textChanged, field, [field](const QString &text) {
            if (text.isEmpty()) {
                field->setProperty(kPending, QVariant());
                return;
            }
            if (const auto value = DataSource::parseEditText(text))
                field->setProperty(kPending, *value);
        });
        return field;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *field = static_cast<QLineEdit *>(editor);
        const QSignalBlocker blocker(field);
        field->setText(index.data(Qt::EditRole).toString());
        field->setProperty(kPending, QVariant());
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        model->setData(index, editor->property(kPending), Qt::EditRole);
    }

    // The style's picture of the cell, its text laid out once for all the
    // repaints that show it: a recording repaints every shown cell each frame,
    // and laying out the text is most of a cell's cost. Cells the style draws
    // otherwise than one plain line (selected, focused, cut short) it draws itself.
    void paint(QPainter *painter, const QStyleOptionViewItem &given, const QModelIndex &index) const override
    {
        // The table rings the cell the keyboard is on (SamplesTable), in place
        // of the style's focus frame.
        QStyleOptionViewItem option = given;
        option.state &= ~QStyle::State_HasFocus;
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QWidget *widget = opt.widget;
        QStyle *style = widget ? widget->style() : nullptr;
        if (!style || !plainLine(opt)) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // The cell without its text (no icon, no check: the text's place is the same).
        QStyleOptionViewItem bare = opt;
        bare.text.clear();
        const QRect textRect = this->textRect(bare, style);
        const QTextLayout *text = layout(opt, textRect.width());
        if (!text) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        style->drawControl(QStyle::CE_ItemViewItem, &bare, painter, widget);
        const QPalette::ColorGroup group = !(opt.state & QStyle::State_Enabled) ? QPalette::Disabled
                                           : (opt.state & QStyle::State_Active) ? QPalette::Normal
                                                                                : QPalette::Inactive;
        painter->save();
        painter->setPen(opt.palette.color(group, QPalette::Text));
        const QRect box = QStyle::alignedRect(Qt::LayoutDirectionAuto, opt.displayAlignment,
                                              text->boundingRect().size().toSize(), textRect);
        text->draw(painter, QPointF(textRect.x(), box.top()));
        painter->restore();
    }

protected:
    // Every cell is a number (a value or a time), which reads left to right
    // in every language: under Hebrew and Arabic a leading minus would
    // otherwise stand after the digits.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->direction = Qt::LeftToRight;
    }

private:
    static bool plainLine(const QStyleOptionViewItem &opt)
    {
        constexpr auto kOwnLook = QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_Editing;
        constexpr auto kParts = QStyleOptionViewItem::WrapText | QStyleOptionViewItem::HasCheckIndicator
                                | QStyleOptionViewItem::HasDecoration;
        return !opt.text.isEmpty() && !(opt.state & kOwnLook) && !(opt.features & kParts)
               && opt.direction == Qt::LeftToRight && !opt.text.contains(QChar::LineSeparator)
               && !opt.text.contains(QLatin1Char('\n'));
    }

    static QRect textRect(const QStyleOptionViewItem &opt, QStyle *style)
    {
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, opt.widget) + 1;
        return style->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget).adjusted(margin, 0, -margin, 0);
    }

    // The cell's text laid out as the style lays it out `width` wide, or
    // null when it does not fit on its line.
    const QTextLayout *layout(const QStyleOptionViewItem &opt, int width) const
    {
        if (opt.font != m_font) {
            m_layouts.clear();
            m_font = opt.font;
        }
        const QString key = QString::number(width) + QLatin1Char(' ') + QString::number(int(opt.displayAlignment))
                            + QLatin1Char(' ') + opt.text;
        auto it = m_layouts.find(key);
        if (it == m_layouts.end()) {
            if (m_layouts.size() >= 4096)
                m_layouts.clear();
            auto text = std::make_shared<QTextLayout>(opt.text, opt.font);
            QTextOption textOption;
            textOption.setWrapMode(QTextOption::ManualWrap);
            textOption.setTextDirection(opt.direction);
            textOption.setAlignment(QStyle::visualAlignment(opt.direction, opt.displayAlignment));
            text->setTextOption(textOption);
            text->setCacheEnabled(true);
            text->beginLayout();
            QTextLine line = text->createLine();
            line.setLineWidth(width);
            line.setPosition(QPointF(0, 0));
            const bool fits = line.naturalTextWidth() < width - 0.5;
            text->endLayout();
            it = m_layouts.insert(key, fits ? text : nullptr);
        }
        return it->get();
    }

    mutable QFont m_font;
    mutable QHash<QString, std::shared_ptr<QTextLayout>> m_layouts;
};

// Column headers: black, centred, over a rule 1.5 wide. Every text shows whole
// and all alike: one text size for the whole row of headers (16 px while every
// text fits its column at it), lines broken between words, never cut with an
// ellipsis (which would hide the unit); the row is as tall as its tallest text.
class SamplesHeader : public QHeaderView {
public:
    static constexpr int kTextSize = 16;
    static constexpr int kSmallestTextSize = 8;
    static constexpr int kMaxLines = 3;
    static constexpr int kMinHeight = 48;
    static constexpr int kSideMargin = 6;
    static constexpr int kVerticalMargin = 4;
    static constexpr int kRule = 2;

    explicit SamplesHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
    {
        connect(this, &QHeaderView::sectionResized, this, [this] { m_refit.request(); });
        connect(this, &QHeaderView::sectionCountChanged, this, [this] { m_refit.request(); });
        setFixedHeight(kMinHeight);
    }

    // The largest size from kTextSize down at which every text fits its width
    // on at most kMaxLines lines broken between words; kSmallestTextSize, with
    // lines broken anywhere, when none does.
    static std::pair<int, int> sharedFit(QFont font, const QList<std::pair<QString, int>> &texts)
    {
        const int flags = Qt::AlignCenter | Qt::TextWordWrap;
        for (int size = kTextSize; size >= kSmallestTextSize; --size) {
            font.setPixelSize(size);
            const QFontMetrics metrics(font);
            const bool all = std::all_of(texts.begin(), texts.end(), [&](const auto &text) {
                const QRect needed = metrics.boundingRect(QRect(0, 0, text.second, 1 << 20), flags, text.first);
                return needed.width() <= text.second && needed.height() <= kMaxLines * metrics.lineSpacing();
            });
            if (all)
                return {size, flags};
        }
        return {kSmallestTextSize, Qt::AlignCenter | Qt::TextWrapAnywhere};
    }

    void setModel(QAbstractItemModel *model) override
    {
        if (this->model())
            disconnect(this->model(), nullptr, this, nullptr);
        QHeaderView::setModel(model);
        if (model) {
            connect(model, &QAbstractItemModel::headerDataChanged, this, [this] { m_refit.request(); });
            connect(model, &QAbstractItemModel::modelReset, this, [this] { m_refit.request(); });
            connect(model, &QAbstractItemModel::layoutChanged, this, [this] { m_refit.request(); });
        }
        m_refit.request();
    }

protected:
    void paintSection(QPainter *p, const QRect &rect, int logicalIndex) const override
    {
        p->save();
        p->fillRect(rect, Qt::white);
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(QPen(QColor(QStringLiteral("#569FA8")), 1.5));
        p->drawLine(QPointF(rect.left(), rect.bottom() - 0.5), QPointF(rect.right() + 1, rect.bottom() - 0.5));
        const QRect box = rect.adjusted(kSideMargin, 0, -kSideMargin, -kRule);
        QFont f = font();
        f.setPixelSize(m_size);
        p->setFont(f);
        p->setPen(Qt::black);
        p->drawText(box, m_flags, text(logicalIndex));
        p->restore();
    }

private:
    QString text(int logicalIndex) const
    {
        return model() ? model()->headerData(logicalIndex, Qt::Horizontal).toString() : QString();
    }

    // One size for every header, and the height that its tallest text needs.
    void refit()
    {
        QList<std::pair<QString, int>> texts;
        for (int i = 0; i < count(); ++i)
            texts.append({text(i), std::max(1, sectionSize(i) - 2 * kSideMargin)});
        std::tie(m_size, m_flags) = sharedFit(font(), texts);
        QFont f = font();
        f.setPixelSize(m_size);
        const QFontMetrics metrics(f);
        int tallest = 0;
        for (const auto &[label, width] : texts)
            tallest = std::max(tallest, metrics.boundingRect(QRect(0, 0, width, 1 << 20), m_flags, label).height());
        const int height = std::max(kMinHeight, tallest + 2 * kVerticalMargin + kRule);
        if (height != this->height())
            setFixedHeight(height);
        viewport()->update();
    }

    int m_size = kTextSize;
    int m_flags = Qt::AlignCenter | Qt::TextWordWrap;
    CoalescedCall m_refit{this, [this] { refit(); }};
};

// The samples, one Tab stop: while it holds a keyboard focus the ring marks
// the cell the arrows stand on (the whole table while none is current).
class SamplesTable : public QTableView {
public:
    using QTableView::QTableView;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QTableView::paintEvent(event);
        if (!FocusRing::keyboardFocusOn(this))
            return;
        const QModelIndex current = currentIndex();
        const QRect box = current.isValid() ? visualRect(current) : viewport()->rect();
        QPainter painter(viewport());
        FocusRing::paint(painter, QRectF(box), current.isValid() ? 0 : 12);
    }
    void focusInEvent(QFocusEvent *event) override
    {
        QTableView::focusInEvent(event);
        viewport()->update();
    }
    void focusOutEvent(QFocusEvent *event) override
    {
        QTableView::focusOutEvent(event);
        viewport()->update();
    }
};

} // namespace

bool GridBox::hasSubToolbar()
{
    const auto &d = DataLoggingController::to();
    return (!d.splitLineActive() && !d.splitBarActive()) || d.activeFunction() == QLatin1String("Table");
}

GridBox::GridBox(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("GridBox"));
    // Beside a chart the table stands in a row laid out left to right whatever
    // the language; it reads in the language's direction there too (its time
    // column at the start edge, its scroll bar at the end edge), as the page's
    // table view does. (Its sub-toolbar keeps its own left-to-right order.)
    auto followLanguage = [this] { setLayoutDirection(Helpers::getTextDirection()); };
    followLanguage();
    if (auto *landing = Registry::find<LandingController>())
        connect(landing, &LandingController::languageChanged, this, followLanguage);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(RecordingSubToolbar::kGapAbove);

    m_model = new SamplesTableModel(this);
    m_table = new SamplesTable(this);
    m_table->setObjectName(QStringLiteral("SamplesTable"));
    m_table->setAccessibleName(translate(QStringLiteral("Table")));
    m_table->setModel(m_model);
    m_table->setItemDelegate(new ValueDelegate(m_table));
    m_table->setHorizontalHeader(new SamplesHeader(m_table));
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(40);
    auto *header = m_table->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Stretch);
    header->setDefaultAlignment(Qt::AlignCenter);
    header->setTextElideMode(Qt::ElideNone);
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    m_table->setTextElideMode(Qt::ElideRight);
    m_table->setWordWrap(false);
    m_table->setShowGrid(true);
    m_table->setSortingEnabled(false);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_table->setStyleSheet(QStringLiteral(
        "QTableView { background: white; color: black; gridline-color: #E0E0E0; border: 1px solid #E0E0E0;"
        " border-radius: 12px; font-size: 16px; selection-background-color: #CDE1E2; selection-color: black; }"
        "QHeaderView { background: white; border: none; }"));
    column->addWidget(m_table, 1);

    m_subToolbar = new RecordingSubToolbar(this);
    column->addWidget(m_subToolbar);

    connect(m_model, &SamplesTableModel::rowsBuilt, this, &GridBox::afterBuild);
    auto request = [this] { m_rebuild.request(); };
    auto &device = DeviceController::to();
    auto &dataLogging = DataLoggingController::to();
    connect(&device, &DeviceController::changed, this, request);
    connect(&device, &DeviceController::mainModeChanged, this, request);
    connect(&device, &DeviceController::onlineSensorsIdChanged, this, request);
    connect(&device, &DeviceController::connectionChanged, this, request);
    connect(&dataLogging, &DataLoggingController::changed, this, request);
    rebuild();
}

GridBox::~GridBox()
{
    if (auto *scheduler = Registry::find<Scheduler>())
        scheduler->cancel(m_scrollTask);
}

void GridBox::rebuild()
{
    const bool idle = DeviceController::to().screenRunAtRest();
    m_table->setEditTriggers(idle ? QAbstractItemView::DoubleClicked : QAbstractItemView::NoEditTriggers);
    m_subToolbar->setVisible(hasSubToolbar());
    m_subToolbar->rebuild();
}

void GridBox::afterBuild()
{
    auto &scheduler = Registry::get<Scheduler>();
    scheduler.cancel(m_scrollTask);
    m_scrollTask = scheduler.after(0, [this] {
        m_scrollTask = Scheduler::kNoTimer;
        if (!DeviceController::to().recordsRunOnScreen() || m_model->rowCount() == 0)
            return;
        // The rows' layout is otherwise only done on the next paint.
        m_table->doItemsLayout();
        m_table->scrollTo(m_model->index(m_model->rowCount() - 1, 0), QAbstractItemView::PositionAtBottom);
        emit followedLastRow();
    });
}

} // namespace brenlow
