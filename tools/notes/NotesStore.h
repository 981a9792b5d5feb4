#pragma once

#include "Note.h"

#include "platform/Scheduler.h"
#include "platform/SharedInstance.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QJsonDocument>
#include <QList>
#include <QMap>
#include <QObject>
#include <QThreadPool>
#include <functional>
#include <memory>
#include <optional>

namespace tindral {

// One day of the writing record: the start of the day and the words added on it.
struct WritingDay {
    QDate date;
    qint64 words = 0;
    bool operator==(const WritingDay&) const = default;
};

// The user's notes and the words written per day, kept in "notes.json" in
// $XDG_DATA_HOME/Tindral/Notes.
//
// Everything runs on the main thread except the file's write: each save hands a snapshot of
// the notes to the process's background writer (BackgroundFileWriter), which encodes and
// writes it atomically in the order of the saves; a signal that ends the application while
// it is busy still lets that write finish. Saves follow a burst of changes by 0.6 s; at quit a pending save is written
// at once and the writer is waited for. A file that does not parse or decode is moved aside
// before anything is written, and the store starts empty.
class NotesStore : public QObject, public SharedInstance<NotesStore> {
    Q_OBJECT
public:
    // The notes of $XDG_DATA_HOME/Tindral/Notes.
    explicit NotesStore(QObject* parent = nullptr);
    // The notes of another folder (tests, benchmarks).
    explicit NotesStore(const QString& folder, QObject* parent = nullptr);
    ~NotesStore() override;

    static constexpr double saveDelay = 0.6;
    static constexpr double undoSeconds = 5;
    static constexpr qint64 activityKeptSeconds = 10368000;   // 120 days
    // The most a note holds, in UTF-16 units: 10 MiB of characters, some 10 MB of text and
    // far above any note written by hand. An edit that would pass it is refused.
    static constexpr qsizetype noteSizeLimit = qsizetype(10) * 1024 * 1024;
    // A note this long is counted on a worker; a shorter one at once.
    static constexpr qsizetype countAtOnceLimit = 64 * 1024;

    // The file's writer: writes `bytes` to `path` atomically, on the writer thread. Tests
    // put a slow one in place.
    using Writer = std::function<bool(const QString& path, const QByteArray& bytes)>;
    void setWriter(Writer writer);

    const QList<Note>& notes() const { return m_notes; }
    const QMap<QString, qint64>& activity() const { return m_activity; }
    bool isSaving() const { return m_isSaving; }
    std::optional<QDateTime> lastSaved() const { return m_lastSaved; }
    const std::optional<Note>& recentlyDeleted() const { return m_recentlyDeleted; }
    std::optional<Note> note(const QString& id) const;
    QString folder() const { return m_folder; }
    QString filePath() const;

    // Puts a new note at `index` (the page places it at firstUnpinnedIndex()); the caller
    // schedules the save.
    void insertNote(qsizetype index, const Note& note);
    // New text for a note: the word count's growth goes to today's record, the note tops its
    // group. The same (or a canonically equivalent) text changes nothing, and so does a text
    // over noteSizeLimit that is longer than the note's (false then: the note is as it was).
    // Only the lines the edit touched are read; `edit`, when given, tells where they are.
    // The words of an edit over countAtOnceLimit are counted on a worker: the record and the
    // note's count follow when they are in.
    bool update(const QString& id, const QString& text, std::optional<LineChange> edit = std::nullopt);
    // The note's words (wordCount of its text). A long note is counted once, on a worker:
    // nothing until then, and wordsChanged when the count is in. Each edit brings the count
    // along from the lines it touched.
    std::optional<qint64> words(const QString& id) const;
    void togglePin(const QString& id);
    // Puts the note's text on the pasteboard as plain text.
    void copy(const QString& id) const;
    // Removes the note; a non-blank one can be restored for 5 s.
    void deleteNote(const QString& id);
    void undoDelete();
    // Removes every blank note but `keep`.
    void pruneEmpty(const std::optional<QString>& keep);
    qsizetype firstUnpinnedIndex() const;
    void scheduleSave();

    // The last `days` days, oldest first, today last.
    QList<WritingDay> activitySeries(int days) const;
    // Consecutive days with words, up to yesterday when today has none yet.
    int streak() const;

    // Encodes and hands the file to the writer now (normally 0.6 s after the last change).
    void save();
    // The application is ending: a pending save is written now and the writer waited for.
    void finishForQuit();
    // Waits until the writer is idle and its results are back on the main thread.
    void waitForWrites();
    bool hasPendingSave() const { return m_saveWork.isActive(); }

    // The file's bytes for these notes and this record (blank notes left out).
    static QByteArray encode(const QList<Note>& notes, const QMap<QString, qint64>& activity);
    struct Archive {
        QList<Note> notes;
        QMap<QString, qint64> activity;
    };
    // The file's content, all or nothing.
    static std::optional<Archive> decode(const QByteArray& bytes);
    static std::optional<Archive> decode(const QJsonDocument& document);
    static void sortNotes(QList<Note>& notes);

signals:
    void notesChanged();
    void activityChanged();
    void savingChanged();
    void recentlyDeletedChanged();
    void wordsChanged();

private:
    void load();
    qsizetype indexOf(const QString& id) const;
    void writeEnded();
    void setSaving(bool saving);

    QString m_folder;
    QList<Note> m_notes;
    QMap<QString, qint64> m_activity;
    bool m_isSaving = false;
    std::optional<QDateTime> m_lastSaved;
    std::optional<Note> m_recentlyDeleted;
    ScheduledWork m_undoWork;
    ScheduledWork m_saveWork;
    std::shared_ptr<Writer> m_writer;
    bool m_writeBlocked = false;   // a file this run could not read nor move aside
    // Word counts per note, with the text each counts (shared with the note's while it is
    // the same); the notes being counted on a worker.
    struct Counted {
        QString text;
        qint64 words = 0;
    };
    mutable QHash<QString, Counted> m_words;
    mutable QSet<QString> m_counting;
    void counted(const QString& id, const QString& text, qint64 words);
    void countedEdit(const QString& id, const QString& before, const QString& after, const QString& day, qint64 added);
    // Word counts run here, one at a time, at a lower priority than the page.
    void startCount(std::function<void()> work) const;
    mutable QThreadPool m_countPool;
};

} // namespace tindral
