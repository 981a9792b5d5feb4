/*
 * Shows and edits a plain text body as a Qt Quick item, laying out blocks of it on demand. Keys,
 * input methods, the mouse and drops are turned into positions in the body, and their edits go
 * through replace(), which asks the model first, takes the model's text back, updates the blocks
 * and drops the cached layouts. The scroll place is a top block plus a pixel offset into it, so
 * nearby blocks are measured while the scroll bar works from estimates. The selection is the span
 * between m_cursor and m_anchor, in either order, and is empty when they are equal.
 */
#include "NoteBodyEditor.h"

#include "NoteBodyEditorAccessible.h"

#include "NotesPageModel.h"

#include "platform/Pasteboard.h"

#include <QClipboard>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QStyleHints>
#include <algorithm>
#include <cmath>
#include <limits>

namespace tindral {

namespace {

// Marks count as part of a word, so a combining accent does not end the word after its base
// letter.
bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c.isMark() || c == QLatin1Char('_');
}

// Text from outside, line ends as the note keeps them.
QString withLineFeeds(QString text)
{
    if (text.contains(QLatin1Char('\r'))) {
        // The pairs go first: in the other order one "\r\n" would become two line feeds.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    }
    return text;
}

// The pasteboard's plain text, line ends as the note keeps them.
QString pasteboardText()
{
    const Pasteboard& board = Pasteboard::shared();
    const QStringList formats = board.formats();
    QString format = QStringLiteral("text/plain;charset=utf-8");
    if (!formats.contains(format))
        format = QStringLiteral("text/plain");
    if (!formats.contains(format))
        return {};
    return withLineFeeds(QString::fromUtf8(board.data(format)));
}

// X11's primary selection (empty where the platform has none).
QClipboard* primarySelection()
{
    // Callers test the result for null before they read or write the selection.
    QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard && clipboard->supportsSelection() ? clipboard : nullptr;
}

} // namespace

NoteBodyEditor::NoteBodyEditor(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setFlag(ItemAcceptsInputMethod, true);
    setFlag(ItemIsFocusScope, false);
    setAcceptedMouseButtons(Qt::LeftButton | Qt::MiddleButton);
    setFlag(ItemAcceptsDrops, true);
    setAcceptHoverEvents(true);
    setCursor(Qt::IBeamCursor);
    setAntialiasing(true);
    setFillColor(Qt::transparent);
    NoteBodyEditorAccessible::install();
}

NoteBodyEditor::~NoteBodyEditor()
{
    // The blink callback writes to this object, so it is stopped before the object goes.
    m_blink.cancel();
}

// MARK: properties

void NoteBodyEditor::setModel(NotesPageModel* model)
{
    if (m_model == model)
        return;
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    if (m_model) {
        connect(m_model, &NotesPageModel::editorTextChanged, this, &NoteBodyEditor::reload);
        connect(m_model, &NotesPageModel::changed, this, &NoteBodyEditor::adoptModelText);
    }
    // With no remembered id, reload() treats the text as another note's, so the caret, the scroll
    // place and the undo steps start over even if the new model has the same note selected.
    m_noteID.clear();
    reload();
    emit modelChanged();
}

void NoteBodyEditor::setReadOnly(bool readOnly)
{
    if (m_readOnly == readOnly)
        return;
    m_readOnly = readOnly;
    // paint() leaves the caret out while the editor is read-only, so the change shows at once.
    update();
    emit readOnlyChanged();
}

void NoteBodyEditor::setFont(const QFont& font)
{
    if (m_font == font)
        return;
    m_font = font;
    // Both the layouts and the line estimates depend on the font. They must go before
    // clampScroll(), which measures blocks and would otherwise use the old heights.
    forgetLayouts();
    clampScroll();
    update();
    emit appearanceChanged();
}

void NoteBodyEditor::setColor(const QColor& color)
{
    if (m_color == color)
        return;
    m_color = color;
    update();
    emit appearanceChanged();
}

void NoteBodyEditor::setSelectionColor(const QColor& color)
{
    if (m_selectionColor == color)
        return;
    m_selectionColor = color;
    update();
    emit appearanceChanged();
}

void NoteBodyEditor::setTopPadding(qreal padding)
{
    if (m_topPadding == padding)
        return;
    m_topPadding = padding;
    // The padding takes part in viewHeight(), so a scroll place that was valid before can now lie
    // past the end.
    clampScroll();
    update();
    emit appearanceChanged();
}

void NoteBodyEditor::setBottomPadding(qreal padding)
{
    if (m_bottomPadding == padding)
        return;
    m_bottomPadding = padding;
    clampScroll();
    update();
    emit appearanceChanged();
}

void NoteBodyEditor::setCursorPosition(int position)
{
    // -1 means that no column is held for vertical moves; a jump from outside ends any run of
    // them.
    m_goalX = -1;
    moveCursor(std::clamp<qsizetype>(position, 0, bodySize()), false);
}

// MARK: the model's text

void NoteBodyEditor::reload()
{
    // Takes the model's text anew and decides how much of the editor's state survives. The same
    // note with the same body keeps everything, the same note with another body loses its undo
    // steps but keeps the caret and scroll place within the new bounds, and another note starts at
    // the top.
    QString text;
    qsizetype start = 0;
    QString id;
    if (m_model) {
        NotesPageModel::EditorBody source = m_model->editorBody();
        text = std::move(source.text);
        start = source.start;
        id = m_model->selectedID();
    }
    // An empty id never counts as the same note, so an editor without a note always starts afresh.
    const bool sameNote = !id.isEmpty() && id == m_noteID;
    // Compared before m_text and m_bodyStart are overwritten, while body() still gives the old
    // body.
    const bool sameBody = sameNote && QStringView(text).mid(start) == body();
    m_text = std::move(text);
    m_bodyStart = start;
    m_noteID = id;
    // Undo steps hold positions in the body, so they stay valid only while the body is unchanged.
    // When just the text in front of it changed, m_bodyStart moves and both the blocks and the
    // steps are kept.
    if (!sameBody) {
        m_blocks.rebuild(body());
        m_undo.clear();
        m_redo.clear();
        m_mergeOpen = false;
    }
    if (!sameNote) {
        m_cursor = m_anchor = 0;
        m_top = 0;
        m_topOffset = 0;
        m_goalX = -1;
        m_preedit.clear();
    } else {
        // The body may have become shorter, so the caret, the anchor and the top block are brought
        // back into range before anything is laid out.
        m_cursor = std::min(m_cursor, bodySize());
        m_anchor = std::min(m_anchor, bodySize());
        if (m_top >= m_blocks.count()) {
            m_top = m_blocks.count() - 1;
            m_topOffset = 0;
        }
    }
    forgetLayouts();
    clampScroll();
    emit textChanged();
    changedCursor();
    emit scrolled();
    update();
}

void NoteBodyEditor::adoptModelText()
{
    // m_editing is set while replace() is inside the model's editBody(). A change signal sent
    // during that call is passed over here, because replace() fetches the text itself afterwards.
    if (!m_model || m_editing)
        return;
    NotesPageModel::EditorBody source = m_model->editorBody();
    // A shared buffer means the text is the very one held already, which spares the comparison of
    // a long body. A change of the selected note is not handled here either.
    if (source.text.isSharedWith(m_text) || m_model->selectedID() != m_noteID)
        return;
    // The title changed: the note's new text is kept in place of the older one.
    if (QStringView(source.text).mid(source.start) == body()) {
        m_text = std::move(source.text);
        m_bodyStart = source.start;
    }
}

// MARK: editing

bool NoteBodyEditor::replace(qsizetype from, qsizetype to, const QString& text, EditKind kind, bool record)
{
    // Every edit of the body passes here. It returns false without a model, in a read-only editor
    // or when the model refuses, and true for a change that does nothing. `record` is false when
    // step() replays an edit, since step() moves that edit between the undo and redo lists itself.
    if (!m_model || m_readOnly)
        return false;
    // `to` is clamped against the clamped `from`, so a reversed range becomes an empty one at
    // `from`.
    from = std::clamp<qsizetype>(from, 0, bodySize());
    to = std::clamp<qsizetype>(to, from, bodySize());
    if (from == to && text.isEmpty())
        return true;
    Edit edit;
    // Gathered before the model is asked: afterwards the removed text and the old caret and anchor
    // can no longer be read.
    if (record)
        edit = {from, body().mid(from, to - from).toString(), text, m_cursor, m_anchor, kind};
    // A screen reader hears what went and what came.
    const QString removedForReader =
        QAccessible::isActive() ? (record ? edit.removed : body().mid(from, to - from).toString()) : QString();
    m_editing = true;
    const bool accepted = m_model->editBody(from, to - from, text);
    m_editing = false;
    if (!accepted)
        return false;   // the model took the editor back to the note as it is
    // m_text still holds the old text here, so this is the length to expect: 10 characters with 3
    // replaced by 5 give 12. Another length means the model kept something else than was sent, and
    // then shifting the later blocks by the difference would put them in the wrong places.
    const qsizetype expected = bodySize() - (to - from) + text.size();
    NotesPageModel::EditorBody source = m_model->editorBody();
    m_text = std::move(source.text);
    m_bodyStart = source.start;
    if (bodySize() == expected) {
        m_blocks.edited(body(), from, to - from, text.size());
    } else {
        // The store kept its text (the same once composed): the blocks are read again.
        m_blocks.rebuild(body());
    }
    // Cached layouts are keyed by block index, and an edit can change both the text and the index
    // of a block.
    forgetLayouts();
    if (record) {
        bool merged = false;
        // A step can only be continued while m_mergeOpen holds. Moving the caret, undo, redo and a
        // reload with another body close it, so typing in a new place is a step of its own.
        if (m_mergeOpen && !m_undo.isEmpty() && kind != EditKind::other) {
            Edit& last = m_undo.last();
            // Typing joins when it replaces nothing and begins where the last insertion ended: "a"
            // at 4 and then "b" at 5 become "ab" at 4. A typed line feed begins a new step, which
            // the letters after it can join.
            if (kind == EditKind::typing && last.kind == kind && edit.removed.isEmpty() &&
                last.at + last.inserted.size() == from && !text.contains(QLatin1Char('\n')) &&
                // a new word after a space is a new step
                !(last.inserted.endsWith(QLatin1Char(' ')) && !text.startsWith(QLatin1Char(' ')))) {
                last.inserted += text;
                merged = true;
            } else if (kind == EditKind::deleting && last.kind == kind && text.isEmpty() && last.inserted.isEmpty()) {
                // Backspace works towards the start, so the newly removed text goes in front. In
                // "abc", taking "c" at 2 and then "b" at 1 leaves one step that removed "bc" at 1.
                // The Delete key stays at one position, so there the text is added behind.
                if (to == last.at) {
                    last.removed.prepend(edit.removed);
                    last.at = from;
                    merged = true;
                } else if (from == last.at) {
                    last.removed += edit.removed;
                    merged = true;
                }
            }
        }
        if (!merged) {
            m_undo.push_back(std::move(edit));
            // The list has a bound; past it the oldest step is given up.
            if (m_undo.size() > undoLimit)
                m_undo.removeFirst();
        }
        // The steps to redo hold positions in a text that this new edit has replaced.
        m_redo.clear();
        // A paste, a cut or a removed selection stays a step of its own: nothing typed afterwards
        // is joined to it.
        m_mergeOpen = kind != EditKind::other;
    }
    // The caret goes behind the inserted text. The bound matters when the model kept a shorter
    // text than was sent. step() overrides this place after an undo.
    m_cursor = m_anchor = std::min(from + text.size(), bodySize());
    m_goalX = -1;
    clampScroll();
    emit textChanged();
    emit scrolled();   // the scroll bar's estimates changed with the text
    if (QAccessible::isActive()) {
        QAccessibleTextUpdateEvent event(this, int(from), removedForReader, text);
        QAccessible::updateAccessibility(&event);
    }
    changedCursor();
    ensureCursorVisible();
    update();
    return true;
}

void NoteBodyEditor::removeSelectionOr(qsizetype from, qsizetype to, EditKind kind)
{
    // A selection wins over the given range, so callers can pass the range for a bare caret
    // without checking. Its removal is of kind `other` and never joins a run of single deletions.
    if (m_cursor != m_anchor)
        replace(selectionStart(), selectionEnd(), QString(), EditKind::other);
    else if (from < to)
        replace(from, to, QString(), kind);
}

void NoteBodyEditor::insert(const QString& text)
{
    replace(selectionStart(), selectionEnd(), text, EditKind::typing);
}

void NoteBodyEditor::select(int start, int end)
{
    // The anchor is set first because moveCursor() keeps it. `start` may lie behind `end`, which
    // gives a selection with its caret at the front.
    m_anchor = std::clamp<qsizetype>(start, 0, bodySize());
    m_goalX = -1;
    moveCursor(std::clamp<qsizetype>(end, 0, bodySize()), true);
}

void NoteBodyEditor::selectAll()
{
    // The caret is set directly, not with moveCursor(), which would scroll the view to the end of
    // the body.
    m_anchor = 0;
    m_cursor = bodySize();
    m_mergeOpen = false;
    changedCursor();
    update();
}

void NoteBodyEditor::deselect()
{
    if (m_cursor == m_anchor)
        return;
    // The caret stays where it is; only the anchor comes to it.
    m_anchor = m_cursor;
    changedCursor();
    update();
}

void NoteBodyEditor::copy()
{
    if (m_cursor == m_anchor)
        return;
    auto* mime = new QMimeData;
    mime->setText(body().mid(selectionStart(), selectionEnd() - selectionStart()).toString());
    Pasteboard::shared().write(mime);
}

void NoteBodyEditor::cut()
{
    if (m_readOnly || m_cursor == m_anchor)
        return;
    // Copied first, since replace() removes the text and collapses the selection.
    copy();
    replace(selectionStart(), selectionEnd(), QString(), EditKind::other);
}

void NoteBodyEditor::paste()
{
    if (m_readOnly)
        return;
    const QString text = pasteboardText();
    if (!text.isEmpty())
        replace(selectionStart(), selectionEnd(), text, EditKind::other);
}

void NoteBodyEditor::undo()
{
    if (m_undo.isEmpty() || m_readOnly)
        return;
    // step() puts the caret back after replace() has already announced another place for it, so
    // the caret is announced and scrolled to once more below.
    step(m_undo, m_redo, true);
    m_mergeOpen = false;
    emit textChanged();
    changedCursor();
    ensureCursorVisible();
    update();
}

void NoteBodyEditor::redo()
{
    if (m_redo.isEmpty() || m_readOnly)
        return;
    // Unlike in undo(), the caret stays where replace() put it, announced it and scrolled to it:
    // behind the text that came back.
    step(m_redo, m_undo, false);
    m_mergeOpen = false;
    emit textChanged();
}

void NoteBodyEditor::step(QList<Edit>& from, QList<Edit>& to, bool undoing)
{
    // Edits joined to the one before them go back together (a moved text's removal and
    // insertion); undone last to first, redone first to last.
    while (!from.isEmpty()) {
        // The edit is taken off its list first and put back if the model refuses, so it can be
        // tried again later.
        Edit edit = from.takeLast();
        const bool applied = undoing
            ? replace(edit.at, edit.at + edit.inserted.size(), edit.removed, EditKind::other, false)
            : replace(edit.at, edit.at + edit.removed.size(), edit.inserted, EditKind::other, false);
        if (!applied) {
            from.push_back(std::move(edit));
            return;
        }
        if (undoing) {
            // replace() left the caret behind the restored text; the caret and anchor from before
            // the edit bring back the selection that was replaced.
            m_cursor = std::min(edit.cursorBefore, bodySize());
            m_anchor = std::min(edit.anchorBefore, bodySize());
        }
        // The joining mark sits on the later edit. For a moved text the undo list ends in removal,
        // insertion, with the mark on the insertion: undo takes the insertion, sees its mark and
        // goes on to the removal. Redo takes the removal first, so it has to look at the mark of
        // the edit that comes next.
        const bool more = undoing ? edit.withPrevious : (!from.isEmpty() && from.last().withPrevious);
        to.push_back(std::move(edit));
        if (!more)
            return;
    }
}

// MARK: caret

void NoteBodyEditor::changedCursor()
{
    // Starting the blink anew shows the caret at once, so it does not vanish while it is being
    // moved.
    restartBlink();
    // Input methods serve the focused item, so the new caret data is sent only with the focus.
    if (hasActiveFocus())
        updateInputMethod(Qt::ImCursorRectangle | Qt::ImCursorPosition | Qt::ImSurroundingText | Qt::ImAnchorPosition);
    if (QAccessible::isActive()) {
        if (m_cursor != m_anchor) {
            QAccessibleTextSelectionEvent selection(this, selectionStart(), selectionEnd());
            selection.setCursorPosition(cursorPosition());
            QAccessible::updateAccessibility(&selection);
        } else {
            QAccessibleTextCursorEvent caret(this, cursorPosition());
            QAccessible::updateAccessibility(&caret);
        }
    }
    emit cursorChanged();
}

void NoteBodyEditor::moveCursor(qsizetype position, bool keepAnchor)
{
    // The common path for caret moves. It leaves m_goalX alone, because a run of vertical moves
    // needs it; callers that move in another way set it to -1 first.
    m_cursor = std::clamp<qsizetype>(position, 0, bodySize());
    if (!keepAnchor)
        m_anchor = m_cursor;
    // A moved caret ends the running undo step, even when it moves back to the same place.
    m_mergeOpen = false;
    changedCursor();
    ensureCursorVisible();
    update();
}

void NoteBodyEditor::restartBlink()
{
    m_blinkOn = true;
    m_blink.cancel();
    if (!hasActiveFocus())
        return;
    // The flash time is a whole cycle in milliseconds, shown and hidden, and each call turns the
    // caret over once, so the interval is half of it: 1000 gives 0.5. Zero or less means no
    // blinking, and the caret then stays shown.
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    if (flash <= 0)
        return;
    m_blink = Scheduler::shared().every(flash / 2000.0, 0.05, this, [this] {
        m_blinkOn = !m_blinkOn;
        update();
    });
}

QTextLine NoteBodyEditor::lineOf(qsizetype position, qsizetype* block)
{
    const qsizetype b = m_blocks.blockAt(position);
    if (block)
        *block = b;
    // The returned line refers into the cached layout, so it must not be used after
    // forgetLayouts().
    QTextLayout& layout = *laid(b).layout;
    return layout.lineForTextPosition(int(position - m_blocks.start(b)));
}

qsizetype NoteBodyEditor::moved(Move move, qsizetype from)
{
    // Works out where a move from `from` leads without moving the caret; the one state it changes
    // is m_goalX. Steps inside a block are left to QTextLayout, which does not stop within a
    // combined character, and only the passage between blocks is handled here.
    const qsizetype b = m_blocks.blockAt(from);
    const qsizetype start = m_blocks.start(b);
    const qsizetype local = from - start;
    const qsizetype length = m_blocks.end(b) - start;
    const auto mode = (move == Move::previousWord || move == Move::nextWord) ? QTextLayout::SkipWords
                                                                               : QTextLayout::SkipCharacters;
    switch (move) {
    case Move::previousChar:
    case Move::previousWord:
        if (local > 0)
            return start + laid(b).layout->previousCursorPosition(int(local), mode);
        if (b == 0)
            return 0;
        // Going back over a line feed is one step: in "ab\ncd" position 3 leads to 2.
        if (m_blocks.endsLine(b - 1))
            return m_blocks.end(b - 1);
        // At a cut no character lies between the blocks: the end of the earlier one is this same
        // position. The step is therefore taken inside the earlier block, from its end.
        return m_blocks.start(b - 1) +
               laid(b - 1).layout->previousCursorPosition(int(m_blocks.end(b - 1) - m_blocks.start(b - 1)), mode);
    case Move::nextChar:
    case Move::nextWord:
        if (local < length)
            return start + laid(b).layout->nextCursorPosition(int(local), mode);
        // A position at a cut belongs to the later block, so this is reached before a line feed or
        // at the end of the text. In "ab\ncd" position 2 leads to 3, and at the end of the text
        // the position stays.
        return b + 1 < m_blocks.count() ? m_blocks.start(b + 1) : from;
    case Move::previousLine:
    case Move::nextLine: {
        QTextLayout& layout = *laid(b).layout;
        const QTextLine line = layout.lineForTextPosition(int(local));
        if (!line.isValid())
            return from;
        // The first vertical move notes the caret's x and the following ones aim for it, so the
        // caret returns to its column after passing a short line.
        if (m_goalX < 0)
            m_goalX = line.cursorToX(int(local));
        const int n = line.lineNumber();
        if (move == Move::previousLine) {
            if (n > 0)
                return start + layout.lineAt(n - 1).xToCursor(m_goalX);
            if (b == 0)
                return 0;
            QTextLayout& above = *laid(b - 1).layout;
            // Without inBlock() a far right column could give the end of a cut block. That is the
            // start of the block below, so the caret would stay on the row it came from.
            return inBlock(b - 1, m_blocks.start(b - 1) + above.lineAt(above.lineCount() - 1).xToCursor(m_goalX));
        }
        if (n + 1 < layout.lineCount())
            return start + layout.lineAt(n + 1).xToCursor(m_goalX);
        if (b + 1 >= m_blocks.count())
            return bodySize();
        // The block below is entered at its first row, however many rows it wraps to.
        QTextLayout& below = *laid(b + 1).layout;
        return std::min(m_blocks.start(b + 1) + below.lineAt(0).xToCursor(m_goalX), m_blocks.end(b + 1));
    }
    case Move::lineStart:
    case Move::lineEnd: {
        // Start and end mean the row as wrapped on screen, not the whole line up to its line feed.
        const QTextLine line = laid(b).layout->lineForTextPosition(int(local));
        if (!line.isValid())
            return from;
        if (move == Move::lineStart)
            return start + line.textStart();
        // For a wrapped row "hello " at 0–6 with more text behind it, the end becomes 5, since
        // position 6 would show at the start of the next row.
        qsizetype end = line.textStart() + line.textLength();
        // A wrapped line ends before the space it wrapped at.
        if (end < length && end > line.textStart() && body().at(start + end - 1).isSpace())
            --end;
        return inBlock(b, start + end);
    }
    case Move::previousPage:
    case Move::nextPage: {
        // One row less than fits, so a row of the old view stays in sight: 400 high with rows of
        // 20 gives 19. A page is made of single row moves, which share m_goalX and follow the real
        // wrapping.
        const int lines = std::max(1, int(viewHeight() / lineHeight()) - 1);
        qsizetype at = from;
        for (int i = 0; i < lines; ++i)
            at = moved(move == Move::previousPage ? Move::previousLine : Move::nextLine, at);
        return at;
    }
    case Move::start:
        return 0;
    case Move::end:
        return bodySize();
    }
    return from;
}

qsizetype NoteBodyEditor::inBlock(qsizetype block, qsizetype position) const
{
    // The end of a cut block is the next block's start: the caret stays on this one's line.
    if (!m_blocks.endsLine(block) && block + 1 < m_blocks.count() && position >= m_blocks.end(block) &&
        m_blocks.end(block) > m_blocks.start(block)) {
        // One character back is the last position that still shows on this block: for a block
        // 0–2048, position 2048 becomes 2047, or 2046 where 2047 is the second half of a surrogate
        // pair.
        position = m_blocks.end(block) - 1;
        if (position > m_blocks.start(block) && body().at(position).isLowSurrogate())
            --position;
    }
    return position;
}

qsizetype NoteBodyEditor::wordStart(qsizetype position)
{
    // The search stays within one block, so even a line of megabytes without a space costs at most
    // maxBlock steps.
    const qsizetype start = m_blocks.start(m_blocks.blockAt(position));
    while (position > start && isWordChar(body().at(position - 1)))
        --position;
    return position;
}

qsizetype NoteBodyEditor::wordEnd(qsizetype position)
{
    const qsizetype end = m_blocks.end(m_blocks.blockAt(position));
    while (position < end && isWordChar(body().at(position)))
        ++position;
    return position;
}

std::pair<qsizetype, qsizetype> NoteBodyEditor::lineRange(qsizetype position) const
{
    // A line is its blocks from one line feed to the next (a long line has many).
    qsizetype first = m_blocks.blockAt(position);
    while (first > 0 && !m_blocks.endsLine(first - 1))
        --first;
    qsizetype last = m_blocks.blockAt(position);
    while (last + 1 < m_blocks.count() && !m_blocks.endsLine(last))
        ++last;
    // The line feed belongs to the range where there is one: in "ab\ncd" position 1 gives 0–3 and
    // position 4 gives 3–5.
    return {m_blocks.start(first), m_blocks.end(last) + (m_blocks.endsLine(last) ? 1 : 0)};
}

std::pair<qsizetype, qsizetype> NoteBodyEditor::unitRange(Unit unit, qsizetype position)
{
    switch (unit) {
    case Unit::character:
        break;
    case Unit::word: {
        // In "ab, cd" position 2 gives 0–2, because the letter before it counts, while position 3,
        // the space, gives 3–4.
        const qsizetype from = wordStart(position);
        qsizetype to = wordEnd(position);
        // Between words: the character there (a space, a mark) is the unit.
        if (from == to && to < m_blocks.end(m_blocks.blockAt(position)))
            ++to;
        return {from, to};
    }
    case Unit::line:
        return lineRange(position);
    }
    return {position, position};
}

void NoteBodyEditor::extendSelection(qsizetype position)
{
    m_goalX = -1;
    if (m_unit == Unit::character) {
        moveCursor(position, true);
        return;
    }
    // By whole units: the first unit stays selected, the caret at the far side of the unit
    // the pointer is over.
    const auto [from, to] = unitRange(m_unit, position);
    // With the word at 6–11 taken first, a pointer over 0–5 sets the anchor to 11 and the caret to
    // 0, and a pointer over 12–15 sets the anchor to 6 and the caret to 15. The anchor changes
    // sides so that the first word is selected both ways.
    if (from < m_unitStart) {
        m_anchor = m_unitEnd;
        moveCursor(from, true);
    } else {
        m_anchor = m_unitStart;
        // The larger end is used so that the selection does not shrink below the first unit while
        // the pointer is still over it.
        moveCursor(std::max(to, m_unitEnd), true);
    }
}

void NoteBodyEditor::moveText(qsizetype from, qsizetype to, qsizetype at)
{
    // Dropped on itself or at its own edges, the text would end up where it was, so no undo step
    // is made.
    if (at >= from && at <= to)
        return;
    const QString text = body().mid(from, to - from).toString();
    // Taken out first: the note is never longer than it was.
    if (!replace(from, to, QString(), EditKind::other))
        return;
    // The removal shifts what lies behind it: text from 2–5 dropped at 10 goes in at 7.
    const qsizetype into = at > to ? at - (to - from) : at;
    if (!replace(into, into, text, EditKind::other)) {
        // The removal is the newest step at this point, so undoing it puts the text back where it
        // was.
        undo();
        return;
    }
    // Joins the insertion to the removal before it, so one undo takes back the whole move. Both
    // are of kind `other`, which never merges, so the last step is this insertion.
    m_undo.last().withPrevious = true;
    // replace() collapsed the selection; the moved text is selected again in its new place.
    m_anchor = into;
    moveCursor(into + text.size(), true);
}

void NoteBodyEditor::setDropPosition(qsizetype position)
{
    // -1 stands for no drop under way, and paint() then draws no drop caret.
    if (m_dropAt == position)
        return;
    m_dropAt = position;
    update();
    emit dropPositionChanged();
}

void NoteBodyEditor::offerPrimarySelection()
{
    QClipboard* selection = primarySelection();
    // An empty selection leaves the earlier primary selection as it is, so a plain click does not
    // wipe it.
    if (!selection || m_cursor == m_anchor)
        return;
    selection->setText(body().mid(selectionStart(), selectionEnd() - selectionStart()).toString(), QClipboard::Selection);
}

// MARK: layout and scrolling

void NoteBodyEditor::forgetLayouts()
{
    // References returned by laid() end here. The estimates go too, since they depend on the same
    // text and font; ensureEstimates() notices the empty list and fills it again.
    m_layouts.clear();
    m_estimatedTops.clear();
}

qsizetype NoteBodyEditor::charactersPerLine() const
{
    // The lower bounds of 1 guard the division for a font without a usable average width and give
    // an item without width one character per row.
    const qreal average = std::max<qreal>(1, QFontMetricsF(m_font).averageCharWidth());
    return std::max<qsizetype>(1, qsizetype(std::max<qreal>(1, width()) / average));
}

qsizetype NoteBodyEditor::estimatedLines(qsizetype block, qsizetype perLine) const
{
    // As many lines as the block's characters fill at the font's average width.
    const qsizetype chars = m_blocks.end(block) - m_blocks.start(block);
    // Rounded up, and an empty block still takes a row: at 40 per row, 81 characters give 3 and
    // none give 1.
    return std::max<qsizetype>(1, (chars + perLine - 1) / perLine);
}

void NoteBodyEditor::ensureEstimates()
{
    // The block count and the width are compared here; a change of font or text is seen because
    // forgetLayouts() empties the list.
    if (m_estimatedTops.size() == m_blocks.count() + 1 && m_estimatedWidth == width())
        return;
    m_estimatedWidth = width();
    // Each entry is the number of rows above its block, and one extra entry holds the total:
    // blocks of 1, 3 and 2 rows give 0, 1, 4, 6.
    m_estimatedTops.resize(m_blocks.count() + 1);
    const qsizetype perLine = charactersPerLine();
    // Summed in 64 bits and capped when stored, so an enormous text flattens at the largest 32-bit
    // value instead of wrapping to a negative one.
    qint64 top = 0;
    for (qsizetype b = 0; b < m_blocks.count(); ++b) {
        m_estimatedTops[b] = qint32(std::min<qint64>(top, std::numeric_limits<qint32>::max()));
        top += estimatedLines(b, perLine);
    }
    m_estimatedTops[m_blocks.count()] = qint32(std::min<qint64>(top, std::numeric_limits<qint32>::max()));
}

qreal NoteBodyEditor::visibleFraction()
{
    if (width() <= 0 || height() <= 0)
        return 1;
    ensureEstimates();
    // The total comes from estimates, so it can differ from the true height; 1 means that there is
    // nothing to scroll.
    const qreal total = lineHeight() * m_estimatedTops.last();
    return total <= viewHeight() ? 1 : viewHeight() / total;
}

qreal NoteBodyEditor::scrollPosition()
{
    const qreal size = visibleFraction();
    if (size >= 1)
        return 0;
    // At the end (the last block's bottom in view) the bar is at its end, whatever the
    // estimates say; only the blocks in view are measured to know it.
    qreal y = -m_topOffset;
    qsizetype b = m_top;
    for (; b < m_blocks.count() && y <= viewHeight() + 0.5; ++b)
        y += blockHeight(b);
    if (b == m_blocks.count() && y <= viewHeight() + 0.5)
        return 1 - size;
    // The pixels scrolled into the top block are turned into estimated rows, the unit of
    // m_estimatedTops: 30 of 60 pixels in a block estimated at 4 rows count as 2.
    const qreal into = m_topOffset / std::max<qreal>(1, blockHeight(m_top)) * estimatedLines(m_top, charactersPerLine());
    return std::clamp<qreal>((m_estimatedTops.at(m_top) + into) / m_estimatedTops.last(), 0, 1 - size);
}

void NoteBodyEditor::scrollToPosition(qreal position)
{
    if (width() <= 0 || height() <= 0 || m_blocks.count() == 0)
        return;
    const qreal size = visibleFraction();
    if (size >= 1)
        return;
    if (position >= 1 - size) {
        // The end: the last lines fill the view.
        m_top = m_blocks.count() - 1;
        // Put past the end on purpose: clampScroll() below takes it back by as much as the view
        // lacks, which leaves the last rows filling the view.
        m_topOffset = blockHeight(m_top);
    } else {
        const qreal target = std::max<qreal>(0, position) * m_estimatedTops.last();
        // The total at the end of the list is left out of the search, so the result is always a
        // block. With 0, 1, 4, 6 and a target of 4.5 it is block 2, and a quarter of its estimated
        // 2 rows becomes a quarter of its measured height.
        const auto it = std::upper_bound(m_estimatedTops.begin(), m_estimatedTops.end() - 1, target);
        m_top = std::max<qsizetype>(0, (it - m_estimatedTops.begin()) - 1);
        const qreal fraction = (target - m_estimatedTops.at(m_top)) / estimatedLines(m_top, charactersPerLine());
        m_topOffset = std::clamp<qreal>(fraction, 0, 1) * blockHeight(m_top);
    }
    clampScroll();
    emit scrolled();
    update();
}

NoteBodyEditor::Laid& NoteBodyEditor::laid(qsizetype block)
{
    // Returns the block's layout from the cache, or makes it. A cached one is used without asking
    // whether text, font, width or composed text have changed, so whoever changes one of these
    // must drop it first.
    auto found = m_layouts.find(block);
    if (found != m_layouts.end())
        return found->second;
    Laid laid;
    const qsizetype start = m_blocks.start(block);
    // The layout is held by pointer, so it keeps its address while layouts of other blocks are
    // added; moved() relies on this when it uses two at once.
    laid.layout = std::make_unique<QTextLayout>(body().mid(start, m_blocks.end(block) - start).toString(), m_font);
    QTextOption option(Qt::AlignLeft);
    // A word longer than the row is broken within it, so text does not run out of the item
    // sideways.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    laid.layout->setTextOption(option);
    laid.layout->setCacheEnabled(true);
    // Text still being composed is not in the body. It is laid in at the caret, in the caret's
    // block alone, and has to be set before the lines are made.
    if (!m_preedit.isEmpty() && m_blocks.blockAt(m_cursor) == block)
        laid.layout->setPreeditArea(int(m_cursor - start), m_preedit);
    const qreal width = std::max<qreal>(1, this->width());
    qreal y = 0;
    laid.layout->beginLayout();
    for (;;) {
        QTextLine line = laid.layout->createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // QTextLayout does not stack its lines itself. Their positions count from the block's top,
        // and the drawing and hit testing code add the block's own y.
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    laid.layout->endLayout();
    // A block is at least one font line high, so walks over blocks always move on.
    laid.height = std::max(y, lineHeight());
    return m_layouts.emplace(block, std::move(laid)).first->second;
}

qreal NoteBodyEditor::lineHeight() const
{
    return QFontMetricsF(m_font).height();
}

qreal NoteBodyEditor::viewHeight() const
{
    // At least one row, even when the padding takes up the whole height.
    return std::max(lineHeight(), height() - m_topPadding - m_bottomPadding);
}

void NoteBodyEditor::scrollBy(qreal dy)
{
    // A positive `dy` goes towards the end of the body. The offset is first changed freely and
    // then brought back into a block by the two loops.
    m_topOffset += dy;
    // Going up borrows the height of the blocks above: offset 10 less 30 is -20, and with a block
    // of 50 above it becomes 30 in that block.
    while (m_topOffset < 0 && m_top > 0) {
        --m_top;
        m_topOffset += blockHeight(m_top);
    }
    m_topOffset = std::max<qreal>(0, m_topOffset);
    // Going down, each block that has been passed gives up its height; the last block is never
    // passed.
    while (m_top + 1 < m_blocks.count() && m_topOffset >= blockHeight(m_top)) {
        m_topOffset -= blockHeight(m_top);
        ++m_top;
    }
    clampScroll();
    emit scrolled();
    update();
}

void NoteBodyEditor::clampScroll()
{
    // scan() makes a block even from an empty text, so count() - 1 is not negative.
    m_top = std::clamp<qsizetype>(m_top, 0, m_blocks.count() - 1);
    // Without a size, nothing is laid out; geometryChange() calls this again when the item gets
    // one.
    if (width() <= 0 || height() <= 0)
        return;
    m_topOffset = std::clamp<qreal>(m_topOffset, 0, blockHeight(m_top));
    // The view is never scrolled past the body's end, as far as it is long enough.
    const qreal need = viewHeight();
    // Adds up the text from the view's top downwards and stops as soon as the view is filled, so
    // far from the end only the blocks in view are measured.
    qreal have = -m_topOffset;
    for (qsizetype b = m_top; b < m_blocks.count() && have < need; ++b)
        have += blockHeight(b);
    if (have >= need)
        return;
    // With 400 needed and 300 there, the view goes back by 100, through the blocks above if need
    // be. A body shorter than the view ends at block 0 with offset 0.
    m_topOffset -= need - have;
    while (m_topOffset < 0 && m_top > 0) {
        --m_top;
        m_topOffset += blockHeight(m_top);
    }
    m_topOffset = std::max<qreal>(0, m_topOffset);
}

void NoteBodyEditor::ensureCursorVisible()
{
    ensureVisible(m_cursor);
}

void NoteBodyEditor::scrollToRange(qsizetype start, qsizetype end)
{
    start = std::clamp<qsizetype>(start, 0, bodySize());
    end = std::clamp<qsizetype>(end, start, bodySize());
    // The end is brought in first and the start last, so when the range is taller than the view
    // its start is what stays visible. `end` lies behind the last character, hence end - 1.
    if (end > start)
        ensureVisible(end - 1);
    ensureVisible(start);
}

void NoteBodyEditor::ensureVisible(qsizetype position)
{
    if (width() <= 0 || height() <= 0)
        return;
    qsizetype b = 0;
    const QTextLine line = lineOf(position, &b);
    if (!line.isValid())
        return;
    const qreal ly = line.y();
    const qreal lh = line.height();
    const qreal bottom = height() - m_bottomPadding;
    // Above the view: the row goes to the view's top. Blocks in between are not measured.
    if (b < m_top || (b == m_top && ly < m_topOffset)) {
        m_top = b;
        m_topOffset = ly;
        clampScroll();
        emit scrolled();
        update();
        return;
    }
    qreal y = m_topPadding - m_topOffset;
    qsizetype k = m_top;
    // Stops at the view's bottom, so a jump far down does not lay out all the blocks on the way.
    while (k < b && y <= bottom) {
        y += blockHeight(k);
        ++k;
    }
    if (k == b) {
        const qreal lineBottom = y + ly + lh;
        // The view moves just as far as the row sticks out below, and not at all when the row is
        // already visible.
        if (lineBottom > bottom)
            scrollBy(lineBottom - bottom);
        return;
    }
    // Far below the view: the caret's line goes to the view's bottom.
    m_top = b;
    // The row is first put at the view's top, and then the view goes back by its height less that
    // row, which measures only the blocks that will be seen.
    m_topOffset = ly;
    scrollBy(-(viewHeight() - lh));
}

int NoteBodyEditor::positionAt(qreal x, qreal y)
{
    // Gives the gap nearest to the point, as a caret needs it; characterAt() gives the character
    // under the point instead.
    return pointed(x, y, QTextLine::CursorBetweenCharacters);
}

int NoteBodyEditor::characterAt(qreal x, qreal y)
{
    return pointed(x, y, QTextLine::CursorOnCharacter);
}

int NoteBodyEditor::pointed(qreal x, qreal y, QTextLine::CursorPosition mode)
{
    qreal top = m_topPadding - m_topOffset;
    qsizetype b = m_top;
    // A point above the view's first block is looked for in the blocks above it, each measured on
    // the way.
    while (b > 0 && y < top) {
        --b;
        top -= blockHeight(b);
    }
    for (; b < m_blocks.count(); ++b) {
        Laid& l = laid(b);
        // Below the text the last block takes the point, and within it the last row does, so a
        // click in the empty space there still finds a position.
        if (y < top + l.height || b + 1 == m_blocks.count()) {
            const QTextLayout& layout = *l.layout;
            for (int n = 0; n < layout.lineCount(); ++n) {
                const QTextLine line = layout.lineAt(n);
                if (y < top + line.y() + line.height() || n + 1 == layout.lineCount()) {
                    const qsizetype local = line.xToCursor(x, mode);
                    // Composed text makes the layout longer than the block, so the result is held
                    // to the block's end. inBlock() then keeps the end of a cut block on the row
                    // that was pointed at.
                    return int(inBlock(b, std::min(m_blocks.start(b) + local, m_blocks.end(b))));
                }
            }
        }
        top += l.height;
    }
    return int(bodySize());
}

QRectF NoteBodyEditor::characterRectangle(qsizetype position)
{
    if (width() <= 0 || height() <= 0 || position < 0 || position > bodySize())
        return {};
    const qsizetype b = m_blocks.blockAt(position);
    // Outside the view the answer is an empty rectangle; nothing is scrolled to find the
    // character.
    if (b < m_top)
        return {};
    // Only the blocks from the view's top to the character's are measured: they are in view.
    qreal y = m_topPadding - m_topOffset;
    for (qsizetype k = m_top; k < b; ++k) {
        y += blockHeight(k);
        if (y >= height())
            return {};
    }
    const QTextLayout& layout = *laid(b).layout;
    const int local = int(position - m_blocks.start(b));
    const QTextLine line = layout.lineForTextPosition(local);
    if (!line.isValid() || y + line.y() >= height() || y + line.y() + line.height() <= 0)
        return {};
    const qreal x = line.cursorToX(local);
    // The width reaches to the next caret position, so a letter with its marks is one rectangle. A
    // next position on another row cannot be used, as its x has nothing to do with this one.
    const int next = layout.nextCursorPosition(local);
    qreal right = x;
    if (next > local && next <= line.textStart() + line.textLength())
        right = line.cursorToX(next);
    if (right <= x)   // the line feed, or a cut: a space's width
        right = x + QFontMetricsF(m_font).horizontalAdvance(QLatin1Char(' '));
    return QRectF(std::min(x, right), y + line.y(), std::abs(right - x), line.height());
}

QRectF NoteBodyEditor::cursorRectangle()
{
    qsizetype b = 0;
    const QTextLine line = lineOf(m_cursor, &b);
    // An empty rectangle stands for a caret in a block above the view or beyond its lower edge.
    if (!line.isValid() || b < m_top)
        return {};
    qreal y = m_topPadding - m_topOffset;
    for (qsizetype k = m_top; k < b; ++k) {
        y += blockHeight(k);
        if (y > height())
            return {};
    }
    const qreal x = line.cursorToX(int(m_cursor - m_blocks.start(b)));
    return QRectF(x, y + line.y(), 1, line.height());
}

void NoteBodyEditor::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    // Wrapping depends on the width alone, so a change of height keeps the layouts. They go before
    // clampScroll(), which would otherwise measure rows of the old width.
    if (newGeometry.width() != oldGeometry.width())
        forgetLayouts();
    if (newGeometry.size() != oldGeometry.size()) {
        clampScroll();
        update();
    }
}

// MARK: drawing

void NoteBodyEditor::paint(QPainter* painter)
{
    // Scrolling adds layouts without dropping old ones, so the cache is emptied here when it has
    // grown large. This comes before the loop, which holds references into it; the blocks in view
    // are laid out again at once.
    if (m_layouts.size() > 600)
        forgetLayouts();
    painter->setPen(m_color);
    const qsizetype selStart = selectionStart();
    const qsizetype selEnd = selectionEnd();
    const qsizetype cursorBlock = m_blocks.blockAt(m_cursor);
    const qsizetype dropBlock = m_dropAt >= 0 ? m_blocks.blockAt(m_dropAt) : -1;
    const bool caret = hasActiveFocus() && m_blinkOn && !m_readOnly;
    const qreal sliver = QFontMetricsF(m_font).horizontalAdvance(QLatin1Char(' '));
    qreal y = m_topPadding - m_topOffset;
    for (qsizetype b = m_top; b < m_blocks.count() && y < height(); ++b) {
        Laid& l = laid(b);
        const qsizetype start = m_blocks.start(b);
        const qsizetype end = m_blocks.end(b);
        QList<QTextLayout::FormatRange> selections;
        if (selStart < selEnd && selStart <= end && selEnd > start) {
            // The selection is cut to the block and counted from its start. In "ab\n\ncd" with 0–4
            // selected, the empty middle line has no range of its own, but the strip for its line
            // feed still shows that it is selected.
            const qsizetype from = std::max(selStart, start);
            const qsizetype to = std::min(selEnd, end);
            if (to > from) {
                QTextLayout::FormatRange range;
                range.start = int(from - start);
                range.length = int(to - from);
                range.format.setBackground(m_selectionColor);
                selections.push_back(range);
            }
            // The line feed is in the selection: a space's width of it after the line.
            if (selEnd > end && m_blocks.endsLine(b)) {
                const QTextLine last = l.layout->lineAt(l.layout->lineCount() - 1);
                painter->fillRect(QRectF(last.naturalTextWidth(), y + last.y(), sliver, last.height()), m_selectionColor);
            }
        }
        // Drawn after the strip and before the carets, so the carets lie on top of the text and
        // its selection.
        l.layout->draw(painter, QPointF(0, y), selections);
        // Composed text sits in the layout at the caret but not in the body, so the caret is moved
        // on by its own place within that text.
        if (caret && b == cursorBlock)
            l.layout->drawCursor(painter, QPointF(0, y), int(m_cursor - start) + (m_preedit.isEmpty() ? 0 : m_preeditCursor), 1);
        // Where dragged text would go.
        if (b == dropBlock)
            l.layout->drawCursor(painter, QPointF(0, y), int(m_dropAt - start), 2);
        y += l.height;
    }
}

// MARK: input

void NoteBodyEditor::keyPressEvent(QKeyEvent* event)
{
    struct Motion {
        QKeySequence::StandardKey key;
        Move move;
        bool select;
    };
    static const Motion motions[] = {
        {QKeySequence::MoveToNextChar, Move::nextChar, false},
        {QKeySequence::MoveToPreviousChar, Move::previousChar, false},
        {QKeySequence::MoveToNextWord, Move::nextWord, false},
        {QKeySequence::MoveToPreviousWord, Move::previousWord, false},
        {QKeySequence::MoveToNextLine, Move::nextLine, false},
        {QKeySequence::MoveToPreviousLine, Move::previousLine, false},
        {QKeySequence::MoveToStartOfLine, Move::lineStart, false},
        {QKeySequence::MoveToEndOfLine, Move::lineEnd, false},
        {QKeySequence::MoveToNextPage, Move::nextPage, false},
        {QKeySequence::MoveToPreviousPage, Move::previousPage, false},
        {QKeySequence::MoveToStartOfDocument, Move::start, false},
        {QKeySequence::MoveToEndOfDocument, Move::end, false},
        {QKeySequence::SelectNextChar, Move::nextChar, true},
        {QKeySequence::SelectPreviousChar, Move::previousChar, true},
        {QKeySequence::SelectNextWord, Move::nextWord, true},
        {QKeySequence::SelectPreviousWord, Move::previousWord, true},
        {QKeySequence::SelectNextLine, Move::nextLine, true},
        {QKeySequence::SelectPreviousLine, Move::previousLine, true},
        {QKeySequence::SelectStartOfLine, Move::lineStart, true},
        {QKeySequence::SelectEndOfLine, Move::lineEnd, true},
        {QKeySequence::SelectNextPage, Move::nextPage, true},
        {QKeySequence::SelectPreviousPage, Move::previousPage, true},
        {QKeySequence::SelectStartOfDocument, Move::start, true},
        {QKeySequence::SelectEndOfDocument, Move::end, true},
    };
    // The first entry that matches decides. Motions are looked up before the read-only test below,
    // so a read-only text can still be walked through and selected.
    for (const Motion& m : motions) {
        if (!event->matches(m.key))
            continue;
        // Only vertical moves keep the column they aim for; other motions forget it before moved()
        // runs.
        const bool vertical = m.move == Move::previousLine || m.move == Move::nextLine ||
                              m.move == Move::previousPage || m.move == Move::nextPage;
        if (!vertical)
            m_goalX = -1;
        qsizetype target = 0;
        // With 3–8 selected, a step back leads to 3 and a step forward to 8, whichever end the
        // caret is at.
        if (!m.select && m_cursor != m_anchor && (m.move == Move::previousChar || m.move == Move::nextChar))
            target = m.move == Move::previousChar ? selectionStart() : selectionEnd();   // the selection collapses
        else
            target = moved(m.move, m_cursor);
        moveCursor(target, m.select);
        if (m.select)
            offerPrimarySelection();
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        offerPrimarySelection();
    } else if (event->matches(QKeySequence::Copy)) {
        copy();
    } else if (event->matches(QKeySequence::Cut)) {
        cut();
    } else if (event->matches(QKeySequence::Paste)) {
        paste();
    } else if (event->matches(QKeySequence::Undo)) {
        undo();
    } else if (event->matches(QKeySequence::Redo) ||
               (event->key() == Qt::Key_Z && event->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier))) {
        redo();   // Ctrl+Shift+Z under every key scheme
    } else if (m_readOnly) {
        // Selecting all and copying come before this test, while cut(), paste(), undo() and redo()
        // check for read-only themselves. What remains would edit the text, so the key is left to
        // others.
        event->ignore();
        return;
    } else if (event->matches(QKeySequence::DeleteStartOfWord)) {
        // Of kind `other`, so each removed word is an undo step of its own, while single deletions
        // join into one.
        removeSelectionOr(moved(Move::previousWord, m_cursor), m_cursor, EditKind::other);
    } else if (event->matches(QKeySequence::DeleteEndOfWord)) {
        removeSelectionOr(m_cursor, moved(Move::nextWord, m_cursor), EditKind::other);
    } else if (event->key() == Qt::Key_Backspace && !(event->modifiers() & Qt::ControlModifier)) {
        // One code point back: a mark typed last goes, its letter stays.
        qsizetype from = m_cursor - 1;
        // A surrogate pair goes as a whole; removing just its second half would leave a broken
        // character in the note.
        if (from > 0 && body().at(from).isLowSurrogate() && body().at(from - 1).isHighSurrogate())
            --from;
        // At the start of the body `from` is -1 and becomes 0, an empty range that removes nothing
        // unless there is a selection.
        removeSelectionOr(std::max<qsizetype>(0, from), m_cursor, EditKind::deleting);
    } else if (event->matches(QKeySequence::Delete)) {
        // Unlike Backspace, this takes a letter together with its marks, as moved() does not stop
        // between them. At the end of a line it takes the line feed, which joins the next line to
        // this one.
        removeSelectionOr(m_cursor, moved(Move::nextChar, m_cursor), EditKind::deleting);
    } else if (event->matches(QKeySequence::InsertParagraphSeparator) || event->matches(QKeySequence::InsertLineSeparator)) {
        replace(selectionStart(), selectionEnd(), QStringLiteral("\n"), EditKind::typing);
    } else {
        const QString text = event->text();
        // Ctrl together with Alt is how AltGr arrives on some keyboards, and it types characters,
        // so only Ctrl without Alt counts as a command.
        const bool command = (event->modifiers() & Qt::ControlModifier) && !(event->modifiers() & Qt::AltModifier);
        if (text.isEmpty() || command || !(text.at(0).isPrint() || text.at(0) == QLatin1Char('\t'))) {
            event->ignore();
            return;
        }
        insert(text);
    }
    event->accept();
}

