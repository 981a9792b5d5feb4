#pragma once

#include "SharedInstance.h"

#include <QHash>
#include <QSet>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QVariant>
#include <QVariantMap>
#include <any>
#include <functional>
#include <mutex>
#include <optional>

namespace tindral {

// Tindral's preferences database: named values that keep their kind (boolean, integer,
// real, string, data, date, array, dictionary), saved atomically to one file, plus an
// in-memory registration domain for defaults. Lookups see stored values first, then
// registered defaults. An empty file path keeps everything in memory (tests).
//
// Values are QVariants of these kinds only: bool, qlonglong, double, QString, QByteArray,
// QDateTime, QVariantList and QVariantMap (of the same kinds). Anything else is refused.
//
// A change is in memory at once; the file is written in the background (BackgroundFileWriter):
// the store hands over a snapshot of its values and the worker encodes and writes it, so a
// write costs the caller no more with a large file than with a small one, and changes made
// close together are written together. flush() waits for the file; a store made over a file
// this process is still writing reads it once the write is done.
//
// Sizes: real settings are a few hundred kilobytes at most. A file over maxFileBytes is set
// aside whole without being read, and one value whose text is over maxValueBytes is left out
// (the file as it was is copied aside first); either is one log line, and the defaults are
// used.
class SettingsStore : public QObject, public SharedInstance<SettingsStore> {
    Q_OBJECT
public:
    static constexpr qint64 maxFileBytes = 16 * 1024 * 1024;
    static constexpr qint64 maxValueBytes = 4 * 1024 * 1024;

    explicit SettingsStore(const QString& filePath = {}, QObject* parent = nullptr);
    // Waits for the file to hold every change.
    ~SettingsStore() override;

    // The application's store: $XDG_CONFIG_HOME/Tindral/settings.json.
    static SettingsStore* createShared();
    static QString defaultFilePath();

    QString filePath() const { return m_path; }

    // Blocks until the file holds every change made so far.
    void flush() const;

    // Stored value, else registered default, else an invalid QVariant.
    QVariant object(const QString& name) const;
    // Only what is stored (no registered defaults).
    QVariant storedObject(const QString& name) const;
    bool hasStored(const QString& name) const;
    QVariant registeredDefault(const QString& name) const;
    bool isRegistered(const QString& name) const;

    // Stores `value` under `name`. An invalid QVariant removes the entry. Returns false,
    // storing nothing, when the value is not of a storable kind.
    bool setObject(const QString& name, const QVariant& value);
    void removeObject(const QString& name);
    void registerDefault(const QString& name, const QVariant& value);

    // Whether a value is made only of storable kinds.
    static bool isStorable(const QVariant& value);

    // Per-store bookkeeping of typed keys: each key's default is computed once per store.
    // Returns the cached default, computing it (and registering its stored form) on first use.
    std::any keyDefault(const QString& name, const std::function<std::any()>& compute,
                        const std::function<QVariant(const std::any&)>& storedForm);

    // Reports that what is stored under `name` could not be read in full: `dropped` elements
    // of a list (or entries of a map) were left out, or, when 0, the whole value. Logs one line
    // naming the key (once until the key is next written) and, before anything is written over
    // it, keeps a copy of the file as it was beside it (".corrupt-<time>", once per run).
    void noteUnreadable(const QString& name, int dropped);
    // Where the copy of the file as it was read was kept; empty while none was needed.
    QString rawCopyPath() const;

    // Plain stored preferences (not typed keys): read with a fallback, never registered.
    bool boolPreference(const QString& name, bool fallback) const;
    QString stringPreference(const QString& name, const QString& fallback = {}) const;

signals:
    // Emitted on the thread that made the change, after it was made. A change made while a
    // shared instance is being made (a migration in its start-up) is announced on the next
    // turn of that thread's event loop instead, once the instance is in place.
    void valueChanged(const QString& name);

private:
    void load();
    void save() const;
    void announce(const QString& name);
    // Copies the file as it is on disk aside, once per run; with the lock held.
    QString keepRawCopy();

    QString m_path;
    mutable std::recursive_mutex m_mutex;
    QVariantMap m_values;
    QVariantMap m_registered;
    QJsonObject m_unknown;   // entries this build cannot read, kept as they were
    QByteArray m_asLoaded;   // the file's bytes as read at start: the copy of the file as it was
    QHash<QString, std::any> m_keyDefaults;
    QSet<QString> m_reportedUnreadable;   // keys logged since they were last written
    QString m_rawCopy;
};

namespace settingsfile {
// The file form of one value: a one-member object naming the kind.
QJsonValue encode(const QVariant& value);
// Reads one value. Inside an array or a dictionary, an element that cannot be read is left
// out and counted in `dropped` (when given); the rest stays.
std::optional<QVariant> decode(const QJsonValue& value, int* dropped = nullptr);
} // namespace settingsfile

} // namespace tindral
