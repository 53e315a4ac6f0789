/*
 * Draws the melody as a grid of cells, turns clicks into notes and offers the same cells to
 * assistive technology. The page's layout hands in a ComposerGeometry, which painting, hit testing
 * and the accessible rectangles share, so they agree on where a cell is. Painting asks cellLook
 * about each note cell, and that reads melody and playhead straight from the controller; no copy
 * is kept here. A mouse release and an accessible press both end in tap, where the edit is made.
 * tap does not repaint, so the owner must call update when the controller reports a change.
 */
#include "ComposerGrid.h"

#include "composer/ComposerController.h"
#include "composer/ComposerNotes.h"
#include "settings/Translations.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>
#include <map>
#include <memory>

namespace brenlow {

namespace {

constexpr double kStretch = 1.05;
constexpr double kDashHeight = 2;
constexpr double kDashedLength = 0.84;
constexpr double kLabelSize = 23;

struct Covering {
    int start = 0;
    int length = 0;
    int tone = 0;
    bool found = false;
};

// Adds up the lengths from the start until a tone ends beyond position. With lengths 2 and 3,
// position 3 passes the first tone (start becomes 2) and lands in the second, giving start 2 and
// length 3. Past the end, or in an empty list, found stays false; a negative position stops at the
// first tone but also reports found as false.
Covering itemAt(const QList<Tone> &tones, int position)
{
    int start = 0;
    for (const Tone &t : tones) {
        if (position < start + t.length)
            return {start, t.length, t.tone, position >= start};
        start += t.length;
    }
    return {};
}

// One note cell as an accessible button; its place is read from the grid live.
class CellAccessible : public QAccessibleInterface {
public:
    CellAccessible(ComposerGrid *grid, int index) : m_grid(grid), m_index(index) {}

    // The count follows the current geometry, so a cell created while the grid was wider turns
    // invalid when the grid narrows, and valid again when it widens.
    bool isValid() const override { return m_grid && m_index < count(); }
    // A cell has no QObject behind it, so Qt cannot look it up through one; GridAccessible
    // registers and deletes it by id instead.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_grid ? m_grid->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_grid.data()); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && m_grid)
            return ComposerGrid::cellName(row());
        return {};
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        if (!m_grid)
            return {};
        const QRect local = m_grid->geometryModel().columnBox(column(), row()).toAlignedRect();
        return QRect(m_grid->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.invisible = !isValid() || !m_grid->isVisible();
        return s;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(&m_action) : nullptr;
    }

    // Indexes run down a whole note column before the next one starts. With 16 rows, index 17 is
    // row 1 (17 % 16) of column 2 (1 + 17 / 16); the added 1 skips the label column.
    // GridAccessible::childAt does the reverse sum, so the two must change together.
    int row() const { return m_index % ComposerNotes::kRows; }
    int column() const { return 1 + m_index / ComposerNotes::kRows; }
    int count() const
    {
        return m_grid ? std::max(0, m_grid->geometryModel().gridColumns() - 1) * ComposerNotes::kRows : 0;
    }
    void press()
    {
        // Assistive technology may still hold a cell that has dropped out of the grid, so validity
        // is tested at the moment of the press.
        if (isValid())
            m_grid->tap(column(), row());
    }

private:
    class Action : public QAccessibleActionInterface {
    public:
        explicit Action(CellAccessible *cell) : m_cell(cell) {}
        QStringList actionNames() const override { return {pressAction()}; }
        void doAction(const QString &name) override
        {
            if (name == pressAction())
                m_cell->press();
        }
        QStringList keyBindingsForAction(const QString &) const override { return {}; }

    private:
        CellAccessible *m_cell;
    };

