#pragma once

#include "NoteBodyBlocks.h"
#include "NotesPageModel.h"

#include "platform/Scheduler.h"
#include "shell/ConsumesScrollWheel.h"

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QTextLayout>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <unordered_map>

namespace tindral {

// The note's body as a plain-text editor that lays out only what is in view: the body is cut
// into blocks (NoteBodyBlocks), and a block is laid out when it is drawn or the caret moves
// through it, so a note of megabytes opens, scrolls and takes keys as fast as a short one.
// It edits as a plain-text field does: caret and selection across lines (keys, pointer,
// double click for a word, triple click for a line, a drag after them going by words or
// lines), copy, cut, paste, undo and redo, typing through an input method. As text fields do
// on X11, a selection made with the pointer or the keys becomes the primary selection and a
// middle click pastes the primary selection. Selected text dragged with the pointer moves
// within the note; text dropped from another program goes in where it is dropped.
// The text is the page model's: the editor reads the selected note's body from it and hands
// each edit back as a replacement (NotesPageModel::editBody), sharing the note's text rather
// than keeping a copy.
//
// The view scrolls by itself (wheel, keys, a dragged selection): it keeps the first block in
// view and how far it is scrolled into it, so nothing above or below the view is laid out.
// Positions (cursorPosition, selectionStart, selectionEnd) count UTF-16 units from the start
// of the body.
// A drag on it selects or moves text: the notch's swipes leave it alone (ConsumesPointerDrags).
class NoteBodyEditor : public QQuickPaintedItem, public ConsumesPointerDrags {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tindral::NotesPageModel* model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(bool readOnly READ isReadOnly WRITE setReadOnly NOTIFY readOnlyChanged)
    Q_PROPERTY(QFont font READ font WRITE setFont NOTIFY appearanceChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY appearanceChanged)
    Q_PROPERTY(QColor selectionColor READ selectionColor WRITE setSelectionColor NOTIFY appearanceChanged)
    Q_PROPERTY(qreal topPadding READ topPadding WRITE setTopPadding NOTIFY appearanceChanged)
    Q_PROPERTY(qreal bottomPadding READ bottomPadding WRITE setBottomPadding NOTIFY appearanceChanged)
    Q_PROPERTY(int cursorPosition READ cursorPosition WRITE setCursorPosition NOTIFY cursorChanged)
    Q_PROPERTY(int selectionStart READ selectionStart NOTIFY cursorChanged)
    Q_PROPERTY(int selectionEnd READ selectionEnd NOTIFY cursorChanged)
    Q_PROPERTY(int length READ length NOTIFY textChanged)
    // The body's text: a copy, for tests and for reading a short part; the editor never
    // hands it to anything that lays it out.
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
    Q_PROPERTY(bool canUndo READ canUndo NOTIFY textChanged)
    Q_PROPERTY(bool canRedo READ canRedo NOTIFY textChanged)
    // The first block in view, for tests and the scroll position's readers.
    Q_PROPERTY(int firstBlockInView READ firstBlockInView NOTIFY scrolled)
    // How many blocks are laid out now, for tests.
    Q_PROPERTY(int laidOutBlocks READ laidOutBlocks NOTIFY scrolled)
    // The scroll bar's place and size, as fractions of the body's height (0 at the top;
    // position + visibleFraction is 1 at the end). The height of the blocks out of view is
    // estimated from their length, so nothing out of view is laid out for them.
    Q_PROPERTY(qreal scrollPosition READ scrollPosition NOTIFY scrolled)
    Q_PROPERTY(qreal visibleFraction READ visibleFraction NOTIFY scrolled)
    // The pointer is over the editor (the scroll bar shows then).
    Q_PROPERTY(bool hovered READ isHovered NOTIFY hoveredChanged)
    // Where dragged text would go in (-1 when nothing is dragged over the editor).
    Q_PROPERTY(int dropPosition READ dropPosition NOTIFY dropPositionChanged)
public:
    explicit NoteBodyEditor(QQuickItem* parent = nullptr);
    ~NoteBodyEditor() override;

    // Undo keeps this many edits; a burst of typing or of deletions is one.
    static constexpr int undoLimit = 1000;

