// The notes page on the software renderer, one run of one case (--case):
//  many  a 5 MB note of many lines:
//        - click → content: the note chosen in the sidebar until the frame that shows it
//          (target ≤ 150 ms, no main-thread stall over 50 ms);
//        - a typed key in that note until the frame that shows it, over `--keys` keys
//          (target ≤ 50 ms median, ≤ 100 ms the slowest of 50);
//        - a paste of 5 MB (Ctrl+V): the longest stall while it lands (target ≤ 100 ms) and
//          the time until it is in the file (target ≤ 2 s);
//        - the resident memory with the note open, beside the rest (the page open over a
//          short note, before the long one exists) and the note's size (target ≤ rest +
//          3 × the note).
//  line  a note of one 5 MB line: opening it and typing at its end (target: no stall over
//        1 s).
//  huge  a 200 MB note stored: click → content (target ≤ 150 ms, no crash).
// Prints "name value" lines; bench/notes-page.sh runs each case three times and prints the
// median, the least and the most of each with the machine's load.
//   build/bin/tindral-notes-page-bench [--case many|line|huge] [--keys N]
#include "../BenchFrames.h"
#include "../BenchSupport.h"
#include "shell/SymbolImageProvider.h"
#include "tools/notes/NotesPageModel.h"
#include "tools/notes/NotesStore.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>
#include <malloc.h>
#include <functional>
#include <cstdio>

Q_IMPORT_QML_PLUGIN(Tindral_PlatformPlugin)
Q_IMPORT_QML_PLUGIN(Tindral_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Tindral_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tindral_NotesPlugin)

using namespace tindral;

namespace {

QQuickItem* findItem(QQuickItem* item, const QString& name)
{
    if (item->objectName() == name)
        return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = findItem(child, name))
            return found;
    return nullptr;
}

// A text of about `bytes` in lines of some 80 characters.
QString manyLines(qsizetype bytes)
{
    const QString line = QStringLiteral("The quick brown fox jumps over the lazy dog while the notes keep on growing.\n");
    return line.repeated(bytes / line.size());
}

// The longest the main thread went without turning its loop, from a timer of 2 ms.
struct StallMeter {
    QTimer timer;
    QElapsedTimer since;
    double longest = 0;
    StallMeter()
    {
        timer.setInterval(2);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            longest = std::max(longest, since.nsecsElapsed() / 1e6 - 2);
            since.restart();
        });
    }
    void start()
    {
        longest = 0;
        since.start();
        timer.start();
    }
    double stop()
    {
        timer.stop();
        return longest;
    }
};

// Runs the loop until the window draws a frame; the milliseconds from `t`.
double untilFrame(QQuickWindow& window, const QElapsedTimer& t)
{
    bench::waitForFrame(&window);
    return t.nsecsElapsed() / 1e6;
}

// The milliseconds from `t` to the first frame the window shows once `changed` holds: the
// frame is watched from before the key, so one drawn while the key is delivered counts.
struct FrameWatch {
    QMetaObject::Connection connection;
    double at = -1;
    FrameWatch(QQuickWindow& window, const QElapsedTimer& t, std::function<bool()> changed)
    {
        connection = QObject::connect(&window, &QQuickWindow::frameSwapped, [this, &t, changed] {
            if (at < 0 && changed())
                at = t.nsecsElapsed() / 1e6;
        });
    }
    ~FrameWatch() { QObject::disconnect(connection); }
    double wait()
    {
        bench::waitFor([this] { return at >= 0; }, 20000);
        return at;
    }
};

} // namespace

