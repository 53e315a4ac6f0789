#include "LottieButton.h"

#include "MessageBar.h"
#include "PlatformMotion.h"
#include "ScreenUtils.h"

#include "core/Registry.h"
#include "core/Scheduler.h"
#include "settings/AppDirection.h"
#include "settings/LandingController.h"
#include "settings/LanguageHelpers.h"
#include "settings/Translations.h"
#include "settings/files/AssetBundle.h"

#include <QCoreApplication>
#include <QFile>
#include <QFontMetricsF>
#include <QHash>
#include <QMouseEvent>
#include <QPointer>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <QtMath>

#include <rlottie.h>

#include <algorithm>

namespace brenlow {

PlatformMotion *PlatformMotion::find() { return Registry::find<PlatformMotion>(); }

namespace {

// The pages' colour around a tile. Not the palette's: the root view's style
// sheet keeps the theme's palette from reaching the widgets under it.
const QColor kPageColour(0xff, 0xf9, 0xf3);

std::unique_ptr<rlottie::Animation> loadAnimation(const QString &lottiePath)
{
    QFile file(AssetBundle::path(lottiePath));
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    const QByteArray data = file.readAll();
    // An empty key keeps rlottie from caching the model across tiles.
    auto animation = rlottie::Animation::loadFromData(data.toStdString(), std::string(), std::string(), false);
    if (animation && (animation->totalFrame() == 0 || animation->frameRate() <= 0))
        return nullptr;
    return animation;
}

// The frame drawn so that it covers `size` (cropping the longer side), at the
// given device pixel ratio.
QImage renderCover(rlottie::Animation &animation, QSize size, int frame, qreal dpr)
{
    size_t cw = 0, ch = 0;
    animation.size(cw, ch);
    if (cw == 0 || ch == 0 || size.isEmpty())
        return {};
    const double scale = std::max(size.width() / double(cw), size.height() / double(ch)) * dpr;
    const int rw = std::max(1, int(std::ceil(cw * scale)));
    const int rh = std::max(1, int(std::ceil(ch * scale)));
    QImage full(rw, rh, QImage::Format_ARGB32_Premultiplied);
    full.fill(Qt::transparent);
    rlottie::Surface surface(reinterpret_cast<uint32_t *>(full.bits()), size_t(rw), size_t(rh),
                             size_t(full.bytesPerLine()));
    animation.renderSync(size_t(std::clamp<int>(frame, 0, int(animation.totalFrame()) - 1)), surface, false);
    const QSize target(int(std::round(size.width() * dpr)), int(std::round(size.height() * dpr)));
    QImage out = full.copy((rw - target.width()) / 2, (rh - target.height()) / 2, target.width(), target.height());
    out.setDevicePixelRatio(dpr);
    return out;
}

} // namespace

namespace {

// One timer for every tile playing at a frame interval: the tiles step
// together, so the event loop wakes once a frame and their repaints share one
// pass through the window. Each clock belongs to the application.
class TileClock : public QObject {
public:
    static TileClock &forInterval(int ms)
    {
        static QHash<int, QPointer<TileClock>> clocks;
        QPointer<TileClock> &clock = clocks[ms];
        if (!clock)
            clock = new TileClock(ms);
        return *clock;
    }
    void join(LottieButton *tile)
    {
        if (!m_tiles.contains(tile))
            m_tiles.append(tile);
        if (!m_timer.isActive())
            m_timer.start();
    }
    void leave(LottieButton *tile)
    {
        m_tiles.removeAll(tile);
        if (m_tiles.isEmpty())
            m_timer.stop();
    }

private:
    explicit TileClock(int ms) : QObject(QCoreApplication::instance())
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(ms);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            // A tile may leave while the others step.
            const QList<LottieButton *> tiles = m_tiles;
            for (LottieButton *tile : tiles)
                if (m_tiles.contains(tile))
                    tile->advance();
        });
    }
    QTimer m_timer;
    QList<LottieButton *> m_tiles;
};

} // namespace

