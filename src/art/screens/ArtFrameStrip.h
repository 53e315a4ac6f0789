#pragma once

#include "core/Scheduler.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QAbstractButton;

namespace brenlow {

class ArtController;
class CustomPointedPopup2;
class ArtFrameSlot;
class ArtStripArrow;
// The frame strip along the bottom of the art screen: a window of slots (frames
// as thumbnails, dashed places for frames still to come) between two arrows that
// step the window and repeat every 50 ms while held, the Add button, and the
// frame menu (Duplicate, Delete) on a right press or a long press. While the
// animation plays it shows a fixed row of read-only frames, built once per
// playback and screen width, highlighting the frame focused before Play.
class ArtFrameStrip : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRepeatMs = 50;
    static constexpr double kSlotPitch = 180;

    explicit ArtFrameStrip(ArtController &art, QWidget *parent = nullptr);
    ~ArtFrameStrip() override;

    // How many slots the window holds for a screen width: the i with
    // i < start + W / 180 − 3 (and below the frame limit).
    static int slotCount(double screenWidth, int start, int maxFrames);
    // The forward arrow and its repeat step while W / 180 − 2 + start < maxFrames.
    static bool canStepForward(double screenWidth, int start, int maxFrames);

    void refresh();

    // The slots shown now (editing) and the frame each stands for.
    QList<ArtFrameSlot *> frameSlots() const;
    ArtFrameSlot *slotOf(int frame) const;
    QWidget *backArrow() const;
    QWidget *forwardArrow() const;
    QAbstractButton *addButton() const { return m_add; }
    // The playing row while it is shown, and how often it was built.
    QWidget *runRow() const { return m_runRow; }
    int runRowBuilds() const { return m_runRowBuilds; }

    // The frame menu anchored at a slot; its entries while it is open. It
    // leaves the given controls (the page's Play and Stop above the strip) in
    // sight.
    void setMenuKeepsInSight(const QList<QWidget *> &controls);
    void openFrameMenu(QWidget *anchor);
    CustomPointedPopup2 *frameMenu() const;
    QAbstractButton *menuButton(const QString &objectName) const;

    void addFrame();
    void duplicateFrame();
    void deleteFrame();
    // The arrows' presses and releases (direction −1 back, +1 forward).
    void pressArrow(int direction);
    void releaseArrow();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void placeStatic();
    void buildRunRow();
    void counterStep(int direction, double screenWidth);
    void scrollAfterAdd();
    double screenWidth() const;
    double screenHeight() const;

    ArtController &m_art;
    QWidget *m_row = nullptr;
    ArtStripArrow *m_back = nullptr;
    ArtStripArrow *m_forward = nullptr;
    QAbstractButton *m_add = nullptr;
    QList<ArtFrameSlot *> m_slots;
    QWidget *m_runRow = nullptr;
    int m_runRowBuilds = 0;
    bool m_isArrowPressed = false;
    bool m_isCounterRunning = false;
    Scheduler::TimerId m_repeat = Scheduler::kNoTimer;
    QPointer<CustomPointedPopup2> m_menu;
    QPointer<QWidget> m_menuContent;
    QList<QPointer<QWidget>> m_menuKeepsInSight;
};

} // namespace brenlow
