/*
 * Lays out the frame window, steps it with the arrows and carries out the frame menu's actions.
 * The window start, the focus, the frame list and the playing state live in the controller;
 * refresh reads them, sets the arrows and the Add button, builds or drops the playing row, and
 * ends in placeStatic, which positions everything from left to right. Arrow presses start a timed
 * chain of counterStep calls that goes on until it finds the arrow released.
 */
#include "ArtFrameStrip.h"

#include "ArtFrameSlot.h"
#include "ArtGridPaint.h"

#include "art/ArtController.h"
#include "core/Registry.h"
#include "settings/LanguageHelpers.h"
#include "settings/Translations.h"
#include "shell/widgets/CustomPointedPopup2.h"
#include "shell/widgets/FocusRing.h"
#include "shell/widgets/Glyph.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace brenlow {

// A 30-px chevron that reacts to raw presses and releases, not to taps.
class ArtStripArrow : public QWidget {
public:
    ArtStripArrow(int direction, ArtFrameStrip *strip) : QWidget(strip), m_direction(direction), m_strip(strip)
    {
        setFixedSize(30, 30);
        setObjectName(direction < 0 ? QStringLiteral("ArtStripBack") : QStringLiteral("ArtStripForward"));
        setAccessibleName(translate(direction < 0 ? QStringLiteral("Back") : QStringLiteral("Next")));
    }
    void setActive(bool active)
    {
        m_active = active;
        setCursor(active ? Qt::PointingHandCursor : Qt::ArrowCursor);
        update();
    }
    bool isActive() const { return m_active; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const QPixmap chevron = renderSvg(QStringLiteral("assets/svg/General/chevron.svg"), QSizeF(30, 30),
                                          m_active ? QColor(Qt::black) : QColor(Qt::gray), devicePixelRatioF());
        // The same chevron serves both arrows: moving the origin to the right edge and scaling by
        // -1 sends x to width - x, so it points back.
        if (m_direction < 0) {
            p.translate(width(), 0);
            p.scale(-1, 1);
        }
        p.drawPixmap(rect(), chevron);
    }
    // The arrow keeps no repeat state of its own; it reports the press and the release, and the
    // strip decides what to step.
    void mousePressEvent(QMouseEvent *event) override
    {
        event->accept();
        m_strip->pressArrow(m_direction);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        event->accept();
        m_strip->releaseArrow();
    }

private:
    int m_direction;
    ArtFrameStrip *m_strip;
    bool m_active = false;
};

namespace {

constexpr int kTopInset = 10;
constexpr int kLineGap = 10;

class AddButton : public QAbstractButton {
public:
    explicit AddButton(QWidget *parent) : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("ArtStripAdd"));
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(translate(QStringLiteral("Add")));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(isEnabled() ? 1.0 : 0.6);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 20, 20);
        p.fillPath(path, QColor(QStringLiteral("#E7A900")));
        const QPixmap plus = renderSvg(QStringLiteral("assets/svg/Art/add.svg"), QSizeF(30, 30), QColor(),
                                       devicePixelRatioF());
        p.drawPixmap(QRectF(width() / 2.0 - 15, height() / 2.0 - 15, 30, 30), plus, plus.rect());
        if (FocusRing::keyboardFocusOn(this))
            FocusRing::paint(p, QRectF(rect()), 20);
    }
};

