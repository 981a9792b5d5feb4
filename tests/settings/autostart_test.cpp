/*
 * Covers writing, reading back and removing the desktop entry that starts the program at login,
 * with a temporary folder as the configuration folder. Each case builds a LaunchAtLogin from a
 * program path and such a folder, switches it, then compares what the object reports with what
 * lies on disk. Reading back goes through execLine and parseExec, so quoting and unquoting are
 * checked as a pair, while the last test pins the quoted text itself. The settings model is also
 * driven on top of a LaunchAtLogin to see that its switch follows the disk.
 */
#include "TestSupport.h"
#include "settings/GeneralSettingsModel.h"
#include "settings/LaunchAtLogin.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace tindral;

namespace {

// The value of Exec= as written in the entry.
QString execLine(const QString& path)
{
    // An entry that cannot be opened and one without an Exec= line both give an empty string.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // The first matching line wins. Five is the length of "Exec=", so the value comes back with
    // its quotes and escapes still in place.
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("Exec="))
            return QString::fromUtf8(line.mid(5));
    return {};
}

class AutostartTest : public test::ShellFixture {};

} // namespace

TEST_F(AutostartTest, EntryForAnAwkwardPathIsValidAndReadsBack)
{
    // The validator is optional: without it the loop still does every other check, and the test is
    // reported as skipped at the end.
    const bool haveValidator = !QStandardPaths::findExecutable("desktop-file-validate").isEmpty();
    for (const QString& program :
         {QStringLiteral("/opt/My Apps/Tindral"), QStringLiteral("/home/o'neil/bin/Tindral"),
          QStringLiteral("/tmp/a \"quoted\" dir/Tindral"), QStringLiteral("/tmp/$HOME `x` \\ back/100% sure/Tindral"),
          QStringLiteral("/usr/local/bin/Tindral")}) {
        QTemporaryDir config;
        LaunchAtLogin launch(program, config.path());
        EXPECT_FALSE(launch.isEnabled());
        ASSERT_TRUE(launch.setEnabled(true)) << program.toStdString();
        EXPECT_TRUE(launch.isEnabled());
        EXPECT_EQ(launch.entryPath(), config.path() + "/autostart/com.tindral.app.desktop");

        // The path must come back as exactly one argument. Without quotes "/opt/My Apps/Tindral"
        // would split at the space into two.
        const auto args = LaunchAtLogin::parseExec(execLine(launch.entryPath()));
        ASSERT_TRUE(args.has_value()) << execLine(launch.entryPath()).toStdString();
        EXPECT_EQ(*args, QStringList{program}) << execLine(launch.entryPath()).toStdString();

        if (haveValidator) {
            QProcess validate;
            validate.start("desktop-file-validate", {launch.entryPath()});
            // The exit code means something only once the process has ended, so a validator that
            // hangs or cannot start stops the test here.
            ASSERT_TRUE(validate.waitForFinished(30000));
            EXPECT_EQ(validate.exitCode(), 0) << program.toStdString() << ": "
                                              << validate.readAllStandardOutput().toStdString();
        }

        // Off: the entry is gone.
        ASSERT_TRUE(launch.setEnabled(false));
        EXPECT_FALSE(launch.isEnabled());
        EXPECT_FALSE(QFile::exists(launch.entryPath()));
    }
    if (!haveValidator)
        GTEST_SKIP() << "checked without desktop-file-validate (desktop-file-utils)";
}

TEST_F(AutostartTest, APathNoEntryCanHoldIsRefused)
{
    for (const QString& program : {QString(), QStringLiteral("relative/Tindral"), QStringLiteral("/tmp/line\nbreak")}) {
        QTemporaryDir config;
        // The object gets "x" in place of the empty path, while entryText below gets the empty
        // path itself. "x" is relative, so switching it on must fail too.
        LaunchAtLogin launch(program.isEmpty() ? QStringLiteral("x") : program, config.path());
        EXPECT_FALSE(LaunchAtLogin::entryText(program).has_value()) << program.toStdString();
        EXPECT_FALSE(launch.setEnabled(true));
        EXPECT_FALSE(launch.isEnabled());
        EXPECT_FALSE(QFile::exists(launch.entryPath()));
    }
}

TEST_F(AutostartTest, TheSwitchShowsTheRealStateWhenTheWriteFails)
{
    // The autostart folder cannot be made: a file stands where it should be.
    QTemporaryDir config;
    {
        // Opening for writing creates the file, and leaving the block closes it. It stays on disk,
        // so no folder of that name can be made.
        QFile blocker(config.path() + "/autostart");
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    // Allocated on the heap because the model becomes its parent below and deletes it when the
    // test ends.
    auto* launch = new LaunchAtLogin("/usr/local/bin/Tindral", config.path());
    GeneralSettingsModel model(launch);
    launch->setParent(&model);
    int changes = 0;
    QObject::connect(&model, &GeneralSettingsModel::launchAtLoginChanged, [&] { ++changes; });
    model.setLaunchAtLogin(true);
    EXPECT_FALSE(model.launchAtLogin());
    // The value is false before and after, yet a signal must come, since a control that has
    // already flipped would otherwise keep showing "on".
    EXPECT_GE(changes, 1);   // the switch is told to go back

    // The entry cannot be written: a folder stands in its place. Nothing is left behind.
    QTemporaryDir config2;
    ASSERT_TRUE(QDir().mkpath(config2.path() + "/autostart/com.tindral.app.desktop"));
    LaunchAtLogin blocked("/usr/local/bin/Tindral", config2.path());
    EXPECT_FALSE(blocked.setEnabled(true));
    EXPECT_FALSE(blocked.isEnabled());
    // The filter lists files, hidden ones included, but no folders. The blocking folder is thus
    // not counted, while a leftover temporary file would be.
    EXPECT_TRUE(QDir(config2.path() + "/autostart").entryList(QDir::Files | QDir::Hidden).isEmpty());

    // A working folder: on, then off through the pane.
    QTemporaryDir config3;
    auto* working = new LaunchAtLogin("/opt/My Apps/Tindral", config3.path());
    GeneralSettingsModel pane(working);
    working->setParent(&pane);
    pane.setLaunchAtLogin(true);
    EXPECT_TRUE(pane.launchAtLogin());
    pane.setLaunchAtLogin(false);
    EXPECT_FALSE(pane.launchAtLogin());
    EXPECT_FALSE(QFile::exists(working->entryPath()));
}

TEST_F(AutostartTest, ExecArgumentQuoting)
{
    // Two layers of escaping add up. Inside the quotes a backslash goes before a quote, a dollar
    // sign or a backslash, and then each backslash is doubled again for the entry file. So the one
    // backslash in /a\b becomes two and then four, and a dollar sign ends up with two in front of
    // it. A percent sign is doubled instead, because a single one starts a field code.
    struct Case {
        const char* in;
        const char* out;
    };
    for (const Case& c : {Case{"/a/b", "\"/a/b\""}, Case{"/a b", "\"/a b\""}, Case{"/a\"b", "\"/a\\\\\"b\""},
                          Case{"/a$b", "\"/a\\\\$b\""}, Case{"/a\\b", "\"/a\\\\\\\\b\""}, Case{"/a%b", "\"/a%%b\""}})
        EXPECT_EQ(LaunchAtLogin::execArgument(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}
