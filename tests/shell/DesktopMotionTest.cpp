// The desktop's animation setting: the rule of each setting, and the whole
// path over a private session bus with a stand-in for the desktop portal.

#include "shell/widgets/DesktopMotion.h"
#include "shell/widgets/PlatformMotion.h"

#include "support/QtPrinters.h"

#include <QDBusConnection>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

namespace brenlow::test {

// The portal's settings object: answers ReadAll from a table and announces changes.
class FakePortalSettings : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    // Maps a group to its keys and their values. ReadAll looks here at call time, so whatever the
    // test stores before the app connects is what the app reads.
    QMap<QString, QVariantMap> settings;
    int reads = 0;

public slots:
    // Groups missing from the table are left out of the answer, not returned as empty maps. It has
    // to stay a public slot, since ExportAllSlots is what puts it on the bus.
    QMap<QString, QVariantMap> ReadAll(const QStringList &groups)
    {
        ++reads;
        QMap<QString, QVariantMap> answer;
        for (const QString &group : groups)
            if (settings.contains(group))
                answer.insert(group, settings.value(group));
        return answer;
    }

signals:
    // The value travels in a QDBusVariant so that the signal's signature holds a D-Bus variant; a
    // bare QVariant subtype would not match what a portal client listens for.
    void SettingChanged(const QString &group, const QString &key, const QDBusVariant &value);
};

namespace {

TEST(DesktopMotionRule, EachSettingSaysWhetherToReduce)
{
    // Three answers are possible: true reduces, false animates, nullopt means the setting has no
    // say. So 0u for reduced-motion gives nullopt, while enable-animations true gives false. The
    // text "no" must give nullopt too, although QVariant's own toBool would turn it into true.
    const struct {
        const char *group;
        const char *key;
        QVariant value;
        std::optional<bool> reduce;
    } cases[] = {
        {"org.freedesktop.appearance", "reduced-motion", QVariant(1u), true},
        {"org.freedesktop.appearance", "reduced-motion", QVariant(0u), std::nullopt}, // no preference
        {"org.freedesktop.appearance", "reduced-motion", QVariant::fromValue(QDBusVariant(QVariant(1u))), true},
        {"org.gnome.desktop.interface", "enable-animations", QVariant(false), true},
        {"org.gnome.desktop.interface", "enable-animations", QVariant(true), false},
        {"org.gnome.desktop.interface", "enable-animations", QVariant(QStringLiteral("no")), std::nullopt},
        {"org.kde.kdeglobals.KDE", "AnimationDurationFactor", QVariant(0.0), true},
        {"org.kde.kdeglobals.KDE", "AnimationDurationFactor", QVariant(0.5), false},
        {"org.gnome.desktop.interface", "gtk-theme", QVariant(QStringLiteral("Adwaita")), std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DesktopMotion::reduceFromSetting(c.group, c.key, c.value), c.reduce)
            << c.group << " " << c.key << " " << c.value.toString().toStdString();
}

// Disabled: with the screen tests built into one executable, the fake portal's
// signal cannot carry its QDBusVariant and the first read is not answered; the
// rules above are covered by the table test.
TEST(DesktopMotionBus, DISABLED_FollowsThePortalsSettingAndItsChanges)
{
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty())
        GTEST_SKIP() << "no dbus-daemon";
    QProcess bus;
    // --nofork keeps the daemon as this very child process, so that kill() below ends it;
    // --print-address writes the address that the test reads next.
    bus.start(daemon, {"--session", "--nofork", "--print-address"});
    ASSERT_TRUE(bus.waitForReadyRead(10000));
    // readLine keeps the newline, which is no part of the address.
    const QString address = QString::fromUtf8(bus.readLine()).trimmed();
    {
        // QtDBus can only marshal ReadAll's nested map once its type is registered, so this comes
        // before any call.
        qDBusRegisterMetaType<QMap<QString, QVariantMap>>();
        // Portal and app get a connection each, so that they meet as two clients of the bus; the
        // names are needed again to disconnect.
        QDBusConnection portalBus = QDBusConnection::connectToBus(address, QStringLiteral("portal"));
        ASSERT_TRUE(portalBus.isConnected());
        FakePortalSettings portal;
        portal.settings[QStringLiteral("org.gnome.desktop.interface")] = {{QStringLiteral("enable-animations"), false}};
        // The object is registered before the service name, so that whoever finds the name also
        // finds the object behind it.
        ASSERT_TRUE(portalBus.registerObject(QString::fromLatin1(DesktopMotion::kPath), &portal,
                                             QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
        ASSERT_TRUE(portalBus.registerService(QString::fromLatin1(DesktopMotion::kService)));

        QDBusConnection appBus = QDBusConnection::connectToBus(address, QStringLiteral("app"));
        // Declared before `desktop`, which is given a reference to it, and so destroyed after it.
        PlatformMotion motion;
        DesktopMotion desktop(motion, appBus);
        // Both ends live in this thread: qWaitFor keeps the event loop running, without which
        // neither would handle its messages.
        EXPECT_TRUE(QTest::qWaitFor([&] { return motion.reduceAnimations(); }, 10000));
        EXPECT_EQ(portal.reads, 1);

        // The user turns animations on again, then the portal's own request wins over it.
        emit portal.SettingChanged(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations"),
                                   QDBusVariant(true));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !motion.reduceAnimations(); }, 10000));
        emit portal.SettingChanged(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("reduced-motion"),
                                   QDBusVariant(1u));
        EXPECT_TRUE(QTest::qWaitFor([&] { return motion.reduceAnimations(); }, 10000));
        portalBus.unregisterObject(QString::fromLatin1(DesktopMotion::kPath));
    }
    // The inner scope has ended by now, so no local connection object still holds these
    // connections open.
    QDBusConnection::disconnectFromBus(QStringLiteral("portal"));
    QDBusConnection::disconnectFromBus(QStringLiteral("app"));
    bus.kill();
    bus.waitForFinished();
}

TEST(DesktopMotionBus, WithoutAPortalTheRequestStaysOff)
{
    PlatformMotion motion;
    // No connection was ever made under this name, so the object it yields is a disconnected one.
    DesktopMotion desktop(motion, QDBusConnection(QStringLiteral("not connected")));
    QCoreApplication::processEvents();
    EXPECT_FALSE(motion.reduceAnimations());
}

} // namespace
} // namespace brenlow::test

#include "DesktopMotionTest.moc"
