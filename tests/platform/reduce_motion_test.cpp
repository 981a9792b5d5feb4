// The desktop's "reduce motion" choice as the settings portal publishes it: read once, then
// followed as the user changes it. A stand-in portal (this program, started again as a child
// on the tests' session bus) answers and announces as the real one does.

#include "platform/ReduceMotion.h"
#include "support/FakeSettingsPortal.h"
#include "support/PrivateServices.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QProcess>
#include <gtest/gtest.h>

using namespace tindral;

namespace {

const QString kGnome = QStringLiteral("org.gnome.desktop.interface");
const QString kKde = QStringLiteral("org.kde.kdeglobals.KDE");

} // namespace

TEST(ReduceMotionPortalChild, Serves)
{
    if (qEnvironmentVariableIsEmpty("TINDRAL_FAKE_PORTAL"))
        GTEST_SKIP() << "started by ReduceMotionPortal";
    EXPECT_EQ(test::serveFakeSettingsPortal(qEnvironmentVariable("TINDRAL_FAKE_PORTAL")), 0);
}

TEST(ReduceMotionPortal, ReadsTheDesktopsChoiceAndFollowsItsChanges)
{
    if (!QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "needs a session bus";
    QProcess portal;
    ASSERT_TRUE(test::startFakeSettingsPortal(portal, QStringLiteral("ReduceMotionPortalChild.Serves"),
                                              kGnome + QStringLiteral(" enable-animations false")))
        << portal.readAllStandardError().toStdString();

    ReduceMotion motion;
    motion.listenToPortal();
    EXPECT_TRUE(test::waitUntil([&] { return motion.enabled(); }, 30)) << "animations off when read";

    ASSERT_TRUE(test::announceThroughChild(portal, kGnome, QStringLiteral("enable-animations"), QStringLiteral("true")));
    EXPECT_TRUE(test::waitUntil([&] { return !motion.enabled(); }, 30)) << "animations switched back on";
    // KDE's factor of 0 reduces motion too; other keys change nothing.
    ASSERT_TRUE(test::announceThroughChild(portal, kKde, QStringLiteral("AnimationDurationFactor"), QStringLiteral("0.0")));
    EXPECT_TRUE(test::waitUntil([&] { return motion.enabled(); }, 30)) << "KDE's factor 0";
    ASSERT_TRUE(test::announceThroughChild(portal, kKde, QStringLiteral("SomethingElse"), QStringLiteral("1.0")));
    ASSERT_TRUE(test::announceThroughChild(portal, kKde, QStringLiteral("AnimationDurationFactor"), QStringLiteral("0.5")));
    EXPECT_TRUE(test::waitUntil([&] { return !motion.enabled(); }, 30)) << "KDE's factor 0.5";

    portal.closeWriteChannel();
    portal.waitForFinished(5000);
}