namespace {

// Strips along the edges wide enough for the rounded corners and the frame.
int edgeBand(qreal dpr)
{
    return int(std::ceil((LottieButton::kCornerRadius + 3) * dpr));
}

// A frame kept as runs: either whole, [kWhole, (count, colour)…], or as its
// change from the frame before it, [kChange, x, y, width, height (the changed
// box, in pixels), (skip, count, colour)…]. Playback goes frame after frame,
// so a frame mostly costs writing what changed.
constexpr quint32 kWhole = 0;
constexpr quint32 kChange = 1;

std::vector<quint32> wholeRunsOf(const QImage &image)
{
    std::vector<quint32> runs{kWhole};
    const auto *pixel = reinterpret_cast<const quint32 *>(image.constBits());
    const qsizetype count = image.sizeInBytes() / 4;
    for (qsizetype i = 0; i < count;) {
        qsizetype j = i + 1;
        while (j < count && pixel[j] == pixel[i])
            ++j;
        runs.push_back(quint32(j - i));
        runs.push_back(pixel[i]);
        i = j;
    }
    runs.shrink_to_fit();
    return runs;
}

std::vector<quint32> changeRunsOf(const QImage &before, const QImage &after)
{
    std::vector<quint32> runs{kChange, 0, 0, 0, 0};
    const auto *was = reinterpret_cast<const quint32 *>(before.constBits());
    const auto *now = reinterpret_cast<const quint32 *>(after.constBits());
    const qsizetype count = after.sizeInBytes() / 4;
    const int width = after.width();
    QRect box;
    qsizetype at = 0;
    for (qsizetype i = 0; i < count;) {
        if (was[i] == now[i]) {
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        while (j < count && now[j] == now[i] && was[j] != now[j])
            ++j;
        runs.push_back(quint32(i - at));
        runs.push_back(quint32(j - i));
        runs.push_back(now[i]);
        const int top = int(i / width), bottom = int((j - 1) / width);
        box |= top == bottom ? QRect(int(i % width), top, int(j - i), 1) : QRect(0, top, width, bottom - top + 1);
        at = i = j;
    }
    runs[1] = quint32(box.x());
    runs[2] = quint32(box.y());
    runs[3] = quint32(box.width());
    runs[4] = quint32(box.height());
    runs.shrink_to_fit();
    return runs;
}

void writeRuns(const std::vector<quint32> &runs, QImage &image)
{
    auto *out = reinterpret_cast<quint32 *>(image.bits());
    if (runs.front() == kWhole) {
        for (std::size_t i = 1; i + 1 < runs.size(); i += 2) {
            std::fill_n(out, runs[i], runs[i + 1]);
            out += runs[i];
        }
        return;
    }
    for (std::size_t i = 5; i + 2 < runs.size(); i += 3) {
        out += runs[i];
        std::fill_n(out, runs[i + 1], runs[i + 2]);
        out += runs[i + 1];
    }
}

// The box a change runs wrote, in pixels; empty for a whole frame.
QRect changedBox(const std::vector<quint32> &runs)
{
    if (runs.empty() || runs.front() != kChange)
        return {};
    return QRect(int(runs[1]), int(runs[2]), int(runs[3]), int(runs[4]));
}

// Brings `image`, which holds frame `held` (negative: none), to frame `to`
// from the frames kept; false, with the image untouched, when a frame on the
// way is missing.
bool bringTo(const std::vector<std::vector<quint32>> &frames, int held, int to, QImage &image)
{
    const int total = int(frames.size());
    if (to < 0 || to >= total)
        return false;
    std::vector<int> chain;
    for (int k = to; int(chain.size()) <= total;) {
        if (frames[std::size_t(k)].empty())
            return false;
        chain.push_back(k);
        if (frames[std::size_t(k)].front() == kWhole)
            break;
        k = (k - 1 + total) % total;
        if (k == held)
            break;
    }
    if (int(chain.size()) > total)
        return false;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        writeRuns(frames[std::size_t(*it)], image);
    return true;
}

} // namespace

LottieButton::LottieButton(QString lottiePath, QString label, QSizeF size, std::function<void()> onTap,
                           QWidget *parent)
    : QWidget(parent), m_lottiePath(std::move(lottiePath)), m_label(std::move(label)), m_size(size),
      m_onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("LottieButton_") + m_label);
    setAccessibleName(translate(m_label));
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setProperty(MessageBar::kCoverableProperty, true);
    setFixedSize(m_size.toSize());
    // The tile draws every pixel of its box (its corners in the page's colour),
    // so a frame repaints the tile alone.
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (auto *landing = Registry::find<LandingController>()) {
        connect(landing, &LandingController::lottieAnimationsEnabledChanged, this, &LottieButton::applyPlayback);
        connect(landing, &LandingController::languageChanged, this, [this] {
            // The label changes with the language.
            dropFrames();
            update();
        });
    }
    if (auto *motion = PlatformMotion::find())
        connect(motion, &PlatformMotion::changed, this, [this] {
            applyPlayback();
            m_cacheFrame = -1;
            update();
        });
    const QString still = fallbackImagePath(m_lottiePath);
    if (!still.isEmpty())
        m_fallback.load(AssetBundle::path(still));
    load();
}

