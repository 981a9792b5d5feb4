#pragma once

#include "shell/ItemProvider.h"
#include "platform/SharedInstance.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

namespace tindral {

// One file waiting in the file press.
struct PressJob {
    QUuid id = QUuid::createUuid();
    QString sourcePath;
    bool operator==(const PressJob&) const = default;
};

// The file press queue. This first form takes dropped files in as jobs; the conversion
// itself and the options join it later.
class FilesStore : public QObject, public SharedInstance<FilesStore> {
    Q_OBJECT
    Q_PROPERTY(int jobCount READ jobCount NOTIFY jobsChanged)
public:
    explicit FilesStore(QObject* parent = nullptr);


    const QList<PressJob>& jobs() const { return m_jobs; }
    int jobCount() const { return int(m_jobs.size()); }

    // Adds the local files among the providers as jobs, in order; other items are skipped.
    void addProviders(const QList<ItemProvider>& providers);

signals:
    void jobsChanged();

private:
    QList<PressJob> m_jobs;
};

} // namespace tindral
