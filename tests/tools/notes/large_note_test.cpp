// Notes of any size: the sidebar lays out a bounded part of each, an edit that would pass the
// note's limit is refused with a line in the page and the note kept, what was typed is saved
// before a long paste, and the word count follows each edit from the lines it touched.
#include "NotesFixture.h"

#include "shell/LabelText.h"
#include "shell/SymbolImageProvider.h"
#include "support/QtWaits.h"
#include "tools/notes/NoteBodyBlocks.h"

#include <QQmlComponent>
#include <QSignalSpy>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>

namespace tindral::test {

using LargeNoteTest = NotesFixture;

namespace {

// A text of `lines` lines of `width` characters (words of five letters).
QString manyLines(qsizetype lines, qsizetype width)
{
    QString line;
    while (line.size() + 6 <= width)
        line += QStringLiteral("words ");
    line += QLatin1Char('\n');
    return line.repeated(lines);
}

// The first item named `name` under `item`, in the items' tree (a list's rows too).
QQuickItem* findItem(QQuickItem* item, const QString& name)
{
    if (item->objectName() == name)
        return item;
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = findItem(child, name))
            return found;
    }
    return nullptr;
}

QString rowValue(NotesPageModel& p, int row, const char* key)
{
    return p.rows()->data(p.rows()->index(row), NotesRowList::RowRole).toMap().value(QLatin1String(key)).toString();
}

// The notes page as the notch builds it, shown in a window of its own over `store`.
struct NotesPageWindow {
    explicit NotesPageWindow(NotesStore& store)
    {
        NotesStore::setShared(&store);
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        engine.addImageProvider(QStringLiteral("symbol"), new SymbolImageProvider);
        QQmlComponent component(&engine);
        component.setData("import Tindral.Notes\nNotesView { width: 568; height: 320 }", QUrl(QStringLiteral("file:///page.qml")));
        root.reset(component.create());
        error = component.errorString().toStdString();
        if (!root)
            return;
        window.setColor(Qt::black);
        window.resize(568, 320);
        page = static_cast<QQuickItem*>(root.get());
        page->setParentItem(window.contentItem());
        window.show();
        model = qvariant_cast<NotesPageModel*>(page->property("model"));
    }
    ~NotesPageWindow()
    {
        root.reset();
        NotesStore::setShared(nullptr);
    }

    QQmlEngine engine;
    std::unique_ptr<QObject> root;
    std::string error;
    QQuickWindow window;
    QQuickItem* page = nullptr;
    NotesPageModel* model = nullptr;
};

} // namespace

// The rows show at most a label's worth of a note's title and lines, cut and elided; the
// note itself stays whole.
TEST_F(LargeNoteTest, RowsShowABoundedPartOfAHugeNote)
{
    makeStore();
    const QString title = QString(2'000'000, QLatin1Char('t'));
    const QString text = title + QLatin1Char('\n') + manyLines(20'000, 100);
    const QString id = addNote(text);
    NotesPageModel& p = makePage();
    ASSERT_EQ(p.rows()->rowCount(), 1);
    const QString shownTitle = rowValue(p, 0, "title");
    const QString shownPreview = rowValue(p, 0, "preview");
    EXPECT_LE(shownTitle.size(), labelTextLimit + 1);
    EXPECT_TRUE(shownTitle.startsWith(title.left(labelTextLimit - 1)));
    EXPECT_TRUE(shownTitle.endsWith(QChar(0x2026)));
    EXPECT_LE(shownPreview.size(), labelTextLimit + 1);
    EXPECT_TRUE(shownPreview.startsWith(QStringLiteral("words words")));
    EXPECT_EQ(notesStore->note(id)->text, text);
}

// The page as the notch builds it, over a note of megabytes on one line and many lines after:
// it builds, and each label holds a bounded part; the title field shows its part and does
// not edit it (an edit would write the cut title back).
TEST_F(LargeNoteTest, ThePageBuildsOverAHugeNote)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    makeStore();
    const QString title = QString(3'000'000, QLatin1Char('t'));
    addNote(title + QLatin1Char('\n') + manyLines(1000, 80));
    NotesPageWindow shown(*notesStore);
    ASSERT_TRUE(shown.root) << shown.error;
    QQuickWindow& window = shown.window;
    QQuickItem* page = shown.page;
    QTRY_VERIFY(findItem(page, QStringLiteral("rowTitle")));
    QQuickItem* rowTitle = findItem(page, QStringLiteral("rowTitle"));
    EXPECT_LE(rowTitle->property("text").toString().size(), labelTextLimit + 1);
    QQuickItem* titleField = findItem(page, QStringLiteral("titleField"));
    ASSERT_TRUE(titleField);
    EXPECT_LE(titleField->property("text").toString().size(), NotesPageModel::titleFieldLimit + 1);
    EXPECT_TRUE(titleField->property("readOnly").toBool());
    QQuickItem* body = findItem(page, QStringLiteral("bodyField"));
    ASSERT_TRUE(body);
    EXPECT_TRUE(body->property("text").toString().startsWith(QStringLiteral("words words")));

    // A paste over the limit: the page says so where the writing is.
    NotesPageModel* model = shown.model;
    ASSERT_TRUE(model);
    pasteboard.copyText(QString(NotesStore::noteSizeLimit, QLatin1Char('x')));
    EXPECT_FALSE(model->allowPaste(0));
    QQuickItem* notice = findItem(page, QStringLiteral("noticeText"));
    ASSERT_TRUE(notice);
    QTRY_VERIFY(notice->isVisible());
    EXPECT_EQ(notice->property("text").toString(), model->notice());
    // With TINDRAL_PAGE_SHOT set to a folder, a picture of the page is left there once its
    // entrance has run.
    if (const QByteArray folder = qgetenv("TINDRAL_PAGE_SHOT"); !folder.isEmpty()) {
        QTest::qWait(600);
        window.grabWindow().save(QString::fromLocal8Bit(folder) + QStringLiteral("/notes-huge.png"));
    }
}

