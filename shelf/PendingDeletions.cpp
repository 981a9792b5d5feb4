#include "PendingDeletions.h"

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
    if (loaded.status != json::LoadStatus::Loaded || !loaded.document.isArray())
        return out;
    for (const QJsonValue& v : loaded.document.array())
        if (v.isString() && !v.toString().isEmpty())
            out << v.toString();
    return out;
}

void PendingDeletions::add(const QStringList& paths)
{
    if (paths.isEmpty())
        return;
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
    QFile::remove(m_path);
}

} // namespace tindral