void NoteBodyEditor::inputMethodEvent(QInputMethodEvent* event)
{
    if (m_readOnly) {
        event->ignore();
        return;
    }
    const QString commit = event->commitString();
    // Committed text is put in first and the new composed text is set afterwards, because one
    // event can carry both.
    if (!commit.isEmpty() || event->replacementLength() > 0) {
        qsizetype from = selectionStart();
        qsizetype to = selectionEnd();
        if (event->replacementLength() > 0 || event->replacementStart() != 0) {
            // The replaced range is counted from the caret: with the caret at 10, start -3 and
            // length 3 give 7–10. It then takes the place of the selection.
            from = std::clamp<qsizetype>(m_cursor + event->replacementStart(), 0, bodySize());
            to = std::clamp<qsizetype>(from + event->replacementLength(), from, bodySize());
        }
        // Cleared before replace(), which lays out blocks to show the caret and would otherwise
        // draw the old composed text beside its committed form.
        m_preedit.clear();
        replace(from, to, commit, EditKind::typing);
    }
    m_preedit = event->preeditString();
    // The caret stands behind the composed text unless the input method names another place.
    m_preeditCursor = int(m_preedit.size());
    for (const QInputMethodEvent::Attribute& a : event->attributes()) {
        if (a.type == QInputMethodEvent::Cursor)
            m_preeditCursor = std::clamp(a.start, 0, int(m_preedit.size()));
    }
    // The composed text is part of this block's layout alone, so the other layouts can stay.
    m_layouts.erase(m_blocks.blockAt(m_cursor));
    update();
    event->accept();
}

