#include "NotesStore.h"

#include "platform/BackgroundFileWriter.h"
#include "platform/Diagnostics.h"
#include "platform/JsonFile.h"
#include "platform/Pasteboard.h"
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QPointer>
#include <QThreadPool>
#include <algorithm>
#include <cmath>
#include <sys/resource.h>
#include <unistd.h>

namespace tindral {

namespace {

const QString kFileName = QStringLiteral("notes.json");

QDateTime now()
{
    return Scheduler::shared().wallNow();
}

QDate today()
{
    return now().toLocalTime().date();
}

// A JSON string: quotes, backslashes and control characters escaped, the rest as UTF-8,
// copied in runs.
void appendString(QByteArray& out, const QString& s)
{
    static const char hex[] = "0123456789abcdef";
    out += '"';
    const QByteArray utf8 = s.toUtf8();
    const char* p = utf8.constData();
    const char* const end = p + utf8.size();
    const char* run = p;
    for (; p < end; ++p) {
        const auto u = static_cast<unsigned char>(*p);
        if (u >= 0x20 && u != '"' && u != '\\')
            continue;
        out.append(run, p - run);
        run = p + 1;
        switch (u) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default:
            out += "\\u00";
            out += hex[u >> 4];
            out += hex[u & 0xf];
        }
    }
    out.append(run, end - run);
    out += '"';
}

// A JSON number as the shortest text that reads back as the same double.
void appendNumber(QByteArray& out, double value)
{
    if (!std::isfinite(value)) {
        out += '0';
        return;
    }
    if (value == std::floor(value) && std::abs(value) < 9007199254740992.0)
        out += QByteArray::number(qint64(value));
    else
        out += QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace

NotesStore::NotesStore(QObject* parent) : NotesStore(paths::feature(QStringLiteral("Notes")), parent) {}

NotesStore::NotesStore(const QString& folder, QObject* parent)
    : QObject(parent), m_folder(folder),
      m_writer(std::make_shared<Writer>([](const QString& path, const QByteArray& bytes) {
          return json::writeAtomic(path, bytes);
      }))
{
    m_countPool.setMaxThreadCount(1);
    m_countPool.setObjectName(QStringLiteral("NotesCounter"));
    load();
    // An edit in the last moments before the end is written before the application goes.
    if (auto* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &NotesStore::finishForQuit);
}

NotesStore::~NotesStore()
{
    m_saveWork.cancel();
    m_undoWork.cancel();
    m_countPool.clear();
    m_countPool.waitForDone();
    BackgroundFileWriter::shared().wait(filePath());
}

void NotesStore::setWriter(Writer writer)
{
    m_writer = std::make_shared<Writer>(std::move(writer));
}

QString NotesStore::filePath() const
{
    return QDir(m_folder).filePath(kFileName);
}

std::optional<Note> NotesStore::note(const QString& id) const
{
    const qsizetype i = indexOf(id);
    if (i < 0)
        return std::nullopt;
    return m_notes.at(i);
}

qsizetype NotesStore::indexOf(const QString& id) const
{
    for (qsizetype i = 0; i < m_notes.size(); ++i) {
        if (m_notes.at(i).id == id)
            return i;
    }
    return -1;
}

void NotesStore::load()
{
    QDir().mkpath(m_folder);
    const QString path = filePath();
    const json::Loaded loaded = json::load(path);
    if (loaded.status == json::LoadStatus::Unreadable) {
        // There but unreadable: moved aside so that no save replaces it. When even that
        // fails, this run writes nothing over it.
        if (json::setAside(path).isEmpty()) {
            diag::failure(QStringLiteral("The notes file can be neither read nor moved aside; notes will not be saved: ") + path);
            m_writeBlocked = true;
        }
    } else if (loaded.status == json::LoadStatus::Loaded) {
        // Decoded as a whole: one unreadable note and nothing is taken. The file is kept
        // aside, so the next save cannot replace notes this run could not read.
        if (auto archive = decode(loaded.document)) {
            m_notes = std::move(archive->notes);
            m_activity = std::move(archive->activity);
        } else {
            diag::warning(QStringLiteral("The notes file could not be decoded: ") + path);
            if (json::setAside(path).isEmpty())
                m_writeBlocked = true;
        }
    }
    sortNotes(m_notes);
}

std::optional<NotesStore::Archive> NotesStore::decode(const QByteArray& bytes)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    return decode(doc);
}

std::optional<NotesStore::Archive> NotesStore::decode(const QJsonDocument& doc)
{
    if (!doc.isObject())
        return std::nullopt;
    const QJsonObject root = doc.object();
    const QJsonValue notes = root.value(QLatin1String("notes"));
    const QJsonValue activity = root.value(QLatin1String("activity"));
    if (!notes.isArray() || !activity.isObject())
        return std::nullopt;
    Archive archive;
    const QJsonArray array = notes.toArray();
    archive.notes.reserve(array.size());
    for (const QJsonValue& v : array) {
        auto note = Note::fromJson(v);
        if (!note)
            return std::nullopt;
        archive.notes.push_back(std::move(*note));
    }
    const QJsonObject days = activity.toObject();
    for (auto it = days.begin(); it != days.end(); ++it) {
        const QJsonValue v = it.value();
        // Whole numbers only, as the record is written.
        if (!v.isDouble())
            return std::nullopt;
        const double d = v.toDouble();
        if (d != std::floor(d) || std::abs(d) > 9.2e18)
            return std::nullopt;
        archive.activity.insert(it.key(), qint64(d));
    }
    return archive;
}

QByteArray NotesStore::encode(const QList<Note>& notes, const QMap<QString, qint64>& activity)
{
    qsizetype size = 32 + activity.size() * 24;
    for (const Note& n : notes)
        size += n.text.size() + 160;
    QByteArray out;
    out.reserve(size);
    out += "{\"notes\":[";
    bool first = true;
    for (const Note& n : notes) {
        if (n.isBlank())
            continue;
        if (!first)
            out += ',';
        first = false;
        out += "{\"id\":";
        appendString(out, n.id);
        out += ",\"text\":";
        appendString(out, n.text);
        out += ",\"createdAt\":";
        appendNumber(out, json::referenceSeconds(n.createdAt));
        out += ",\"updatedAt\":";
        appendNumber(out, json::referenceSeconds(n.updatedAt));
        out += ",\"pinned\":";
        out += n.pinned ? "true" : "false";
        out += '}';
    }
    out += "],\"activity\":{";
    first = true;
    for (auto it = activity.begin(); it != activity.end(); ++it) {
        if (!first)
            out += ',';
        first = false;
        appendString(out, it.key());
        out += ':';
        out += QByteArray::number(it.value());
    }
    out += "}}";
    return out;
}

void NotesStore::sortNotes(QList<Note>& notes)
{
    std::stable_sort(notes.begin(), notes.end(), [](const Note& a, const Note& b) {
        if (a.pinned != b.pinned)
            return a.pinned;
        return a.updatedAt > b.updatedAt;
    });
}

void NotesStore::insertNote(qsizetype index, const Note& note)
{
    m_notes.insert(std::clamp<qsizetype>(index, 0, m_notes.size()), note);
    emit notesChanged();
}

bool NotesStore::update(const QString& id, const QString& text, std::optional<LineChange> edit)
{
    const qsizetype i = indexOf(id);
    if (i < 0)
        return false;
    Note note = m_notes.at(i);
    if (text.size() > noteSizeLimit && text.size() > note.text.size())
        return false;
    if (note.text.isSharedWith(text))
        return true;
    const LineChange lines = edit ? *edit : changedLines(note.text, text);
    const qsizetype changed = (lines.oldEnd - lines.begin) + (lines.newEnd - lines.begin);
    // A long change (a paste) is taken as it is, not composed to be compared.
    if (changed <= countAtOnceLimit ? sameText(note.text, text, lines)
                                    : QStringView(note.text) == QStringView(text))
        return true;
    qint64 added = 0;
    if (changed <= countAtOnceLimit) {
        added = wordCountChange(note.text, text, lines);
        if (added > 0)
            m_activity[dayKey(today())] += added;
        if (auto w = m_words.find(id); w != m_words.end() && w->text.isSharedWith(note.text))
            *w = {text, w->words + added};
    } else {
        // Counted on a worker; the record and the note's count follow when it is in, and
        // the note is not counted whole meanwhile.
        m_counting.insert(id);
        QPointer<NotesStore> self(this);
        startCount([self, id, before = note.text, after = text, lines, day = dayKey(today())] {
            const qint64 words = wordCountChange(before, after, lines);
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, id, before, after, day, words] {
                    if (self)
                        self->countedEdit(id, before, after, day, words);
                },
                Qt::QueuedConnection);
        });
    }
    note.text = text;
    note.updatedAt = now();
    m_notes.removeAt(i);
    m_notes.insert(note.pinned ? 0 : firstUnpinnedIndex(), std::move(note));
    // Observers hear of the change once the store is whole again: an editor that reads the
    // text back when the record grows must find the new text.
    if (added > 0)
        emit activityChanged();
    emit notesChanged();
    scheduleSave();
    return true;
}

