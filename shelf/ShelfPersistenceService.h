#pragma once

#include "platform/SharedInstance.h"
#include "shelf/ShelfItem.h"

#include <QList>
#include <QString>

namespace tindral {

// The shelf's store file, "$XDG_DATA_HOME/Tindral/Shelf/items.json": a pretty-printed JSON
// array of items in shelf order. Keeps no items between calls. Main thread only.
//
// The file is never lost: one that cannot be read at all is moved aside before the first
// save (and nothing is saved when that fails); one that reads but is damaged (not JSON, not
// an array, elements that do not decode) is copied aside (".corrupt-<time>") before it is
// rewritten.
class ShelfPersistenceService : public SharedInstance<ShelfPersistenceService> {
public:
    ShelfPersistenceService();
    explicit ShelfPersistenceService(QString fileURL);
    virtual ~ShelfPersistenceService() = default;

    const QString& fileURL() const { return m_fileURL; }

    // The items of the file; never fails (missing or damaged gives what can be kept).
    QList<ShelfItem> load();
    // Writes the whole list atomically; a failure prints its line and keeps the old file. The
    // first save after a load that would write the very bytes read leaves the file alone.
    virtual void save(const QList<ShelfItem>& items);

    // False after an unreadable file could not be moved aside: nothing is written.
    bool savesAllowed() const { return m_savesAllowed; }

private:
    enum class Found { Nothing, Readable, Damaged, Unreadable };
    void copyAside();
    QList<ShelfItem> read(bool report);

    QString m_fileURL;
    QByteArray m_asRead;   // the file's bytes when last read, until the next save
    Found m_found = Found::Nothing;
    bool m_savesAllowed = true;
    bool m_setAsideDone = false;
    bool m_looked = false;
};

} // namespace tindral
