// The shelf's desktop back ends against the real programs and services, started on private
// folders and buses: share commands run by recording stand-ins first on PATH, Open With over
// desktop entries in the test's own XDG folders (read back by xdg-mime), the file manager's
// ShowItems on python3-dbusmock, and the clipboard read back by xclip.

#include "ShelfFixture.h"
#include "support/PrivateServices.h"

#include "shelf/ApplicationLauncher.h"
#include "shelf/QuickShareService.h"
#include "shelf/ShareBackends.h"
#include "shelf/ShareServiceFinder.h"
#include "shelf/ShelfDesktop.h"
#include "shelf/ShelfItemViewModel.h"
#include "shelf/ShelfMenuActions.h"
#include "shelf/ShelfSelectionModel.h"
#include "shelf/ShelfStateViewModel.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QStandardPaths>

#include <sys/file.h>

namespace tindral {
namespace {

using test::waitUntil;

// A folder put first on PATH for the test's life.
class PathFirst {
public:
    explicit PathFirst(const QString& folder) : m_old(qgetenv("PATH"))
    {
        qputenv("PATH", folder.toUtf8() + ':' + m_old);
    }
    // Runs on an early return from a failed ASSERT too, so the changed PATH does not reach the
    // next test.
    ~PathFirst() { qputenv("PATH", m_old); }

private:
    QByteArray m_old;
};

class RealDesktop : public test::ShelfFixture {
protected:
    // A shell script that writes each argument, NUL-terminated, to `record` and runs `extra`.
    // A call's record is written under a lock on the file: calls run at the same time (the
    // two discovery commands) would otherwise interleave their arguments.
    QString recorder(const QString& name, const QString& record, const QString& extra = {})
    {
        const QString p = writeFile(QStringLiteral("bin/") + name,
                                    QStringLiteral("#!/bin/sh\n{ flock 9; for a in \"$@\"; do printf '%s\\0' \"$a\"; done >&9\n"
                                                   "  printf '\\001' >&9; } 9>> '%1'\n%2\n")
                                        .arg(record, extra)
                                        .toUtf8());
        // Without the execute permission the script could neither be found on PATH nor be started.
        QFile::setPermissions(p, QFile::permissions(p) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
        return p;
    }
    // The record as it stands between two calls: read under the lock the stand-ins write it
    // under, so a call is never seen half written.
    static QByteArray readRecord(const QString& record)
    {
        QFile f(record);
        // Before the first call there is no record file yet; that reads as no calls, so a test can
        // poll from the start.
        if (!f.open(QIODevice::ReadOnly))
            return {};
        if (::flock(f.handle(), LOCK_SH) != 0)
            return {};
        const QByteArray bytes = f.readAll();
        ::flock(f.handle(), LOCK_UN);
        return bytes;
    }
    // The complete calls of a record (each ends with \1).
    static QList<QStringList> calls(const QByteArray& record)
    {
        QList<QStringList> out;
        // Two arguments a and b are recorded as a, NUL, b, NUL, \1. Splitting at \1 gives the call
        // and an empty rest, which is dropped; splitting the call at NUL gives a, b and an empty
        // last part, which is dropped below. An empty record splits into one empty part, so
        // removeLast() always has something to remove.
        QList<QByteArray> lines = record.split('\1');
        lines.removeLast();   // what follows the last complete call
        for (const QByteArray& line : lines) {
            // A call made without arguments leaves nothing before its \1 and is not counted.
            if (line.isEmpty())
                continue;
            QStringList args;
            for (const QByteArray& a : line.split('\0'))
                args << QString::fromUtf8(a);
            args.removeLast();
            out << args;
        }
        return out;
    }
};

TEST_F(RealDesktop, KdeConnectSendsReachArgumentsIntactAndTheTextFileOutlivesTheReader)
{
    const QString record = path("calls"), seen = path("seen");
    // Answers discovery; a share reads the shared file a moment later, so it must still be there.
    recorder("kdeconnect-cli", record,
             QStringLiteral("case \"$1\" in\n"
                            "  -a) printf 'dev_1 Pixel <img src=x>\\nbad!id Evil\\n' ;;\n"
                            "  --help) printf '  --share <path>\\n  --share-text <text>\\n' ;;\n"
                            "  --device=*) case \"$2\" in --share=file://*) f=\"${2#--share=file://}\";\n"
                            "    while [ ! -e '%2' ]; do sleep 0.05; done; cat \"$f\" >> '%1' ;; esac ;;\n"
                            "esac")
                 .arg(seen, path("go")));
    PathFirst first(path("bin"));
    ASSERT_FALSE(QStandardPaths::findExecutable("kdeconnect-cli").isEmpty());

    std::optional<QList<ShareProviderPtr>> found;
    // Keeps just the first back end, which has to be the KDE Connect one for the titles below to
    // match.
    ShareServiceFinder(desktopShareBackends().mid(0, 1)).findApplicableServices({}, 2.0, [&](auto r) { found = r; });
    ASSERT_TRUE(waitUntil([&] { return found.has_value(); }));
    ASSERT_EQ(found->size(), 1);
    ShareProviderPtr phone = found->first();
    // The device's name is kept as it came, markup included.
    EXPECT_EQ(phone->title(), "Pixel <img src=x> (KDE Connect)");
    EXPECT_TRUE(phone->canPerform({ShareItem::ofText("t")}));

    SharingStateManager manager;
    SharingStateManager::setShared(&manager);
    // The text starts like an option and holds quotes, a command substitution and a line break. It
    // must arrive as one argument joined to --share-text=, where its leading --help cannot be
    // taken for an option. If a shell had evaluated it, the file "pwned" would exist.
    const QString awkward = QStringLiteral("--help a'b\"c $(touch %1)\nsecond line").arg(path("pwned"));
    auto session = manager.makeLifecycleDelegate();
    phone->perform({ShareItem::ofText(awkward)}, session, std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return session->finished; }));
    const QList<QStringList> sent = calls(readRecord(record)).mid(2);   // after -a and --help
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0], (QStringList{"--device=dev_1", "--share-text=" + awkward}));
    EXPECT_FALSE(QFileInfo::exists(path("pwned")));

    // A text for a target without texts becomes a ".txt" that lives until the reader exits,
    // although the session ends at its timeout first.
    auto fileOnly = std::make_shared<KdeConnectProvider>(QStandardPaths::findExecutable("kdeconnect-cli"), "dev_1",
                                                         "Pixel", false);
    ShelfStateViewModel shelf;
    ShelfStateViewModel::setShared(&shelf);
    // Offers the one given provider at once, so the service's first target is known without
    // another discovery call in the record.
    class Fixed : public ShareBackend {
    public:
        explicit Fixed(ShareProviderPtr p) : m_p(std::move(p)) {}
        QString name() const override { return "fixed"; }
        void discover(std::function<void(QList<ShareProviderPtr>)> done) override { done({m_p}); }
        ShareProviderPtr m_p;
    };
    // Picker and file panel are left empty: the target can take the text as a file, so this path
    // needs neither.
    QuickShareService withPhone({std::make_shared<Fixed>(fileOnly)}, {}, {});
    bool refreshed = false;
    withPhone.refreshProviders([&] { refreshed = true; });
    clock.runPending();
    ASSERT_TRUE(refreshed);
    withPhone.shareDroppedItems({ItemProvider{{}, "dropped words"}}, withPhone.availableProviders()[0], std::nullopt);
    clock.advance(2);   // the session ends at its timeout
    EXPECT_EQ(manager.activeSessions(), 0);
    // The four calls are -a, --help, the text and now the file. The script records its arguments
    // before it starts to wait, so the fourth call means that the reader is running.
    ASSERT_TRUE(waitUntil([&] { return calls(readRecord(record)).size() == 4; }));   // the reader started
    const QList<QStringList> all = calls(readRecord(record));
    // The second argument is --share= followed by a file URL; the prefix is cut off and the rest
    // turned into a path.
    const QString shared = all.last().value(1).mid(QStringLiteral("--share=").size());
    const QString txt = QUrl(shared).toLocalFile();
    EXPECT_TRUE(txt.endsWith(".txt"));
    EXPECT_TRUE(QFileInfo::exists(txt));   // the reader still runs
    writeFile("go");                        // let it read and exit
    ASSERT_TRUE(waitUntil([&] { return !QFileInfo::exists(txt); }));
    // The shared file goes after the reader has exited, so by now its output is complete.
    EXPECT_EQ(readFile(seen), "dropped words");
    // Both instances are locals of this test, so the shared pointers are cleared before they go
    // out of scope.
    ShelfStateViewModel::setShared(nullptr);
    SharingStateManager::setShared(nullptr);
}

