#pragma once

#include <QString>
#include <QStringList>

namespace tindral {

// Temporary files whose shelf items left while another program may still read them (an
// item dragged out and removed at once): their paths wait in "pending-deletions.json"
// beside the shelf's store file and are deleted at the next start, through the temporary
// storage's guarded deletion.
class PendingDeletions {
public:
    // Beside `storeFile` (the shelf's items.json).
    explicit PendingDeletions(const QString& storeFile);
    const QString& path() const { return m_path; }

    QStringList paths() const;
    void add(const QStringList& paths);
    // Deletes every listed file (only those inside the temporary storage) and empties the list.
    void deleteAll();

private:
    QString m_path;
};

} // namespace tindral
