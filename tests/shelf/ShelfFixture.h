#pragma once

#include "TestSupport.h"

#include "shelf/ShelfItem.h"
#include "shell/SecurityScopedBookmark.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace tindral::test {

// A folder of its own, a virtual clock (background work runs at once, its completion on
// the next runPending()) and the diagnostic lines.
class ShelfFixture : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }
    QString writeFile(const QString& name, const QByteArray& content = "x")
    {
        const QString p = path(name);
        QDir().mkpath(QFileInfo(p).absolutePath());
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << name.toStdString();
        f.write(content);
        return p;
    }
    static QByteArray readFile(const QString& p)
    {
        QFile f(p);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    ShelfItem fileItem(const QString& p, bool temporary = false)
    {
        const BookmarkCreation made = createBookmark(QUrl::fromLocalFile(p));
        EXPECT_TRUE(made.ok()) << p.toStdString();
        return ShelfItem::file(made.data, temporary);
    }
    // Runs a tool and returns its standard output; fails the test when it fails.
    static QByteArray run(const QString& program, const QStringList& args, const QString& cwd = {})
    {
        QProcess p;
        p.setWorkingDirectory(cwd);
        p.start(program, args);
        EXPECT_TRUE(p.waitForFinished(30000)) << program.toStdString();
        EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << ": " << p.readAllStandardError().toStdString();
        return p.readAllStandardOutput();
    }

    QTemporaryDir dir;
    VirtualScheduler::Installed clock;
    DiagCapture diagnostics;
};

} // namespace tindral::test
