// The note's body editor: it lays out only the blocks in view, so a note of megabytes opens
// and takes keys, and it edits as a plain-text field does (caret and selection across lines,
// copy, cut, paste, undo), every edit reaching the note.
#include "NotesFixture.h"

#include "tools/notes/NoteBodyBlocks.h"
#include "tools/notes/NoteBodyEditor.h"

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QSGRendererInterface>
#include <QTest>
#include "support/QtWaits.h"
#include <random>

namespace tindral::test {

namespace {

QString lines(qsizetype count, const QString& line = QStringLiteral("The quick brown fox jumps over the lazy dog."))
{
    return (line + QLatin1Char('\n')).repeated(count);
}

// The blocks' rules, checked over a text: they cover it in order, each within one line and
// at most maxBlock long, and a block ends at a line feed or where the next begins.
void expectBlocksOf(const NoteBodyBlocks& blocks, QStringView text)
{
    ASSERT_GE(blocks.count(), 1);
    EXPECT_EQ(blocks.textSize(), text.size());
    EXPECT_EQ(blocks.start(0), 0);
    for (qsizetype b = 0; b < blocks.count(); ++b) {
        const qsizetype start = blocks.start(b);
        const qsizetype end = blocks.end(b);
        ASSERT_LE(start, end);
        EXPECT_LE(end - start, NoteBodyBlocks::maxBlock);
        EXPECT_FALSE(text.mid(start, end - start).contains(QLatin1Char('\n'))) << "block " << b;
        if (b + 1 < blocks.count()) {
            const qsizetype next = blocks.start(b + 1);
            ASSERT_TRUE(next == end || (next == end + 1 && text.at(end) == QLatin1Char('\n'))) << "block " << b;
        } else {
            EXPECT_EQ(end, text.size());
        }
    }
}

} // namespace

// Edits anywhere keep the blocks as a fresh reading of the text makes them, in short lines
// and in a line far longer than a block.
TEST(NoteBodyBlocks, EditsKeepTheBlocksOfTheText)
{
    std::mt19937 random(7);
    for (const QString& start : {QString(), lines(300), QString(9000, QLatin1Char('x')),
                                 QStringLiteral("word ").repeated(3000) + QLatin1Char('\n') + lines(20)}) {
        QString text = start;
        NoteBodyBlocks blocks;
        blocks.rebuild(text);
        expectBlocksOf(blocks, text);
        const QString pieces[] = {QString(), QStringLiteral("a"), QStringLiteral("\n"), QStringLiteral("two\nlines\n"),
                                  QString(3000, QLatin1Char('y')), QStringLiteral("\U0001F600")};
        for (int i = 0; i < 200; ++i) {
            const qsizetype at = text.isEmpty() ? 0 : qsizetype(random() % (text.size() + 1));
            const qsizetype removed = std::min<qsizetype>(text.size() - at, qsizetype(random() % 40));
            const QString& inserted = pieces[random() % std::size(pieces)];
            text.replace(at, removed, inserted);
            blocks.edited(text, at, removed, inserted.size());
            expectBlocksOf(blocks, text);
            NoteBodyBlocks fresh;
            fresh.rebuild(text);
            ASSERT_EQ(blocks.count(), fresh.count()) << "edit " << i;
            for (qsizetype b = 0; b < fresh.count(); ++b) {
                ASSERT_EQ(blocks.start(b), fresh.start(b)) << "edit " << i << " block " << b;
                ASSERT_EQ(blocks.end(b), fresh.end(b)) << "edit " << i << " block " << b;
            }
        }
    }
}

// The editor over the page's model in a window of its own, on the software renderer.
class NoteBodyEditorTest : public NotesFixture {
protected:
    void SetUp() override
    {
        NotesFixture::SetUp();
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    }
    void TearDown() override
    {
        editor.reset();
        window.reset();
        NotesFixture::TearDown();
    }
    NoteBodyEditor& open(const QString& text)
    {
        makeStore();
        noteID = addNote(text);
        NotesPageModel& p = makePage();
        p.selectNote(noteID);
        window = std::make_unique<QQuickWindow>();
        window->resize(400, 300);
        editor = std::make_unique<NoteBodyEditor>(window->contentItem());
        editor->setSize(QSizeF(400, 300));
        editor->setModel(&p);
        window->show();
        editor->forceActiveFocus();
        return *editor;
    }
    QString note() const { return notesStore->note(noteID)->text; }
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { QTest::keyClick(window.get(), k, modifiers); }
    void type(const QString& text)
    {
        for (QChar c : text)
            QTest::sendKeyEvent(QTest::Click, window.get(), Qt::Key_unknown, c.toLatin1(), Qt::NoModifier);
    }

