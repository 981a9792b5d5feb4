/*
 * Follows a task title on its way to an agent application: a template turns it into a prompt, the
 * prompt is percent-encoded into a link, and the link is opened, copied or sent to the web
 * depending on what is installed. The fixture tests settle these choices with an application list
 * that records what was opened, launched or copied. The later tests leave the fixture and work on
 * command lines and desktop entries, pointing the XDG variables at a temporary folder before the
 * lookup object is made. One of them starts a real script, and the last counts file reads to hold
 * lookups to memory.
 */
#include "TasksFixture.h"
#include "platform/DesktopEntryIndex.h"
#include "tasks/AgentHandoff.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QUrlQuery>
#include <atomic>

namespace tindral::test {
namespace {

class AgentHandoffTest : public TasksFixture {
protected:
    // Fills only the id and the title. The id is the same for all items made here, so the
    // hand-offs below differ by title alone.
    TaskItem titled(const QString& title)
    {
        TaskItem t;
        t.id = QStringLiteral("t");
        t.title = title;
        return t;
    }
};

TEST_F(AgentHandoffTest, PromptTable)
{
    // The placeholder is replaced wherever it occurs. A template without one gets the title after
    // a blank line, a blank template falls back to the default wording, and outer whitespace is
    // trimmed: "  Do {task}  \n" with "Z" gives "Do Z".
    struct Row {
        const char* templ;
        const char* title;
        const char* prompt;
    } rows[] = {
        {"Help me get this done: {task}", "Ship it", "Help me get this done: Ship it"},
        {"Summarize:", "Ship the build", "Summarize:\n\nShip the build"},
        {"{task} and {task}", "X", "X and X"},
        {"   ", "Y", "Help me get this done: Y"},
        {"  Do {task}  \n", "Z", "Do Z"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(agent::prompt(QString::fromUtf8(r.templ), QString::fromUtf8(r.title)), QString::fromUtf8(r.prompt)) << r.templ;
    // The one-argument form takes its template from the settings, whereas the rows above pass
    // theirs in.
    write(keys::agentPromptTemplate, QStringLiteral("Fix: {task}"));
    EXPECT_EQ(agent::prompt(QStringLiteral("bug")), QStringLiteral("Fix: bug"));
}

TEST_F(AgentHandoffTest, LinkTablePerTarget)
{
    // The two encodings differ in the plus sign alone: "a+b" becomes "a%2Bb" for Claude, Codex and
    // the web page, but keeps its plus for Cursor. Spaces are %20 in both, and &, =, # and ? are
    // escaped because they have a meaning of their own in a URL.
    struct Row {
        const char* prompt;
        const char* claude;   // query value in the app link and the web page
        const char* cursor;
    } rows[] = {
        {"a+b", "a%2Bb", "a+b"},
        {"C++ & co", "C%2B%2B%20%26%20co", "C++%20%26%20co"},
        {"x=1#frag", "x%3D1%23frag", "x%3D1%23frag"},
        {"two words", "two%20words", "two%20words"},
        {"q?&r=s", "q%3F%26r%3Ds", "q%3F%26r%3Ds"},
    };
    for (const Row& r : rows) {
        const QString p = QString::fromUtf8(r.prompt);
        EXPECT_EQ(agent::appLink(AgentTarget::claude, p), QStringLiteral("claude://claude.ai/new?q=") + QLatin1String(r.claude));
        EXPECT_EQ(agent::appLink(AgentTarget::codex, p), QStringLiteral("codex://threads/new?prompt=") + QLatin1String(r.claude));
        EXPECT_EQ(agent::appLink(AgentTarget::cursor, p),
                  QStringLiteral("cursor://anysphere.cursor-deeplink/prompt?text=") + QLatin1String(r.cursor));
        EXPECT_EQ(agent::webLink(p), QStringLiteral("https://claude.ai/new?q=") + QLatin1String(r.claude));
        // One parameter each, whatever the title holds.
        const QUrl url(agent::appLink(AgentTarget::codex, p));
        // A raw & in "q?&r=s" would start a second parameter and make this count 2.
        EXPECT_EQ(QUrlQuery(url).queryItems(QUrl::FullyDecoded).size(), 1) << r.prompt;
        // A raw # in "x=1#frag" would cut the prompt short and move "frag" into the fragment.
        EXPECT_TRUE(url.fragment().isEmpty()) << r.prompt;
    }
}

TEST_F(AgentHandoffTest, HandOffOpensCopiesOrGoesToTheWeb)
{
    // With this template the prompt equals the title, so the links and copied texts below can be
    // compared with the titles directly.
    write(keys::agentPromptTemplate, QStringLiteral("{task}"));
    // No application at all: Claude goes to the web page (C++ arrives whole).
    agent::handOff(AgentTarget::claude, titled(QStringLiteral("C++")));
    // Web pages are recorded in urls, apart from the application links in opened.
    EXPECT_EQ(apps.urls, QStringList{QStringLiteral("https://claude.ai/new?q=C%2B%2B")});

    apps.install(QStringLiteral("claude"), QStringLiteral("Claude"));
    agent::handOff(AgentTarget::claude, titled(QStringLiteral("Plan")));
    // Stops here when nothing was opened, because first() needs a non-empty list.
    ASSERT_EQ(apps.opened.size(), 1);
    EXPECT_EQ(apps.opened.first().second, QStringLiteral("claude://claude.ai/new?q=Plan"));

    // A slash command is copied, the application opened, and the peek says so.
    agent::handOff(AgentTarget::claude, titled(QStringLiteral("/review")));
    EXPECT_EQ(apps.copied, QStringList{QStringLiteral("/review")});
    // The application is launched without a link here, so the prompt reaches it only by the user
    // pasting it. That is why the peek names the shortcut.
    EXPECT_EQ(apps.launched, QStringList{QStringLiteral("claude-app")});
    EXPECT_EQ(focus->peekText(), QStringLiteral("Prompt copied · Ctrl+V in Claude"));
    EXPECT_EQ(coordinator->sneakPeekDuration(), 4);
    // The sneak peek's icon is read after the scheduler's pending work has run, while the text and
    // duration above are there right after the hand-off.
    clock.runPending();
    EXPECT_EQ(coordinator->sneakPeek().icon, QStringLiteral("doc.on.clipboard"));

    // A start that fails is seen: the Claude link then copies.
    apps.startFails = true;
    agent::handOff(AgentTarget::claude, titled(QStringLiteral("Again")));
    // Compares the last entry, since "/review" is still in the list from the step before.
    EXPECT_EQ(apps.copied.last(), QStringLiteral("Again"));
    apps.startFails = false;

    apps.install(QStringLiteral("cursor"), QStringLiteral("Cursor"));
    agent::handOff(AgentTarget::cursor, titled(QStringLiteral("a+b")));
    EXPECT_EQ(apps.opened.last().second, QStringLiteral("cursor://anysphere.cursor-deeplink/prompt?text=a+b"));
}

TEST_F(AgentHandoffTest, EnabledTargets)
{
    // Claude needs no installed application because it can fall back to the web page.
    EXPECT_EQ(agent::enabledTargets(), QList<AgentTarget>{AgentTarget::claude});   // nothing installed
    apps.install(QStringLiteral("codex"), QStringLiteral("Codex"));
    apps.install(QStringLiteral("cursor"), QStringLiteral("Cursor"));
    EXPECT_EQ(agent::enabledTargets(), (QList<AgentTarget>{AgentTarget::claude, AgentTarget::codex, AgentTarget::cursor}));
    write(keys::agentTargetsEnabled, QStringList{QStringLiteral("cursor"), QStringLiteral("claude")});
    // The result keeps the order Claude, Cursor although the setting names Cursor first. Codex is
    // installed but left out because the setting omits it.
    EXPECT_EQ(agent::enabledTargets(), (QList<AgentTarget>{AgentTarget::claude, AgentTarget::cursor}));
    // A name that matches no target is passed over, which leaves nothing enabled.
    write(keys::agentTargetsEnabled, QStringList{QStringLiteral("gemini")});
    EXPECT_TRUE(agent::enabledTargets().isEmpty());
    write(keys::agentTargetsEnabled, QStringList{QStringLiteral("claude")});
    // The hand-off switch outranks the list: Claude is named in the setting and still drops out.
    write(keys::agentHandoffEnabled, false);
    EXPECT_TRUE(agent::enabledTargets().isEmpty());
}

TEST(AgentExecLine, LinkIsOneArgument)
{
    // The link holds a semicolon and %20, so it shows whether the link is split, or its percent
    // signs are taken for field codes, once it is put into the command.
    const QString link = QStringLiteral("codex://threads/new?prompt=a%20b;rm%20x");
    // Quotes group words and are then dropped, as in "/opt/My App/run". The link takes the place
    // of %u or %U, and is appended when the line has neither, as in "agent".
    struct Row {
        const char* exec;
        QStringList args;
    } rows[] = {
        {"codex %u", {QStringLiteral("codex"), link}},
        {"\"/opt/My App/run\" --open %U", {QStringLiteral("/opt/My App/run"), QStringLiteral("--open"), link}},
        {"agent", {QStringLiteral("agent"), link}},
        {"sh -c \"echo; rm x\" %u", {QStringLiteral("sh"), QStringLiteral("-c"), QStringLiteral("echo; rm x"), link}},
    };
    for (const Row& r : rows)
        EXPECT_EQ(AgentApplications::commandFor(QString::fromUtf8(r.exec), link), r.args) << r.exec;
    // An unclosed quote gives no command at all rather than a guess at where the argument ends.
    EXPECT_FALSE(AgentApplications::commandFor(QStringLiteral("\"unclosed %u"), link));
    // Without a program before %u the link itself would become the program to run, so this is
    // refused too.
    EXPECT_FALSE(AgentApplications::commandFor(QStringLiteral("%u"), link));
}

// The desktop entries of a temporary XDG data folder: the handler is found by the user's
// choice or by its MimeType=, and its script gets the link as one argument.
TEST(AgentApplicationsXdg, InstalledFromDesktopEntriesAndStartedWithTheLink)
{
    QTemporaryDir home;
    // Kept to be put back at the end, because the environment is shared by the whole test process.
    const QByteArray oldData = qgetenv("XDG_DATA_HOME"), oldDirs = qgetenv("XDG_DATA_DIRS"),
                     oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
    // This folder is never created, so entries installed on the machine can't answer in place of
    // the ones written below.
    qputenv("XDG_DATA_DIRS", QFile::encodeName(home.filePath(QStringLiteral("none"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    const QString apps = home.filePath(QStringLiteral("data/applications"));
    QDir().mkpath(apps);
    QDir().mkpath(home.filePath(QStringLiteral("config")));
    const QString record = home.filePath(QStringLiteral("argv"));
    const QString script = home.filePath(QStringLiteral("handler.sh"));
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // "$@" keeps arguments whole and each goes on its own line, so a link split in two would
        // show up as two lines in the record.
        f.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1'\n").arg(record).toUtf8());
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // Writes one entry whose Exec runs the script. The path is quoted as a single word, and %u
    // stays as it is because arg() replaces only numbered markers.
    auto entry = [&](const QString& name, const QString& mime) {
        QFile f(apps + QLatin1Char('/') + name + QStringLiteral(".desktop"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=\"%2\" %u\nMimeType=%3;\n")
                    .arg(name, script, mime)
                    .toUtf8());
    };
    entry(QStringLiteral("Codex"), QStringLiteral("x-scheme-handler/codex"));
    // Two entries declare the cursor scheme, so the MimeType line can't decide between them and
    // the default in mimeapps.list has to.
    entry(QStringLiteral("Other"), QStringLiteral("x-scheme-handler/cursor"));
    entry(QStringLiteral("CursorEditor"), QStringLiteral("x-scheme-handler/cursor"));
    {
        QFile f(home.filePath(QStringLiteral("config/mimeapps.list")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Default Applications]\nx-scheme-handler/cursor=CursorEditor.desktop\n");
    }

    XdgAgentApplications xdg;
    EXPECT_FALSE(xdg.handler(QStringLiteral("claude")));
    const auto codex = xdg.handler(QStringLiteral("codex"));
    ASSERT_TRUE(codex);
    EXPECT_EQ(codex->name, QStringLiteral("Codex"));
    // The user's default wins over "Other". The id is the entry's file name without ".desktop".
    EXPECT_EQ(xdg.handler(QStringLiteral("cursor"))->id, QStringLiteral("CursorEditor"));

    // Quotes, a semicolon, an ampersand and spaces would all be acted on by a shell, so the link
    // arrives unchanged only if it is encoded and passed as an argument.
    const QString link = agent::appLink(AgentTarget::codex, QStringLiteral("it's \"C++\"; rm -rf x & y"));
    ASSERT_TRUE(xdg.openLink(*codex, link));
    QString argv;
    // The script runs as a separate process, so its record is polled for up to 200 times 20 ms,
    // about 4 seconds, and the loop ends at the first text found.
    for (int i = 0; i < 200 && argv.isEmpty(); ++i) {
        QFile f(record);
        if (f.open(QIODevice::ReadOnly))
            argv = QString::fromUtf8(f.readAll());
        QThread::msleep(20);
    }
    // One line, equal to the link, means exactly one argument.
    EXPECT_EQ(argv, link + QLatin1Char('\n'));

    qputenv("XDG_DATA_HOME", oldData);
    qputenv("XDG_DATA_DIRS", oldDirs);
    qputenv("XDG_CONFIG_HOME", oldConfig);
}

// A task row asks for every target's handler each time it is made: among many desktop
// entries, none of which handles an agent's links, those questions open no file once the
// entries have been read.
TEST(AgentApplicationsXdg, HandlersAreLookedUpWithoutOpeningEntries)
{
    QTemporaryDir home;
    const QByteArray oldData = qgetenv("XDG_DATA_HOME"), oldDirs = qgetenv("XDG_DATA_DIRS"),
                     oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(home.filePath(QStringLiteral("none"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    const QString apps = home.filePath(QStringLiteral("data/applications"));
    QDir().mkpath(apps);
    QDir().mkpath(home.filePath(QStringLiteral("config")));
    for (int i = 0; i < 150; ++i) {
        QFile f(apps + QStringLiteral("/org.example.App%1.desktop").arg(i));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // arg(i) fills both %1 markers and leaves %U alone, so entry 7 is "App 7" with Exec "app7
        // %U".
        f.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=App %1\nExec=app%1 %U\nMimeType=text/plain;\n")
                    .arg(i)
                    .toUtf8());
    }
    {
        // The one entry with an agent's scheme, so that the loop below covers a lookup that
        // succeeds as well as two that find nothing.
        QFile f(apps + QStringLiteral("/Codex.desktop"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Desktop Entry]\nType=Application\nName=Codex\nExec=codex %u\nMimeType=x-scheme-handler/codex;\n");
    }
    {
        QFile f(home.filePath(QStringLiteral("config/mimeapps.list")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Default Applications]\ntext/plain=org.example.App3.desktop\n");
    }
    std::atomic<int> opened{0};
    // The index reads through this function, which makes the count cover its file reads. A file
    // that can't be opened gives no value rather than empty contents.
    DesktopEntryIndex index([&](const QString& path) -> std::optional<QByteArray> {
        ++opened;
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? std::optional<QByteArray>(f.readAll()) : std::nullopt;
    });
    // The index is declared first and so outlives the object that holds its address.
    XdgAgentApplications xdg(&index);
    ASSERT_TRUE(xdg.handler(QStringLiteral("codex")));
    // Taken after a first lookup, so whatever reading that lookup set off is already counted.
    const int afterBuild = opened;
    // 300 rows of three lookups make 900 questions. The misses matter most, since an absent
    // handler could otherwise cause a new search each time.
    for (int row = 0; row < 300; ++row) {
        EXPECT_FALSE(xdg.handler(QStringLiteral("claude")));
        EXPECT_EQ(xdg.handler(QStringLiteral("codex"))->name, QStringLiteral("Codex"));
        EXPECT_FALSE(xdg.handler(QStringLiteral("cursor")));
    }
    EXPECT_EQ(opened, afterBuild);

    qputenv("XDG_DATA_HOME", oldData);
    qputenv("XDG_DATA_DIRS", oldDirs);
    qputenv("XDG_CONFIG_HOME", oldConfig);
}

} // namespace
} // namespace tindral::test