LottieButton::~LottieButton() { setPlaying(false); }

QSizeF LottieButton::sizeFor(double w, double h, double margin)
{
    const double base = (w - 2 * margin) / 3;
    const double width = std::max(base, 50.0);
    const double height = h > 0 ? std::max(w / h * base, 50.0) : 50.0;
    return {width, height};
}

QSizeF LottieButton::lottieButtonSizeHelper(QWidget *context, double margin)
{
    const AppScreenUtils screen(context);
    return sizeFor(screen.screenWidth(), screen.screenHeight(), margin);
}

QString LottieButton::fallbackImagePath(const QString &lottiePath)
{
    static const char *const words[] = {"ART", "CODING", "CONTROL", "DATALOGGING", "ENGINEERING", "SCIENCE", "SENSING"};
    for (const char *word : words)
        if (lottiePath.contains(QLatin1String(word)))
            return QStringLiteral("assets/lottie/images/%1.png").arg(QLatin1String(word));
    return {};
}

QRectF LottieButton::labelBarRect(const QSizeF &size, const QString &label)
{
    const double w = size.width() * (label == QLatin1String("ANIMATOR") ? 0.6 : 0.9);
    const double h = size.height() * 0.13;
    return {(size.width() - w) / 2, size.height() - h, w, h};
}

QImage LottieButton::renderStill(const QString &lottiePath, QSize size, int frame)
{
    auto animation = loadAnimation(lottiePath);
    if (!animation)
        return {};
    return renderCover(*animation, size, frame, 1.0);
}

void LottieButton::setTileSize(QSizeF size)
{
    if (size == m_size)
        return;
    m_size = size;
    setFixedSize(m_size.toSize());
    dropFrames();
    update();
}

void LottieButton::dropFrames()
{
    m_cacheFrame = -1;
    m_decorationValid = false;
    m_runs.assign(std::size_t(std::max(0, m_totalFrames)), {});
    m_runsKept = 0;
}

void LottieButton::load()
{
    m_animation = loadAnimation(m_lottiePath);
    if (!m_animation)
        return;
    // The loaded step: the frame rate and length of the file, then playback.
    m_totalFrames = int(m_animation->totalFrame());
    dropFrames();
    m_intervalMs = std::max(1, int(std::lround(1000.0 / m_animation->frameRate())));
    applyPlayback();
}

bool LottieButton::shouldAnimate() const
{
    const auto *landing = Registry::find<LandingController>();
    const bool enabled = landing ? landing->lottieAnimationsEnabled() : true;
    const auto *motion = PlatformMotion::find();
    return enabled && !(motion && motion->reduceAnimations());
}

bool LottieButton::isOnScreen() const
{
    return isVisible() && !m_covered && !window()->isMinimized();
}

void LottieButton::setCovered(bool covered)
{
    if (covered == m_covered)
        return;
    m_covered = covered;
    applyPlayback();
}

void LottieButton::applyPlayback()
{
    if (!m_animation)
        return;
    if (!shouldAnimate()) {
        setPlaying(false);
        if (m_frame != 0) {
            m_frame = 0;
            update();
        }
        return;
    }
    // Off screen the animation holds its frame and goes on from it.
    setPlaying(isOnScreen());
}

void LottieButton::setPlaying(bool playing)
{
    if (playing == m_playing)
        return;
    m_playing = playing;
    if (playing)
        TileClock::forInterval(m_intervalMs).join(this);
    else
        TileClock::forInterval(m_intervalMs).leave(this);
}