std::optional<qint64> NotesStore::words(const QString& id) const
{
    const qsizetype i = indexOf(id);
    if (i < 0)
        return std::nullopt;
    const QString& text = m_notes.at(i).text;
    if (auto w = m_words.constFind(id); w != m_words.constEnd() && (w->text.isSharedWith(text) || w->text == text))
        return w->words;
    if (text.size() <= countAtOnceLimit) {
        const qint64 n = wordCount(text);
        m_words.insert(id, {text, n});
        return n;
    }
    if (!m_counting.contains(id)) {
        m_counting.insert(id);
        QPointer<NotesStore> self(const_cast<NotesStore*>(this));
        startCount([self, id, text] {
            const qint64 n = wordCount(text);
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, id, text, n] {
                    if (self)
                        self->counted(id, text, n);
                },
                Qt::QueuedConnection);
        });
    }
    return std::nullopt;
}

void NotesStore::counted(const QString& id, const QString& text, qint64 words)
{
    m_counting.remove(id);
    const qsizetype i = indexOf(id);
    if (i < 0)
        return;
    // Edits made while the count ran are brought in from the lines they touched.
    const QString& current = m_notes.at(i).text;
    // Unchanged, the count stands as it is: the lines compared would be the whole last line,
    // which may be longer than any edit counted here.
    if (current.isSharedWith(text) || QStringView(current) == QStringView(text)) {
        m_words.insert(id, {current, words});
    } else if (const LineChange lines = changedLines(text, current);
               (lines.oldEnd - lines.begin) + (lines.newEnd - lines.begin) <= countAtOnceLimit) {
        m_words.insert(id, {current, words + wordCountChange(text, current, lines)});
    }
    // else a long edit came meanwhile: the next reading counts the note again, on a worker
    emit wordsChanged();
}

