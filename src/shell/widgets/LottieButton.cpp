#include "LottieButton.h"

#include "PlatformMotion.h"
#include "ScreenUtils.h"

#include "core/Registry.h"
#include "core/Scheduler.h"
#include "settings/AppDirection.h"
#include "settings/LandingController.h"
#include "settings/LanguageHelpers.h"
#include "settings/Translations.h"
#include "settings/files/AssetBundle.h"

#include <QFile>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <rlottie.h>

#include <algorithm>

namespace brenlow {

PlatformMotion *PlatformMotion::find() { return Registry::find<PlatformMotion>(); }

namespace {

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

LottieButton::LottieButton(QString lottiePath, QString label, QSizeF size, std::function<void()> onTap,
                           QWidget *parent)
    : QWidget(parent), m_lottiePath(std::move(lottiePath)), m_label(std::move(label)), m_size(size),
      m_onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("LottieButton_") + m_label);
    setAccessibleName(translate(m_label));
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(m_size.toSize());
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &LottieButton::advance);
    if (auto *landing = Registry::find<LandingController>()) {
        connect(landing, &LandingController::lottieAnimationsEnabledChanged, this, &LottieButton::applyPlayback);
        connect(landing, &LandingController::languageChanged, this, qOverload<>(&QWidget::update));
    }
    if (auto *motion = PlatformMotion::find())
        connect(motion, &PlatformMotion::changed, this, [this] {
            applyPlayback();
            update();
        });
    const QString still = fallbackImagePath(m_lottiePath);
    if (!still.isEmpty())
        m_fallback.load(AssetBundle::path(still));
    load();
}

LottieButton::~LottieButton() = default;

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
    m_cacheFrame = -1;
    update();
}

void LottieButton::load()
{
    m_animation = loadAnimation(m_lottiePath);
    if (!m_animation)
        return;
    // The loaded step: the frame rate and length of the file, then playback.
    m_totalFrames = int(m_animation->totalFrame());
    m_timer.setInterval(std::max(1, int(std::lround(1000.0 / m_animation->frameRate()))));
    applyPlayback();
}

bool LottieButton::shouldAnimate() const
{
    const auto *landing = Registry::find<LandingController>();
    const bool enabled = landing ? landing->lottieAnimationsEnabled() : true;
    const auto *motion = PlatformMotion::find();
    return enabled && !(motion && motion->reduceAnimations());
}

void LottieButton::applyPlayback()
{
    if (!m_animation || !isVisible())
        return;
    if (shouldAnimate()) {
        if (!m_timer.isActive())
            m_timer.start();
    } else {
        m_timer.stop();
        m_frame = 0;
        update();
    }
}

void LottieButton::advance()
{
    if (m_totalFrames <= 0)
        return;
    m_frame = (m_frame + 1) % m_totalFrames;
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

QImage LottieButton::frameImage()
{
    const qreal dpr = devicePixelRatioF();
    if (m_cacheFrame != m_frame || m_cache.size() != (QSizeF(size()) * dpr).toSize()) {
        m_cache = renderCover(*m_animation, size(), m_frame, dpr);
        m_cacheFrame = m_frame;
    }
    return m_cache;
}

void LottieButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box(QPointF(0, 0), QSizeF(size()));
    QPainterPath clip;
    clip.addRoundedRect(box, kCornerRadius, kCornerRadius);
    painter.save();
    painter.setClipPath(clip);
    switch (visual()) {
    case Visual::Animation:
        painter.drawImage(QPointF(0, 0), frameImage());
        break;
    case Visual::Fallback: {
        // Covers the tile like the animation does.
        const QSizeF img = m_fallback.size();
        const double s = std::max(box.width() / img.width(), box.height() / img.height());
        const QSizeF drawn = img * s;
        painter.drawImage(QRectF(QPointF((box.width() - drawn.width()) / 2, (box.height() - drawn.height()) / 2), drawn),
                          m_fallback);
        break;
    }
    case Visual::Empty:
        break;
    }
    painter.restore();
    if (labelShown())
        paintLabel(painter);
    // The frame laps over the tile's edge.
    painter.save();
    painter.translate(box.center());
    painter.scale(kFrameScale, kFrameScale);
    painter.translate(-box.center());
    painter.setPen(QPen(QColor(QStringLiteral("#fff9f3")), kFrameWidth));
    painter.setBrush(Qt::NoBrush);
    const double inset = kFrameWidth / 2;
    painter.drawRoundedRect(box.adjusted(inset, inset, -inset, -inset), kCornerRadius, kCornerRadius);
    painter.restore();
}

void LottieButton::paintLabel(QPainter &painter)
{
    const QRectF bar = labelBarRect(size(), m_label);
    const QString text = translate(m_label);
    QFont font = painter.font();
    font.setPixelSize(32);
    font.setWeight(QFont::DemiBold);
    const double textWidth = QFontMetricsF(font).horizontalAdvance(text);
    if (textWidth > bar.width() && textWidth > 0)
        font.setPixelSize(std::max(8, int(32 * bar.width() / textWidth)));
    painter.setFont(font);
    const QPointF nudge = AppDirection::offset(layoutDirection(), 0, -3);
    const QRectF area = bar.translated(nudge);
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
                painter.drawText(area.translated(s.offset + QPointF(dx, dy)), Qt::AlignCenter | Qt::TextSingleLine, text);
    }
    painter.setPen(Qt::white);
    painter.drawText(area, Qt::AlignCenter | Qt::TextSingleLine, text);
}

void LottieButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
        m_onTap();
}

void LottieButton::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    applyPlayback();
}

void LottieButton::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_timer.stop();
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