// A paste that would take the note past its limit is refused with a line in the page; the
// text typed before it stays, in the note and in the file. A paste that fits is let through.
TEST_F(LargeNoteTest, APasteOverTheLimitIsRefusedAndTheTextKept)
{
    NotesStore& store = makeStore();
    const QString id = addNote(QStringLiteral("Plan"));
    NotesPageModel& p = makePage();
    p.selectNote(id);
    p.setBody(QStringLiteral("typed first"));
    const QString typed = store.note(id)->text;
    EXPECT_TRUE(p.notice().isEmpty());

    pasteboard.copyText(QString(NotesStore::noteSizeLimit, QLatin1Char('x')));
    QSignalSpy editor(&p, &NotesPageModel::editorTextChanged);
    EXPECT_FALSE(p.allowPaste(0));
    EXPECT_EQ(p.notice(), QStringLiteral("A note holds up to 10 MB of text. The paste was not added."));
    EXPECT_EQ(store.note(id)->text, typed);
    EXPECT_GE(editor.count(), 1) << "the fields take the note back";
    // Over the selection it replaces, the same paste fits.
    EXPECT_TRUE(p.allowPaste(int(typed.size())));

    // An edit that passes the limit by another way is refused just the same.
    p.setBody(QString(NotesStore::noteSizeLimit, QLatin1Char('y')));
    EXPECT_EQ(store.note(id)->text, typed);
    EXPECT_EQ(p.bodyText(), QStringLiteral("typed first"));
    settle();
    EXPECT_TRUE(readFile(filePath()).contains("typed first"));

    // The line goes after a while.
    clock.advance(NotesPageModel::noticeSeconds);
    EXPECT_TRUE(p.notice().isEmpty());
}

// A title typed just before a long paste is in the file before the paste's work begins,
// without waiting for the pause that normally comes before a save.
TEST_F(LargeNoteTest, TheTypedTitleIsSavedBeforeALongPaste)
{
    NotesStore& store = makeStore();
    NotesPageModel& p = makePage();
    p.startNewNote();
    p.setTitle(QStringLiteral("Groceries for Sunday"));
    ASSERT_TRUE(store.hasPendingSave());
    pasteboard.copyText(manyLines(2000, 100));
    EXPECT_TRUE(p.allowPaste(0));
    store.waitForWrites();
    EXPECT_TRUE(readFile(filePath()).contains("Groceries for Sunday"));
}