bool LottieButton::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_watchedWindow && event->type() == QEvent::WindowStateChange)
        applyPlayback();
    return QWidget::eventFilter(watched, event);
}

void LottieButton::advance()
{
    if (m_totalFrames <= 0)
        return;
    m_frame = (m_frame + 1) % m_totalFrames;
    // A kept change from the frame shown: written now, and only its box repainted.
    if (m_frame < int(m_runs.size()) && visual() == Visual::Animation && m_cacheFrame >= 0 &&
        m_cacheFrame == (m_frame - 1 + m_totalFrames) % m_totalFrames &&
        !m_runs[std::size_t(m_frame)].empty() && m_runs[std::size_t(m_frame)].front() == kChange) {
        writeRuns(m_runs[std::size_t(m_frame)], m_cache);
        m_cacheFrame = m_frame;
        const QRect box = changedBox(m_runs[std::size_t(m_frame)]);
        const qreal dpr = m_cache.devicePixelRatio();
        if (!box.isEmpty())
            update(QRectF(box.x() / dpr, box.y() / dpr, box.width() / dpr, box.height() / dpr).toAlignedRect());
        return;
    }
    update();
}

LottieButton::Visual LottieButton::visual() const
{
    const auto *motion = PlatformMotion::find();
    if (motion && motion->reduceAnimations() && !m_fallback.isNull())
        return Visual::Fallback;
    if (m_animation)
        return Visual::Animation;
    return m_fallback.isNull() ? Visual::Empty : Visual::Fallback;
}

bool LottieButton::labelShown() const
{
    const auto *landing = Registry::find<LandingController>();
    return landing && landing->language() != QLatin1String("English");
}

QSize LottieButton::sizeHint() const { return m_size.toSize(); }

QList<QRect> LottieButton::paintedTextRects() const
{
    if (!labelShown())
        return {};
    // The bar, and where its text stands, clear of the frame.
    return {(labelBarRect(size(), m_label) | labelRoom(size(), m_label)).toAlignedRect().intersected(rect())};
}

void LottieButton::buildDecoration(QSize pixels, qreal dpr)
{
    m_decoration = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    m_decoration.setDevicePixelRatio(dpr);
    m_decoration.fill(Qt::transparent);
    QPainter painter(&m_decoration);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(QPointF(0, 0), QSizeF(size()));
    // The page's colour outside the rounded box.
    QPainterPath outside;
    outside.addRect(box);
    QPainterPath inside;
    inside.addRoundedRect(box, kCornerRadius, kCornerRadius);
    painter.fillPath(outside.subtracted(inside), kPageColour);
    if (labelShown())
        paintLabel(painter);
    // The frame laps over the tile's edge.
    painter.translate(box.center());
    painter.scale(kFrameScale, kFrameScale);
    painter.translate(-box.center());
    painter.setPen(QPen(kPageColour, kFrameWidth));
    painter.setBrush(Qt::NoBrush);
    const double inset = kFrameWidth / 2;
    painter.drawRoundedRect(box.adjusted(inset, inset, -inset, -inset), kCornerRadius, kCornerRadius);
    painter.end();
    m_decorationValid = true;
}

void LottieButton::composeFrame(QSize pixels, qreal dpr)
{
    size_t cw = 0, ch = 0;
    m_animation->size(cw, ch);
    if (cw == 0 || ch == 0)
        return;
    // Drawn to cover the tile, the longer side cropped evenly.
    const double scale = std::max(pixels.width() / double(cw), pixels.height() / double(ch));
    const QSize full(std::max(1, int(std::ceil(cw * scale))), std::max(1, int(std::ceil(ch * scale))));
    if (m_render.size() != full)
        m_render = QImage(full, QImage::Format_ARGB32_Premultiplied);
    rlottie::Surface surface(reinterpret_cast<uint32_t *>(m_render.bits()), size_t(full.width()),
                             size_t(full.height()), size_t(m_render.bytesPerLine()));
    m_animation->renderSync(size_t(std::clamp(m_frame, 0, m_totalFrames - 1)), surface, false);
    // Every image here has the tile's pixel ratio: sources are given in
    // pixels, targets in the tile's units, and each pixel lands on one.
    m_render.setDevicePixelRatio(dpr);
    QPainter painter(&m_cache);
    painter.fillRect(QRectF(QPointF(0, 0), QSizeF(size())), kPageColour);
    painter.drawImage(QPointF(0, 0), m_render,
                      QRect(QPoint((full.width() - pixels.width()) / 2, (full.height() - pixels.height()) / 2), pixels));
    // The decoration lies along the edges and over the label bar only.
    const int band = edgeBand(dpr);
    QList<QRect> areas = {QRect(0, 0, pixels.width(), band), QRect(0, pixels.height() - band, pixels.width(), band),
                          QRect(0, band, band, pixels.height() - 2 * band),
                          QRect(pixels.width() - band, band, band, pixels.height() - 2 * band)};
    if (labelShown()) {
        const QRectF bar = (labelBarRect(size(), m_label) | labelRoom(size(), m_label)).adjusted(-10, -10, 10, 10);
        areas.append(QRectF(bar.topLeft() * dpr, bar.size() * dpr).toAlignedRect());
    }
    for (const QRect &area : areas)
        painter.drawImage(QPointF(area.topLeft()) / dpr, m_decoration, area);
}

