/*
 * Keeps a JSON array of file paths on disk as its only lasting state: each call reads the file
 * afresh. add() merges new paths into what paths() reads and rewrites the whole array. deleteAll()
 * goes through the same list, removes the files that still exist and then drops the list itself.
 */
#include "PendingDeletions.h"

#include "platform/Diagnostics.h"
#include "platform/JsonFile.h"
#include "shelf/TemporaryFileStorageService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>

namespace tindral {

PendingDeletions::PendingDeletions(const QString& storeFile)
    : m_path(QFileInfo(storeFile).absoluteDir().filePath(QStringLiteral("pending-deletions.json")))
{
}

QStringList PendingDeletions::paths() const
{
    const json::Loaded loaded = json::load(m_path);
    QStringList out;
    if (loaded.status != json::LoadStatus::Loaded)
        return out;
    if (!loaded.document.isArray()) {
        // Valid JSON, but not a list of paths: not ours to write over or delete.
        diag::warning(QStringLiteral("Shelf: %1 does not hold a list of paths").arg(m_path));
        json::setAside(m_path);
        return out;
    }
    for (const QJsonValue& v : loaded.document.array())
        if (v.isString() && !v.toString().isEmpty())
            out << v.toString();
    return out;
}

void PendingDeletions::add(const QStringList& paths)
{
    if (paths.isEmpty())
        return;
    // A path is listed once, even when `paths` repeats it: [a] with [b, b, a] added gives [a, b].
    QStringList all = this->paths();
    for (const QString& p : paths)
        if (!all.contains(p))
            all << p;
    json::writeAtomic(m_path, QJsonDocument(QJsonArray::fromStringList(all)));
}

void PendingDeletions::deleteAll()
{
    const QStringList listed = paths();
    if (listed.isEmpty()) {
        if (QFileInfo::exists(m_path))
            QFile::remove(m_path);
        return;
    }
    TemporaryFileStorageService storage;
    for (const QString& p : listed)
        if (QFileInfo::exists(p))
            storage.removeTemporaryFile(p);
    // The list goes last: if the program stops midway, the next run reads the same paths and skips
    // those already gone.
    QFile::remove(m_path);
}

} // namespace tindral