    NotesPageModel* model() const { return m_model; }
    void setModel(NotesPageModel* model);
    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly);
    QFont font() const { return m_font; }
    void setFont(const QFont& font);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    QColor selectionColor() const { return m_selectionColor; }
    void setSelectionColor(const QColor& color);
    qreal topPadding() const { return m_topPadding; }
    void setTopPadding(qreal padding);
    qreal bottomPadding() const { return m_bottomPadding; }
    void setBottomPadding(qreal padding);

    int cursorPosition() const { return int(m_cursor); }
    void setCursorPosition(int position);
    int selectionStart() const { return int(std::min(m_cursor, m_anchor)); }
    int selectionEnd() const { return int(std::max(m_cursor, m_anchor)); }
    int length() const { return int(bodySize()); }
    QString text() const { return body().toString(); }
    bool canUndo() const { return !m_undo.isEmpty(); }
    bool canRedo() const { return !m_redo.isEmpty(); }
    int firstBlockInView() const { return int(m_top); }
    const NoteBodyBlocks& blocks() const { return m_blocks; }
    // How many blocks are laid out now (the ones drawn and those the caret passed).
    int laidOutBlocks() const { return int(m_layouts.size()); }
    qreal scrollPosition();
    qreal visibleFraction();
    int dropPosition() const { return int(m_dropAt); }
    bool isHovered() const { return m_hovered; }

    Q_INVOKABLE void select(int start, int end);
    Q_INVOKABLE void selectAll();
    Q_INVOKABLE void deselect();
    Q_INVOKABLE void copy();
    Q_INVOKABLE void cut();
    Q_INVOKABLE void paste();
    Q_INVOKABLE void undo();
    Q_INVOKABLE void redo();
    // Puts `text` in place of the selection, as typing does.
    Q_INVOKABLE void insert(const QString& text);
    // Scrolls by `dy` pixels (down when positive), within the body.
    Q_INVOKABLE void scrollBy(qreal dy);
    // Scrolls the view's top to `position` (a fraction, as scrollPosition), as a dragged
    // scroll bar does.
    Q_INVOKABLE void scrollToPosition(qreal position);
    // Scrolls, when needed, so that [start, end) of the body is in view (its start, when it
    // is taller than the view). The caret stays.
    void scrollToRange(qsizetype start, qsizetype end);
    // The rectangle of the character at `position` in the item, when its block is in view
    // (empty otherwise: nothing is laid out to answer).
    QRectF characterRectangle(qsizetype position);
    // The position under a point of the item.
    Q_INVOKABLE int positionAt(qreal x, qreal y);
    // The character under a point of the item (its position).
    int characterAt(qreal x, qreal y);
    // The caret's rectangle in the item (empty when it is out of view).
    Q_INVOKABLE QRectF cursorRectangle();

