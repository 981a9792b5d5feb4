/*
 * Checks the clipboard store against the real X11 selection, with xclip playing the other
 * application in both directions. First xclip offers a text, a picture and a file list, and the
 * store has to capture each; then the store copies them back and xclip reads every format. Both
 * sides depend on this process's event loop, so all waiting is done while events are handled. The
 * test is skipped without an X display or xclip.
 */
#include "TestSupport.h"

#include "platform/Pasteboard.h"
#include "tools/clipboard/ClipboardStore.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest/QTest>

namespace tindral::test {

namespace {

// Runs xclip with `args`, feeding `input`, while the event loop keeps running (we may be the
// selection's owner and must answer). Returns its standard output.
QByteArray xclip(const QStringList& args, const QByteArray& input = {})
{
    QProcess p;
    p.start(QStringLiteral("xclip"), QStringList{QStringLiteral("-selection"), QStringLiteral("clipboard")} + args);
    // A program that does not start gives an empty result, which the caller's own checks then
    // report.
    if (!p.waitForStarted(5000))
        return {};
    // Null, not merely empty, marks a run that only reads; such a run is given no input.
    if (!input.isNull())
        p.write(input);
    // With -i xclip reads until its input ends, so without this it would go on waiting and never
    // offer the selection.
    p.closeWriteChannel();
    // A blocking wait would hang reads of our own selection: xclip -o asks this process for the
    // data, and the answer is given from the event loop.
    QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, 10000);
    return p.readAllStandardOutput();
}

QByteArray pngBytes(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so it is filled before it is saved.
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    image.save(&b, "PNG");
    return bytes;
}

} // namespace

// The real X11 clipboard, with xclip as the other program.
TEST(X11Clipboard, CopiesAreCapturedAndCopiedBack)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb") ||
        QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty())
        GTEST_SKIP() << "needs an X display and xclip";
    SettingsStore settings;
    SettingsStore::setShared(&settings);
    QTemporaryDir dir;
    ClipboardStore store(dir.filePath(QStringLiteral("Clipboard")));
    EXPECT_TRUE(Pasteboard::shared().notifiesChanges());
    store.start();
    // Captures arrive through the event loop some time after xclip returns. The wait ends as soon
    // as the list has n entries and gives up after 10 s.
    const auto waitForCount = [&](qsizetype n) {
        return QTest::qWaitFor([&] { return store.items().size() >= n; }, 10000);
    };

    // Text.
    xclip({QStringLiteral("-i")}, "hello from xclip");
    ASSERT_TRUE(waitForCount(1));
    EXPECT_EQ(store.items().first().kind, ClipKind::text);
    EXPECT_EQ(store.items().first().text, QStringLiteral("hello from xclip"));

    // A picture.
    const QByteArray png = pngBytes(17, 11);
    xclip({QStringLiteral("-t"), QStringLiteral("image/png"), QStringLiteral("-i")}, png);
    ASSERT_TRUE(waitForCount(2));
    EXPECT_EQ(store.items().first().kind, ClipKind::image);
    EXPECT_EQ(store.items().first().imageWidth, 17.0);

    // Files from a file manager.
    const QString a = dir.filePath(QStringLiteral("a.txt"));
    const QString b = dir.filePath(QStringLiteral("b.txt"));
    for (const QString& p : {a, b}) {
        QFile f(p);
        f.open(QIODevice::WriteOnly);
        f.write("x");
    }
    const QByteArray uris = QUrl::fromLocalFile(a).toEncoded() + "\r\n" + QUrl::fromLocalFile(b).toEncoded() + "\r\n";
    xclip({QStringLiteral("-t"), QStringLiteral("text/uri-list"), QStringLiteral("-i")}, uris);
    ASSERT_TRUE(waitForCount(3));
    EXPECT_EQ(store.items().first().kind, ClipKind::file);
    EXPECT_EQ(store.items().first().paths, (QStringList{a, b}));

    // Copies back, read by another program per format; none of them becomes an entry.
    const QList<ClipItem> items = store.items();
    ASSERT_TRUE(store.copyToPasteboard(items.at(2)));   // the text
    EXPECT_EQ(xclip({QStringLiteral("-o"), QStringLiteral("-t"), QStringLiteral("text/plain")}),
              QByteArray("hello from xclip"));
    ASSERT_TRUE(store.copyToPasteboard(items.at(1)));   // the picture
    // Compared byte for byte, so the picture must be handed out as it was received, not encoded
    // anew.
    EXPECT_EQ(xclip({QStringLiteral("-o"), QStringLiteral("-t"), QStringLiteral("image/png")}), png);
    ASSERT_TRUE(store.copyToPasteboard(items.at(0)));   // the files
    // Both sides are trimmed, so a line break at the end makes no difference here.
    EXPECT_EQ(xclip({QStringLiteral("-o"), QStringLiteral("-t"), QStringLiteral("text/uri-list")}).trimmed(),
              uris.trimmed());
    EXPECT_EQ(xclip({QStringLiteral("-o"), QStringLiteral("-t"), QStringLiteral("x-special/gnome-copied-files")}),
              "copy\n" + QUrl::fromLocalFile(a).toEncoded() + "\n" + QUrl::fromLocalFile(b).toEncoded());
    // Gives late change notices time to arrive; checking at once could pass before an unwanted
    // entry is added.
    QTest::qWait(300);
    EXPECT_EQ(store.items(), items);
    EXPECT_EQ(store.currentID(), items.at(0).id);

    // The settings live on this stack, so the shared pointer must not keep pointing to them.
    SettingsStore::setShared(nullptr);
}

} // namespace tindral::test
