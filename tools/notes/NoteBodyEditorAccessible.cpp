/*
 * Answers a screen reader's questions about the note's body editor and passes its commands on to
 * it. The factory at the top lets Qt build one interface object for an editor; from then on each
 * call reads the live editor or forwards to it, so no text or caret position is kept here.
 * Questions about the text before, at or after an offset all end in around(), which cuts a few
 * lines out of the body and lets a BodySlice apply Qt's boundary rules to them. Insertions and
 * deletions both go through replaceText(). install() has to run before Qt can find any of this.
 */
#include "NoteBodyEditorAccessible.h"

#include "NoteBodyEditor.h"

#include <QQuickWindow>
#include <QTextBoundaryFinder>

namespace tindral {

namespace {

// Qt tries an object's class name first and then those of its base classes, so a type derived from
// NoteBodyEditor still matches when its base's turn comes. A null result leaves the object to the
// other factories, and a null object fails the cast and ends the same way.
QAccessibleInterface* noteBodyEditorFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String(NoteBodyEditor::staticMetaObject.className()))
        if (auto* editor = qobject_cast<NoteBodyEditor*>(object))
            return new NoteBodyEditorAccessible(editor);
    return nullptr;
}

// A piece of the body read with Qt's own boundary rules (words, sentences, lines).
class BodySlice : public QAccessibleTextInterface {
public:
    explicit BodySlice(QString text) : m_text(std::move(text)) {}
    // The base class demands these overrides, but its default boundary functions read no more than
    // text() and characterCount(). Selection, caret and geometry can therefore be empty answers.
    void selection(int, int* s, int* e) const override { *s = *e = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int s, int e) const override { return m_text.mid(s, e - s); }
    int characterCount() const override { return int(m_text.size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* s, int* e) const override { *s = *e = 0; return {}; }

private:
    QString m_text;
};

} // namespace

NoteBodyEditorAccessible::NoteBodyEditorAccessible(NoteBodyEditor* editor) : QAccessibleQuickItem(editor) {}