QVariant NoteBodyEditor::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // Asking for the caret's rectangle may have to lay out blocks, which changes the cache but not
    // the text.
    auto* self = const_cast<NoteBodyEditor*>(this);
    const qsizetype b = m_blocks.blockAt(m_cursor);
    const qsizetype start = m_blocks.start(b);
    switch (query) {
    case Qt::ImEnabled:
        return !m_readOnly;
    case Qt::ImHints:
        return int(Qt::ImhMultiLine);
    case Qt::ImFont:
        return m_font;
    case Qt::ImCursorRectangle:
        return self->cursorRectangle();
    case Qt::ImCursorPosition:
        // The input method sees the caret's block as the whole text, so the caret, the anchor and
        // the surrounding text all count from its start. For a block 100–150 with the caret at 120
        // and the anchor at 30, they are 20 and 0.
        return int(m_cursor - start);
    case Qt::ImAnchorPosition:
        return int(std::clamp(m_anchor, start, m_blocks.end(b)) - start);
    case Qt::ImSurroundingText:
        return body().mid(start, m_blocks.end(b) - start).toString();
    case Qt::ImCurrentSelection:
        // A selection longer than a block is given as empty, so that a query does not copy a huge
        // text.
        return selectionEnd() - selectionStart() <= NoteBodyBlocks::maxBlock
            ? body().mid(selectionStart(), selectionEnd() - selectionStart()).toString() : QString();
    default:
        return QQuickPaintedItem::inputMethodQuery(query);
    }
}

