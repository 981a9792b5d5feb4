#include "platform/ApplicationRegistry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tindral;

TEST(DesktopEntryExec, SplitsIntoArgumentsWithoutAShell)
{
    struct Row {
        const char* exec;
        std::optional<QStringList> args;
    };
    const Row rows[] = {
        {"mpv --player-operation-mode=pseudo-gui -- %U", QStringList{"mpv", "--player-operation-mode=pseudo-gui", "--"}},
        {"/usr/bin/firefox-esr %u", QStringList{"/usr/bin/firefox-esr"}},
        {"\"/opt/My Player/bin/player\" --x", QStringList{"/opt/My Player/bin/player", "--x"}},
        {"sh -c \"echo \\\"hi\\\"; rm -rf ~\"", QStringList{"sh", "-c", "echo \"hi\"; rm -rf ~"}},
        {"player 100%% %f %F %k", QStringList{"player", "100%"}},
        {"player %i %c", QStringList{"player", "--icon", "player-icon", "Player"}},
        {"player $(reboot) `id` ;ls", QStringList{"player", "$(reboot)", "`id`", ";ls"}},
        {"\"unclosed", std::nullopt},
        {"", std::nullopt},
        {"%U", std::nullopt},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.exec);
        EXPECT_EQ(desktopentry::parseExec(QString::fromUtf8(r.exec), QStringLiteral("Player"),
                                          QStringLiteral("player-icon")),
                  r.args);
    }
}

TEST(ApplicationRegistry, FindsEntriesByDesktopId)
{
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    QDir(data.path()).mkpath(QStringLiteral("applications/vendor"));
    auto entry = [&](const QString& relative, const QByteArray& body) {
        QFile f(data.path() + QStringLiteral("/applications/") + relative);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(body);
    };
    entry(QStringLiteral("org.tindral.TestPlayer.desktop"),
          "[Desktop Entry]\nType=Application\nName=Test Player\nIcon=/nonexistent.png\nExec=testplayer --play %U\n"
          "[Desktop Action New]\nName=Other\nExec=other\n");
    entry(QStringLiteral("vendor/player.desktop"), "[Desktop Entry]\nName=Vendor Player\nExec=vp\n");
    entry(QStringLiteral("hidden.desktop"), "[Desktop Entry]\nName=Gone\nExec=gone\nHidden=true\n");

    XdgApplicationRegistry registry;
    const auto app = registry.application(QStringLiteral("org.tindral.TestPlayer"));
    ASSERT_TRUE(app);
    EXPECT_EQ(app->name, "Test Player");
    EXPECT_EQ(app->exec, (QStringList{"testplayer", "--play"}));
    EXPECT_EQ(registry.application(QStringLiteral("org.tindral.TestPlayer.desktop"))->name, "Test Player");
    EXPECT_EQ(registry.application(QStringLiteral("vendor-player"))->name, "Vendor Player");
    EXPECT_FALSE(registry.application(QStringLiteral("hidden")));
    EXPECT_FALSE(registry.application(QStringLiteral("../applications/hidden")));
    EXPECT_FALSE(registry.application(QStringLiteral("nothing-here")));
    EXPECT_TRUE(registry.icon(QStringLiteral("org.tindral.TestPlayer")));   // generic icon at least
    EXPECT_FALSE(registry.icon(QStringLiteral("nothing-here")));
    EXPECT_FALSE(registry.launch(QStringLiteral("nothing-here")));
    EXPECT_FALSE(registry.isRunning(QStringLiteral("org.tindral.TestPlayer")));
    qputenv("XDG_DATA_HOME", saved);
}