void NotesStore::countedEdit(const QString& id, const QString& before, const QString& after, const QString& day,
                             qint64 added)
{
    m_counting.remove(id);
    // The note's count moves with the edit when nothing came between; else it is counted
    // again at the next reading.
    const qsizetype i = indexOf(id);
    if (auto w = m_words.find(id); w != m_words.end()) {
        if (i >= 0 && w->text.isSharedWith(before) && m_notes.at(i).text.isSharedWith(after))
            *w = {after, w->words + added};
        else
            m_words.erase(w);
    }
    if (added > 0) {
        m_activity[day] += added;
        emit activityChanged();
        scheduleSave();
    }
    emit wordsChanged();
}

void NotesStore::startCount(std::function<void()> work) const
{
    m_countPool.start([work = std::move(work)] {
        // Counting yields to the page: below the main thread's priority.
        thread_local bool lowered = false;
        if (!lowered) {
            lowered = true;
            setpriority(PRIO_PROCESS, ::gettid(), 10);
        }
        work();
    });
}

void NotesStore::togglePin(const QString& id)
{
    const qsizetype i = indexOf(id);
    if (i < 0)
        return;
    m_notes[i].pinned = !m_notes[i].pinned;
    sortNotes(m_notes);
    emit notesChanged();
    scheduleSave();
}

void NotesStore::copy(const QString& id) const
{
    const qsizetype i = indexOf(id);
    if (i < 0)
        return;
    auto* mime = new QMimeData;
    mime->setText(m_notes.at(i).text);
    Pasteboard::shared().write(mime);
}