void NoteBodyEditor::mousePressEvent(QMouseEvent* event)
{
    const QPointF point = event->position();
    if (event->button() == Qt::MiddleButton) {
        // X11's primary selection goes in under the pointer, as in any text field there.
        QClipboard* selection = primarySelection();
        if (m_readOnly || !selection) {
            event->ignore();
            return;
        }
        forceActiveFocus(Qt::MouseFocusReason);
        const qsizetype at = positionAt(point.x(), point.y());
        const QString text = withLineFeeds(selection->text(QClipboard::Selection));
        m_goalX = -1;
        // Moving the caret first drops the selection, so the pasted text is added under the
        // pointer and replaces nothing.
        moveCursor(at, false);
        if (!text.isEmpty())
            replace(at, at, text, EditKind::other);
        event->accept();
        return;
    }
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    forceActiveFocus(Qt::MouseFocusReason);
    m_goalX = -1;
    const qsizetype at = positionAt(point.x(), point.y());
    const QStyleHints* hints = QGuiApplication::styleHints();
    // A third press soon after a double click, where it was: the line.
    const bool triple = m_doubleClicked &&
                        event->timestamp() - m_doubleClickTime < ulong(hints->mouseDoubleClickInterval()) &&
                        (point - m_doubleClickPoint).manhattanLength() < hints->startDragDistance();
    // Cleared by the next left press in any case, so a fourth press counts as a single one again.
    m_doubleClicked = false;
    if (triple) {
        m_unit = Unit::line;
        // The line becomes the first unit, so a drag from here goes on by whole lines in
        // extendSelection().
        std::tie(m_unitStart, m_unitEnd) = lineRange(at);
        m_anchor = m_unitStart;
        moveCursor(m_unitEnd, true);
        m_selecting = true;
        event->accept();
        return;
    }
    m_unit = Unit::character;
    // A press in the selection: a click puts the caret there at the release; a drag moves
    // the selected text.
    if (!m_readOnly && m_cursor != m_anchor && !(event->modifiers() & Qt::ShiftModifier) && at >= selectionStart() &&
        at < selectionEnd()) {
        // The selection is left alone for now, as a drag needs it; the release decides between
        // moving the text and placing the caret.
        m_pressInSelection = true;
        m_draggingText = false;
        m_pressPoint = point;
        m_pressAt = at;
        event->accept();
        return;
    }
    // With Shift the anchor stays, so the press extends the selection from where it began.
    moveCursor(at, event->modifiers() & Qt::ShiftModifier);
    m_selecting = true;
    event->accept();
}

