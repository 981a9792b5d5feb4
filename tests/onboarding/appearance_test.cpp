// The onboarding's dark or light look follows the desktop's colour scheme as the XDG settings
// portal publishes it. A stand-in portal (this program, started again as a child on the
// tests' session bus) answers "Read" and announces changes as the real one does.

#include "TestSupport.h"
#include "onboarding/OnboardingAppearance.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPalette>
#include <QSocketNotifier>
#include <unistd.h>
#include <QProcess>
#include <gtest/gtest.h>

using namespace tindral;

namespace {

const char* const kPortalService = "org.freedesktop.portal.Desktop";

// The stand-in portal's settings interface: "color-scheme" from the environment, changed by
// a line on standard input.
class FakeSettingsPortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    uint scheme = 0;
public slots:
    QDBusVariant Read(const QString& group, const QString& key)
    {
        if (group == QLatin1String("org.freedesktop.appearance") && key == QLatin1String("color-scheme"))
            return QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant::fromValue(scheme))));
        return QDBusVariant(QString());
    }
    void announce(uint value)
    {
        scheme = value;
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
                                                         QStringLiteral("org.freedesktop.portal.Settings"),
                                                         QStringLiteral("SettingChanged"));
        signal << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
               << QVariant::fromValue(QDBusVariant(QVariant::fromValue(value)));
        QDBusConnection::sessionBus().send(signal);
        printf("announced %u\n", value);
        fflush(stdout);
    }
};

bool waitFor(const std::function<bool()>& done, int ms = 20000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

} // namespace

// Run as a child: serves the portal until its standard input closes; a line "2" announces
// a change to light, "1" to dark.
TEST(FakeSettingsPortalChild, Serves)
{
    if (qEnvironmentVariableIsEmpty("TINDRAL_FAKE_PORTAL_SCHEME"))
        GTEST_SKIP() << "started by OnboardingAppearancePortal";
    FakeSettingsPortal portal;
    portal.scheme = qEnvironmentVariable("TINDRAL_FAKE_PORTAL_SCHEME").toUInt();
    QDBusConnection bus = QDBusConnection::sessionBus();
    ASSERT_TRUE(bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal,
                                   QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(bus.registerService(QString::fromLatin1(kPortalService)));
    printf("ready\n");
    fflush(stdout);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[64];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            QCoreApplication::exit(0);
            return;
        }
        pending.append(buffer, int(n));
        while (pending.contains('\n')) {
            const int end = int(pending.indexOf('\n'));
            portal.announce(pending.left(end).trimmed().toUInt());
            pending.remove(0, end + 1);
        }
    });
    QCoreApplication::exec();
}

TEST(OnboardingAppearancePortal, ReadsTheDesktopsColourScheme)
{
    if (!QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "needs a session bus";
    QProcess portal;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TINDRAL_FAKE_PORTAL_SCHEME"), QStringLiteral("1"));
    portal.setProcessEnvironment(env);
    portal.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=FakeSettingsPortalChild.Serves")});
    QByteArray said;
    ASSERT_TRUE(waitFor([&] {
        said += portal.readAllStandardOutput();
        return said.contains("ready\n") || portal.state() == QProcess::NotRunning;
    }));
    ASSERT_TRUE(said.contains("ready\n")) << said.toStdString() << portal.readAllStandardError().toStdString();

    OnboardingAppearance appearance(true);
    EXPECT_TRUE(waitFor([&] { return appearance.dark(); })) << "the portal's dark scheme";
    EXPECT_EQ(appearance.brandBlue(), QColor::fromRgbF(0.2f, 0.425f, 0.979f));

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