// An entry of the frame menu: its icon, a gap and its name, from the start
// edge of the menu's language (a layout, which mirrors right to left, where a
// button's own icon and text alignment would not).
QPushButton *menuEntry(const QString &key, const QString &icon, const QString &name, QWidget *parent)
{
    const QString text = translate(key);
    auto *button = new FocusRingButton(QString(), 0, parent);
    button->setObjectName(name);
    button->setAccessibleName(text);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; } QPushButton:hover { background: #fff3e6; }"
                                         " QLabel { color: black; font-size: 15px; background: transparent; }"
                                         " QLabel:disabled { color: #9E9E9E; }"));
    auto *row = new QHBoxLayout(button);
    row->setContentsMargins(6, 4, 6, 4);
    row->setSpacing(20);
    auto *glyph = new QLabel(button);
    glyph->setPixmap(renderSvg(icon, QSizeF(24, 24), QColor(), parent->devicePixelRatioF()));
    // Both labels let the mouse through, so a click on the icon or the text reaches the button
    // beneath.
    glyph->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *label = new QLabel(text, button);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(glyph);
    row->addWidget(label);
    row->addStretch(1);
    button->setMinimumHeight(32);
    return button;
}

} // namespace

ArtFrameStrip::ArtFrameStrip(ArtController &art, QWidget *parent) : QWidget(parent), m_art(art)
{
    setObjectName(QStringLiteral("ArtFrameStrip"));
    m_row = new QWidget(this);
    m_row->setObjectName(QStringLiteral("ArtStripRow"));
    m_back = new ArtStripArrow(-1, this);
    // The arrow's constructor takes the strip both as parent and as the target of its presses;
    // moving it to the row changes the parent alone, and m_strip still points here.
    m_back->setParent(m_row);
    m_forward = new ArtStripArrow(1, this);
    m_forward->setParent(m_row);
    m_add = new AddButton(m_row);
    connect(m_add, &QAbstractButton::clicked, this, [this] { addFrame(); });
}

ArtFrameStrip::~ArtFrameStrip()
{
    // The pending step captures this strip by raw pointer, so it must not outlive it.
    if (auto *scheduler = Registry::find<Scheduler>())
        scheduler->cancel(m_repeat);
    if (m_menu)
        delete m_menu.data();
}

double ArtFrameStrip::screenWidth() const { return artScreenWidth(this); }
double ArtFrameStrip::screenHeight() const { return artScreenHeight(this); }

// The start cancels out except against the frame limit. For a width of 1400, 1400 / 180 - 3 is
// about 4.78, so a start of 0 gives slots 0 to 4, five in all; with a start of 7 and a limit of 10
// only 7, 8 and 9 remain.
int ArtFrameStrip::slotCount(double w, int start, int maxFrames)
{
    int n = 0;
    for (int i = start; i < start + w / kSlotPitch - 3 && i < maxFrames; ++i)
        ++n;
    return n;
}

// With a width of 1400 and a limit of 10, a start of 4 gives about 9.78 and may still step; a
// start of 5 gives 10.78 and may not, and its five slots already end at index 9.
bool ArtFrameStrip::canStepForward(double w, int start, int maxFrames) { return w / kSlotPitch - 2 + start < maxFrames; }

// The editing slots are kept but hidden during playback, so the list is reported as empty then.
QList<ArtFrameSlot *> ArtFrameStrip::frameSlots() const { return m_art.timerInAction() ? QList<ArtFrameSlot *>() : m_slots; }

ArtFrameSlot *ArtFrameStrip::slotOf(int frame) const
{
    // The visibility test matters because m_slots still holds the hidden editing slots while the
    // playing row is up.
    for (ArtFrameSlot *slot : m_slots)
        if (slot->frameIndex() == frame && slot->isVisible())
            return slot;
    return nullptr;
}

QWidget *ArtFrameStrip::backArrow() const { return m_back; }
QWidget *ArtFrameStrip::forwardArrow() const { return m_forward; }

void ArtFrameStrip::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Slot sizes and the slot count follow the window size, so a resize needs a full new layout.
    refresh();
}

void ArtFrameStrip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const double w = 0.95 * width();
    p.fillRect(QRectF((width() - w) / 2, kTopInset, w, 1), QColor(QStringLiteral("#f4dec7")));
}

