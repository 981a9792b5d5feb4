// The note's body editor: it lays out only the blocks in view, so a note of megabytes opens
// and takes keys, and it edits as a plain-text field does (caret and selection across lines,
// copy, cut, paste, undo), every edit reaching the note.
#include "NotesFixture.h"

#include "tools/notes/NoteBodyBlocks.h"
#include "tools/notes/NoteBodyEditor.h"

#include <QAccessible>
#include <QQuickWindow>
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