TEST_F(RealDesktop, XdgEmailGetsAttachmentsOnlyAndRefusesPathsItWouldQuoteBadly)
{
    const QString record = path("calls");
    // The provider is given the script's path directly, so this test does not need to change PATH.
    XdgEmailProvider mail(recorder("xdg-email", record));
    const QString plain = writeFile("plain report.pdf"), quoted = writeFile("it's.pdf"), comma = writeFile("a,b.pdf");
    EXPECT_FALSE(mail.canPerform({ShareItem::ofText("body")}));
    EXPECT_FALSE(mail.canPerform({ShareItem::ofUrl(QUrl::fromLocalFile(quoted))}));
    EXPECT_FALSE(mail.canPerform({ShareItem::ofUrl(QUrl::fromLocalFile(comma))}));
    // This file is not created: the line break in its name must be enough for the refusal.
    EXPECT_FALSE(mail.canPerform({ShareItem::ofUrl(QUrl::fromLocalFile(path("new\nline.pdf")))}));
    SharingStateManager manager;
    auto session = manager.makeLifecycleDelegate();
    mail.perform({ShareItem::ofUrl(QUrl::fromLocalFile(plain))}, session, std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return session->finished; }));
    // The path has a space and must still be one argument, with --attach as the only other one.
    EXPECT_EQ(calls(readRecord(record)), QList<QStringList>{(QStringList{"--attach", plain})});
}