    // A QPointer, so it reads as null once the grid is destroyed; the methods that use the grid
    // test it first.
    QPointer<ComposerGrid> m_grid;
    int m_index;
    Action m_action{this};
};

// The grid's own node: its note cells are its children, column by column.
class GridAccessible : public QAccessibleWidget {
public:
    explicit GridAccessible(ComposerGrid *grid) : QAccessibleWidget(grid, QAccessible::Table) {}
    ~GridAccessible() override
    {
        // The cells were registered by child(), and nothing else here removes them from Qt's
        // registry.
        for (auto &[index, id] : m_cells)
            QAccessible::deleteAccessibleInterface(id);
    }
    int childCount() const override
    {
        return std::max(0, grid()->geometryModel().gridColumns() - 1) * ComposerNotes::kRows;
    }
    QAccessibleInterface *child(int index) const override
    {
        // Cells are created on first request and then kept, so the same index keeps giving the
        // same interface. The range check comes first, which hides kept cells that lie beyond a
        // narrowed grid.
        if (index < 0 || index >= childCount())
            return nullptr;
        auto it = m_cells.find(index);
        if (it == m_cells.end()) {
            auto *cell = new CellAccessible(grid(), index);
            it = m_cells.emplace(index, QAccessible::registerAccessibleInterface(cell)).first;
        }
        return QAccessible::accessibleInterface(it->second);
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // Finds only cells that child() has already created; any other interface gives -1.
        for (const auto &[index, id] : m_cells)
            if (QAccessible::accessibleInterface(id) == child)
                return index;
        return -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        int k = 0;
        int row = 0;
        // Column 0 holds the row names, which are not children, so a point there gives null just
        // like a point outside the cells.
        if (!grid()->geometryModel().hit(grid()->mapFromGlobal(QPoint(x, y)), &k, &row) || k == 0)
            return nullptr;
        return child((k - 1) * ComposerNotes::kRows + row);
    }

private:
    ComposerGrid *grid() const { return static_cast<ComposerGrid *>(widget()); }
    mutable std::map<int, QAccessible::Id> m_cells;
};

QAccessibleInterface *gridFactory(const QString &className, QObject *object)
{
    // Qt passes the meta-object's class name, which includes the namespace. Null for any other
    // class leaves it to Qt's other factories.
    if (className == QLatin1String("brenlow::ComposerGrid") && object && object->isWidgetType())
        return new GridAccessible(static_cast<ComposerGrid *>(object));
    return nullptr;
}

} // namespace

ComposerGrid::ComposerGrid(ComposerController &composer, QWidget *parent) : QWidget(parent), m_composer(composer)
{
    // The factory is global to the application, so the static initializer installs it once,
    // however many grids are built.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(gridFactory);
        return true;
    }();
    (void)factoryInstalled;
    setObjectName(QStringLiteral("ComposerGrid"));
    setAccessibleName(QStringLiteral("ComposerGrid"));
    setLayoutDirection(Qt::LeftToRight);
    setCursor(Qt::PointingHandCursor);
}

void ComposerGrid::setGeometryModel(const ComposerGeometry &geometry)
{
    m_geometry = geometry;
    update();
}

QString ComposerGrid::cellName(int row)
{
    return translate(QStringLiteral("Play_note")) + QLatin1Char(' ') + QString::number(ComposerNotes::toneOfRow(row));
}

int ComposerGrid::firstColumn() const
{
    return m_composer.timerInAction() ? m_composer.timerStartIndexFocus() : m_composer.startIndex();
}

bool ComposerGrid::tap(int k, int row)
{
    if (k <= 0 || k >= m_geometry.gridColumns() || row < 0 || row >= ComposerNotes::kRows)
        return false;
    if (m_composer.timerInAction())
        return false;
    // Columns count from 1 because of the label, while melody positions count from 0. With
    // startIndex 8, a tap on k = 3 gives column 11 and edits position 10.
    const int column = firstColumn() + k;
    m_composer.addToneToList(column - 1, ComposerNotes::toneOfRow(row));
    return true;
}

ComposerGrid::CellLook ComposerGrid::cellLook(int k, int row) const
{
    const double l = m_geometry.gap();
    const double m = m_geometry.inner();
    const QRectF box = m_geometry.columnBox(k, row);
    CellLook look;
    look.color = ComposerColors::kPlain;
    double left = box.left() + l;
    // A cell is drawn half as wide as it is high: m / 2 by m, set in from its box by the gap l.
    double right = left + m / 2;
    const int column = firstColumn() + k;
    const int position = column - 1;
    const QList<Tone> &tones = m_composer.tonsList();
    const Covering item = itemAt(tones, position);
    // Tone 0 takes up time in the melody but marks no row, so its columns stay plain.
    if (item.found && item.tone != 0 && item.tone == ComposerNotes::toneOfRow(row)) {
        look.note = true;
        look.color = ComposerColors::toneColor(item.tone);
        // The note's cells join into one bar: only its first cell keeps the
        // start gap and only its last the end gap.
        if (position > item.start)
            left -= l;
        if (position < item.start + item.length - 1)
            right += l;
    }
    QRectF rect(left, box.top() + l, right - left, m);
    // Widens a note's cell about its centre by 2.5% on each side: 40 wide becomes 42.
    if (look.note) {
        const double grow = rect.width() * (kStretch - 1) / 2;
        rect.adjust(-grow, 0, grow, 0);
    }
    look.rect = rect;
    if (m_composer.timerInAction()) {
        // The sounding test looks at the column alone, so every row in the playing tone's columns
        // gets it, notes and plain cells alike. With from 5 and length 3, columns 5 to 7 sound. An
        // index outside the list counts as length 0, and nothing sounds.
        const int index = m_composer.playingToneIndex();
        const int length = index >= 0 && index < tones.size() ? tones[index].length : 0;
        const int from = m_composer.timerIndexFocus();
        look.sounding = length > 0 && column >= from && column <= from + length - 1;
    }
    return look;
}

