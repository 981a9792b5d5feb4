#include "TestSupport.h"
#include "shelf/PendingDeletions.h"

#include <QDir>
#include <QFile>

using namespace tindral;

// A list of pending deletions that is valid JSON of another shape is neither read as empty
// and written over nor deleted: it goes aside whole, with a line saying so, and the next
// additions start a new list.
TEST(PendingDeletions, AFileOfAnotherShapeIsSetAsideNotOverwritten)
{
    for (const QByteArray bytes : {QByteArray(R"({"paths": ["/tmp/a"]})"), QByteArray("7"), QByteArray(R"("/tmp/a")")}) {
        SCOPED_TRACE(bytes.constData());
        test::DiagCapture diag;
        QTemporaryDir dir;
        PendingDeletions pending(dir.filePath("items.json"));
        {
            QFile f(pending.path());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        EXPECT_TRUE(pending.paths().isEmpty());
        const QStringList aside = QDir(dir.path()).entryList({"pending-deletions.json.corrupt-*"});
        ASSERT_EQ(aside.size(), 1);
        QFile kept(dir.filePath(aside.first()));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), bytes);
        EXPECT_TRUE(diag.contains("pending-deletions.json"));

        pending.add({dir.filePath("later.tmp")});
        EXPECT_EQ(pending.paths(), QStringList{dir.filePath("later.tmp")});
        pending.deleteAll();
        EXPECT_EQ(QDir(dir.path()).entryList({"pending-deletions.json.corrupt-*"}).size(), 1);
    }
}