TEST_F(RealDesktop, CopyToFolderNeverReplaces)
{
    const QString a = writeFile("a.txt", "new"), target = path("target");
    QDir().mkpath(target);
    // The target already holds an a.txt with other contents, which makes the first of the two
    // copies clash.
    writeFile("target/a.txt", "old");
    const QString b = writeFile("b.txt", "bee");
    // The callback takes the place of the folder dialog and answers with the target at once.
    CopyToFolderProvider copy([&](const auto&) { return std::optional<QString>(target); });
    SharingStateManager manager;
    auto session = manager.makeLifecycleDelegate();
    copy.perform({ShareItem::ofUrl(QUrl::fromLocalFile(a)), ShareItem::ofUrl(QUrl::fromLocalFile(b))}, session, std::nullopt);
    // Checked without waiting, so the copy and the end of its session must both happen inside
    // perform(). The clash on a.txt keeps the old contents, does not stop b.txt from being copied,
    // and still finishes the session.
    EXPECT_TRUE(session->finished);
    EXPECT_EQ(readFile(target + "/a.txt"), "old");
    EXPECT_EQ(readFile(target + "/b.txt"), "bee");
    EXPECT_FALSE(copy.canPerform({ShareItem::ofText("t")}));
}

TEST_F(RealDesktop, OpenWithOverRealDesktopEntries)
{
    const QString apps = qEnvironmentVariable("XDG_DATA_HOME") + "/applications";
    QDir().mkpath(apps);
    const QString record = path("opened");
    const QString script = recorder("open-recorder", record);
    // arg() fills in the numbered markers and leaves %U alone. In a desktop entry %U stands for a
    // list of URLs, so one launch can receive all the files. The file is closed when the lambda
    // returns, before the index is rebuilt.
    auto entry = [&](const QString& id, const QString& name, const QString& types) {
        QFile f(apps + "/" + id);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2 %U\nMimeType=%3\n")
                    .arg(name, script, types)
                    .toUtf8());
    };
    // The viewer claims PNG images and the editor a type made up for this test, so one is
    // recommended for a PNG and the other is not.
    entry("tindral-test-viewer.desktop", "Test Viewer", "image/png;");
    entry("tindral-test-editor.desktop", "Test Editor", "text/x-tindral-other;");
    // The MIME index the desktop keeps beside its entries, which GIO reads.
    test::run("update-desktop-database", {apps});
    GioApplicationLauncher launcher;
    // Polled, because the rebuilt index need not be visible to this process at once.
    ASSERT_TRUE(waitUntil([&] {
        for (const LaunchableApp& app : launcher.applicationsFor("image/png"))
            if (app.id == "tindral-test-viewer.desktop")
                return true;
        return false;
    }));

    // Dimming: recommended for the type, the rest dim until "All Applications".
    AppChooserRequest request;
    // The chooser gets every application, and the recommended ids are a separate set: an
    // unsuitable one is listed but disabled, not left out.
    request.applications = launcher.allApplications();
    for (const LaunchableApp& app : launcher.applicationsFor("image/png"))
        request.recommended.insert(app.id);
    AppChooserModel model(request);
    const LaunchableApp viewer{"tindral-test-viewer.desktop", "Test Viewer", {}};
    auto byId = [&](const QString& id) {
        for (const LaunchableApp& a : model.applications())
            if (a.id == id)
                return a;
        return LaunchableApp{};
    };
    EXPECT_TRUE(model.isEnabled(byId("tindral-test-viewer.desktop")));
    EXPECT_FALSE(model.isEnabled(byId("tindral-test-editor.desktop")));
    model.setModeIndex(1);
    EXPECT_TRUE(model.isEnabled(byId("tindral-test-editor.desktop")));

    // One launch with every location, names intact (no shell in between).
    const QString odd = writeFile("a'b\"c $(touch x) ;.png"), plain = writeFile("plain.png");
    QString error;
    ASSERT_TRUE(launcher.launch(viewer.id, {QUrl::fromLocalFile(odd), QUrl::fromLocalFile(plain)}, &error))
        << error.toStdString();
    ASSERT_TRUE(waitUntil([&] { return !calls(readRecord(record)).isEmpty(); }));
    const QList<QStringList> launched = calls(readRecord(record));
    // Two files, one call: a launch for each file would have left two records.
    ASSERT_EQ(launched.size(), 1);
    QStringList got;
    // A launched program may be given file URLs or plain paths, so both are brought to paths
    // before comparing.
    for (const QString& a : launched[0])
        got << (a.startsWith("file:") ? QUrl(a).toLocalFile() : a);
    EXPECT_EQ(got, (QStringList{odd, plain}));
    EXPECT_FALSE(QFileInfo::exists(path("x")));

    // "Always Open With" makes it the desktop's default, read back by xdg-mime.
    MenuActionTarget::openWithChosenApplication(viewer.id, QUrl::fromLocalFile(plain), true);
    // An outside program is asked, so the check does not depend on what the launcher itself
    // remembers.
    EXPECT_EQ(test::run("xdg-mime", {"query", "default", "image/png"}), "tindral-test-viewer.desktop");
}

