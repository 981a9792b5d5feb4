// The tasks list against the command-line task tool that reads and writes the same folder,
// run by argv in a private home: what the store writes shows there, and its edits show here.
#include "TasksFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>

namespace tindral::test {
namespace {

class TasksPeersTest : public TasksFixture {
protected:
    // Skipping in SetUp keeps the test body from running, so the tests can rely on a usable tool
    // path.
    void SetUp() override
    {
        TasksFixture::SetUp();
        todoman = QStandardPaths::findExecutable(QStringLiteral("todoman"));
        if (todoman.isEmpty())
            GTEST_SKIP() << "todoman is not installed (tools/debian-packages.txt)";
        const QString config = dir.path() + QStringLiteral("/config");
        QDir().mkpath(config + QStringLiteral("/todoman"));
        // The pattern makes each folder under root a list for the tool. arg() fills %1 and leaves
        // date codes such as %Y alone, because they aren't numbered markers.
        writeFile(config + QStringLiteral("/todoman/config.py"),
                  QStringLiteral("path = \"%1/*\"\ndate_format = \"%Y-%m-%d\"\ntime_format = \"%H:%M\"\ndefault_due = 0\n").arg(root).toUtf8());
    }
    // Runs the tool to its end and returns its standard output. Arguments go as a list without a
    // shell, so "Duviv Tasks" stays one argument.
    QString run(const QStringList& args)
    {
        QProcess p;
        // Starts from the system environment and redirects the home, settings, data and cache
        // folders, so the user's own tasks and settings stay out of the test.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path() + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir.path() + QStringLiteral("/data"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), dir.path() + QStringLiteral("/cache"));
        env.insert(QStringLiteral("HOME"), dir.path());
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("/usr/bin/python3"), QStringList{todoman} + args);
        // After 60 seconds the failure is recorded and an empty text returned, which listed()
        // turns into an empty object. ADD_FAILURE is used because the fatal assertions need a
        // function returning void.
        if (!p.waitForFinished(60000)) {
            ADD_FAILURE() << "todoman did not finish";
            return {};
        }
        if (p.exitCode() != 0)
            ADD_FAILURE() << args.join(' ').toStdString() << ": " << p.readAllStandardError().toStdString();
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    // Asks the tool afresh on each call and matches the title exactly. Status ANY includes
    // completed tasks, and an empty object means not found.
    QJsonObject listed(const QString& title)
    {
        const QJsonArray all = QJsonDocument::fromJson(run({QStringLiteral("--porcelain"), QStringLiteral("list"),
                                                            QStringLiteral("--status"), QStringLiteral("ANY")})
                                                           .toUtf8())
                                   .array();
        for (const QJsonValue& v : all)
            if (v.toObject().value(QStringLiteral("summary")).toString() == title)
                return v.toObject();
        return {};
    }
    QString todoman;
};

TEST_F(TasksPeersTest, TheStoresEditsShowInTheToolAndTheToolsInTheStore)
{
    reload();
    tasks->add(QStringLiteral("Buy milk"));
    tasks->add(QStringLiteral("Call Sam"));
    tasks->add(QStringLiteral("Old name"));
    clock.advance(1);
    tasks->complete(todoNamed(QStringLiteral("Call Sam")));
    tasks->rename(todoNamed(QStringLiteral("Old name")), QStringLiteral("New name"));
    // One second has passed since the completion already, so the undo window is 6 seconds behind.
    clock.advance(5);   // past the undo window: nothing is left waiting

    const QJsonObject milk = listed(QStringLiteral("Buy milk"));
    // The id in this object is needed further down, so the test stops if the task is missing.
    ASSERT_FALSE(milk.isEmpty());
    EXPECT_EQ(milk.value(QStringLiteral("list")).toString(), QStringLiteral("Duviv Tasks"));
    EXPECT_FALSE(milk.value(QStringLiteral("completed")).toBool());
    EXPECT_TRUE(listed(QStringLiteral("Call Sam")).value(QStringLiteral("completed")).toBool());
    EXPECT_FALSE(listed(QStringLiteral("New name")).isEmpty());
    EXPECT_TRUE(listed(QStringLiteral("Old name")).isEmpty());

    // The tool's own edits reach the store: a new task, and one marked done there.
    run({QStringLiteral("new"), QStringLiteral("-l"), QStringLiteral("Duviv Tasks"), QStringLiteral("From the tool")});
    // The tool numbers tasks itself, so the number comes from its own listing and not from the
    // store's id.
    run({QStringLiteral("done"), QString::number(milk.value(QStringLiteral("id")).toInt())});
    // The edits were made outside the store, which has to notice them and run its delayed reload
    // before the lists are read.
    settle();
    clock.advance(1);
    EXPECT_TRUE(titles(tasks->todo()).contains(QStringLiteral("From the tool")));
    EXPECT_FALSE(titles(tasks->todo()).contains(QStringLiteral("Buy milk")));

    // Deleted here: gone there.
    tasks->remove(todoNamed(QStringLiteral("New name")));
    // No clock step comes before this, so the removal must have reached the folder at once.
    EXPECT_TRUE(listed(QStringLiteral("New name")).isEmpty());
}

} // namespace
} // namespace tindral::test
