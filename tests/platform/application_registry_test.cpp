/*
 * Checks how desktop entries are parsed, found by id and kept in an index. parseExec turns an Exec
 * line into an argument list; XdgApplicationRegistry looks applications up, in two tests through a
 * DesktopEntryIndex the test made itself. The tests write real .desktop and mimeapps.list files
 * into temporary folders and point the XDG variables there before creating a registry or index.
 * Caching is shown by counting calls to an injected file reader, and watching by changing files
 * and waiting for lookups to follow.
 */
#include "platform/ApplicationRegistry.h"
#include "platform/DefaultApplications.h"
#include "platform/DesktopEntryIndex.h"
#include "support/PrivateServices.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QCoreApplication>
#include <atomic>
#include <gtest/gtest.h>

using namespace tindral;

// The result is a plain argument list, so shell syntax has no effect: $(reboot) and ;ls come out
// as ordinary arguments. Double quotes group words, and a backslash keeps a quote inside them.
TEST(DesktopEntryExec, SplitsIntoArgumentsWithoutAShell)
{
    struct Row {
        const char* exec;
        // nullopt means there is nothing to run: an unclosed quote, an empty line, or a line such
        // as "%U" that has no program left once its field code is dropped.
        std::optional<QStringList> args;
    };
    // Field codes for files and for the entry's path vanish here, and %% becomes one percent sign,
    // so "player 100%% %f %F %k" gives player and 100%. %i expands to two arguments, --icon and
    // the icon's name, and %c to the application's name.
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
        // The name and icon passed here are what %c and %i expand to.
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
    // The action group at the end has a Name and Exec of its own, which must not replace those of
    // the main group. The icon path points to nothing, which leads the icon check below to the
    // fallback.
    entry(QStringLiteral("org.tindral.TestPlayer.desktop"),
          "[Desktop Entry]\nType=Application\nName=Test Player\nIcon=/nonexistent.png\nExec=testplayer --play %U\n"
          "[Desktop Action New]\nName=Other\nExec=other\n");
    // Has no Type line and is still accepted.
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

namespace {

// Private XDG folders for one test: the user's data and configuration, and one system data
// folder; the variables are put back afterwards.
class XdgFolders {
public:
    // Create this before any index or registry, and let it outlive them: the variables are
    // process-wide, and the temporary folders are deleted with this object.
    XdgFolders()
    {
        // Saved in the order of kVars before anything is overwritten; the destructor pairs values
        // with names by position.
        for (const char* v : kVars)
            m_saved.append(qgetenv(v));
        qputenv("XDG_DATA_HOME", path("data").toUtf8());
        qputenv("XDG_DATA_DIRS", path("share").toUtf8());
        qputenv("XDG_CONFIG_HOME", path("config").toUtf8());
        qputenv("XDG_CONFIG_DIRS", path("etc").toUtf8());
        // Made up front, so the folders already exist when an index first reads them, even if a
        // test puts nothing there.
        for (const char* folder : {"data/applications", "share/applications", "config", "etc"})
            QDir().mkpath(path(folder));
    }
    ~XdgFolders()
    {
        for (int i = 0; i < 4; ++i)
            qputenv(kVars[i], m_saved.at(i));
    }
    QString path(const char* relative) const { return m_home.path() + QLatin1Char('/') + QLatin1String(relative); }
    // Returns void because ASSERT_TRUE requires it. A failed assertion leaves only this function,
    // and the calling test carries on.
    void put(const char* relative, const QByteArray& text) const
    {
        QDir().mkpath(QFileInfo(path(relative)).absolutePath());
        // WriteOnly truncates, so a second put to the same path rewrites the file in place. The
        // file is closed on return, so its text is complete before a test starts waiting.
        QFile f(path(relative));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

private:
    static constexpr const char* kVars[4] = {"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS"};
    QTemporaryDir m_home;
    QByteArrayList m_saved;
};

// The name doubles as the program, and since %u drops out, "Editor" yields the argument list
// {"Editor"}. The extra text lands in the same group as the other keys, which is how Hidden=true
// takes effect.
QByteArray entryText(const char* name, const char* mime = "", const char* extra = "")
{
    return QByteArray("[Desktop Entry]\nType=Application\nName=") + name + "\nName[de]=" + name +
           " (de)\nExec=" + name + " %u\nMimeType=" + mime + "\n" + extra;
}

} // namespace

// The index is read once; every later lookup, whatever it asks, opens no file.
TEST(DesktopEntryIndex, LookupsAfterTheIndexIsBuiltOpenNoFile)
{
    XdgFolders xdg;
    xdg.put("data/applications/org.example.Editor.desktop", entryText("Editor", "text/plain;x-scheme-handler/codex;"));
    xdg.put("data/applications/vendor/viewer.desktop", entryText("Viewer", "image/png;"));
    xdg.put("share/applications/org.example.Editor.desktop", entryText("System Editor"));
    xdg.put("share/applications/gone.desktop", entryText("Gone", "text/plain;", "Hidden=true\n"));
    xdg.put("config/mimeapps.list", "[Default Applications]\ntext/plain=gone.desktop;org.example.Editor.desktop;\n");
    for (int i = 0; i < 40; ++i)
        xdg.put(QByteArray("share/applications/filler" + QByteArray::number(i) + ".desktop").constData(),
                entryText("Filler", "audio/mpeg;"));

    // Atomic because the reader may also be called from a worker thread.
    std::atomic<int> opened{0};
    DesktopEntryIndex index([&](const QString& path) -> std::optional<QByteArray> {
        // Counted before the file is opened, so asking for a file that does not exist would raise
        // the number too.
        ++opened;
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return std::nullopt;
        return f.readAll();
    });
    // The registry is given a pointer to the index, which is declared first and so outlives it.
    XdgApplicationRegistry registry(&index);
    ASSERT_TRUE(registry.application(QStringLiteral("org.example.Editor")));
    const int afterBuild = opened;
    // 4 named entries, 40 fillers and 1 mimeapps.list make 45. The shadowed system Editor and the
    // hidden entry are read as well, but each only once.
    EXPECT_EQ(afterBuild, 45);   // every entry and the one list, once
    EXPECT_EQ(index.builds(), 1);

    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        const auto editor = registry.application(QStringLiteral("org.example.Editor.desktop"));
        ASSERT_TRUE(editor);
        EXPECT_EQ(editor->name, "Editor");   // the user's folder wins over the system's
        EXPECT_EQ(editor->exec, QStringList{"Editor"});
        EXPECT_EQ(registry.application(QStringLiteral("vendor-viewer"))->name, "Viewer");
        EXPECT_FALSE(registry.application(QStringLiteral("gone")));
        EXPECT_FALSE(registry.application(QStringLiteral("../share/applications/gone")));
        EXPECT_FALSE(registry.application(QStringLiteral("nothing")));
        // defaults() returns the ids as the list file has them, without their suffix and with the
        // hidden one still included. firstHandler() below is the one that passes over it.
        EXPECT_EQ(index.defaults(QStringLiteral("text/plain")), (QStringList{"gone", "org.example.Editor"}));
        EXPECT_EQ(index.firstHandler(QStringLiteral("x-scheme-handler/codex"))->id, "org.example.Editor");
        EXPECT_EQ(index.firstHandler(QStringLiteral("image/png"))->id, "vendor-viewer");
        // The hidden entry lists text/plain, but a hidden id handles nothing.
        EXPECT_EQ(index.firstHandler(QStringLiteral("text/plain"))->id, "org.example.Editor");
        // A miss must be answered from the index too, without searching the folders again.
        EXPECT_FALSE(index.firstHandler(QStringLiteral("x-scheme-handler/claude")));
    }
    EXPECT_EQ(opened, afterBuild);
    EXPECT_EQ(index.builds(), 1);
}

// Read ahead, the index is read on a worker; a lookup after that reads nothing on its thread,
// and reading ahead again reads nothing.
TEST(DesktopEntryIndex, ReadAheadReadsOnAWorkerAndLookupsAfterItReadNothing)
{
    XdgFolders xdg;
    xdg.put("data/applications/org.example.Editor.desktop", entryText("Editor", "text/plain;"));
    xdg.put("config/mimeapps.list", "[Default Applications]\ntext/plain=org.example.Editor.desktop;\n");
    // The second counter catches reads made on the test's own thread, which must stay at zero.
    std::atomic<int> opened{0}, onThisThread{0};
    QThread* const here = QThread::currentThread();
    DesktopEntryIndex index([&](const QString& path) -> std::optional<QByteArray> {
        ++opened;
        if (QThread::currentThread() == here)
            ++onThisThread;
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return std::nullopt;
        return f.readAll();
    });
    index.readAhead();
    // The reading happens on another thread, so the counters are compared only after the build is
    // reported.
    ASSERT_TRUE(test::waitUntil([&] { return index.builds() == 1; }));
    const int afterReading = opened;
    // Without this, zero reads on this thread would also hold if nothing had been read at all.
    EXPECT_GT(afterReading, 0);
    EXPECT_EQ(onThisThread, 0);

    EXPECT_EQ(index.entry(QStringLiteral("org.example.Editor"))->name, "Editor");
    EXPECT_EQ(index.defaults(QStringLiteral("text/plain")), QStringList{"org.example.Editor"});
    index.readAhead();
    // Gives anything the second call queued for this thread a chance to run before the counts are
    // compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(opened, afterReading);
    EXPECT_EQ(index.builds(), 1);

    // What it read is watched like any reading.
    xdg.put("data/applications/added.desktop", entryText("Added"));
    // Finding the new entry also shows that an index built on the worker is being watched.
    ASSERT_TRUE(test::waitUntil([&] { return index.entry(QStringLiteral("added")).has_value(); }));
}

// The folders and the list files are watched: an entry added, a subfolder made, an entry
// removed and a default chosen are all seen without asking.
TEST(DesktopEntryIndex, SeesEntriesAddedAndRemovedInWatchedFolders)
{
    XdgFolders xdg;
    xdg.put("data/applications/first.desktop", entryText("First", "x-scheme-handler/cursor;"));
    DesktopEntryIndex index;
    XdgApplicationRegistry registry(&index);
    ASSERT_TRUE(registry.application(QStringLiteral("first")));
    // Asked before the entry exists, so the lookup after it is added also proves that an earlier
    // miss does not stick.
    EXPECT_FALSE(registry.application(QStringLiteral("added")));

    xdg.put("data/applications/added.desktop", entryText("Added", "x-scheme-handler/cursor;"));
    ASSERT_TRUE(test::waitUntil([&] { return registry.application(QStringLiteral("added")).has_value(); }));
    EXPECT_EQ(registry.application(QStringLiteral("added"))->name, "Added");

    // The tools folder did not exist when the index was built. Both the new folder and the file
    // inside it have to be noticed, and the folder's name becomes part of the id.
    xdg.put("share/applications/tools/deep.desktop", entryText("Deep"));
    ASSERT_TRUE(test::waitUntil([&] { return registry.application(QStringLiteral("tools-deep")).has_value(); }));

    ASSERT_TRUE(QFile::remove(xdg.path("data/applications/first.desktop")));
    ASSERT_TRUE(test::waitUntil([&] { return !registry.application(QStringLiteral("first")).has_value(); }));
    // Both first and added declared this scheme; with first removed, only added is left to handle
    // it.
    EXPECT_EQ(index.firstHandler(QStringLiteral("x-scheme-handler/cursor"))->id, "added");

    // No list file existed until now. Deep declares no MIME types, so it can only be found through
    // this default.
    xdg.put("config/mimeapps.list", "[Default Applications]\nx-scheme-handler/cursor=tools-deep.desktop\n");
    ASSERT_TRUE(test::waitUntil([&] {
        // The predicate accepts every id, so no candidate is filtered out and the list alone
        // decides.
        return defaultApplicationFor(QStringLiteral("x-scheme-handler/cursor"), [](const QString&) { return true; }) ==
               QLatin1String("tools-deep");
    }));
    // An edit in place (the same file written again) is seen too.
    xdg.put("data/applications/added.desktop", entryText("Renamed"));
    // Rewriting an existing file leaves the folder's listing unchanged, so this passes only if
    // changes to the file itself are noticed.
    ASSERT_TRUE(test::waitUntil([&] { return registry.application(QStringLiteral("added"))->name == "Renamed"; }));
}