    void paint(QPainter* painter) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

signals:
    void modelChanged();
    void readOnlyChanged();
    void appearanceChanged();
    void cursorChanged();
    void textChanged();
    void scrolled();
    void dropPositionChanged();
    void hoveredChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void mouseUngrabEvent() override;
    void hoverEnterEvent(QHoverEvent* event) override;
    void hoverLeaveEvent(QHoverEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    friend class NoteBodyEditorAccessible;
    enum class EditKind { typing, deleting, other };
    struct Edit {
        qsizetype at = 0;
        QString removed;
        QString inserted;
        qsizetype cursorBefore = 0;
        qsizetype anchorBefore = 0;
        EditKind kind = EditKind::other;
        bool withPrevious = false;   // undone and redone together with the edit before it
    };
    struct Laid {
        std::unique_ptr<QTextLayout> layout;
        qreal height = 0;
    };
    // What a pointer drag selects by: characters after a press, words after a double
    // click, lines after a triple click.
    enum class Unit { character, word, line };
    enum class Move { previousChar, nextChar, previousWord, nextWord, previousLine, nextLine, lineStart, lineEnd,
                      previousPage, nextPage, start, end };

    QStringView body() const { return QStringView(m_text).mid(m_bodyStart); }
    qsizetype bodySize() const { return m_text.size() - m_bodyStart; }
    // The model's note taken again: the same note keeps its caret, scroll and undo.
    void reload();
    // The model's text, when it is the body this editor has (a title typed meanwhile).
    void adoptModelText();
    // Replaces [from, to) of the body with `text` through the model; false when refused.
    bool replace(qsizetype from, qsizetype to, const QString& text, EditKind kind, bool record = true);
    void removeSelectionOr(qsizetype from, qsizetype to, EditKind kind);
    void moveCursor(qsizetype position, bool keepAnchor);
    qsizetype moved(Move move, qsizetype from);
    void forgetLayouts();
    Laid& laid(qsizetype block);
    qreal blockHeight(qsizetype block) { return laid(block).height; }
    qreal viewHeight() const;
    qreal lineHeight() const;
    // The block and the line of a position, and its x.
    QTextLine lineOf(qsizetype position, qsizetype* block = nullptr);
    // Where the caret's line is, from the top of the view, when it is near it.
    std::optional<qreal> cursorY(qreal* height = nullptr);
    void ensureCursorVisible();
    void ensureVisible(qsizetype position);
    void clampScroll();
    void restartBlink();
    void changedCursor();
    // A position of `block` for a point or a line move: never past the end of a cut block.
    qsizetype inBlock(qsizetype block, qsizetype position) const;
    qsizetype wordStart(qsizetype position);
    qsizetype wordEnd(qsizetype position);
    int pointed(qreal x, qreal y, QTextLine::CursorPosition mode);
    // The line (paragraph) of a position: from its start to after its line feed.
    std::pair<qsizetype, qsizetype> lineRange(qsizetype position) const;
    // The unit of `unit` around a position.
    std::pair<qsizetype, qsizetype> unitRange(Unit unit, qsizetype position);
    // The selection from the unit the drag began with to the unit at `position`.
    void extendSelection(qsizetype position);
    // The pointer's place in the body, the view following past an edge.
    qsizetype positionFollowing(QPointF point);
    // [from, to) moved to `at` (a position outside it), one step of undo.
    void moveText(qsizetype from, qsizetype to, qsizetype at);
    void setDropPosition(qsizetype position);
    bool takesDrop(const QDropEvent* event) const;
    // The selection offered to other programs as X11's primary selection.
    void offerPrimarySelection();
    // Undoes or redoes the last edit of `from` (and those joined to it) into `to`.
    void step(QList<Edit>& from, QList<Edit>& to, bool undoing);
    // The scroll bar's estimates, in lines of the font's average width: a block's, and
    // those of the blocks before each block.
    qsizetype charactersPerLine() const;
    qsizetype estimatedLines(qsizetype block, qsizetype perLine) const;
    void ensureEstimates();

    QPointer<NotesPageModel> m_model;
    QString m_noteID;
    QString m_text;   // the note's text as the model had it; the body is from m_bodyStart on
    qsizetype m_bodyStart = 0;
    NoteBodyBlocks m_blocks;
    qsizetype m_cursor = 0;
    qsizetype m_anchor = 0;
    qreal m_goalX = -1;   // the x the caret keeps through up and down moves
    QString m_preedit;
    int m_preeditCursor = 0;
    bool m_readOnly = false;
    QFont m_font;
    QColor m_color = Qt::black;
    QColor m_selectionColor = QColor(0, 0, 0, 80);
    qreal m_topPadding = 0;
    qreal m_bottomPadding = 0;
    // The view: the first block in it and how far it is scrolled into that block.
    qsizetype m_top = 0;
    qreal m_topOffset = 0;
    // The blocks laid out, by number (a node map: a block's layout stays where it is while
    // others are added).
    std::unordered_map<qsizetype, Laid> m_layouts;
    qreal m_layoutWidth = -1;
    QList<Edit> m_undo;
    QList<Edit> m_redo;
    bool m_mergeOpen = false;   // the next typing or deletion may join the last edit
    bool m_selecting = false;   // the pointer drags a selection
    Unit m_unit = Unit::character;
    qsizetype m_unitStart = 0;   // the unit the drag began with
    qsizetype m_unitEnd = 0;
    ulong m_doubleClickTime = 0;   // the last double click's time and place, for a triple one
    QPointF m_doubleClickPoint;
    bool m_doubleClicked = false;
    bool m_pressInSelection = false;   // a press in the selection: a click, or a drag of it
    bool m_draggingText = false;
    QPointF m_pressPoint;
    qsizetype m_pressAt = 0;
    qsizetype m_dropAt = -1;
    bool m_hovered = false;
    // The estimated lines of the blocks before each block (and of all, last), for the bar.
    QList<qint32> m_estimatedTops;
    qreal m_estimatedWidth = -1;
    bool m_editing = false;     // an edit is with the model
    bool m_blinkOn = true;
    ScheduledWork m_blink;
};

} // namespace tindral
