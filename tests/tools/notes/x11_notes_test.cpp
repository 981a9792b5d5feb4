#include "TestSupport.h"

#include "platform/Pasteboard.h"
#include "tools/notes/NotesStore.h"

#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest/QTest>

namespace tindral::test {

// "Copy Note" on the real X11 clipboard, read back by another program.
TEST(X11Notes, CopyNoteReachesOtherPrograms)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb") ||
        QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty())
        GTEST_SKIP() << "needs an X display and xclip";
    VirtualScheduler::Installed clock;
    QTemporaryDir dir;
    NotesStore store(dir.filePath(QStringLiteral("Notes")));
    Note note = Note::make(clock.wallNow());
    note.text = QStringLiteral("Shopping\nmilk \u00E9 <b>not bold</b>");
    store.insertNote(0, note);
    store.copy(note.id);

    // xclip asks us for the selection: keep the loop running while it reads.
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")});
    ASSERT_TRUE(xclip.waitForStarted(5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return xclip.state() == QProcess::NotRunning; }, 10000));
    EXPECT_EQ(QString::fromUtf8(xclip.readAllStandardOutput()), note.text);
    store.waitForWrites();
}

} // namespace tindral::test