qsizetype NoteBodyEditor::positionFollowing(QPointF point)
{
    qreal y = point.y();
    // Dragged past an edge: the view follows.
    if (y < 0)
        scrollBy(-lineHeight());
    else if (y > height())
        scrollBy(lineHeight());
    // After at most one row of scrolling the point is brought back to the view's edge, so the
    // position found is on a row that can be seen.
    y = std::clamp<qreal>(y, 0, height() - 1);
    return positionAt(point.x(), y);
}

void NoteBodyEditor::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF point = event->position();
    if (m_pressInSelection) {
        // A small tremor of the hand is still a click. Once the distance has been passed the drag
        // goes on, even if the pointer comes back.
        if (!m_draggingText &&
            (point - m_pressPoint).manhattanLength() < QGuiApplication::styleHints()->startDragDistance())
            return;
        m_draggingText = true;
        setDropPosition(positionFollowing(point));
        event->accept();
        return;
    }
    if (!m_selecting)
        return;
    extendSelection(positionFollowing(point));
    event->accept();
}

void NoteBodyEditor::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    if (m_pressInSelection) {
        m_pressInSelection = false;
        if (m_draggingText) {
            m_draggingText = false;
            // Read before the drop caret is cleared, since that sets m_dropAt to -1.
            const qsizetype at = m_dropAt;
            setDropPosition(-1);
            if (at >= 0)
                moveText(selectionStart(), selectionEnd(), at);
        } else {
            m_goalX = -1;
            // The press did not become a drag, so it does now what a plain click would have done
            // at once.
            moveCursor(m_pressAt, false);
        }
    } else if (m_selecting) {
        offerPrimarySelection();
    }
    m_selecting = false;
    event->accept();
}

