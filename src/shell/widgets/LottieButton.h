#pragma once

#include <QImage>
#include <QPointer>
#include <QSizeF>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

namespace rlottie {
class Animation;
}

namespace brenlow {

// The large animated navigation tile: its animation file drawn at the tile's
// size and frame rate while on screen, a still image where the platform asks
// for no animation, the translated label over its foot and a rounded frame.
class LottieButton : public QWidget {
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
    // One frame of an animation file (an asset path) drawn to cover `size`;
    // null when the file cannot be read.
    static QImage renderStill(const QString &lottiePath, QSize size, int frame = 0);

    const QString &lottiePath() const { return m_lottiePath; }
    const QString &label() const { return m_label; }
    QSizeF tileSize() const { return m_size; }
    void setTileSize(QSizeF size);

    bool isLoaded() const { return m_animation != nullptr; }
    bool isAnimating() const { return m_timer.isActive(); }
    int currentFrame() const { return m_frame; }
    int frameIntervalMs() const { return m_timer.interval(); }
    // What the visual shows now.
    enum class Visual { Animation, Fallback, Empty };
    Visual visual() const;
    bool labelShown() const;
    bool shouldAnimate() const;
    // Moves the animation one frame on (the timer's step).
    void advance();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void load();
    void applyPlayback();
    void paintLabel(QPainter &painter);
    QImage frameImage();

    QString m_lottiePath;
    QString m_label;
    QSizeF m_size;
    std::function<void()> m_onTap;
    std::unique_ptr<rlottie::Animation> m_animation;
    QImage m_fallback;
    QTimer m_timer;
    int m_frame = 0;
    int m_totalFrames = 0;
    QImage m_cache;
    int m_cacheFrame = -1;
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