void ArtFrameStrip::refresh()
{
    const double w = screenWidth();
    const int start = m_art.frameIndexStart();
    const int maxFrames = m_art.maxFrames();
    const int frames = int(m_art.framesListFinish().size());
    m_back->setActive(start >= 1);
    m_forward->setActive(canStepForward(w, start, maxFrames));
    m_add->setEnabled(frames < maxFrames);

    const bool playing = m_art.timerInAction();
    if (playing) {
        // Playback refreshes reuse the row as long as the width it was built for, kept in the
        // controller, still matches.
        if (!m_runRow || m_art.runFrameItemsWidth() != w)
            buildRunRow();
        // The slots are hidden and not deleted; placeStatic finds them again and shows them once
        // playback ends.
        for (ArtFrameSlot *slot : m_slots)
            slot->hide();
        m_runRow->show();
    } else if (m_runRow) {
        delete m_runRow;
        m_runRow = nullptr;
    }
    placeStatic();
}

// Replaces any earlier playing row with one for the present window start. The slots get no menu
// handler, as they are only looked at.
void ArtFrameStrip::buildRunRow()
{
    delete m_runRow;
    const double w = screenWidth();
    const double h = screenHeight();
    m_runRow = new QWidget(m_row);
    m_runRow->setObjectName(QStringLiteral("ArtStripRunRow"));
    const int start = m_art.frameIndexStart();
    const int frames = int(m_art.framesListFinish().size());
    const int count = slotCount(w, start, m_art.maxFrames());
    const double thumb = std::max(50.0, 0.135 * h);
    const double empty = 0.12 * h;
    double x = 0;
    for (int k = 0; k < count; ++k) {
        const int i = start + k;
        const bool isFrame = i < frames;
        auto *slot = new ArtFrameSlot(m_art, isFrame ? ArtFrameSlot::Kind::Playing : ArtFrameSlot::Kind::Empty, m_runRow);
        slot->setSide(isFrame ? thumb : empty);
        slot->setFrame(i, isFrame && i == m_art.frameIndexBeforeRun());
        slot->move(int(x), 0);
        x += slot->width() + 30;
    }
    // Takes off the gap added after the last slot; with no slots x is 0, and the clamp avoids a
    // width of -30.
    m_runRow->resize(int(std::max(0.0, x - 30)), int(thumb));
    // Centring is a second pass because the row gets its height only just above. At a window
    // height of 760 the row is 102 px high and a dashed place 91, so that place moves down by 5.
    for (ArtFrameSlot *slot : m_runRow->findChildren<ArtFrameSlot *>())
        slot->move(slot->x(), (m_runRow->height() - slot->height()) / 2);
    // Recorded so that the next refresh at this width keeps the row.
    m_art.setRunFrameItemsWidth(w);
    ++m_runRowBuilds;
}