void LottieButton::composeStill(QSize, qreal)
{
    QPainter painter(&m_cache);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box(QPointF(0, 0), QSizeF(size()));
    painter.fillRect(box, kPageColour);
    if (visual() == Visual::Fallback) {
        // Covers the tile like the animation does.
        const QSizeF img = m_fallback.size();
        const double s = std::max(box.width() / img.width(), box.height() / img.height());
        const QSizeF drawn = img * s;
        painter.drawImage(QRectF(QPointF((box.width() - drawn.width()) / 2, (box.height() - drawn.height()) / 2), drawn),
                          m_fallback);
    }
    painter.drawImage(QPointF(0, 0), m_decoration);
}

const QImage &LottieButton::tileImage()
{
    const qreal dpr = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * dpr).toSize();
    if (m_cache.size() != pixels || m_cache.devicePixelRatio() != dpr) {
        m_cache = QImage(pixels, QImage::Format_RGB32);
        m_cache.setDevicePixelRatio(dpr);
        dropFrames();
    }
    const bool animation = visual() == Visual::Animation;
    const int wanted = animation ? m_frame : -2;
    if (m_cacheFrame == wanted || pixels.isEmpty())
        return m_cache;
    if (!animation) {
        if (!m_decorationValid)
            buildDecoration(pixels, dpr);
        composeStill(pixels, dpr);
    } else if (!bringTo(m_runs, m_cacheFrame, m_frame, m_cache)) {
        // Drawn for the first time, and kept as its change from the frame
        // before when that one is at hand.
        const int before = (m_frame - 1 + m_totalFrames) % m_totalFrames;
        const bool hasBefore = m_cacheFrame >= 0 && bringTo(m_runs, m_cacheFrame, before, m_cache);
        const QImage previous = hasBefore ? m_cache.copy() : QImage();
        if (!m_decorationValid)
            buildDecoration(pixels, dpr);
        composeFrame(pixels, dpr);
        m_runs[std::size_t(m_frame)] = hasBefore ? changeRunsOf(previous, m_cache) : wholeRunsOf(m_cache);
        // Every frame kept: the drawing buffers are no longer needed.
        if (++m_runsKept == m_totalFrames) {
            m_render = QImage();
            m_decoration = QImage();
            m_decorationValid = false;
        }
    }
    m_cacheFrame = wanted;
    return m_cache;
}

void LottieButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), tileImage());
}

QPainterPath LottieButton::frameInside(const QSizeF &size)
{
    // The frame's stroke runs kFrameWidth / 2 inside the tile's edge, so its
    // inner side lies kFrameWidth inside, its corners rounded that much less;
    // all of it scaled by kFrameScale about the tile's centre.
    const QRectF box(QPointF(0, 0), size);
    QPainterPath inside;
    const double radius = std::max(0.0, kCornerRadius - kFrameWidth / 2);
    inside.addRoundedRect(box.adjusted(kFrameWidth, kFrameWidth, -kFrameWidth, -kFrameWidth), radius, radius);
    QTransform scale;
    scale.translate(box.center().x(), box.center().y());
    scale.scale(kFrameScale, kFrameScale);
    scale.translate(-box.center().x(), -box.center().y());
    return scale.map(inside);
}