    QString noteID;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<NoteBodyEditor> editor;
};

// A note of five megabytes: only the blocks in view are laid out, keys land where the caret
// is, and the view follows the caret to the end and back.
TEST_F(NoteBodyEditorTest, AHugeNoteIsLaidOutOnlyWhereItIsSeen)
{
    const QString body = lines(110'000);
    NoteBodyEditor& e = open(QStringLiteral("Long\n") + body);
    EXPECT_EQ(e.length(), body.size());
    EXPECT_EQ(e.blocks().count(), 110'001);
    QTRY_VERIFY(window->isExposed());
    EXPECT_LT(e.laidOutBlocks(), 60);

    key(Qt::Key_End);
    type(QStringLiteral(" Yes"));
    EXPECT_TRUE(note().startsWith(QStringLiteral("Long\nThe quick brown fox jumps over the lazy dog. Yes\nThe quick")));
    key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(e.cursorPosition(), e.length());
    EXPECT_GT(e.firstBlockInView(), 109'900);
    type(QStringLiteral("last"));
    EXPECT_TRUE(note().endsWith(QStringLiteral("lazy dog.\nlast")));
    key(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(e.firstBlockInView(), 0);
    EXPECT_LT(e.laidOutBlocks(), 200);
    EXPECT_EQ(note().size(), 5 + body.size() + 4 + 4);
}

// One line of megabytes opens, and the caret goes through it with keys that land.
TEST_F(NoteBodyEditorTest, ALineOfMegabytesIsLaidOutABlockAtATime)
{
    const QString line = QStringLiteral("word ").repeated(1'000'000);
    NoteBodyEditor& e = open(QStringLiteral("One line\n") + line);
    EXPECT_GE(e.blocks().count(), line.size() / NoteBodyBlocks::maxBlock);
    QTRY_VERIFY(window->isExposed());
    key(Qt::Key_End, Qt::ControlModifier);
    type(QStringLiteral("end"));
    EXPECT_TRUE(note().endsWith(QStringLiteral("word end")));
    EXPECT_LT(e.laidOutBlocks(), 20);
    // Up goes a line back each time, through the cuts between blocks too; End stays on
    // the line.
    for (int i = 0; i < 200; ++i) {
        const int before = e.cursorPosition();
        key(Qt::Key_Up);
        ASSERT_LT(e.cursorPosition(), before) << "up " << i;
        ASSERT_GT(e.cursorPosition(), before - 200) << "up " << i;
    }
    const int beforeEnd = e.cursorPosition();
    key(Qt::Key_End);
    EXPECT_GE(e.cursorPosition(), beforeEnd);
    EXPECT_LT(e.cursorPosition(), beforeEnd + 200);
}

// Selection across lines by keys and by the pointer, copy, cut, paste of several lines,
// undo and redo of each: the note holds what the user sees.
TEST_F(NoteBodyEditorTest, EditsAcrossLinesReachTheNote)
{
    NoteBodyEditor& e = open(QStringLiteral("Title\none\ntwo\nthree"));
    QTRY_VERIFY(window->isExposed());
    // Shift+Down twice from the start: "one\ntwo\n" selected, copied.
    key(Qt::Key_Down, Qt::ShiftModifier);
    key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(e.selectionStart(), 0);
    EXPECT_EQ(e.selectionEnd(), 8);
    key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(pasteboard.contents().value(QStringLiteral("text/plain")), QByteArray("one\ntwo\n"));
    // Typing replaces the selection.
    type(QStringLiteral("X"));
    EXPECT_EQ(note(), QStringLiteral("Title\nXthree"));
    // Paste of several lines at the caret.
    pasteboard.copyText(QStringLiteral("a\nb\n"));
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(note(), QStringLiteral("Title\nXa\nb\nthree"));
    // Undo the paste, then the typing (the selection comes back), redo both.
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(note(), QStringLiteral("Title\nXthree"));
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(note(), QStringLiteral("Title\none\ntwo\nthree"));
    EXPECT_EQ(e.selectionEnd() - e.selectionStart(), 8);
    key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(note(), QStringLiteral("Title\nXa\nb\nthree"));
    // Backspace at a line's start joins it to the line above; Delete at a line's end too.
    key(Qt::Key_Home);
    key(Qt::Key_Backspace);
    EXPECT_EQ(note(), QStringLiteral("Title\nXa\nbthree"));
    key(Qt::Key_Up);
    key(Qt::Key_End);
    key(Qt::Key_Delete);
    EXPECT_EQ(note(), QStringLiteral("Title\nXabthree"));
    // Cut of everything, then Return and a word.
    key(Qt::Key_A, Qt::ControlModifier);
    key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(note(), QStringLiteral("Title\n"));
    EXPECT_EQ(pasteboard.contents().value(QStringLiteral("text/plain")), QByteArray("Xabthree"));
    type(QStringLiteral("new"));
    key(Qt::Key_Return);
    type(QStringLiteral("line"));
    EXPECT_EQ(note(), QStringLiteral("Title\nnew\nline"));
    settle();
    EXPECT_TRUE(readFile(filePath()).contains("Title\\nnew\\nline"));

    // The pointer: a press on the first line and a drag to the second select across them; a
    // double click takes a word.
    const QPoint first(1, 8);
    const QPoint second(200, 8 + int(QFontMetricsF(e.font()).height()));
    QTest::mousePress(window.get(), Qt::LeftButton, {}, first);
    QTest::mouseMove(window.get(), second);
    QTest::mouseRelease(window.get(), Qt::LeftButton, {}, second);
    EXPECT_EQ(e.selectionStart(), 0);
    EXPECT_EQ(e.selectionEnd(), 8);
    QTest::mouseDClick(window.get(), Qt::LeftButton, {}, first);
    EXPECT_EQ(e.selectionStart(), 0);
    EXPECT_EQ(e.selectionEnd(), 3);
}

// The page refuses a paste over the note's limit: the editor shows the note as it was and
// its caret stays.
TEST_F(NoteBodyEditorTest, ARefusedPasteLeavesTheTextAsItWas)
{
    NoteBodyEditor& e = open(QStringLiteral("Plan\nkeep this"));
    key(Qt::Key_End);
    pasteboard.copyText(QString(NotesStore::noteSizeLimit, QLatin1Char('x')));
    e.paste();
    EXPECT_EQ(note(), QStringLiteral("Plan\nkeep this"));
    EXPECT_EQ(e.text(), QStringLiteral("keep this"));
    EXPECT_EQ(e.cursorPosition(), 9);
    EXPECT_FALSE(page->notice().isEmpty());
}

} // namespace tindral::test

namespace tindral::test {

// A screen reader reads the note's body as editable text: its role, name and focus, a range
// of the text, the caret and the selection, all following edits and caret moves.
TEST_F(NoteBodyEditorTest, AScreenReaderReadsTheTextCaretAndSelection)
{
    NoteBodyEditor& e = open(QStringLiteral("Title\nHello world.\nSecond line"));
    QTRY_VERIFY(e.hasActiveFocus());
    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(&e);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->role(), QAccessible::EditableText);
    EXPECT_FALSE(reader->text(QAccessible::Name).isEmpty());
    EXPECT_TRUE(reader->state().multiLine);
    EXPECT_TRUE(reader->state().editable);
    EXPECT_TRUE(reader->state().focused);
    QAccessibleTextInterface* text = reader->textInterface();
    ASSERT_NE(text, nullptr);
    ASSERT_NE(reader->editableTextInterface(), nullptr);
    EXPECT_EQ(text->characterCount(), 24);
    EXPECT_EQ(text->text(0, 5), QStringLiteral("Hello"));
    EXPECT_EQ(text->text(13, 24), QStringLiteral("Second line"));

    // The caret and the selection follow keys.
    key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(text->cursorPosition(), 24);
    key(Qt::Key_Left, Qt::ShiftModifier);
    key(Qt::Key_Left, Qt::ShiftModifier);
    key(Qt::Key_Left, Qt::ShiftModifier);
    key(Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(text->selectionCount(), 1);
    int start = -1;
    int end = -1;
    text->selection(0, &start, &end);
    EXPECT_EQ(start, 20);
    EXPECT_EQ(end, 24);
    EXPECT_EQ(text->cursorPosition(), 20);
    type(QStringLiteral("word"));
    EXPECT_EQ(text->selectionCount(), 0);
    EXPECT_EQ(text->text(13, text->characterCount()), QStringLiteral("Second word"));
    EXPECT_EQ(note(), QStringLiteral("Title\nHello world.\nSecond word"));

    // Words and lines around an offset; the reader moves the caret and edits.
    EXPECT_EQ(text->textAtOffset(8, QAccessible::WordBoundary, &start, &end), QStringLiteral("world"));
    EXPECT_EQ(start, 6);
    EXPECT_EQ(end, 11);
    EXPECT_EQ(text->textAtOffset(15, QAccessible::LineBoundary, &start, &end), QStringLiteral("Second word"));
    EXPECT_EQ(start, 13);
    text->setCursorPosition(5);
    EXPECT_EQ(e.cursorPosition(), 5);
    reader->editableTextInterface()->insertText(5, QStringLiteral(","));
    EXPECT_EQ(note(), QStringLiteral("Title\nHello, world.\nSecond word"));
    text->setSelection(0, 0, 6);
    EXPECT_EQ(e.selectionStart(), 0);
    EXPECT_EQ(e.selectionEnd(), 6);

    e.setFocus(false);
    QTRY_VERIFY(!e.hasActiveFocus());
    EXPECT_FALSE(reader->state().focused);
}

// In a note of megabytes the reader's questions read the lines they ask about.
TEST_F(NoteBodyEditorTest, AScreenReaderReadsAHugeNoteARangeAtATime)
{
    const QString body = lines(110'000);
    NoteBodyEditor& e = open(QStringLiteral("Long\n") + body);
    QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(&e)->textInterface();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->characterCount(), body.size());
    const int lastLine = int(body.size()) - 45;
    int start = -1;
    int end = -1;
    EXPECT_EQ(text->textAtOffset(lastLine + 4, QAccessible::WordBoundary, &start, &end), QStringLiteral("quick"));
    EXPECT_EQ(start, lastLine + 4);
    EXPECT_EQ(text->text(lastLine, lastLine + 9), QStringLiteral("The quick"));
}

} // namespace tindral::test

namespace tindral::test {

namespace {

// The x of a position of the first lines of a short note, for the pointer.
qreal xOf(const NoteBodyEditor& e, const QString& line, qsizetype column)
{
    return QFontMetricsF(e.font()).horizontalAdvance(line.left(column));
}

} // namespace

// Clicks as a person makes them: each press `clicks`-th of a quick run at one place (a
// double click, a triple click), the button held after the last.
class NoteBodyEditorPointerTest : public NoteBodyEditorTest {
protected:
    void pressAfterClicks(QPoint at, int clicks)
    {
        for (int i = 1; i < clicks; ++i) {
            QTest::mouseClick(window.get(), Qt::LeftButton, {}, at);
            // QTest keeps separate clicks apart in time; these are one run.
            QTest::lastMouseTimestamp -= QTest::mouseDoubleClickInterval;
        }
        QTest::mousePress(window.get(), Qt::LeftButton, {}, at);
    }
    QPoint on(int line, const QString& text, qsizetype column) const
    {
        const qreal h = QFontMetricsF(editor->font()).height();
        return QPoint(int(xOf(*editor, text, column)) + 1, int(h * line + h / 2));
    }
    QString selected() const { return editor->text().mid(editor->selectionStart(), editor->selectionEnd() - editor->selectionStart()); }
};

// A triple click takes the line with its line feed; a drag after a double click goes by
// words, after a triple click by lines, either way from the first word or line.
TEST_F(NoteBodyEditorPointerTest, TripleClickTakesTheLineAndDragsGoByWordsOrLines)
{
    const QString one = QStringLiteral("alpha beta gamma");
    const QString two = QStringLiteral("second line here");
    const QString three = QStringLiteral("third");
    NoteBodyEditor& e = open(QStringLiteral("Title\n") + one + QLatin1Char('\n') + two + QLatin1Char('\n') + three);
    QTRY_VERIFY(window->isExposed());

    pressAfterClicks(on(1, two, 8), 3);
    EXPECT_EQ(selected(), two + QLatin1Char('\n'));
    QTest::mouseMove(window.get(), on(2, three, 2));
    EXPECT_EQ(selected(), two + QLatin1Char('\n') + three);
    QTest::mouseMove(window.get(), on(0, one, 3));
    EXPECT_EQ(selected(), one + QLatin1Char('\n') + two + QLatin1Char('\n'));
    QTest::mouseRelease(window.get(), Qt::LeftButton, {}, on(0, one, 3));

    pressAfterClicks(on(0, one, 7), 2);
    EXPECT_EQ(selected(), QStringLiteral("beta"));
    QTest::mouseMove(window.get(), on(1, two, 9));
    EXPECT_EQ(selected(), QStringLiteral("beta gamma\nsecond line"));
    QTest::mouseMove(window.get(), on(0, one, 2));
    EXPECT_EQ(selected(), QStringLiteral("alpha beta"));
    EXPECT_EQ(e.cursorPosition(), 0);
    QTest::mouseRelease(window.get(), Qt::LeftButton, {}, on(0, one, 2));

    // A single press and drag still goes by characters.
    pressAfterClicks(on(1, two, 1), 1);
    QTest::mouseMove(window.get(), on(1, two, 4));
    QTest::mouseRelease(window.get(), Qt::LeftButton, {}, on(1, two, 4));
    EXPECT_EQ(selected().size(), 3);
}

// Selected text dragged with the pointer moves where it is let go, one step of undo; a
// click in the selection puts the caret there. Text dropped from another program goes in
// where it is dropped.
TEST_F(NoteBodyEditorPointerTest, DraggedTextMovesAndDroppedTextGoesIn)
{
    const QString one = QStringLiteral("alpha beta gamma");
    const QString two = QStringLiteral("second line");
    NoteBodyEditor& e = open(QStringLiteral("Title\n") + one + QLatin1Char('\n') + two);
    QTRY_VERIFY(window->isExposed());
    e.select(6, 11);   // "beta "
    QTest::mousePress(window.get(), Qt::LeftButton, {}, on(0, one, 7));
    QTest::mouseMove(window.get(), on(1, two, 3));
    QTest::mouseMove(window.get(), on(1, two, 7));
    EXPECT_EQ(e.dropPosition(), 17 + 7);
    QTest::mouseRelease(window.get(), Qt::LeftButton, {}, on(1, two, 7));
    EXPECT_EQ(note(), QStringLiteral("Title\nalpha gamma\nsecond beta line"));
    EXPECT_EQ(selected(), QStringLiteral("beta "));
    EXPECT_EQ(e.dropPosition(), -1);
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(note(), QStringLiteral("Title\nalpha beta gamma\nsecond line"));
    key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(note(), QStringLiteral("Title\nalpha gamma\nsecond beta line"));
    key(Qt::Key_Z, Qt::ControlModifier);

    // A click in the selection, without a drag: the caret goes there.
    e.select(6, 11);
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, on(0, one, 8));
    EXPECT_EQ(e.selectionStart(), e.selectionEnd());
    EXPECT_EQ(e.cursorPosition(), 8);
    EXPECT_EQ(note(), QStringLiteral("Title\nalpha beta gamma\nsecond line"));

    // From another program: over the editor, then let go.
    QMimeData mime;
    mime.setText(QStringLiteral("dropped "));
    const QPoint at = on(1, two, 7);
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window.get(), &move);
    EXPECT_TRUE(move.isAccepted());
    EXPECT_EQ(e.dropPosition(), 17 + 7);
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window.get(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(note(), QStringLiteral("Title\nalpha beta gamma\nsecond dropped line"));
    EXPECT_EQ(e.dropPosition(), -1);
}

// The scroll bar of a note of five megabytes: its size and place follow the view, and
// dragged to the middle it shows the middle. Nothing out of view is laid out for it.
TEST_F(NoteBodyEditorTest, TheScrollBarFollowsAHugeNoteWithoutLayingItOut)
{
    const QString body = lines(110'000);
    NoteBodyEditor& e = open(QStringLiteral("Long\n") + body);
    QTRY_VERIFY(window->isExposed());
    const qreal lineHeight = QFontMetricsF(e.font()).height();
    EXPECT_NEAR(e.visibleFraction(), 300 / (lineHeight * 110'001), 0.2 * 300 / (lineHeight * 110'001));
    EXPECT_EQ(e.scrollPosition(), 0);
    e.scrollToPosition(0.5);
    EXPECT_NEAR(e.firstBlockInView(), 55'000, 100);
    EXPECT_NEAR(e.scrollPosition(), 0.5, 0.001);
    EXPECT_LT(e.laidOutBlocks(), 60);
    e.scrollBy(3 * lineHeight);
    EXPECT_GT(e.scrollPosition(), 0.5);
    e.scrollToPosition(1);
    EXPECT_GT(e.firstBlockInView(), 109'900);
    EXPECT_DOUBLE_EQ(e.scrollPosition() + e.visibleFraction(), 1);
    EXPECT_LT(e.laidOutBlocks(), 120);
    key(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(e.scrollPosition(), 0);
    // A short note has no bar.
    editor.reset();
    window.reset();
    NoteBodyEditor& small = open(QStringLiteral("Short\none line"));
    EXPECT_EQ(small.visibleFraction(), 1);
}

// A screen reader asks where a character is, which character is at a point, and to see a
// part of a note of megabytes: answered from the blocks in view, the rest never laid out.
TEST_F(NoteBodyEditorTest, AScreenReaderFindsCharactersAndScrollsToThemInAHugeNote)
{
    const QString body = lines(110'000);
    NoteBodyEditor& e = open(QStringLiteral("Long\n") + body);
    QTRY_VERIFY(window->isExposed());
    QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(&e)->textInterface();
    ASSERT_NE(text, nullptr);
    const qreal lineHeight = QFontMetricsF(e.font()).height();
    // "quick" on the second line: its rectangle, where it is on screen, and back.
    const int quick = 45 + 4;
    const QRect r = text->characterRect(quick);
    ASSERT_FALSE(r.isEmpty());
    const QPoint origin = window->mapToGlobal(QPoint());
    EXPECT_NEAR(r.top() - origin.y(), lineHeight, 1.5);
    EXPECT_NEAR(r.left() - origin.x(), QFontMetricsF(e.font()).horizontalAdvance(QStringLiteral("The ")), 1.5);
    EXPECT_EQ(text->offsetAtPoint(r.center()), quick);
    EXPECT_EQ(text->offsetAtPoint(r.center() + QPoint(0, int(lineHeight))), quick + 45);
    EXPECT_EQ(text->offsetAtPoint(origin + QPoint(-5, 5)), -1);

    // Far below the view: no rectangle, and nothing laid out to say so.
    const int far = 45 * 80'000 + 10;
    e.scrollPosition();   // the blocks in view are laid out (drawn, or measured for the bar)
    const int laid = e.laidOutBlocks();
    EXPECT_TRUE(text->characterRect(far).isEmpty());
    EXPECT_EQ(e.laidOutBlocks(), laid);

    // Scrolled to it, it is on screen and the caret stayed.
    text->scrollToSubstring(far, far + 5);
    EXPECT_NEAR(e.firstBlockInView(), 80'000, 30);
    EXPECT_EQ(e.cursorPosition(), 0);
    const QRect seen = text->characterRect(far);
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(text->offsetAtPoint(seen.center()), far);
    EXPECT_LT(e.laidOutBlocks(), 100);
}

// X11's primary selection: text selected with the pointer or the keys is offered to other
// programs, and a middle click pastes what another program selected, where it is clicked.
class X11NoteBodyEditor : public NoteBodyEditorPointerTest {};

TEST_F(X11NoteBodyEditor, SelectionIsThePrimarySelectionAndAMiddleClickPastesIt)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb") ||
        QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty())
        GTEST_SKIP() << "needs an X display and xclip";
    const QString one = QStringLiteral("alpha beta gamma");
    NoteBodyEditor& e = open(QStringLiteral("Title\n") + one + QStringLiteral("\nsecond"));
    QTRY_VERIFY(window->isExposed());
    const auto readPrimary = [] {
        QProcess xclip;
        xclip.start(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("primary")});
        EXPECT_TRUE(xclip.waitForStarted(5000));
        // xclip asks us: the loop runs while it reads.
        EXPECT_TRUE(QTest::qWaitFor([&] { return xclip.state() == QProcess::NotRunning; }, 10000));
        return QString::fromUtf8(xclip.readAllStandardOutput());
    };

    pressAfterClicks(on(0, one, 7), 2);
    QTest::mouseRelease(window.get(), Qt::LeftButton, {}, on(0, one, 7));
    EXPECT_EQ(readPrimary(), QStringLiteral("beta"));
    key(Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(readPrimary(), QStringLiteral("beta gamma"));

    // Another program selects; a middle click on the second line puts it there.
    QProcess owner;
    owner.start(QStringLiteral("xclip"), {QStringLiteral("-quiet"), QStringLiteral("-i"), QStringLiteral("-selection"), QStringLiteral("primary")});
    ASSERT_TRUE(owner.waitForStarted(5000));
    owner.write("from elsewhere ");
    owner.closeWriteChannel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !QGuiApplication::clipboard()->ownsSelection(); }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::clipboard()->text(QClipboard::Selection) == QStringLiteral("from elsewhere "); }, 10000));
    QTest::mouseClick(window.get(), Qt::MiddleButton, {}, on(1, QStringLiteral("second"), 0));
    EXPECT_EQ(note(), QStringLiteral("Title\nalpha beta gamma\nfrom elsewhere second"));
    EXPECT_EQ(e.cursorPosition(), 17 + 15);
    owner.kill();
    owner.waitForFinished(5000);
}

} // namespace tindral::test
