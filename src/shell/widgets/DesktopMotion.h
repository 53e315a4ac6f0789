#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariant>

#include <array>
#include <optional>

class QDBusVariant;

namespace brenlow {

class PlatformMotion;

// The desktop's animation setting, fed into a PlatformMotion: read once from
// the desktop portal's settings (org.freedesktop.portal.Settings) on the
// session bus, without waiting for the answer, then followed as the user
// changes it. The first setting that the desktop exposes decides, in this
// order: the portal's own "reduced-motion", GNOME's "enable-animations", KDE's
// "AnimationDurationFactor". Without a bus, a portal or any of these the
// request stays off.
class DesktopMotion : public QObject {
    Q_OBJECT
public:
    static constexpr const char *kService = "org.freedesktop.portal.Desktop";
    static constexpr const char *kPath = "/org/freedesktop/portal/desktop";
    static constexpr const char *kInterface = "org.freedesktop.portal.Settings";

    DesktopMotion(PlatformMotion &motion, QDBusConnection bus, QObject *parent = nullptr);

    // What one setting asks for: true to reduce, false to animate, nothing
    // for a setting that does not speak of animations.
    static std::optional<bool> reduceFromSetting(const QString &group, const QString &key, const QVariant &value);

private slots:
    void settingChanged(const QString &group, const QString &key, const QDBusVariant &value);

private:
    void take(const QString &group, const QString &key, const QVariant &value);
    void apply();

    PlatformMotion &m_motion;
    // Each source's latest answer, in the order of precedence.
    std::array<std::optional<bool>, 3> m_sources;
};

} // namespace brenlow
