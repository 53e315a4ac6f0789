#pragma once

#include "PaintedTexts.h"

#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QPointer>
#include <QSizeF>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace rlottie {
class Animation;
}

namespace brenlow {

// The large animated navigation tile: its animation file drawn at the tile's
// size and frame rate while on screen, a still image where the platform asks
// for no animation, the translated label over its foot and a rounded frame.
// The label is drawn whole in every language: clear of the frame, which laps
// over the label bar's foot, and scaled down until its letters fit the room
// left in both width and height.
// Off screen (hidden, covered by a page, its window minimised) it stands
// still on its frame and repaints nothing. Its label is read while a message
// shows (PaintedTexts); its picture is what a message may stand over when the
// page leaves no free place (MessageBar::kCoverableProperty).
class LottieButton : public QWidget, public PaintedTexts {
    Q_OBJECT
public:
    static constexpr double kCornerRadius = 25;
    static constexpr double kFrameWidth = 15;
    static constexpr double kFrameScale = 1.025;

    LottieButton(QString lottiePath, QString label, QSizeF size, std::function<void()> onTap,
                 QWidget *parent = nullptr);
    ~LottieButton() override;

    // The tile-size rule for a screen w × h (less the system padding) and a
    // margin: base b = (w − 2m) / 3; width max(b, 50); height max(w / h × b, 50)
    // from the unclamped base.
    static QSizeF sizeFor(double screenWidth, double screenHeight, double margin);
    static QSizeF lottieButtonSizeHelper(QWidget *context, double margin);

    // "assets/lottie/images/<WORD>.png" for the first of ART, CODING, CONTROL,
    // DATALOGGING, ENGINEERING, SCIENCE, SENSING in the path; empty otherwise.
    static QString fallbackImagePath(const QString &lottiePath);
    // The label bar in tile coordinates: 0.13 of the height, 0.6 of the width
    // for "ANIMATOR" and 0.9 otherwise, centred at the foot.
    static QRectF labelBarRect(const QSizeF &size, const QString &label);
    // What of the tile shows inside its frame (tile coordinates): the frame
    // laps over the tile's edges, the label bar's foot and sides included.
    static QPainterPath frameInside(const QSizeF &size);
    // Where the label's text stands: the frame laps over the bar's foot and
    // sides, so the bar's height stands on the frame's inner side, as wide as
    // the bar inside the frame, moved 3 up as the bar's text is.
    static QRectF labelRoom(const QSizeF &size, const QString &label);
    // How the label `text` is drawn whole in that room: with the largest
    // font up to size 32 whose letters fit its width and height and stay
    // clear of the frame's rounded corners; `origin` is where its baseline
    // starts. None where even a small font finds no room.
    struct LabelFit {
        QFont font;
        QPointF origin;
        QRectF ink;
    };
    static std::optional<LabelFit> fitLabel(const QFont &base, const QSizeF &size, const QString &label,
                                            const QString &text);
    // One frame of an animation file (an asset path) drawn to cover `size`;
    // null when the file cannot be read.
    static QImage renderStill(const QString &lottiePath, QSize size, int frame = 0);

    const QString &lottiePath() const { return m_lottiePath; }
    const QString &label() const { return m_label; }
    QSizeF tileSize() const { return m_size; }
    void setTileSize(QSizeF size);

    bool isLoaded() const { return m_animation != nullptr; }
    bool isAnimating() const { return m_playing; }
    int currentFrame() const { return m_frame; }
    int frameIntervalMs() const { return m_intervalMs; }
    // What the visual shows now.
    enum class Visual { Animation, Fallback, Empty };
    Visual visual() const;
    bool labelShown() const;
    bool shouldAnimate() const;
    // Whether the user can see the tile: shown, not covered by a page, and
    // its window not minimised.
    bool isOnScreen() const;
    // Set by the page that holds the tile while another page stands over it.
    void setCovered(bool covered);
    // Moves the animation one frame on (the timer's step).
    void advance();

    QSize sizeHint() const override;
    QList<QRect> paintedTextRects() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void load();
    void applyPlayback();
    void paintLabel(QPainter &painter);
    // The tile as drawn now: composed, or taken from the frames kept.
    const QImage &tileImage();
    void composeFrame(QSize pixels, qreal dpr);
    void composeStill(QSize pixels, qreal dpr);
    void buildDecoration(QSize pixels, qreal dpr);
    void dropFrames();

    QString m_lottiePath;
    QString m_label;
    QSizeF m_size;
    std::function<void()> m_onTap;
    std::unique_ptr<rlottie::Animation> m_animation;
    QImage m_fallback;
    // Playing tiles step on one clock per frame interval (see TileClock).
    void setPlaying(bool playing);
    bool m_playing = false;
    int m_intervalMs = 0;
    int m_frame = 0;
    int m_totalFrames = 0;
    // What the tile draws, composed once per frame: the animation (or the
    // still image) with the corners, the frame and the label over it, opaque
    // on the page's colour. m_cacheFrame: the frame in it, -2 for the still
    // image, -1 for nothing yet.
    QImage m_cache;
    int m_cacheFrame = -1;
    // The animation's own buffer, while frames are still being drawn.
    QImage m_render;
    // The corners, the frame and the label, over transparency.
    QImage m_decoration;
    bool m_decorationValid = false;
    // Each frame once composed, as runs of one colour (count, colour): the
    // animations are flat vector art of a few thousand runs a frame, a small
    // share of its pixels, and a run is written much faster than a frame is
    // drawn.
    std::vector<std::vector<quint32>> m_runs;
    int m_runsKept = 0;
    bool m_covered = false;
    // The top-level window whose state (minimised or not) is followed.
    QPointer<QWidget> m_watchedWindow;
};

// The busy ring: a 2-second sweep forward then back, repeating.
class Loader : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPeriodMs = 2000;
    explicit Loader(QWidget *parent = nullptr);
    // The filled fraction at a time since start (0 → 1 → 0 over two periods).
    static double valueAt(qint64 elapsedMs);
    QSize sizeHint() const override { return {48, 48}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QTimer m_tick;
    qint64 m_startMs = 0;
};

} // namespace brenlow
