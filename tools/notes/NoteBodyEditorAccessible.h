#pragma once

#include <QtQuick/private/qaccessiblequickitem_p.h>

namespace tindral {

class NoteBodyEditor;

// What a screen reader sees of the note's body editor: a multi-line editable text with the
// caret, the selection and the text, read a range at a time (a note of megabytes is never
// copied whole to answer a question about a word or a line).
// Where a character is, and which is at a point, are answered from the blocks in view (a
// character out of view has no rectangle); scrolling to a part lays out only the view there.
// The item's place in the tree (parent, window, rectangle, the name set in QML) is Qt Quick's.
class NoteBodyEditorAccessible : public QAccessibleQuickItem, public QAccessibleEditableTextInterface {
public:
    explicit NoteBodyEditorAccessible(NoteBodyEditor* editor);

    // Makes the editors' interface the one Qt answers for them (once per process).
    static void install();

    QAccessible::Role role() const override { return QAccessible::EditableText; }
    QAccessible::State state() const override;
    QString text(QAccessible::Text t) const override;
    void* interface_cast(QAccessible::InterfaceType t) override;

    // QAccessibleTextInterface
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                             int* endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                            int* endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                         int* endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;

    // QAccessibleEditableTextInterface
    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString& text) override;
    void replaceText(int startOffset, int endOffset, const QString& text) override;

private:
    NoteBodyEditor* editor() const;
    enum class Side { before, at, after };
    QString around(Side side, int offset, QAccessible::TextBoundaryType boundary, int* start, int* end) const;
};

} // namespace tindral