void NotesStore::deleteNote(const QString& id)
{
    const qsizetype i = indexOf(id);
    if (i < 0)
        return;
    Note removed = m_notes.takeAt(i);
    m_words.remove(id);
    // A blank note cannot be restored; an earlier deleted one stays restorable.
    const bool restorable = !removed.isBlank();
    if (restorable) {
        m_recentlyDeleted = std::move(removed);
        m_undoWork.cancel();
        m_undoWork = Scheduler::shared().after(undoSeconds, this, [this] {
            m_recentlyDeleted.reset();
            emit recentlyDeletedChanged();
        });
    }
    emit notesChanged();
    if (restorable)
        emit recentlyDeletedChanged();
    scheduleSave();
}

void NotesStore::undoDelete()
{
    if (!m_recentlyDeleted)
        return;
    m_undoWork.cancel();
    Note note = std::move(*m_recentlyDeleted);
    m_recentlyDeleted.reset();
    m_notes.push_back(std::move(note));
    sortNotes(m_notes);
    emit recentlyDeletedChanged();
    emit notesChanged();
    scheduleSave();
}

void NotesStore::pruneEmpty(const std::optional<QString>& keep)
{
    const qsizetype removed = m_notes.removeIf([&](const Note& n) {
        return n.isBlank() && !(keep && n.id == *keep);
    });
    if (removed == 0)
        return;
    emit notesChanged();
    scheduleSave();
}

qsizetype NotesStore::firstUnpinnedIndex() const
{
    for (qsizetype i = 0; i < m_notes.size(); ++i) {
        if (!m_notes.at(i).pinned)
            return i;
    }
    return m_notes.size();
}

void NotesStore::setSaving(bool saving)
{
    if (m_isSaving == saving)
        return;
    m_isSaving = saving;
    emit savingChanged();
}

void NotesStore::scheduleSave()
{
    setSaving(true);
    m_saveWork.cancel();
    m_saveWork = Scheduler::shared().after(saveDelay, this, [this] { save(); });
}

void NotesStore::save()
{
    m_saveWork.cancel();
    const QString cutoff = dayKey(now().addSecs(-activityKeptSeconds).toLocalTime().date());
    bool pruned = false;
    for (auto it = m_activity.begin(); it != m_activity.end();) {
        if (it.key() < cutoff) {
            it = m_activity.erase(it);
            pruned = true;
        } else {
            ++it;
        }
    }
    if (pruned)
        emit activityChanged();

    // Encoded and written on the background writer from a copy of the notes (their texts
    // are shared, not copied), so a long note never holds the main thread. Being that
    // writer's, the write is also finished when a signal ends the application while its
    // main thread is held (UnixSignals). A save asked while an earlier one still waits
    // takes its place.
    QPointer<NotesStore> self(this);
    const QString path = filePath();
    BackgroundFileWriter::shared().write(
        path, [self, writer = m_writer, path, notes = m_notes, activity = m_activity,
               blocked = m_writeBlocked]() -> std::optional<QByteArray> {
            if (!blocked)
                (*writer)(path, encode(notes, activity));
            // The end of the write goes back to the main thread; a store that is gone hears
            // nothing.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self] {
                    if (self)
                        self->writeEnded();
                },
                Qt::QueuedConnection);
            return std::nullopt;   // written above, by the store's writer
        });
}

void NotesStore::writeEnded()
{
    m_lastSaved = now();
    m_isSaving = false;
    emit savingChanged();   // also when it was false already: lastSaved moved
}

void NotesStore::finishForQuit()
{
    if (m_saveWork.isActive()) {
        m_saveWork.cancel();
        save();
    }
    BackgroundFileWriter::shared().wait(filePath());
}

void NotesStore::waitForWrites()
{
    BackgroundFileWriter::shared().wait(filePath());
    QCoreApplication::sendPostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
}

QList<WritingDay> NotesStore::activitySeries(int days) const
{
    QList<WritingDay> out;
    if (days <= 0)
        return out;
    out.reserve(days);
    const QDate day0 = today();
    for (int d = -(days - 1); d <= 0; ++d) {
        const QDate date = day0.addDays(d);
        if (!date.isValid())
            continue;
        out.push_back({date, m_activity.value(dayKey(date), 0)});
    }
    return out;
}

int NotesStore::streak() const
{
    const QList<WritingDay> series = activitySeries(60);
    qsizetype i = series.size() - 1;
    if (i >= 0 && series.at(i).words == 0)
        --i;
    int count = 0;
    for (; i >= 0 && series.at(i).words > 0; --i)
        ++count;
    return count;
}

} // namespace tindral
