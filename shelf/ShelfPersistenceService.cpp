/*
 * Reads and writes the shelf's item list as JSON, and sets aside a file it could not fully use
 * before the first write replaces it. A read sorts the file into one of the `Found` states; the
 * first save acts on that state in `copyAside`, which can switch saving off for the rest of the
 * object's life. The order look, set aside, write therefore matters, and `save` does the look
 * itself when no load came before.
 */
#include "ShelfPersistenceService.h"

#include "platform/Diagnostics.h"
#include "platform/JsonFile.h"
#include "platform/Paths.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

namespace tindral {

namespace {

// Finds a free name beside the file: `items.json.corrupt-<time>`, or with `-1`, `-2` and so on
// when that is taken, as the stamp only counts whole seconds.
QString asideName(const QString& path)
{
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss"));
    QString target = path + QStringLiteral(".corrupt-") + stamp;
    // `exists` follows links and says no for a dangling one, hence the second test.
    for (int n = 1; QFileInfo::exists(target) || QFileInfo(target).isSymLink(); ++n)
        target = path + QStringLiteral(".corrupt-") + stamp + QLatin1Char('-') + QString::number(n);
    return target;
}

} // namespace

ShelfPersistenceService::ShelfPersistenceService()
    : ShelfPersistenceService(paths::feature(QStringLiteral("Shelf")) + QStringLiteral("/items.json"))
{
}

ShelfPersistenceService::ShelfPersistenceService(QString fileURL) : m_fileURL(std::move(fileURL)) {}

QList<ShelfItem> ShelfPersistenceService::load()
{
    return read(true);
}

// `report` only governs the log lines; the state that saves rely on is set either way.
QList<ShelfItem> ShelfPersistenceService::read(bool report)
{
    QList<ShelfItem> out;
    if (!m_looked) {
        // A save a kill interrupted is taken up (or its temporary removed) before the first
        // look at the file.
        json::tidyTemporaries(m_fileURL);
    }
    m_looked = true;
    QFile file(m_fileURL);
    // A dangling link does not pass for a missing file: it goes on to the open below, fails there
    // and counts as unreadable.
    if (!QFileInfo::exists(m_fileURL) && !QFileInfo(m_fileURL).isSymLink()) {
        m_found = Found::Nothing;
        return out;
    }
    if (!file.open(QIODevice::ReadOnly) || QFileInfo(m_fileURL).isDir()) {
        // Kept as it is; moved aside before anything is written in its place.
        m_found = Found::Unreadable;
        return out;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    m_found = Found::Readable;
    m_asRead = bytes;

    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        if (report)
            diag::failure(QStringLiteral("Failed to parse shelf persistence file: ") + error.errorString());
        m_found = Found::Damaged;
        return out;
    }
    if (!doc.isArray()) {
        if (report)
            diag::warning(QStringLiteral("Shelf persistence file is not a valid JSON array"));
        m_found = Found::Damaged;
        return out;
    }
    const QJsonArray array = doc.array();
    int discarded = 0;
    for (qsizetype i = 0; i < array.size(); ++i) {
        QString why;
        if (auto item = ShelfItem::fromJson(array.at(i), &why)) {
            out.append(*item);
        } else {
            // A bad element costs only itself: five elements with two undecodable give three
            // items, in file order, and the damaged state.
            ++discarded;
            if (report)
                diag::warning(QStringLiteral("Failed to decode shelf item at index ") + QString::number(i) +
                          QStringLiteral(": ") + why);
        }
    }
    if (discarded > 0) {
        if (report)
            diag::loaded(QStringLiteral("Successfully loaded ") + QString::number(out.size()) +
                     QStringLiteral(" shelf items, discarded ") + QString::number(discarded) +
                     QStringLiteral(" corrupted items"));
        m_found = Found::Damaged;
    }
    return out;
}

// A damaged file is copied, not moved, so it stays in place until the write replaces it. The other
// two states need nothing here.
void ShelfPersistenceService::copyAside()
{
    if (m_setAsideDone)
        return;
    // Set before the attempt, so a failed one is not repeated and `m_savesAllowed` stays false.
    m_setAsideDone = true;
    const QString target = asideName(m_fileURL);
    if (m_found == Found::Unreadable) {
        if (!QFile::rename(m_fileURL, target)) {
            diag::failure(QStringLiteral("Could not move the unreadable shelf file aside; the shelf is not saved: ") +
                          m_fileURL);
            m_savesAllowed = false;
            return;
        }
        diag::warning(QStringLiteral("Unreadable shelf file moved aside: ") + target);
    } else if (m_found == Found::Damaged) {
        if (!QFile::copy(m_fileURL, target)) {
            diag::failure(QStringLiteral("Could not copy the damaged shelf file aside; the shelf is not saved: ") +
                          m_fileURL);
            m_savesAllowed = false;
            return;
        }
        diag::warning(QStringLiteral("Damaged shelf file copied aside: ") + target);
    }
}

void ShelfPersistenceService::save(const QList<ShelfItem>& items)
{
    if (!m_looked) {
        // Never write over a file nobody has looked at.
        read(false);
    }
    copyAside();
    if (!m_savesAllowed)
        return;
    QJsonArray array;
    for (const ShelfItem& item : items)
        array.append(item.toJson());
    // Must be the format the file is written in, or the comparison with the bytes read could never
    // match.
    const QByteArray bytes = QJsonDocument(array).toJson(QJsonDocument::Indented);
    // The list just read, saved again as it stands (as at every start), is already there.
    const bool unchanged = m_found == Found::Readable && bytes == m_asRead;
    // Until another read, saves now write every time: even an empty list yields some text, which
    // differs from the cleared bytes.
    m_asRead.clear();
    if (unchanged)
        return;
    if (!json::writeAtomic(m_fileURL, bytes))
        diag::plain(QStringLiteral("Failed to save shelf items: could not write ") + m_fileURL);
}

} // namespace tindral
