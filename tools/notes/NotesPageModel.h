#pragma once

#include "Note.h"
#include "NotesRowList.h"
#include "NotesStore.h"

#include "platform/Scheduler.h"

#include <QHash>
#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QTimeZone>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace tindral {

// The notes page's state and rules: the search, the selection, starting, pinning, copying and
// deleting notes with undo, the pruning of blank notes, where the keyboard goes, the editor's
// title and body, the sidebar's rows and the writing figures. NotesView lays it out.
class NotesPageModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY changed)
    Q_PROPERTY(QString selectedID READ selectedID NOTIFY changed)
    Q_PROPERTY(bool appeared READ appeared NOTIFY changed)
    Q_PROPERTY(bool copied READ copied NOTIFY changed)
    Q_PROPERTY(QString focusField READ focusField WRITE setFocusField NOTIFY changed)
    Q_PROPERTY(tindral::NotesRowList* rows READ rows CONSTANT)
    Q_PROPERTY(bool listEmpty READ listEmpty NOTIFY changed)
    Q_PROPERTY(QVariantMap emptyList READ emptyList NOTIFY changed)
    Q_PROPERTY(bool isSaving READ isSaving NOTIFY changed)
    Q_PROPERTY(QString countText READ countText NOTIFY changed)
    Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY changed)
    Q_PROPERTY(bool selectedPinned READ selectedPinned NOTIFY changed)
    Q_PROPERTY(bool canCopy READ canCopy NOTIFY changed)
    Q_PROPERTY(QString pinMenuTitle READ pinMenuTitle NOTIFY changed)
    // The editor's texts are announced on their own, only when they change other than by
    // the editor's own typing: a long note is not handed to its fields again at each key.
    Q_PROPERTY(QString titleText READ titleText NOTIFY editorTextChanged)
    Q_PROPERTY(QString bodyText READ bodyText NOTIFY editorTextChanged)
    Q_PROPERTY(bool titleEditable READ titleEditable NOTIFY editorTextChanged)
    Q_PROPERTY(bool bodyEditable READ bodyEditable NOTIFY editorTextChanged)
    Q_PROPERTY(QString notice READ notice NOTIFY changed)
    Q_PROPERTY(bool bodyPlaceholderVisible READ bodyPlaceholderVisible NOTIFY changed)
    Q_PROPERTY(QString editedLabel READ editedLabel NOTIFY changed)
    Q_PROPERTY(QString emptyEditorHeading READ emptyEditorHeading NOTIFY changed)
    Q_PROPERTY(bool hasDeleted READ hasDeleted NOTIFY changed)
    Q_PROPERTY(QString deletedID READ deletedID NOTIFY changed)
    Q_PROPERTY(qint64 words READ words NOTIFY changed)
    Q_PROPERTY(int readMinutes READ readMinutesOfSelection NOTIFY changed)
    Q_PROPERTY(int streak READ streak NOTIFY changed)
    Q_PROPERTY(QString streakUnit READ streakUnit NOTIFY changed)
    // The figures as the tiles show them (figureText).
    Q_PROPERTY(QString wordsText READ wordsText NOTIFY changed)
    Q_PROPERTY(QString readMinutesText READ readMinutesText NOTIFY changed)
    Q_PROPERTY(QString streakText READ streakText NOTIFY changed)
    Q_PROPERTY(QVariantList bars READ bars NOTIFY changed)
    Q_PROPERTY(int hoveredDay READ hoveredDay WRITE setHoveredDay NOTIFY changed)
    Q_PROPERTY(QString readoutText READ readoutText NOTIFY changed)
    Q_PROPERTY(QString newNoteKey READ newNoteKey CONSTANT)