void NoteBodyEditor::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const qsizetype at = positionAt(event->position().x(), event->position().y());
    m_unit = Unit::word;
    // The word is both the selection and the first unit, which extendSelection() keeps selected
    // during a drag.
    std::tie(m_unitStart, m_unitEnd) = unitRange(Unit::word, at);
    m_anchor = m_unitStart;
    m_goalX = -1;
    m_pressInSelection = false;
    moveCursor(m_unitEnd, true);
    // A drag from here goes by words; a third click soon after takes the line.
    m_selecting = true;
    m_doubleClicked = true;
    m_doubleClickTime = event->timestamp();
    m_doubleClickPoint = event->position();
    event->accept();
}

void NoteBodyEditor::mouseUngrabEvent()
{
    // The press was taken away and its release will not arrive here, so the drag ends with no text
    // moved. The selection made so far stays.
    m_selecting = false;
    m_pressInSelection = false;
    m_draggingText = false;
    setDropPosition(-1);
}

void NoteBodyEditor::hoverEnterEvent(QHoverEvent* event)
{
    m_hovered = true;
    emit hoveredChanged();
    event->ignore();
}

void NoteBodyEditor::hoverLeaveEvent(QHoverEvent* event)
{
    m_hovered = false;
    emit hoveredChanged();
    event->ignore();
}