// Walks x from the left edge through the back arrow, the slots or the playing row, the Add button
// and the forward arrow, adding each width and its gap. The editing slots are brought into line
// with the controller on the way.
void ArtFrameStrip::placeStatic()
{
    const double w = screenWidth();
    const double h = screenHeight();
    const bool playing = m_art.timerInAction();
    // The top inset, the 1 px line and the gap below it: 10 + 1 + 10 = 21.
    const int rowTop = kTopInset + 1 + kLineGap;
    const int rowHeight = std::max(0, height() - rowTop);
    const double thumb = std::max(50.0, 0.135 * h);
    const double empty = 0.12 * h;

    int x = 50;
    // Centring reads the widget's current height, so its size must be set before this is called.
    auto centre = [rowHeight](QWidget *widget, int left) {
        widget->move(left, (rowHeight - widget->height()) / 2);
    };
    centre(m_back, x);
    x += m_back->width() + 50;

    if (playing && m_runRow) {
        centre(m_runRow, x);
        x += m_runRow->width();
    } else {
        const int start = m_art.frameIndexStart();
        const int frames = int(m_art.framesListFinish().size());
        const int count = slotCount(w, start, m_art.maxFrames());
        // Reuses the slots of the last layout, so that a slot being pressed is
        // not deleted under the pointer.
        QList<ArtFrameSlot *> kept;
        for (int k = 0; k < count; ++k) {
            const int i = start + k;
            const auto kind = i < frames ? ArtFrameSlot::Kind::Thumbnail : ArtFrameSlot::Kind::Empty;
            ArtFrameSlot *slot = nullptr;
            // The first free slot of the right kind is a fallback, and one that already shows
            // frame i replaces it. When the window moves from frames 0-4 to 1-5, all thumbnails,
            // frames 1 to 4 keep their slots and the slot of frame 0 is reused for frame 5.
            for (ArtFrameSlot *candidate : m_slots)
                if (candidate->kind() == kind && !kept.contains(candidate) &&
                    (candidate->frameIndex() == i || !slot))
                    slot = candidate;
            if (!slot) {
                slot = new ArtFrameSlot(m_art, kind, m_row);
                slot->setMenuHandler([this](ArtFrameSlot *s) { openFrameMenu(s); });
            }
            kept.append(slot);
            slot->setSide(kind == ArtFrameSlot::Kind::Thumbnail ? thumb : empty);
            slot->setFrame(i, i == m_art.frameIndexFocus());
            centre(slot, x);
            slot->show();
            // The gap goes between slots only; the space after the last one is added below, for
            // both forms of the row.
            x += slot->width() + (k + 1 < count ? 30 : 0);
        }
        // Surplus slots go when control returns to the event loop, so one that is still handling
        // an event is not destroyed under it.
        for (ArtFrameSlot *slot : m_slots)
            if (!kept.contains(slot))
                slot->deleteLater();
        m_slots = kept;
    }
    x += 30;
    const int addSide = int(std::round(0.12 * h));
    m_add->setFixedSize(addSide, addSide);
    centre(m_add, x);
    x += addSide + 50;
    centre(m_forward, x);
    x += m_forward->width() + 30;
    // At least as wide as the strip, and wider when the contents need it.
    m_row->setGeometry(0, rowTop, std::max(x, width()), rowHeight);
}

// Moves the window on by at most one slot, then focuses the last frame of the list. With a width
// of 1400 and a start of 0 the bound is about 4.78: a fifth frame, index 4, leaves the start
// alone, and a sixth, index 5, makes it 1.
void ArtFrameStrip::scrollAfterAdd()
{
    const int frames = int(m_art.framesListFinish().size());
    if (frames - 1 > m_art.frameIndexStart() + screenWidth() / kSlotPitch - 3)
        m_art.setFrameIndexStart(m_art.frameIndexStart() + 1);
    m_art.setFrameIndexFocus(frames - 1);
}

void ArtFrameStrip::addFrame()
{
    // Checked here as well as through the button's enabled state, since this method is public and
    // can be called directly.
    if (int(m_art.framesListFinish().size()) >= m_art.maxFrames())
        return;
    m_art.addFrameToList();
    scrollAfterAdd();
}

void ArtFrameStrip::duplicateFrame()
{
    if (int(m_art.framesListFinish().size()) < m_art.maxFrames()) {
        m_art.addFrameToList(true);
        scrollAfterAdd();
    }
    // The menu closes even when the frame limit kept a copy from being made.
    if (m_menu)
        m_menu->dismiss();
}

void ArtFrameStrip::deleteFrame()
{
    // Removes the focused frame, which is the slot's own frame when the menu came from a press, as
    // the press set the focus first.
    m_art.removeFrameByIndex(m_art.frameIndexFocus());
    if (m_menu)
        m_menu->dismiss();
}

void ArtFrameStrip::setMenuKeepsInSight(const QList<QWidget *> &controls)
{
    m_menuKeepsInSight.clear();
    // Held as guarded pointers, so a control destroyed later reads as null and does not dangle.
    for (QWidget *control : controls)
        m_menuKeepsInSight.append(control);
}