public:
    explicit NotesPageModel(QObject* parent = nullptr);
    // A page over another store (tests, benchmarks).
    explicit NotesPageModel(NotesStore* store, QObject* parent = nullptr);

    static constexpr double titleFocusDelay = 0.05;
    static constexpr double appearFocusDelay = 0.15;
    static constexpr double copiedSeconds = 1.2;
    static constexpr int chartDays = 14;
    static constexpr double barMaxHeight = 22;
    static constexpr double barStubHeight = 3;
    // The longest title the title field edits (a text input's own limit); a longer first
    // line shows cut, and only the body can be edited.
    static constexpr qsizetype titleFieldLimit = 32767;
    // How much of a note over the store's limit the body shows (not editable).
    static constexpr qsizetype oversizedBodyShown = 100000;
    // A paste this long saves what was typed before it first.
    static constexpr qsizetype longPaste = 64 * 1024;
    static constexpr double noticeSeconds = 6;

    enum class Field { none, search, title, body };

    NotesStore& store() const { return *m_store; }

    QString query() const { return m_query; }
    void setQuery(const QString& query);
    QString selectedID() const { return m_selectedID; }
    bool appeared() const { return m_appeared; }
    bool copied() const { return m_copied; }
    Field focus() const { return m_focus; }
    QString focusField() const;
    // The view reports where the keyboard went ("" when it left the page's fields).
    void setFocusField(const QString& field);

    // The notes the sidebar lists: all of them, or those whose text holds the trimmed,
    // lowercased search.
    QList<Note> filteredNotes() const;
    std::optional<Note> selectedNote() const;

    NotesRowList* rows() { return &m_rows; }
    bool listEmpty() const { return m_rows.rowCount() == 0; }
    // symbol, heading, hint.
    QVariantMap emptyList() const;
    bool isSaving() const;
    QString countText() const;
    bool hasSelection() const { return selectedNote().has_value(); }
    bool selectedPinned() const;
    bool canCopy() const;
    QString pinMenuTitle() const;
    QString titleText() const;
    QString bodyText() const;
    bool titleEditable() const;
    bool bodyEditable() const;
    // A line about an edit that was refused (a paste over the note's limit); empty else.
    QString notice() const { return m_notice; }
    // The field (title or body) is about to paste the pasteboard's text over a selection of
    // `replacing` characters: true when it may. False, with the notice, when the note would
    // pass its limit; the note stays as it was. A long paste saves what was typed first.
    Q_INVOKABLE bool allowPaste(int replacing);
    bool bodyPlaceholderVisible() const;
    QString editedLabel() const;
    QString emptyEditorHeading() const;
    bool hasDeleted() const;
    QString deletedID() const;
    qint64 words() const;
    int readMinutesOfSelection() const { return readMinutes(words()); }
    int streak() const;
    QString streakUnit() const { return streak() == 1 ? QStringLiteral("day") : QStringLiteral("days"); }
    QString wordsText() const { return figureText(words()); }
    QString readMinutesText() const { return figureText(readMinutesOfSelection()); }
    QString streakText() const { return figureText(streak()); }
    // One bar per day, oldest first: words, height, opacity (of the bar's colour), isToday,
    // hasWords.
    QVariantList bars() const;
    int hoveredDay() const { return m_hoveredDay; }
    void setHoveredDay(int day);
    // The pointer left bar `day`: no bar is hovered, unless the pointer is on another already.
    Q_INVOKABLE void leaveDay(int day);
    QString readoutText() const;
    QString newNoteKey() const { return QStringLiteral("Ctrl+N"); }

    // Page operations.
    Q_INVOKABLE void selectNote(const QString& id);
    Q_INVOKABLE void startNewNote();
    Q_INVOKABLE void newNote();
    Q_INVOKABLE void togglePinSelected();
    Q_INVOKABLE void copySelected();
    Q_INVOKABLE void deleteSelected();
    Q_INVOKABLE void deleteNote(const QString& id);
    Q_INVOKABLE void restoreDeleted();
    // A row's context menu.
    Q_INVOKABLE void pinNote(const QString& id);
    Q_INVOKABLE void copyNote(const QString& id);
    // A key in the search field (Qt::Key): true when the page took it. Escape on an empty
    // field is left to the panel.
    Q_INVOKABLE bool handleSearchKey(int key);
    // Return in the title field.
    Q_INVOKABLE void titleReturn();
    // The editor's two inputs.
    Q_INVOKABLE void setTitle(const QString& typed);
    Q_INVOKABLE void setBody(const QString& typed);
    // The body editor's text (NoteBodyEditor): the selected note's text, shared, with the
    // body from `start` on (a line feed after a lone title is added here); a note over the
    // store's limit gives the part of its body the page shows.
    struct EditorBody {
        QString text;
        qsizetype start = 0;
    };
    EditorBody editorBody() const;
    // The body editor's edit: `removed` characters of the body from `at` become `inserted`.
    // False when it is refused (the note would pass its limit: the notice, and the editor
    // takes the note back as it is).
    bool editBody(qsizetype at, qsizetype removed, const QString& inserted);

    // The page comes on screen and leaves it.
    Q_INVOKABLE void appear();
    Q_INVOKABLE void disappear();

    // Rules, without a page.
    static QList<Note> filterNotes(const QList<Note>& notes, const QString& query);
    static QString trimmedQuery(const QString& query);
    // The row's date: the time today, "Yesterday", the short weekday within a week, else
    // the day and short month.
    static QString dateText(const QDateTime& date, const QDateTime& now, const QTimeZone& zone = QTimeZone::systemTimeZone(),
                            const QLocale& locale = QLocale());
    static int readMinutes(qint64 words);
    // A count as the locale writes it, its digits always grouped ("1,759,720", "1.759.720").
    static QString figureText(qint64 count, const QLocale& locale = QLocale());
    static qint64 scaleMax(const QList<WritingDay>& series);
    static double barHeight(qint64 words, qint64 scaleMax, bool appeared);
    // The editor's title: the text before the first line feed; its body: what follows it.
    static QString titlePart(const QString& text);
    static QString bodyPart(const QString& text);
    // The note's new text for a typed title or body.
    static QString textWithTitle(const QString& current, const QString& typed);
    static QString textWithBody(const QString& current, const QString& typed);
    static QString editedLabel(const QDateTime& updatedAt, const QDateTime& now, const QLocale& locale = QLocale());

signals:
    void changed();
    // Give the keyboard to a field ("search", "title", "body") or take it from them ("").
    void focusRequested(const QString& field);
    void editorTextChanged();
    // Bring a row into view.
    void scrollToNote(const QString& id);

private:
    void storeChanged();
    void refreshRows();
    void setSelectedID(const QString& id);
    void setFocus(Field field);
    QString currentText() const;
    // The editor's fields take the note's text again when it is not the text they made.
    void syncEditor(bool always);
    void refuseOversized();

    QPointer<NotesStore> m_store;
    QString m_query;
    QString m_selectedID;
    bool m_appeared = false;
    bool m_copied = false;
    Field m_focus = Field::none;
    int m_hoveredDay = -1;
    NotesRowList m_rows;
    struct CachedRow {
        Note note;
        bool selected = false;
        QDate today;
        QVariantMap row;
    };
    QHash<QString, CachedRow> m_rowCache;
    QString m_editorText;   // the selected note's text as the editor last had it
    QString m_notice;
    ScheduledWork m_noticeWork;
};

} // namespace tindral
