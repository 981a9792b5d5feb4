#include "NotesFixture.h"

#include "platform/UnixSignals.h"
#include "support/QtWaits.h"
#include "support/SignalledWhileBusy.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSemaphore>
#include <QUuid>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <future>
#include <thread>

namespace tindral::test {

using NotesFileTest = NotesFixture;

TEST_F(NotesFileTest, RoundTripInTheFilesOwnFormat)
{
    NotesStore& store = makeStore();
    const QString a = addNote(QStringLiteral("Quote \" slash \\ tab\t\nline two \u00E9 \U0001F600"), true, 1.5);
    addNote(QStringLiteral("second"), false, 0);
    addNote(QStringLiteral("  \n\t"), false, 3);   // blank: never written
    store.update(a, store.note(a)->text + QStringLiteral(" more"));
    settle();

    const QByteArray bytes = readFile(filePath());
    ASSERT_FALSE(bytes.isEmpty());
    // Compact, keys in the order the format gives them.
    EXPECT_FALSE(bytes.contains('\n'));
    EXPECT_TRUE(bytes.startsWith("{\"notes\":[{\"id\":\"")) << bytes.constData();
    EXPECT_TRUE(bytes.contains("\",\"text\":\"")) << bytes.constData();
    EXPECT_TRUE(bytes.contains(",\"createdAt\":")) << bytes.constData();
    EXPECT_TRUE(bytes.contains("\"pinned\":true},{\"id\"")) << bytes.constData();

    const QJsonObject root = QJsonDocument::fromJson(bytes).object();
    const QJsonArray notes = root.value("notes").toArray();
    ASSERT_EQ(notes.size(), 2);   // the blank note is not there
    const QJsonObject first = notes.at(0).toObject();
    // Upper-case ids; instants in seconds since 2001 (2026-01-01 09:00 UTC, less 1.5 s).
    const QString id = first.value("id").toString();
    EXPECT_EQ(id, id.toUpper());
    EXPECT_FALSE(QUuid::fromString(id).isNull());
    EXPECT_DOUBLE_EQ(first.value("createdAt").toDouble(), 788950800.0 - 1.5);
    EXPECT_DOUBLE_EQ(first.value("updatedAt").toDouble(), 788950800.0);
    EXPECT_TRUE(root.value("activity").isObject());

    // A store made from the file holds the same non-blank notes.
    const QList<Note> written = [&] {
        QList<Note> out;
        for (const Note& n : store.notes())
            if (!n.isBlank())
                out << n;
        return out;
    }();
    const QMap<QString, qint64> activity = store.activity();
    NotesStore& again = makeStore();
    EXPECT_EQ(again.notes(), written);
    EXPECT_EQ(again.activity(), activity);
    EXPECT_FALSE(again.isSaving());
}

TEST_F(NotesFileTest, TheRecordKeeps120DaysBackAndDropsTheDayBefore)
{
    const QDate cutoff = clock.wallNow().addSecs(-NotesStore::activityKeptSeconds).toLocalTime().date();
    const QString kept = dayKey(cutoff);
    const QString dropped = dayKey(cutoff.addDays(-1));
    writeFile("{\"activity\":{\"" + kept.toUtf8() + "\":4,\"" + dropped.toUtf8() + "\":9},\"notes\":[]}");
    NotesStore& store = makeStore();
    EXPECT_EQ(store.activity().size(), 2);   // keys in any order are read

    store.scheduleSave();
    settle();
    EXPECT_EQ(store.activity().keys(), QStringList{kept});
    const QJsonObject activity = QJsonDocument::fromJson(readFile(filePath())).object().value("activity").toObject();
    EXPECT_EQ(activity.keys(), QStringList{kept});
    EXPECT_EQ(activity.value(kept).toInteger(), 4);
}

// A file this run cannot read is never written over: it goes aside as it was.
TEST_F(NotesFileTest, AnUndecodableFileGivesAnEmptyStoreAndIsSetAside)
{
    const QByteArray damaged[] = {
        // One note lacks "pinned".
        "{\"notes\":[{\"id\":\"A\",\"text\":\"kept\",\"createdAt\":1,\"updatedAt\":2,\"pinned\":false},"
        "{\"id\":\"B\",\"text\":\"lost\",\"createdAt\":1,\"updatedAt\":2}],\"activity\":{}}",
        // A value of the wrong type.
        "{\"notes\":[{\"id\":\"A\",\"text\":7,\"createdAt\":1,\"updatedAt\":2,\"pinned\":false}],\"activity\":{}}",
        // A top-level key missing.
        "{\"notes\":[]}",
        // Not JSON at all.
        "{\"notes\":[",
    };
    for (const QByteArray& bytes : damaged) {
        for (const QString& f : asideFiles())
            QFile::remove(QDir(folder()).filePath(f));
        writeFile(bytes);
        NotesStore& store = makeStore();
        EXPECT_TRUE(store.notes().isEmpty()) << bytes.constData();
        const QStringList aside = asideFiles();
        ASSERT_EQ(aside.size(), 1) << bytes.constData();
        const QString asidePath = QDir(folder()).filePath(aside.first());
        EXPECT_EQ(readFile(asidePath), bytes);

        // Working on writes a new file; the old one stays aside, byte for byte.
        const QString id = addNote(QString());
        store.update(id, QStringLiteral("new"));
        settle();
        EXPECT_EQ(readFile(asidePath), bytes);
        EXPECT_TRUE(readFile(filePath()).contains("\"text\":\"new\""));
    }
}

// A notes file that cannot even be opened goes aside too, before any save.
TEST_F(NotesFileTest, AnUnreadableFileIsSetAsideNotOverwritten)
{
    ASSERT_TRUE(QDir().mkpath(filePath()));   // "notes.json" that cannot be read as a file
    QFile inside(QDir(filePath()).filePath(QStringLiteral("kept")));
    ASSERT_TRUE(inside.open(QIODevice::WriteOnly));
    inside.write("precious");
    inside.close();

    NotesStore& store = makeStore();
    EXPECT_TRUE(store.notes().isEmpty());
    const QStringList aside = QDir(folder()).entryList({QStringLiteral("notes.json.corrupt-*")}, QDir::Dirs);
    ASSERT_EQ(aside.size(), 1);
    const QString asidePath = QDir(folder()).filePath(aside.first());
    const QString id = addNote(QString());
    store.update(id, QStringLiteral("new"));
    settle();
    EXPECT_EQ(readFile(QDir(asidePath).filePath(QStringLiteral("kept"))), QByteArray("precious"));
    EXPECT_TRUE(readFile(filePath()).contains("\"text\":\"new\""));
}

// Two saves in a row with a slow disk: the writes run one after the other, in order.
TEST_F(NotesFileTest, ASlowWriterLeavesTheNewerContent)
{
    NotesStore& store = makeStore();
    QSemaphore firstMayEnd;
    QStringList order;
    QMutex orderLock;
    std::atomic<int> calls = 0;
    store.setWriter([&](const QString& path, const QByteArray& bytes) {
        const bool first = ++calls == 1;
        if (first)
            firstMayEnd.acquire();   // the first write is slow: it ends after the second save
        {
            QMutexLocker lock(&orderLock);
            order << QString::fromUtf8(bytes);
        }
        return json::writeAtomic(path, bytes);
    });
    const QString id = addNote(QString());
    store.update(id, QStringLiteral("older"));
    store.save();
    QTRY_VERIFY(calls == 1);   // the first write has begun
    store.update(id, QStringLiteral("newer"));
    store.save();
    firstMayEnd.release();
    store.waitForWrites();

    ASSERT_EQ(order.size(), 2);
    EXPECT_TRUE(order.at(0).contains("older"));
    EXPECT_TRUE(order.at(1).contains("newer"));
    EXPECT_TRUE(readFile(filePath()).contains("\"text\":\"newer\""));
    EXPECT_FALSE(store.isSaving());
}

// The last edit before quitting is written before the application goes.
TEST_F(NotesFileTest, AnEditJustBeforeQuitIsOnDisk)
{
    NotesStore& store = makeStore();
    const QString id = addNote(QString());
    store.update(id, QStringLiteral("last words"));
    clock.advance(0.1);
    EXPECT_FALSE(readFile(filePath()).contains("last words"));

    ASSERT_TRUE(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
    EXPECT_TRUE(readFile(filePath()).contains("\"text\":\"last words\""));
    EXPECT_FALSE(store.hasPendingSave());
}

TEST_F(NotesFileTest, AMissingFileStartsEmptyAndCreatesTheFolder)
{
    NotesStore& store = makeStore();
    EXPECT_TRUE(store.notes().isEmpty());
    EXPECT_TRUE(QDir(folder()).exists());
    EXPECT_TRUE(asideFiles().isEmpty());
    EXPECT_FALSE(store.lastSaved().has_value());
}

namespace {
constexpr const char* kSignalChildFolder = "TINDRAL_NOTES_SIGNAL_CHILD_FOLDER";
}

// The program the test below starts: a note being written on a slow disk (the write ends
// 1.5 s after the signal is sent, past the grace the application has to quit by itself),
// while a long job holds the main thread.
TEST(NotesSignalChild, SaveThenLongJob)
{
    const QString folder = qEnvironmentVariable(kSignalChildFolder);
    if (folder.isEmpty())
        GTEST_SKIP() << "started by NotesFileSignal.ASigtermWhileANoteIsBeingSavedKeepsTheNote";
    NotesStore store(folder);
    const QString sent = folder + QStringLiteral("/signal-sent");
    store.setWriter([sent](const QString& path, const QByteArray& bytes) {
        while (!QFileInfo::exists(sent))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));   // the slow disk
        return json::writeAtomic(path, bytes);
    });
    busyAfterChange([&] {
        Note note = Note::make(QDateTime::currentDateTimeUtc());
        note.text = QStringLiteral("Kept through the signal\nevery word");
        store.insertNote(0, note);
        store.save();
    });
}

// A SIGTERM while a note is being written and the main thread is held: the application ends
// within two seconds, and the file holds the note.
TEST(NotesFileSignal, ASigtermWhileANoteIsBeingSavedKeepsTheNote)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Notes"));
    const SignalledEnd end = signalWhileBusy(
        QStringLiteral("NotesSignalChild.SaveThenLongJob"), {QLatin1String(kSignalChildFolder) + QLatin1Char('=') + folder},
        {SIGTERM}, [&] {
            QFile sent(folder + QStringLiteral("/signal-sent"));
            ASSERT_TRUE(sent.open(QIODevice::WriteOnly));
        });
    ASSERT_TRUE(end.ready) << end.output.toStdString();
    ASSERT_TRUE(end.ended) << "still running 30 s after SIGTERM";
    std::printf("ended %lld ms after SIGTERM\n", static_cast<long long>(end.milliseconds));
    EXPECT_FALSE(end.jobFinished) << end.output.toStdString();
    QFile file(folder + QStringLiteral("/notes.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "no notes file";
    EXPECT_TRUE(file.readAll().contains("Kept through the signal\\nevery word"));
}

} // namespace tindral::test