void ArtFrameStrip::openFrameMenu(QWidget *anchor)
{
    // Only one frame menu exists at a time; an earlier one goes before its pointer is overwritten.
    if (m_menu)
        delete m_menu.data();
    PointedPopupOptions options;
    // Right over (or under) the frame, pointing at it: the frames beside it
    // stay in sight.
    options.besideAnchor = true;
    options.keepInSight = m_menuKeepsInSight;
    m_menu = new CustomPointedPopup2(Qt::white, QPointF(0, 0), 2, 95, 16, 15, options, this);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("ArtFrameMenu"));
    content->setLayoutDirection(Helpers::getTextDirection());
    content->setFixedWidth(148);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto *duplicate = menuEntry(QStringLiteral("Duplicate"), QStringLiteral("assets/svg/Art/duplicate.svg"),
                                QStringLiteral("ArtFrameMenuDuplicate"), content);
    // Decided once, when the menu opens; duplicateFrame checks the limit again at the click.
    duplicate->setEnabled(int(m_art.framesListFinish().size()) < m_art.maxFrames());
    connect(duplicate, &QPushButton::clicked, this, [this] { duplicateFrame(); });
    auto *remove = menuEntry(QStringLiteral("Delete"), QStringLiteral("assets/svg/Art/delete.svg"),
                             QStringLiteral("ArtFrameMenuDelete"), content);
    connect(remove, &QPushButton::clicked, this, [this] { deleteFrame(); });
    column->addWidget(duplicate);
    column->addWidget(remove);
    m_menuContent = content;
    m_menu->show(content, anchor);
}

// A popup object may still exist after it was dismissed, so being shown is what counts as open.
CustomPointedPopup2 *ArtFrameStrip::frameMenu() const { return m_menu && m_menu->isShown() ? m_menu.data() : nullptr; }

QAbstractButton *ArtFrameStrip::menuButton(const QString &objectName) const
{
    return frameMenu() && m_menuContent ? m_menuContent->findChild<QAbstractButton *>(objectName) : nullptr;
}

void ArtFrameStrip::pressArrow(int direction)
{
    if (m_art.timerInAction())
        return;
    // Must be set before counterStep runs, which ends the chain at once when it finds the arrow
    // not pressed.
    m_isArrowPressed = true;
    // A chain that is still waiting for its next step picks the press up again; starting another
    // would step twice per interval.
    if (m_isCounterRunning)
        return;
    m_isCounterRunning = true;
    counterStep(direction, screenWidth());
}

// Only clears the flag. The step already scheduled sees it, moves nothing and ends the chain.
void ArtFrameStrip::releaseArrow() { m_isArrowPressed = false; }

// One link of the chain: step if there is room, then schedule itself again. Held for 120 ms, an
// arrow steps at about 0, 50 and 100 ms, and the call at 150 ms finds it released. At either end
// of the range the chain goes on without moving until the release. The width is the one measured
// at the press.
void ArtFrameStrip::counterStep(int direction, double w)
{
    m_repeat = Scheduler::kNoTimer;
    if (!m_isArrowPressed) {
        m_isCounterRunning = false;
        return;
    }
    const int start = m_art.frameIndexStart();
    if (direction > 0 && canStepForward(w, start, m_art.maxFrames())) {
        m_art.setFrameIndexStart(start + 1);
        m_art.update();
    } else if (direction < 0 && start > 0) {
        m_art.setFrameIndexStart(start - 1);
        m_art.update();
    }
    auto *scheduler = Registry::find<Scheduler>();
    if (!scheduler) {
        // Without a scheduler a press gives a single step; clearing the flag lets the next press
        // step again.
        m_isCounterRunning = false;
        return;
    }
    m_repeat = scheduler->after(kRepeatMs, [this, direction, w] { counterStep(direction, w); });
}

} // namespace brenlow