int main(int argc, char** argv)
{
    mallopt(M_MMAP_THRESHOLD, 1024 * 1024);   // as the application has it (app/main.cpp)
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    for (const char* var : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        qputenv(var, (home.path() + QLatin1Char('/') + QLatin1String(var)).toUtf8());
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    int keys = 20;
    QByteArray which = "many";
    for (int i = 1; i + 1 < argc; ++i) {
        if (qstrcmp(argv[i], "--keys") == 0)
            keys = std::max(1, atoi(argv[i + 1]));
        else if (qstrcmp(argv[i], "--case") == 0)
            which = argv[i + 1];
    }

    NotesStore store(home.filePath(QStringLiteral("Notes")));
    NotesStore::setShared(&store);
    Note small = Note::make(QDateTime::currentDateTimeUtc());
    small.text = QStringLiteral("Shopping\nmilk, eggs");
    store.insertNote(0, small);

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.addImageProvider(QStringLiteral("symbol"), new SymbolImageProvider);
    QQmlComponent component(&engine);
    component.setData("import Tindral.Notes\nNotesView { width: 568; height: 320 }", QUrl(QStringLiteral("file:///bench.qml")));
    std::unique_ptr<QObject> root(component.create());
    if (!root) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 2;
    }
    QQuickWindow window;
    window.resize(568, 320);
    auto* page = static_cast<QQuickItem*>(root.get());
    page->setParentItem(window.contentItem());
    window.show();
    bench::waitForFrame(&window);
    bench::pumpEvents(300);
    auto* model = qvariant_cast<NotesPageModel*>(page->property("model"));
    QQuickItem* body = findItem(page, QStringLiteral("bodyField"));
    if (!model || !body) {
        std::fprintf(stderr, "no page model or body field\n");
        return 2;
    }
    model->selectNote(small.id);
    bench::pumpEvents(300);
    const long rest = bench::rssKiB();

    // The long note, made after the page is up: the memory beyond `rest` is the note's.
    QString big;
    if (which == "line")
        big = QStringLiteral("One line\n") + QStringLiteral("word ").repeated(1000 * 1000);
    else if (which == "huge")
        big = QStringLiteral("Huge note\n") + manyLines(200 * 1000 * 1000);
    else
        big = QStringLiteral("Long note\n") + manyLines(5 * 1000 * 1000);
    Note large = Note::make(QDateTime::currentDateTimeUtc().addSecs(-60));
    const double noteMB = big.size() / 1e6;   // ASCII: a byte a character in the file
    large.text = std::move(big);
    store.insertNote(1, large);
    large.text.clear();   // the store's alone
    bench::pumpEvents(300);

    // Click → content.
    StallMeter stalls;
    stalls.start();
    QElapsedTimer t;
    t.start();
    model->selectNote(large.id);
    const double open = untilFrame(window, t);
    bench::pumpEvents(200);
    const double openStall = stalls.stop();
    std::printf("open_ms %.1f\nopen_stall_ms %.1f\n", open, openStall);
    if (which == "huge") {
        std::printf("note_mb %.1f\n", noteMB);
        root.reset();
        NotesStore::setShared(nullptr);
        return 0;
    }

    // Typed keys at the end of the note's first line (of the line's first part, for one
    // long line).
    body->forceActiveFocus();
    body->setProperty("cursorPosition", which == "line" ? 2000 : 20);
    QList<double> keyTimes;
    stalls.start();
    for (int i = 0; i < keys; ++i) {
        const qsizetype before = store.note(large.id)->text.size();
        QElapsedTimer k;
        k.start();
        FrameWatch frame(window, k, [&] { return store.note(large.id)->text.size() != before; });
        QTest::keyClick(&window, Qt::Key_A);
        keyTimes << frame.wait();
        bench::pumpEvents(20);
    }
    const double typingStall = stalls.stop();
    std::sort(keyTimes.begin(), keyTimes.end());
    std::printf("key_median_ms %.1f\nkey_max_ms %.1f\n", keyTimes.at(keyTimes.size() / 2), keyTimes.last());
    if (which == "line") {
        std::printf("typing_stall_ms %.1f\n", typingStall);
        root.reset();
        NotesStore::setShared(nullptr);
        return 0;
    }

    // The save after the typing has run: its buffers are counted as they stay.
    bench::pumpEvents(1500);
    const long open5 = bench::rssKiB();
    std::printf("memory_mb %.1f\nrest_mb %.1f\nnote_mb %.1f\nmemory_over_rest_per_note_mb %.2f\n", open5 / 1024.0,
                rest / 1024.0, noteMB, (open5 - rest) / 1024.0 / noteMB);

    // A paste of 5 MB at the cursor.
    QGuiApplication::clipboard()->setText(manyLines(5 * 1000 * 1000));
    bench::pumpEvents(100);
    store.waitForWrites();
    const qsizetype sizeBefore = store.note(large.id)->text.size();
    stalls.start();
    QElapsedTimer p;
    p.start();
    QTest::keyClick(&window, Qt::Key_V, Qt::ControlModifier);
    const bool landed = bench::waitFor([&] { return store.note(large.id)->text.size() > sizeBefore; }, 60000);
    // Saved: the pending save has run and the file holds the longer note.
    const bool saved = bench::waitFor([&] { return landed && !store.hasPendingSave() && !store.isSaving(); }, 60000);
    const double pasteSaved = p.nsecsElapsed() / 1e6;
    bench::pumpEvents(200);
    const double pasteStall = stalls.stop();
    std::printf("paste_landed %d\npaste_saved_ms %.1f\npaste_stall_ms %.1f\n", int(landed && saved), pasteSaved, pasteStall);
    std::printf("memory_after_paste_mb %.1f\n", bench::rssKiB() / 1024.0);
    root.reset();
    NotesStore::setShared(nullptr);
    return 0;
}
