/*
 * Sends one asynchronous ReadAll to the settings portal and subscribes to its change signal. Both
 * the answer and later signals go through take(), which has reduceFromSetting() turn a raw value
 * into an optional answer and keeps it in m_sources, one slot per source. apply() then hands the
 * first filled slot to PlatformMotion, so it has to follow take() for a new value to count.
 */
#include "DesktopMotion.h"

#include "PlatformMotion.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QLoggingCategory>
#include <QMap>
#include <QStringList>
#include <QVariantMap>

Q_LOGGING_CATEGORY(lcDesktopMotion, "brenlow.shell.motion")

namespace brenlow {

namespace {

// A row's position matters: take() uses it as the slot in the three-element m_sources, and
// reduceFromSetting() picks its parsing by positions 0, 1 and 2, so adding or moving a row means
// changing those too.
struct Source {
    const char *group;
    const char *key;
};
// In the order of precedence.
constexpr Source kSources[] = {
    {"org.freedesktop.appearance", "reduced-motion"},
    {"org.gnome.desktop.interface", "enable-animations"},
    {"org.kde.kdeglobals.KDE", "AnimationDurationFactor"},
};

// A value as the bus hands it: a variant inside a variant is opened.
QVariant plain(QVariant value)
{
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

} // namespace

DesktopMotion::DesktopMotion(PlatformMotion &motion, QDBusConnection bus, QObject *parent)
    : QObject(parent), m_motion(motion)
{
    if (!bus.isConnected())
        return;
    // Subscribed before the read is sent, so that no change falls between the two.
    bus.connect(QString::fromLatin1(kService), QString::fromLatin1(kPath), QString::fromLatin1(kInterface),
                QStringLiteral("SettingChanged"), this, SLOT(settingChanged(QString, QString, QDBusVariant)));
    QStringList groups;
    for (const Source &source : kSources)
        groups.append(QString::fromLatin1(source.group));
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                                       QString::fromLatin1(kInterface), QStringLiteral("ReadAll"));
    call << groups;
    // QtDBus needs this nested map type registered before the reply is unpacked below; otherwise
    // the reply reads as an error.
    qDBusRegisterMetaType<QMap<QString, QVariantMap>>();
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        const QDBusPendingReply<QMap<QString, QVariantMap>> reply = *w;
        if (reply.isError()) {
            qCInfo(lcDesktopMotion) << "no desktop animation setting:" << reply.error().message();
            return;
        }
        const auto groups = reply.value();
        for (auto group = groups.begin(); group != groups.end(); ++group)
            for (auto key = group->begin(); key != group->end(); ++key)
                take(group.key(), key.key(), key.value());
        apply();
    });
}

std::optional<bool> DesktopMotion::reduceFromSetting(const QString &group, const QString &key, const QVariant &raw)
{
    const QVariant value = plain(raw);
    bool ok = false;
    if (group == QLatin1String(kSources[0].group) && key == QLatin1String(kSources[0].key)) {
        // 1: reduced; 0 is "no preference", which leaves it to the desktop's own setting.
        const uint reduced = value.toUInt(&ok);
        return ok && reduced == 1 ? std::optional<bool>(true) : std::nullopt;
    }
    if (group == QLatin1String(kSources[1].group) && key == QLatin1String(kSources[1].key)) {
        // Strict on the type: toBool() gives false for an invalid value, which the negation below
        // would turn into a request to reduce.
        if (value.typeId() != QMetaType::Bool)
            return std::nullopt;
        return !value.toBool();
    }
    if (group == QLatin1String(kSources[2].group) && key == QLatin1String(kSources[2].key)) {
        // A factor of the animations' length; 0 turns them off.
        const double factor = value.toDouble(&ok);
        // A factor of 0.5 still animates and gives false, 0 or less gives true, and text that is
        // no number gives nothing.
        return ok ? std::optional<bool>(factor <= 0) : std::nullopt;
    }
    return std::nullopt;
}

void DesktopMotion::settingChanged(const QString &group, const QString &key, const QDBusVariant &value)
{
    take(group, key, value.variant());
    apply();
}

void DesktopMotion::take(const QString &group, const QString &key, const QVariant &value)
{
    // A value that reads as nothing empties its slot again, so a lower source may decide.
    for (std::size_t i = 0; i < std::size(kSources); ++i)
        if (group == QLatin1String(kSources[i].group) && key == QLatin1String(kSources[i].key))
            m_sources[i] = reduceFromSetting(group, key, value);
}

// With reduced-motion 0, enable-animations false and a factor of 1, the slots hold nothing, true
// and false: the second decides and animations are reduced.
void DesktopMotion::apply()
{
    for (const auto &source : m_sources)
        if (source) {
            m_motion.setReduceAnimations(*source);
            return;
        }
    m_motion.setReduceAnimations(false);
}

} // namespace brenlow