bool NoteBodyEditor::takesDrop(const QDropEvent* event) const
{
    // The same test serves enter, move and drop, since the editor can become read-only while
    // something is dragged over it.
    return !m_readOnly && m_model && event->mimeData() && event->mimeData()->hasText();
}

void NoteBodyEditor::dragEnterEvent(QDragEnterEvent* event)
{
    if (!takesDrop(event)) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    setDropPosition(positionAt(event->position().x(), event->position().y()));
}

void NoteBodyEditor::dragMoveEvent(QDragMoveEvent* event)
{
    if (!takesDrop(event)) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // At the edges the view scrolls, so text can be dropped at a place that was out of sight when
    // the drag came in.
    setDropPosition(positionFollowing(event->position()));
}

void NoteBodyEditor::dragLeaveEvent(QDragLeaveEvent* event)
{
    setDropPosition(-1);
    event->accept();
}

void NoteBodyEditor::dropEvent(QDropEvent* event)
{
    setDropPosition(-1);
    if (!takesDrop(event)) {
        event->ignore();
        return;
    }
    // Text from another program goes in where it is dropped, and is selected.
    const QString text = withLineFeeds(event->mimeData()->text());
    const qsizetype at = positionAt(event->position().x(), event->position().y());
    forceActiveFocus(Qt::OtherFocusReason);
    if (!text.isEmpty() && replace(at, at, text, EditKind::other)) {
        // replace() leaves the caret behind the text with nothing selected, so the anchor is put
        // back to its start.
        m_anchor = at;
        moveCursor(at + text.size(), true);
    }
    event->acceptProposedAction();
}

void NoteBodyEditor::wheelEvent(QWheelEvent* event)
{
    const QPoint pixels = event->pixelDelta();
    // Pixel distances, as touchpads send them, are used as they are. A wheel notch is 120 units
    // and moves 3 rows: -120 with rows of 20 gives 60 pixels towards the end.
    const qreal dy = !pixels.isNull() ? -pixels.y() : -event->angleDelta().y() / 120.0 * 3 * lineHeight();
    scrollBy(dy);
    event->accept();
}

void NoteBodyEditor::focusInEvent(QFocusEvent* event)
{
    QQuickPaintedItem::focusInEvent(event);
    // Called once the item has the focus; without it restartBlink() would start no timer.
    restartBlink();
    update();
}

void NoteBodyEditor::focusOutEvent(QFocusEvent* event)
{
    QQuickPaintedItem::focusOutEvent(event);
    m_blink.cancel();
    m_preedit.clear();
    // The composed text was laid into a cached layout, so clearing m_preedit alone would leave it
    // on screen.
    forgetLayouts();
    update();
}

} // namespace tindral