void NoteBodyEditorAccessible::install()
{
    // The lambda runs at the first call alone; later calls find the static already set.
    static const bool installed = [] {
        QAccessible::installFactory(noteBodyEditorFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

// The cast holds because the constructor accepts nothing but a NoteBodyEditor. The methods below
// use the result without a null test, so they count on the item being alive.
NoteBodyEditor* NoteBodyEditorAccessible::editor() const { return static_cast<NoteBodyEditor*>(object()); }

QAccessible::State NoteBodyEditorAccessible::state() const
{
    // The base state comes first, so what Qt Quick knows of the item is kept and just the
    // text-related flags are set over it.
    QAccessible::State s = QAccessibleQuickItem::state();
    NoteBodyEditor* e = editor();
    s.focusable = true;
    s.focused = e->hasActiveFocus();
    s.multiLine = true;
    s.editable = !e->isReadOnly();
    s.readOnly = e->isReadOnly();
    s.selectableText = true;
    return s;
}

QString NoteBodyEditorAccessible::text(QAccessible::Text t) const
{
    switch (t) {
    case QAccessible::Name: {
        const QString name = QAccessibleQuickItem::text(t);
        return name.isEmpty() ? QStringLiteral("Note") : name;
    }
    case QAccessible::Value: {
        // A reader asks for the value of a text now and then: a long note answers with its
        // beginning rather than megabytes.
        constexpr qsizetype valueLimit = 4096;
        // body() is a view, so left() cuts before toString() copies: a body of 5000 units costs a
        // copy of 4096.
        return editor()->body().left(valueLimit).toString();
    }
    default:
        return QAccessibleQuickItem::text(t);
    }
}

// The caller receives a void* and reads it as the interface it asked for. With several base
// classes their addresses differ, so the pointer has to be cast to the exact base here first.
void* NoteBodyEditorAccessible::interface_cast(QAccessible::InterfaceType t)
{
    if (t == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    if (t == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface*>(this);
    if (t == QAccessible::ValueInterface)
        return nullptr;
    return QAccessibleQuickItem::interface_cast(t);
}

void NoteBodyEditorAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    NoteBodyEditor* e = editor();
    // There is one selection at most, with index 0. Another index, or a caret with nothing
    // selected, answers with the empty range 0 to 0.
    if (selectionIndex != 0 || e->selectionStart() == e->selectionEnd()) {
        *startOffset = *endOffset = 0;
        return;
    }
    *startOffset = e->selectionStart();
    *endOffset = e->selectionEnd();
}

int NoteBodyEditorAccessible::selectionCount() const
{
    return editor()->selectionStart() == editor()->selectionEnd() ? 0 : 1;
}

// With one selection to hold, adding one is the same as setting selection 0.
void NoteBodyEditorAccessible::addSelection(int startOffset, int endOffset) { setSelection(0, startOffset, endOffset); }

void NoteBodyEditorAccessible::removeSelection(int selectionIndex)
{
    if (selectionIndex == 0)
        editor()->deselect();
}

void NoteBodyEditorAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex == 0)
        editor()->select(startOffset, endOffset);
}

int NoteBodyEditorAccessible::cursorPosition() const { return editor()->cursorPosition(); }

void NoteBodyEditorAccessible::setCursorPosition(int position) { editor()->setCursorPosition(position); }

QString NoteBodyEditorAccessible::text(int startOffset, int endOffset) const
{
    const QStringView body = editor()->body();
    const qsizetype from = std::clamp<qsizetype>(startOffset, 0, body.size());
    // A negative end means the end of the body. The lower bound is from, so a reversed range is
    // empty: in a body of 10, (4, -1) reads 4 to 10 and (8, 3) reads nothing.
    const qsizetype to = endOffset < 0 ? body.size() : std::clamp<qsizetype>(endOffset, from, body.size());
    return body.mid(from, to - from).toString();
}

int NoteBodyEditorAccessible::characterCount() const { return editor()->length(); }

QString NoteBodyEditorAccessible::around(Side side, int offset, QAccessible::TextBoundaryType boundary, int* start,
                                         int* end) const
{
    const QStringView body = editor()->body();
    *start = *end = -1;
    // Answered here from the full body, since a slice would take its own few lines for the whole
    // text. Nothing lies before or after the whole, so those sides keep -1 for both offsets.
    if (boundary == QAccessible::NoBoundary) {
        if (side != Side::at)
            return {};
        *start = 0;
        *end = int(body.size());
        return body.toString();
    }
    const qsizetype at = std::clamp<qsizetype>(offset, 0, body.size());
    // The lines around the offset (the one before, its own, the one after) answer for a
    // character, word, sentence or line next to it: only they are read, by Qt's own rules.
    const auto lineStart = [&](qsizetype p) { return p <= 0 ? 0 : body.lastIndexOf(QLatin1Char('\n'), p - 1) + 1; };
    // Gives the position just past the line's break, or the body's end on the last line. In
    // lineStart() the test for p <= 0 matters because lastIndexOf() takes a start of -1 to mean
    // the last character.
    const auto lineEnd = [&](qsizetype p) {
        const qsizetype n = body.indexOf(QLatin1Char('\n'), p);
        return n < 0 ? body.size() : n + 1;
    };
    // In "ab\ncd\nef\ngh" with the offset at 7 (the f), its line starts at 6 and the one before at
    // 3; its line ends at 9 and the one after at 11. The slice is 3 to 11, and the f is at 4
    // inside it.
    const qsizetype from = lineStart(std::max<qsizetype>(0, lineStart(at) - 1));
    const qsizetype to = lineEnd(lineEnd(at));
    const BodySlice slice(body.mid(from, to - from).toString());
    const int local = int(at - from);
    QString found;
    switch (side) {
    case Side::before: found = slice.textBeforeOffset(local, boundary, start, end); break;
    case Side::at: found = slice.textAtOffset(local, boundary, start, end); break;
    case Side::after: found = slice.textAfterOffset(local, boundary, start, end); break;
    }
    // Offsets found in the slice are moved back to the body's. A -1 means nothing was found and
    // has to stay -1, hence the tests.
    if (*start >= 0)
        *start += int(from);
    if (*end >= 0)
        *end += int(from);
    return found;
}

QString NoteBodyEditorAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                                   int* startOffset, int* endOffset) const
{
    return around(Side::before, offset, boundaryType, startOffset, endOffset);
}

QString NoteBodyEditorAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                                  int* startOffset, int* endOffset) const
{
    return around(Side::after, offset, boundaryType, startOffset, endOffset);
}

QString NoteBodyEditorAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                               int* startOffset, int* endOffset) const
{
    return around(Side::at, offset, boundaryType, startOffset, endOffset);
}

QRect NoteBodyEditorAccessible::characterRect(int offset) const
{
    NoteBodyEditor* e = editor();
    const QRectF r = e->characterRectangle(offset);
    if (r.isEmpty())
        return {};
    // From item to scene, then to the screen by adding the window's own origin; without a window
    // the scene position stands. toAlignedRect() rounds outwards, so the whole character stays
    // covered.
    return e->mapRectToScene(r).translated(e->window() ? QPointF(e->window()->mapToGlobal(QPoint())) : QPointF())
        .toAlignedRect();
}

int NoteBodyEditorAccessible::offsetAtPoint(const QPoint& point) const
{
    NoteBodyEditor* e = editor();
    const QPointF local = e->mapFromGlobal(QPointF(point));
    // The point arrives in screen coordinates. One outside the item has no character, which is
    // reported as -1.
    if (!e->contains(local))
        return -1;
    return e->characterAt(local.x(), local.y());
}

void NoteBodyEditorAccessible::scrollToSubstring(int startIndex, int endIndex)
{
    editor()->scrollToRange(startIndex, endIndex);
}

void NoteBodyEditorAccessible::deleteText(int startOffset, int endOffset) { replaceText(startOffset, endOffset, {}); }

// An insertion is a replacement of the empty range at offset.
void NoteBodyEditorAccessible::insertText(int offset, const QString& text) { replaceText(offset, offset, text); }

void NoteBodyEditorAccessible::replaceText(int startOffset, int endOffset, const QString& text)
{
    editor()->replace(startOffset, endOffset, text, NoteBodyEditor::EditKind::other);
}

} // namespace tindral