TEST_F(RealDesktop, ShowItemsAsksTheFileManagerOnceWithEveryLocation)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        GTEST_SKIP() << "no session bus";
    QProcess mock;
    mock.start("/usr/bin/python3", {"-m", "dbusmock", "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                    "org.freedesktop.FileManager1"});
    // The mock runs in its own process and takes a moment to claim the bus name; calls sent before
    // that would not reach it.
    ASSERT_TRUE(waitUntil([&] {
        return bus.interface()->isServiceRegistered("org.freedesktop.FileManager1").value();
    }));
    // Calls go to the mock's control interface, which sets up methods and reports what was called,
    // and not to the file manager interface it imitates.
    auto mockCall = [&](const QString& method, const QVariantList& args) {
        QDBusMessage m = QDBusMessage::createMethodCall("org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                                        "org.freedesktop.DBus.Mock", method);
        m.setArguments(args);
        return bus.call(m);
    };
    // The signature "ass" is an array of strings, the locations, followed by one string. The two
    // empty strings give the method no result and nothing to run.
    ASSERT_EQ(mockCall("AddMethod", {"org.freedesktop.FileManager1", "ShowItems", "ass", "", ""}).type(),
              QDBusMessage::ReplyMessage);
    const QString a = writeFile("one file.txt"), b = writeFile("two.txt");
    LinuxShelfDesktop().showItems({QUrl::fromLocalFile(a), QUrl::fromLocalFile(b)});
    QDBusMessage calls;
    // Polled until a call is recorded, because showItems() may return before its message has
    // reached the mock.
    ASSERT_TRUE(waitUntil([&] {
        calls = mockCall("GetMethodCalls", {"ShowItems"});
        return calls.type() == QDBusMessage::ReplyMessage &&
               !qdbus_cast<QVariantList>(calls.arguments().value(0)).isEmpty();
    }));
    // The reply is an array of structures, each with a time and a list of arguments, and has to be
    // read in that order. The time is read just to step past it.
    const QDBusArgument list = calls.arguments().value(0).value<QDBusArgument>();
    int count = 0;
    QStringList uris;
    list.beginArray();
    while (!list.atEnd()) {
        ++count;
        list.beginStructure();
        quint64 time;
        QVariantList args;
        list >> time >> args;
        list.endStructure();
        // Each call overwrites the list, so it belongs to the sole call when the count is 1.
        uris = args.value(0).toStringList();
    }
    list.endArray();
    EXPECT_EQ(count, 1);
    // Locations travel in encoded form: the space in "one file.txt" becomes %20.
    EXPECT_EQ(uris, (QStringList{QUrl::fromLocalFile(a).toEncoded(), QUrl::fromLocalFile(b).toEncoded()}));
    // Waits for the mock to exit, up to 5 s, so that its bus name is free again for whatever runs
    // next.
    mock.terminate();
    mock.waitForFinished(5000);
}

// On the X server (the X11 run under Xvfb).
using X11ShelfClipboard = RealDesktop;

// Selects two shelf files, copies them through the menu action and has xclip ask for the clipboard
// in three formats. A separate program is needed because a read from inside this process would not
// pass through the X server's exchange between two clients.
TEST_F(X11ShelfClipboard, CopyIsReadBackByXclip)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server";
    const QString a = writeFile("a b.txt"), b = writeFile("c.txt");
    ShelfStateViewModel shelf;
    ShelfSelectionModel selection;
    ShelfStateViewModel::setShared(&shelf);
    ShelfSelectionModel::setShared(&selection);
    shelf.setItems({fileItem(a), fileItem(b)});
    selection.toggle(shelf.items()[0].id);
    selection.toggle(shelf.items()[1].id);
    // The action is made for the first item, but the copy must cover both selected items.
    MenuActionTarget(shelf.items()[0], std::nullopt, nullptr).copySelection();
    // This process owns the clipboard and has to keep handling events to answer xclip. Blocking
    // until xclip ends would leave it waiting for data that nobody sends, hence the polling.
    auto read = [](const QString& type) {
        QProcess xclip;
        xclip.start("xclip", {"-o", "-selection", "clipboard", "-t", type});
        waitUntil([&] { return xclip.state() == QProcess::NotRunning; });
        return xclip.readAllStandardOutput();
    };
    const QByteArray uris = read("text/uri-list");
    EXPECT_TRUE(uris.contains(QUrl::fromLocalFile(a).toEncoded())) << uris.toStdString();
    EXPECT_TRUE(uris.contains(QUrl::fromLocalFile(b).toEncoded()));
    // This format starts with the word copy, then one encoded location on each line, with no line
    // break at the end.
    EXPECT_EQ(read("x-special/gnome-copied-files"),
              "copy\n" + QUrl::fromLocalFile(a).toEncoded() + "\n" + QUrl::fromLocalFile(b).toEncoded());
    // As plain text the files are given as paths, so the space in "a b.txt" stays a space here.
    EXPECT_EQ(read("UTF8_STRING"), (a + "\n" + b).toUtf8());
    // The selection and shelf are locals, so they are withdrawn before they are destroyed.
    ShelfSelectionModel::setShared(nullptr);
    ShelfStateViewModel::setShared(nullptr);
}

} // namespace
} // namespace tindral