// The count follows edits anywhere in a note from the lines they touched, as a count of the
// whole text would; a long note is counted on a worker and the page hears when it is in.
TEST_F(LargeNoteTest, TheWordCountFollowsEachEdit)
{
    const struct {
        const char* before;
        const char* after;
    } cases[] = {
        {"one two", "one two three"},      {"one two", "onetwo"},          {"a\nb c\nd", "a\nbc\nd"},
        {"a\nb c\nd", "a\nb c\n\nd e"},    {"", "x y"},                    {"x y", ""},
        {"tea\n", "\ntea"},                {"e\u0301 x", "e\u0301\u0301 x"}, {"a\r\nb", "a\r\n b c"},
        {"line\nline\nline", "line\nli ne\nline"},
    };
    for (const auto& c : cases) {
        const QString before = QString::fromUtf8(c.before);
        const QString after = QString::fromUtf8(c.after);
        EXPECT_EQ(wordCountChange(before, after), wordCount(after) - wordCount(before)) << c.before << " → " << c.after;
    }
    // An edit's place, narrowed to the words around it in a long line (here any line over
    // 8), tells the same.
    const struct {
        const char* before;
        int at;
        int removed;
        const char* inserted;
    } edits[] = {
        {"one two three four five", 5, 0, "x"},          {"one two three four five", 7, 1, ""},
        {"one two three four five", 8, 0, "\u0301"},     {"one two three four five", 7, 0, " "},
        {"one two three four five", 3, 1, ""},           {"one two three four five", 0, 0, "zero "},
        {"one two three four five", 23, 0, " six"},      {"one  two\tthree four", 4, 0, "\u200D\U0001F600"},
        {"one two e\u0301 four five", 9, 1, ""},         {"a b c\nd e f g h i j", 12, 3, "xy z"},
        {"one two three four five", 4, 0, "e\u0301"},    {"one two three four five", 8, 5, "\u00e9"},
    };
    for (const auto& e : edits) {
        const QString before = QString::fromUtf8(e.before);
        const QString inserted = QString::fromUtf8(e.inserted);
        const QString after = QString(before).replace(e.at, e.removed, inserted);
        const LineChange lines = linesOfEdit(before, e.at, e.removed, inserted.size(), 8);
        EXPECT_EQ(wordCountChange(before, after, lines), wordCount(after) - wordCount(before))
            << e.before << " @" << e.at << " → " << after.toStdString();
        EXPECT_EQ(sameText(before, after, lines), sameText(before, after)) << e.before << " @" << e.at;
    }
    EXPECT_TRUE(sameText(QStringLiteral("a\ne\u0301\nb"), QStringLiteral("a\n\u00e9\nb")));
    EXPECT_FALSE(sameText(QStringLiteral("a\ne\nb"), QStringLiteral("a\n\u00e9\nb")));

    NotesStore& store = makeStore();
    const QString text = manyLines(5000, 60);
    const QString id = addNote(text);
    NotesPageModel& p = makePage();
    QSignalSpy counted(&p, &NotesPageModel::changed);
    p.selectNote(id);
    EXPECT_FALSE(store.words(id).has_value()) << "a long note is counted on a worker";
    QTRY_VERIFY(store.words(id).has_value());
    EXPECT_EQ(p.words(), wordCount(text));
    p.setBody(NotesPageModel::bodyPart(text) + QStringLiteral("two more"));
    EXPECT_EQ(p.words(), wordCount(store.note(id)->text));
}