QRectF LottieButton::labelRoom(const QSizeF &size, const QString &label)
{
    // The frame laps over the bar's foot and sides: the bar's height stands
    // on the frame's inner side, as wide as the bar and the frame leave it.
    const QRectF inner = frameInside(size).boundingRect();
    QRectF room = labelBarRect(size, label);
    room.moveBottom(std::min(room.bottom(), inner.bottom()));
    return (room & inner).translated(AppDirection::offset(Qt::LeftToRight, 0, -3));
}

std::optional<LottieButton::LabelFit> LottieButton::fitLabel(const QFont &base, const QSizeF &size,
                                                             const QString &label, const QString &text)
{
    // Letters kept this far from the edges of their room: the antialiased
    // edge of a letter stays whole.
    constexpr double kMargin = 2;
    constexpr int kLargest = 32;
    constexpr int kSmallest = 6;
    const QPainterPath inside = frameInside(size);
    const QRectF room = labelRoom(size, label).adjusted(kMargin, kMargin, -kMargin, -kMargin);
    if (text.isEmpty() || room.isEmpty())
        return std::nullopt;
    QFont font = base;
    font.setWeight(QFont::DemiBold);
    for (int pixels = kLargest; pixels >= kSmallest; --pixels) {
        font.setPixelSize(pixels);
        const QRectF tight = QFontMetricsF(font).tightBoundingRect(text);
        if (tight.width() > room.width() || tight.height() > room.height())
            continue;
        // The letters' box centred in the room.
        const QPointF origin = room.center() - tight.center();
        const QRectF ink = tight.translated(origin);
        if (inside.contains(ink.adjusted(-kMargin, -kMargin, kMargin, kMargin)))
            return LabelFit{font, origin, ink};
    }
    return std::nullopt;
}

void LottieButton::paintLabel(QPainter &painter)
{
    const QString text = translate(m_label);
    const auto fit = fitLabel(painter.font(), size(), m_label, text);
    if (!fit)
        return;
    painter.setFont(fit->font);
    // Two soft black shadows under white text.
    const struct {
        QPointF offset;
        int alpha;
        int spread;
    } shadows[] = {{{0, 1}, 204, 2}, {{0, 0}, 153, 4}};
    for (const auto &s : shadows) {
        QColor c(0, 0, 0, s.alpha / (s.spread * 2));
        painter.setPen(c);
        for (int dx = -s.spread; dx <= s.spread; dx += 2)
            for (int dy = -s.spread; dy <= s.spread; dy += 2)
                painter.drawText(fit->origin + s.offset + QPointF(dx, dy), text);
    }
    painter.setPen(Qt::white);
    painter.drawText(fit->origin, text);
}

void LottieButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
        m_onTap();
}

void LottieButton::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (window() != m_watchedWindow) {
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = window();
        m_watchedWindow->installEventFilter(this);
    }
    applyPlayback();
}

void LottieButton::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    setPlaying(false);
}

Loader::Loader(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Loader"));
    m_tick.setInterval(16);
    connect(&m_tick, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

double Loader::valueAt(qint64 elapsedMs)
{
    const qint64 t = ((elapsedMs % (2 * kPeriodMs)) + 2 * kPeriodMs) % (2 * kPeriodMs);
    return t <= kPeriodMs ? double(t) / kPeriodMs : double(2 * kPeriodMs - t) / kPeriodMs;
}

static qint64 loaderNow()
{
    auto *scheduler = Registry::find<Scheduler>();
    return scheduler ? scheduler->now() : 0;
}

void Loader::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_startMs = loaderNow();
    m_tick.start();
}

void Loader::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_tick.stop();
}

void Loader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double side = std::min(width(), height()) - 6;
    const QRectF ring((width() - side) / 2, (height() - side) / 2, side, side);
    painter.setPen(QPen(QColor(0x56, 0x9f, 0xa8, 50), 4));
    painter.drawEllipse(ring);
    painter.setPen(QPen(QColor(QStringLiteral("#569FA8")), 4, Qt::SolidLine, Qt::RoundCap));
    const double value = valueAt(loaderNow() - m_startMs);
    painter.drawArc(ring, 90 * 16, -int(value * 360 * 16));
}

} // namespace brenlow