QList<QRectF> ComposerGrid::dashes(const QRectF &cellRect, double cell)
{
    const double length = kDashedLength * cell;
    // Comes from wanting gaps about as high as the dashes: n dashes and n - 1 gaps of 2 fill 4n -
    // 2. For a cell of 50 the length is 42, so 11 dashes are used and the gap below works out at
    // (42 - 22) / 10 = 2. A single dash takes gap 0, which avoids dividing by zero.
    const int count = int(std::lround((length + 2) / 4));
    QList<QRectF> out;
    if (count <= 0)
        return out;
    const double gap = count > 1 ? (length - count * kDashHeight) / (count - 1) : 0;
    const double top = cellRect.center().y() - length / 2;
    // Whole pixels, so each dash is a crisp line.
    for (int i = 0; i < count; ++i)
        out.append(QRectF(cellRect.left(), std::round(top + i * (kDashHeight + gap)), cellRect.width(), kDashHeight));
    return out;
}

void ComposerGrid::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), ComposerColors::kPage);
    const int columns = m_geometry.gridColumns();
    const double c = m_geometry.cell();
    // Until a usable geometry has been set, only the background is painted.
    if (columns <= 0 || c <= 0)
        return;
    const double l = m_geometry.gap();
    const double m = m_geometry.inner();
    const double radius = std::min(m / 4, 6.0);

    QFont font = this->font();
    font.setWeight(QFont::Medium);
    for (int row = 0; row < ComposerNotes::kRows; ++row) {
        // The row's name, scaled down to fit its m × m box.
        const QRectF labelBox = m_geometry.columnBox(0, row).adjusted(l, l, -l, -l);
        const QString name = ComposerNotes::composerKeys[row];
        font.setPixelSize(int(kLabelSize));
        const double w = QFontMetricsF(font).horizontalAdvance(name);
        const double h = QFontMetricsF(font).height();
        const double scale = std::min({1.0, w > 0 ? labelBox.width() / w : 1.0, h > 0 ? labelBox.height() / h : 1.0});
        // The name is measured at full size first, then shrunk: 46 wide in a box of 23 gives scale
        // 0.5 and a font of 11 pixels. The floor of 1 is there because Qt rejects a pixel size of
        // 0.
        font.setPixelSize(std::max(1, int(kLabelSize * scale)));
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(labelBox, Qt::AlignCenter, name);

        p.setPen(Qt::NoPen);
        for (int k = 1; k < columns; ++k) {
            const CellLook look = cellLook(k, row);
            if (look.sounding) {
                p.setBrush(ComposerColors::kPage);
                p.drawRect(look.rect);
                // Antialiasing is off for the dashes so their edges stay sharp, and must come back
                // on for the rounded cells that follow.
                p.setRenderHint(QPainter::Antialiasing, false);
                for (const QRectF &dash : dashes(look.rect, c))
                    p.fillRect(dash, look.color);
                p.setRenderHint(QPainter::Antialiasing, true);
            } else {
                p.setBrush(look.color);
                // Note cells get square corners so that neighbours in one bar meet without
                // notches.
                p.drawRoundedRect(look.rect, look.note ? 0.0 : radius, look.note ? 0.0 : radius);
            }
        }
    }
}

void ComposerGrid::mousePressEvent(QMouseEvent *event)
{
    // Pressing another button while the left one is held clears the flag, which cancels the tap.
    m_pressInside = event->button() == Qt::LeftButton;
}

void ComposerGrid::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_pressInside || event->button() != Qt::LeftButton)
        return;
    m_pressInside = false;
    int k = 0;
    int row = 0;
    // The release position picks the cell, not the press position, so sliding to another cell
    // before letting go taps that one.
    if (m_geometry.hit(event->position(), &k, &row))
        tap(k, row);
}

} // namespace brenlow