// The page over a note of megabytes: the body lays out only the lines in view, and keys
// typed into it reach the note.
TEST_F(LargeNoteTest, KeysTypedInAHugeNoteReachIt)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    makeStore();
    const QString id = addNote(QStringLiteral("Huge\n") + manyLines(60'000, 80));
    NotesPageWindow shown(*notesStore);
    ASSERT_TRUE(shown.root) << shown.error;
    QQuickWindow& window = shown.window;
    QQuickItem* page = shown.page;
    NotesPageModel* model = shown.model;
    ASSERT_TRUE(model);
    model->selectNote(id);
    QQuickItem* body = findItem(page, QStringLiteral("bodyField"));
    ASSERT_TRUE(body);
    QTRY_VERIFY(window.isExposed());
    body->forceActiveFocus();
    QTRY_VERIFY(body->hasActiveFocus());
    QTest::keyClick(&window, Qt::Key_End);
    QTest::keyClick(&window, Qt::Key_Exclam, Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Click, &window, Qt::Key_unknown, '!', Qt::NoModifier);
    const QString text = notesStore->note(id)->text;
    const int at = body->property("cursorPosition").toInt();
    EXPECT_GT(at, 2);
    EXPECT_EQ(text.mid(5 + at - 2, 2), QStringLiteral("!!"));
    EXPECT_EQ(text.size(), 5 + 60'000 * 79 + 2);
    // Only the lines in view (and those the caret went through) are laid out.
    const QVariant laidOut = body->property("laidOutBlocks");
    ASSERT_TRUE(laidOut.isValid());
    EXPECT_LT(laidOut.toInt(), 100);
}

// A long paste: its words are counted on a worker, and the day's record and the note's
// count take them when they are in.
TEST_F(LargeNoteTest, ALongPastesWordsAreCountedOnAWorker)
{
    NotesStore& store = makeStore();
    const QString id = addNote(QStringLiteral("Plan\none two"));
    NotesPageModel& p = makePage();
    p.selectNote(id);
    ASSERT_EQ(p.words(), 3);
    const QString pasted = manyLines(3000, 60);
    const qint64 pastedWords = wordCount(pasted);
    ASSERT_TRUE(p.editBody(7, 0, QStringLiteral("\n") + pasted));
    EXPECT_EQ(store.note(id)->text, QStringLiteral("Plan\none two\n") + pasted);
    const QString today = dayKey(clock.wallNow().toLocalTime().date());
    EXPECT_EQ(store.activity().value(today), 0) << "counted on a worker, not here";
    QTRY_VERIFY(store.activity().value(today) == pastedWords);
    QTRY_VERIFY(p.words() == 3 + pastedWords);
}

// A note of one line of megabytes, typed or pasted whole: its count comes in and stays.
TEST_F(LargeNoteTest, ANoteOfOneLongLineIsCounted)
{
    NotesStore& store = makeStore();
    const QString id = addNote(QString());
    const QString text = QStringLiteral("w ").repeated(1'760'000);
    ASSERT_TRUE(store.update(id, text));
    ASSERT_TRUE(QTest::qWaitFor([&] { return store.words(id).has_value(); }, 60000)) << "never counted";
    EXPECT_EQ(*store.words(id), 1'760'000);
}

// The page over a note of megabytes: the body's scroll bar shows under the pointer, and its
// handle dragged down the bar takes the view there; only the lines in view are laid out.
TEST_F(LargeNoteTest, TheBodysScrollBarIsDraggedThroughAHugeNote)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    makeStore();
    const QString id = addNote(QStringLiteral("Huge\n") + manyLines(60'000, 80));
    NotesPageWindow shown(*notesStore);
    ASSERT_TRUE(shown.root) << shown.error;
    QQuickWindow& window = shown.window;
    QQuickItem* page = shown.page;
    NotesPageModel* model = shown.model;
    ASSERT_TRUE(model);
    model->selectNote(id);
    QQuickItem* body = findItem(page, QStringLiteral("bodyField"));
    QQuickItem* bar = findItem(page, QStringLiteral("bodyScrollBar"));
    ASSERT_TRUE(body);
    ASSERT_TRUE(bar);
    QTRY_VERIFY(window.isExposed());
    QTRY_VERIFY(bar->height() > 100);
    EXPECT_GT(bar->width(), 0);
    // Beside the text, not over it.
    EXPECT_LE(body->mapToScene(QPointF(body->width(), 0)).x(), bar->mapToScene(QPointF(0, 0)).x() + 0.5);
    EXPECT_LT(bar->property("size").toReal(), 0.01);
    EXPECT_EQ(bar->property("position").toReal(), 0);

    // The pointer comes over the body: the bar shows.
    const QPoint inBody = body->mapToScene(QPointF(body->width() / 2, body->height() / 2)).toPoint();
    QTest::mouseMove(&window, inBody);
    QTRY_VERIFY(bar->property("active").toBool());
    QTRY_VERIFY(bar->opacity() > 0.5);

    // The handle, at the bar's top, dragged to its middle.
    const QPointF top = bar->mapToScene(QPointF(bar->width() / 2, 2));
    const QPointF middle = bar->mapToScene(QPointF(bar->width() / 2, bar->height() / 2 + 2));
    auto* handle = qvariant_cast<QQuickItem*>(bar->property("contentItem"));
    ASSERT_TRUE(handle);
    const qreal handleTop = handle->y();
    QTest::mousePress(&window, Qt::LeftButton, {}, top.toPoint());
    for (int i = 1; i <= 10; ++i)
        QTest::mouseMove(&window, (top + (middle - top) * (i / 10.0)).toPoint());
    QTest::mouseRelease(&window, Qt::LeftButton, {}, middle.toPoint());
    // The handle followed the pointer (a handle of the style's least length travels less
    // than the bar's height: the view is past the middle of the note), and the view is where
    // the handle says.
    EXPECT_NEAR(handle->y() - handleTop, middle.y() - top.y(), 3);
    const qreal position = bar->property("position").toReal();
    EXPECT_GT(position, 0.45);
    EXPECT_LT(position, 0.65);
    EXPECT_NEAR(body->property("firstBlockInView").toInt() / 60'001.0, position, 0.01);
    // Back over the text after the drag, the bar shows again.
    QTest::mouseMove(&window, inBody + QPoint(0, 20));
    QTest::mouseMove(&window, inBody);
    QTRY_VERIFY(bar->property("active").toBool());
    // Away from it, it hides.
    QTest::mouseMove(&window, QPoint(20, 200));
    QTRY_VERIFY(!body->property("hovered").toBool());
    QTRY_VERIFY(!bar->property("active").toBool());
    EXPECT_LT(body->property("laidOutBlocks").toInt(), 100);

    // Scrolled by keys, the bar follows.
    body->forceActiveFocus();
    QTest::keyClick(&window, Qt::Key_End, Qt::ControlModifier);
    QTRY_COMPARE(bar->property("position").toReal() + bar->property("size").toReal(), 1.0);
}

} // namespace tindral::test
