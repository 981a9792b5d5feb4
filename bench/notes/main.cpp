// The notes store at work, with 2,000 notes of 2 KB each:
//  - the load of the file (made here) when the store is made, target under 150 ms;
//  - one keystroke: `update` of a note's text and the page's filtered list (the sidebar's rows
//    follow the store), main-thread time, target under 2 ms;
//  - 100 keystrokes at 10 a second: the file is written once, and the main thread spends
//    under 30 ms encoding it.
//   build/bin/tindral-notes-bench [--notes N]
#include "../BenchSupport.h"
#include "platform/JsonFile.h"
#include "tools/notes/NotesPageModel.h"
#include "tools/notes/NotesStore.h"

#include <QAtomicInt>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>

using namespace tindral;

namespace {

QString randomText(QRandomGenerator& random, int bytes)
{
    static const QStringList words = {QStringLiteral("note"), QStringLiteral("meeting"), QStringLiteral("milk"),
                                      QStringLiteral("plan"), QStringLiteral("ideas"), QStringLiteral("écrire"),
                                      QStringLiteral("tomorrow"), QStringLiteral("project"), QStringLiteral("call")};
    QString out;
    out.reserve(bytes + 16);
    while (out.size() < bytes) {
        out += words.at(random.bounded(words.size()));
        out += random.bounded(12) == 0 ? QLatin1Char('\n') : QLatin1Char(' ');
    }
    out.truncate(bytes);
    return out;
}

// Milliseconds of processor time this thread has used: main-thread time even on a busy
// machine, where the wall clock also counts the waits for a processor.
double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    int count = 2000;
    const QStringList args = app.arguments();
    const qsizetype n = args.indexOf(QStringLiteral("--notes"));
    if (n > 0 && n + 1 < args.size())
        count = args.at(n + 1).toInt();

    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Notes"));
    QRandomGenerator random(7);
    {
        QList<Note> notes;
        const QDateTime now = QDateTime::currentDateTimeUtc();
        for (int i = 0; i < count; ++i) {
            Note note = Note::make(now.addSecs(-i * 600));
            note.text = randomText(random, 2048);
            note.pinned = i % 50 == 0;
            notes << note;
        }
        QMap<QString, qint64> activity;
        for (int d = 0; d < 120; ++d)
            activity.insert(dayKey(now.date().addDays(-d)), random.bounded(500));
        NotesStore writer(folder);
        json::writeAtomic(writer.filePath(), NotesStore::encode(notes, activity));
    }

    // Load, and its parts.
    {
        double c0 = threadCpuMs();
        const json::Loaded loaded = json::load(QDir(folder).filePath(QStringLiteral("notes.json")));
        double c1 = threadCpuMs();
        auto archive = NotesStore::decode(loaded.document);
        double c2 = threadCpuMs();
        NotesStore::sortNotes(archive->notes);
        double c3 = threadCpuMs();
        std::printf("  read and parse %.1f ms, decode %.1f ms, sort %.1f ms\n", c1 - c0, c2 - c1, c3 - c2);
    }
    QElapsedTimer t;
    t.start();
    double cpu = threadCpuMs();
    NotesStore store(folder);
    const double loadMs = t.nsecsElapsed() / 1e6;
    const double loadCpuMs = threadCpuMs() - cpu;
    std::printf("load of %lld notes: %.1f ms processor, %.1f ms wall (target < 150)\n", qlonglong(store.notes().size()),
                loadCpuMs, loadMs);

    // Keystrokes: update plus the filtered list, with the page following the store.
    NotesPageModel page(&store);
    page.appear();
    const QString id = store.notes().at(store.firstUnpinnedIndex() + 10).id;
    page.selectNote(id);
    QList<double> keystrokes;
    for (int i = 0; i < 200; ++i) {
        const QString text = store.note(id)->text + QLatin1Char(i % 6 == 5 ? ' ' : 'a');
        cpu = threadCpuMs();
        store.update(id, text);
        const qsizetype shown = page.filteredNotes().size();
        keystrokes << threadCpuMs() - cpu;
        Q_UNUSED(shown);
    }
    std::printf("keystroke (update + filtered list and rows): median %.3f ms, worst %.3f ms processor (target < 2)\n", median(keystrokes),
                *std::max_element(keystrokes.begin(), keystrokes.end()));
    store.finishForQuit();
    store.waitForWrites();

    // A burst of typing at 10 keys a second: one write, and the encoding it costs.
    QAtomicInt writes = 0;
    store.setWriter([&writes](const QString& path, const QByteArray& bytes) {
        writes.fetchAndAddOrdered(1);
        return json::writeAtomic(path, bytes);
    });
    int typed = 0;
    QTimer typing;
    typing.setInterval(100);
    QObject::connect(&typing, &QTimer::timeout, [&] {
        store.update(id, store.note(id)->text + QLatin1Char('b'));
        if (++typed == 100)
            typing.stop();
    });
    typing.start();
    while (typed < 100)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    bench::pumpEvents(1200);
    store.waitForWrites();
    QList<double> encodings;
    for (int i = 0; i < 5; ++i) {
        cpu = threadCpuMs();
        const QByteArray bytes = NotesStore::encode(store.notes(), store.activity());
        encodings << threadCpuMs() - cpu;
        Q_UNUSED(bytes);
    }
    std::printf("100 keystrokes at 10/s: %d write(s) (target 1), encoding %.1f ms processor on the main thread (target < 30)\n",
                int(writes.loadAcquire()), median(encodings));
    return 0;
}
