// The onboarding's dark or light look follows the desktop's colour scheme as the XDG settings
// portal publishes it. A stand-in portal (this program, started again as a child on the
// tests' session bus) answers "Read" and announces changes as the real one does.

#include "TestSupport.h"
#include "support/FakeSettingsPortal.h"
#include "support/PrivateServices.h"
#include "shell/OnboardingAppearance.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QGuiApplication>
#include <QPalette>
#include <QProcess>
#include <gtest/gtest.h>

using namespace tindral;

namespace {

const QString kGroup = QStringLiteral("org.freedesktop.appearance");
const QString kKey = QStringLiteral("color-scheme");

} // namespace

// Run as a child: serves the stand-in portal.
TEST(FakeSettingsPortalChild, Serves)
{
    if (qEnvironmentVariableIsEmpty("TINDRAL_FAKE_PORTAL"))
        GTEST_SKIP() << "started by OnboardingAppearancePortal";
    EXPECT_EQ(test::serveFakeSettingsPortal(qEnvironmentVariable("TINDRAL_FAKE_PORTAL")), 0);
}

TEST(OnboardingAppearancePortal, ReadsTheDesktopsColourSchemeAndFollowsItsChanges)
{
    if (!QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "needs a session bus";
    QProcess portal;
    ASSERT_TRUE(test::startFakeSettingsPortal(portal, QStringLiteral("FakeSettingsPortalChild.Serves"),
                                                 kGroup + QLatin1Char(' ') + kKey + QStringLiteral(" 1")))
        << portal.readAllStandardError().toStdString();

    OnboardingAppearance appearance(true);
    EXPECT_TRUE(test::waitUntil([&] { return appearance.dark(); }, 30)) << "the portal's dark scheme";
    EXPECT_EQ(appearance.brandBlue(), QColor::fromRgbF(0.2f, 0.425f, 0.979f));

    // The desktop switches to light, then back to dark, while the window shows.
    ASSERT_TRUE(test::announceThroughChild(portal, kGroup, kKey, QStringLiteral("2")));
    EXPECT_TRUE(test::waitUntil([&] { return !appearance.dark(); }, 30)) << "the change to light";
    ASSERT_TRUE(test::announceThroughChild(portal, kGroup, kKey, QStringLiteral("1")));
    EXPECT_TRUE(test::waitUntil([&] { return appearance.dark(); }, 30)) << "the change back to dark";

    portal.closeWriteChannel();
    portal.waitForFinished(5000);
}

TEST(OnboardingAppearance, WithoutAPreferenceThePaletteDecides)
{
    OnboardingAppearance appearance(false);
    appearance.setPortalScheme(0u);
    const bool paletteDark = QGuiApplication::palette().color(QPalette::Window).lightnessF() < 0.5;
    EXPECT_EQ(appearance.dark(), paletteDark);
    appearance.setPortalScheme(1u);
    EXPECT_TRUE(appearance.dark());
    EXPECT_EQ(appearance.fade(QColor(255, 0, 0, 128), 0.5).alpha(), 64);
}

#include "appearance_test.moc"
