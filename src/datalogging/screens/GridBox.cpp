#include "GridBox.h"

#include "RecordingSubToolbar.h"

#include "core/Registry.h"
#include "datalogging/model/DataLoggingController.h"
#include "datalogging/table/DataSource.h"
#include "datalogging/table/SamplesTableModel.h"
#include "device/DeviceController.h"
#include "settings/Translations.h"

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
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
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

// Column headers: black, centred, over a rule 1.5 wide. A text shows whole:
// at 16 px on one line or two, else in a smaller size, never cut with an
// ellipsis (which would hide the unit).
class SamplesHeader : public QHeaderView {
public:
    static constexpr int kTextSize = 16;
    static constexpr int kSmallestTextSize = 8;

    explicit SamplesHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent) {}

    // The largest size from kTextSize down at which the text fits the box on
    // at most two lines broken between words; the smallest size, with lines
    // broken anywhere, when none does.
    static std::pair<int, int> fitting(QFont font, const QString &text, const QRect &box)
    {
        const int flags = Qt::AlignCenter | Qt::TextWordWrap;
        for (int size = kTextSize; size >= kSmallestTextSize; --size) {
            font.setPixelSize(size);
            const QFontMetrics metrics(font);
            const QRect needed = metrics.boundingRect(box, flags, text);
            if (needed.width() <= box.width() && needed.height() <= std::min(box.height(), 2 * metrics.lineSpacing()))
                return {size, flags};
        }
        return {kSmallestTextSize, Qt::AlignCenter | Qt::TextWrapAnywhere};
    }

protected:
    void paintSection(QPainter *p, const QRect &rect, int logicalIndex) const override
    {
        p->save();
        p->fillRect(rect, Qt::white);
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(QPen(QColor(QStringLiteral("#569FA8")), 1.5));
        p->drawLine(QPointF(rect.left(), rect.bottom() - 0.5), QPointF(rect.right() + 1, rect.bottom() - 0.5));
        const QRect box = rect.adjusted(6, 0, -6, -2);
        const QString text = model() ? model()->headerData(logicalIndex, Qt::Horizontal).toString() : QString();
        QFont f = font();
        const auto [size, flags] = fitting(f, text, box);
        f.setPixelSize(size);
        p->setFont(f);
        p->setPen(Qt::black);
        p->drawText(box, flags, text);
        p->restore();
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
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(RecordingSubToolbar::kGapAbove);

    m_model = new SamplesTableModel(this);
    m_table = new QTableView(this);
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
    header->setFixedHeight(48);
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
    const bool idle = DeviceController::to().mainMode() == QLatin1String("00");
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
        if (DeviceController::to().mainMode() != QLatin1String("01") || m_model->rowCount() == 0)
            return;
        // The rows' layout is otherwise only done on the next paint.
        m_table->doItemsLayout();
        m_table->scrollTo(m_model->index(m_model->rowCount() - 1, 0), QAbstractItemView::PositionAtBottom);
        emit followedLastRow();
    });
}

} // namespace brenlow
