/*
 * Keeps the state of the notes page (query, selection, focus, hovered day, notice) and derives
 * from it and the NotesStore what the page shows. A change in the store's notes comes in through
 * storeChanged(), which rebuilds the rows, brings the editor's text up to date and then emits
 * changed(). Typing goes the other way: setTitle(), setBody() and editBody() build the note's full
 * text, title line first and body after the first line break, and hand it to the store, whose
 * refusal leads to refuseOversized(). m_editorText records what the fields hold, so an edit is not
 * sent back to the field it came from. Delayed steps such as moving the focus run on the shared
 * Scheduler.
 */
#include "NotesPageModel.h"

#include "platform/DateTemplates.h"
#include "platform/Haptics.h"
#include "platform/Pasteboard.h"
#include "platform/RelativeTimeText.h"
#include "platform/Scheduler.h"
#include "shell/LabelText.h"

#include <QSet>
#include <algorithm>
#include <cmath>

namespace tindral {

namespace {

// Row dates, the edited label and the time of a new note all read this one clock, so they agree
// with each other.
QDateTime now()
{
    return Scheduler::shared().wallNow();
}

bool isSearchBlank(QChar c)
{
    // Spaces and tabs, not line breaks.
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

} // namespace

NotesPageModel::NotesPageModel(QObject* parent) : NotesPageModel(&NotesStore::shared(), parent) {}

NotesPageModel::NotesPageModel(NotesStore* store, QObject* parent) : QObject(parent), m_store(store)
{
    // A change of the notes affects rows and editor, so it has its own slot. The other signals
    // touch values that are computed when read, and passing on changed() is enough.
    connect(store, &NotesStore::notesChanged, this, &NotesPageModel::storeChanged);
    connect(store, &NotesStore::activityChanged, this, &NotesPageModel::changed);
    connect(store, &NotesStore::savingChanged, this, &NotesPageModel::changed);
    connect(store, &NotesStore::recentlyDeletedChanged, this, &NotesPageModel::changed);
    connect(store, &NotesStore::wordsChanged, this, &NotesPageModel::changed);
    // No signal has arrived yet, so the first rows are built by hand.
    refreshRows();
}

// MARK: state

void NotesPageModel::setQuery(const QString& query)
{
    if (m_query == query)
        return;
    m_query = query;
    // Rows are rebuilt before changed() goes out, so a listener finds the new ones. The selection
    // is left alone: a note that the query hides stays open in the editor.
    refreshRows();
    emit changed();
}

void NotesPageModel::setSelectedID(const QString& id)
{
    if (m_selectedID == id)
        return;
    m_selectedID = id;
    // The selected flag is part of each row, so the rows are rebuilt. The editor is synced by
    // force because two notes can hold the same text, and the fields must still be reset for the
    // new one.
    refreshRows();
    syncEditor(true);
    emit changed();
    if (!id.isEmpty())
        emit scrollToNote(id);
}

QString NotesPageModel::focusField() const
{
    switch (m_focus) {
    case Field::search:
        return QStringLiteral("search");
    case Field::title:
        return QStringLiteral("title");
    case Field::body:
        return QStringLiteral("body");
    case Field::none:
        break;
    }
    return {};
}

// Records which field has the focus as the page reports it. Unlike setFocus() it emits no
// focusRequested(), so a report does not come back as a request. An unknown name counts as none.
void NotesPageModel::setFocusField(const QString& field)
{
    Field f = Field::none;
    if (field == QLatin1String("search"))
        f = Field::search;
    else if (field == QLatin1String("title"))
        f = Field::title;
    else if (field == QLatin1String("body"))
        f = Field::body;
    if (f == m_focus)
        return;
    m_focus = f;
    emit changed();
}

// Asks the page to move the focus. There is no test for an unchanged field, so a repeated request
// is sent again.
void NotesPageModel::setFocus(Field field)
{
    m_focus = field;
    emit changed();
    emit focusRequested(focusField());
}

void NotesPageModel::storeChanged()
{
    refreshRows();
    syncEditor(false);
    emit changed();
}

void NotesPageModel::syncEditor(bool always)
{
    const QString text = currentText();
    // Two strings sharing one buffer are equal without reading them, which spares a long note the
    // full comparison. When the text is what the fields already hold, no signal is sent and the
    // typing there is not disturbed.
    if (!always && (text.isSharedWith(m_editorText) || text == m_editorText))
        return;
    m_editorText = text;
    emit editorTextChanged();
}

// Blanks inside the query are kept: "  milk run " becomes "milk run". A query of blanks alone ends
// up empty, which filterNotes() treats as no filter.
QString NotesPageModel::trimmedQuery(const QString& query)
{
    qsizetype begin = 0;
    qsizetype end = query.size();
    while (begin < end && isSearchBlank(query.at(begin)))
        ++begin;
    while (end > begin && isSearchBlank(query.at(end - 1)))
        --end;
    return query.mid(begin, end - begin);
}

QList<Note> NotesPageModel::filterNotes(const QList<Note>& notes, const QString& query)
{
    const QString q = trimmedQuery(query).toLower();
    if (q.isEmpty())
        return notes;
    QList<Note> out;
    // Both tests must pass. The first needs no copy and drops most of the work early: the
    // lowercased copy is made just for notes that got through it.
    for (const Note& n : notes) {
        // Most notes hold the word in its own case: no lowercased copy for them.
        if (n.text.contains(q, Qt::CaseInsensitive) && n.text.toLower().contains(q))
            out.push_back(n);
    }
    return out;
}

QList<Note> NotesPageModel::filteredNotes() const
{
    return filterNotes(m_store->notes(), m_query);
}

std::optional<Note> NotesPageModel::selectedNote() const
{
    if (m_selectedID.isEmpty())
        return std::nullopt;
    return m_store->note(m_selectedID);
}

QString NotesPageModel::currentText() const
{
    const auto note = selectedNote();
    return note ? note->text : QString();
}

// MARK: sidebar

QString NotesPageModel::dateText(const QDateTime& date, const QDateTime& now, const QTimeZone& zone, const QLocale& locale)
{
    const QDateTime t = date.toTimeZone(zone);
    const QDateTime n = now.toTimeZone(zone);
    // A date of today shows its time, the day before shows "Yesterday", less than seven whole days
    // shows the weekday, and the rest show day and month. Both moments are first moved to the
    // given zone, since the calendar day depends on it.
    if (t.date() == n.date())
        return datetemplates::format(date, QStringLiteral("jmm"), zone, locale);
    if (t.date() == n.date().addDays(-1))
        return QStringLiteral("Yesterday");
    // Whole days from the date to now: a day counts once its time of day is reached.
    qint64 days = t.date().daysTo(n.date());
    // A note from Monday 18:00 is 7 calendar days old on the next Monday, but at 09:00 that makes
    // 6 whole days, so it still shows its weekday. From 18:00 on it shows day and month. A date in
    // the future gives a negative count and also takes the last form.
    if (t.time() > n.time())
        --days;
    if (days >= 0 && days < 7)
        return datetemplates::format(date, QStringLiteral("EEE"), zone, locale);
    return datetemplates::format(date, QStringLiteral("dMMM"), zone, locale);
}

void NotesPageModel::refreshRows()
{
    const QList<Note> shown = filteredNotes();
    const QDateTime moment = now();
    const QDate today = moment.toLocalTime().date();
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const QLocale locale;
    QList<QVariantMap> rows;
    rows.reserve(shown.size());
    QStringList ids;
    ids.reserve(shown.size());
    for (const Note& n : shown) {
        ids.push_back(n.id);
        const bool selected = n.id == m_selectedID;
        auto cached = m_rowCache.find(n.id);
        // A row is reused while its note, its selected flag and the day are unchanged. The day
        // counts because the date text is relative: today's time has to turn into "Yesterday"
        // after midnight.
        if (cached != m_rowCache.end() && cached->note == n && cached->selected == selected && cached->today == today) {
            rows.push_back(cached->row);
            continue;
        }
        const bool blank = n.isBlank();
        const QString preview = n.preview();
        QVariantMap row{
            {QStringLiteral("id"), n.id},
            {QStringLiteral("title"), blank ? QStringLiteral("New note") : n.title()},
            {QStringLiteral("preview"), preview.isEmpty() ? QStringLiteral("No additional text") : preview},
            {QStringLiteral("dateText"), dateText(n.updatedAt, moment, zone, locale)},
            {QStringLiteral("pinned"), n.pinned},
            {QStringLiteral("blank"), blank},
            {QStringLiteral("selected"), selected},
        };
        // The cache takes its copy before the row is moved into the list; the other way round it
        // would store a moved-from map.
        m_rowCache.insert(n.id, {n, selected, today, row});
        rows.push_back(std::move(row));
    }
    // Rows hidden by a search stay cached until they exceed the shown ones by more than 64. With
    // 50 cached and 10 shown nothing is dropped; with 100 cached and 10 shown the 90 others go.
    if (m_rowCache.size() > ids.size() + 64) {
        const QSet<QString> seen(ids.begin(), ids.end());
        for (auto it = m_rowCache.begin(); it != m_rowCache.end();)
            it = seen.contains(it.key()) ? std::next(it) : m_rowCache.erase(it);
    }
    // The two lists run in parallel: each id belongs to the row at the same index.
    m_rows.apply(ids, rows);
}

QVariantMap NotesPageModel::emptyList() const
{
    if (m_query.isEmpty())
        return {{QStringLiteral("symbol"), QStringLiteral("square.and.pencil")},
                {QStringLiteral("heading"), QStringLiteral("No notes")},
                {QStringLiteral("hint"), newNoteKey() + QStringLiteral(" to start one")}};
    return {{QStringLiteral("symbol"), QStringLiteral("magnifyingglass")},
            {QStringLiteral("heading"), QStringLiteral("No matches")},
            {QStringLiteral("hint"), QStringLiteral("Try another word")}};
}

bool NotesPageModel::isSaving() const
{
    return m_store->isSaving();
}

QString NotesPageModel::countText() const
{
    if (m_store->isSaving())
        return QStringLiteral("Saving");
    // Blank notes are left out of the count, so a freshly started note does not raise it until
    // something is written.
    const auto count = std::count_if(m_store->notes().begin(), m_store->notes().end(),
                                     [](const Note& n) { return !n.isBlank(); });
    return QString::number(count) + QStringLiteral(" notes");
}

bool NotesPageModel::selectedPinned() const
{
    const auto note = selectedNote();
    return note && note->pinned;
}

bool NotesPageModel::canCopy() const
{
    const auto note = selectedNote();
    return note && !note->isBlank();
}

QString NotesPageModel::pinMenuTitle() const
{
    return selectedPinned() ? QStringLiteral("Unpin Note") : QStringLiteral("Pin Note");
}

bool NotesPageModel::hasDeleted() const
{
    return m_store->recentlyDeleted().has_value();
}

QString NotesPageModel::deletedID() const
{
    const auto& note = m_store->recentlyDeleted();
    return note ? note->id : QString();
}

// MARK: editor

QString NotesPageModel::titlePart(const QString& text)
{
    const qsizetype lf = text.indexOf(QLatin1Char('\n'));
    return lf < 0 ? text : text.left(lf);
}

QString NotesPageModel::bodyPart(const QString& text)
{
    const qsizetype lf = text.indexOf(QLatin1Char('\n'));
    return lf < 0 ? QString() : text.mid(lf + 1);
}

QString NotesPageModel::textWithTitle(const QString& current, const QString& typed)
{
    QString title = typed;
    // The first line break ends the title, so one typed or pasted here would push the rest into
    // the body. "a\nb" is stored as "a b".
    title.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QString body = bodyPart(current);
    // bodyPart() is empty for both "Shop" and "Shop\n", so the break itself is looked for as well.
    // With "Shopping" typed, the first becomes "Shopping" and the second "Shopping\n".
    if (!body.isEmpty() || current.contains(QLatin1Char('\n')))
        return title + QLatin1Char('\n') + body;
    return title;
}

QString NotesPageModel::textWithBody(const QString& current, const QString& typed)
{
    // The break is written even for an empty body: "Shop" with nothing typed becomes "Shop\n".
    return titlePart(current) + QLatin1Char('\n') + typed;
}

QString NotesPageModel::editedLabel(const QDateTime& updatedAt, const QDateTime& now, const QLocale& locale)
{
    // An update time ahead of now gives a negative difference and also reads as just now.
    if (updatedAt.secsTo(now) < 60)
        return QStringLiteral("Edited just now");
    return QStringLiteral("Edited ") +
           relativetime::text(updatedAt, now, relativetime::Units::short_, relativetime::Forms::numeric, locale);
}

QString NotesPageModel::titleText() const
{
    const QString text = currentText();
    const qsizetype lf = text.indexOf(QLatin1Char('\n'));
    const QStringView title = QStringView(text).left(lf < 0 ? text.size() : lf);
    // The title is measured as a view, so a huge first line is not copied to learn its length.
    // titleEditable() refuses exactly the titles shortened here, so a shortened one is not written
    // back over the full text.
    if (title.size() > titleFieldLimit)
        return labelText(title, titleFieldLimit);
    return titlePart(text);
}

QString NotesPageModel::bodyText() const
{
    const QString text = currentText();
    // Past the store's limit just a shortened body is shown. bodyEditable() is false for the same
    // size, which keeps setBody() from saving the short form.
    if (text.size() > NotesStore::noteSizeLimit) {
        const qsizetype lf = text.indexOf(QLatin1Char('\n'));
        return lf < 0 ? QString() : labelText(QStringView(text).mid(lf + 1), oversizedBodyShown);
    }
    return bodyPart(text);
}

bool NotesPageModel::titleEditable() const
{
    const QString text = currentText();
    if (text.size() > NotesStore::noteSizeLimit)
        return false;
    const qsizetype lf = text.indexOf(QLatin1Char('\n'));
    return (lf < 0 ? text.size() : lf) <= titleFieldLimit;
}

bool NotesPageModel::bodyEditable() const
{
    return currentText().size() <= NotesStore::noteSizeLimit;
}

void NotesPageModel::refuseOversized()
{
    m_notice = QStringLiteral("A note holds up to 10 MB of text. The paste was not added.");
    // A second refusal restarts the time: without the cancel, the first timer would clear the new
    // notice early.
    m_noticeWork.cancel();
    m_noticeWork = Scheduler::shared().after(noticeSeconds, this, [this] {
        m_notice.clear();
        emit changed();
    });
    // The fields take the note back as it was.
    syncEditor(true);
    emit changed();
}

// Tells whether the clipboard's text fits into the selected note, where replacing is the number of
// units the paste will overwrite. With no note selected the answer is no; when the text is too
// long, the notice is shown as well.
bool NotesPageModel::allowPaste(int replacing)
{
    const auto note = selectedNote();
    if (!note)
        return false;
    const Pasteboard& board = Pasteboard::shared();
    const QStringList formats = board.formats();
    QString format = QStringLiteral("text/plain;charset=utf-8");
    if (!formats.contains(format))
        format = QStringLiteral("text/plain");
    const QByteArray bytes = formats.contains(format) ? board.data(format) : QByteArray();
    // A UTF-16 unit takes at least one byte: most texts are measured without decoding.
    qsizetype pasted = bytes.size();
    // What stays of the note after the paste: of 100 units with 30 replaced, 70 are kept. The
    // clamp keeps a negative or too large count within the note.
    const qsizetype kept = note->text.size() - std::clamp<qsizetype>(replacing, 0, note->text.size());
    // The byte count can be too high but not too low, so the text is decoded just when the bytes
    // seem not to fit. Text made of three-byte characters, for instance, has a third as many units
    // as bytes.
    if (kept + pasted > NotesStore::noteSizeLimit)
        pasted = QString::fromUtf8(bytes).size();
    if (kept + pasted > NotesStore::noteSizeLimit) {
        refuseOversized();
        return false;
    }
    // What was typed is on its way to the file before the field's long work begins.
    if (pasted >= longPaste && m_store->hasPendingSave())
        m_store->save();
    return true;
}

bool NotesPageModel::bodyPlaceholderVisible() const
{
    // Read without taking the body out of a long note.
    const QString text = currentText();
    // The body is empty when there is no line break or when the break is the last character: in
    // "Shop\n" it is at 4 of 5 characters.
    const qsizetype lf = text.indexOf(QLatin1Char('\n'));
    return lf < 0 || lf == text.size() - 1;
}

QString NotesPageModel::editedLabel() const
{
    const auto note = selectedNote();
    return note ? editedLabel(note->updatedAt, now()) : QString();
}

QString NotesPageModel::emptyEditorHeading() const
{
    return m_store->notes().isEmpty() ? QStringLiteral("Write your first note")
                                      : QStringLiteral("Pick a note or start a new one");
}

void NotesPageModel::setTitle(const QString& typed)
{
    const auto note = selectedNote();
    if (!note || !titleEditable())
        return;
    // Recorded before the update: if the store announces the change during the call, syncEditor()
    // finds the text equal and leaves the field being typed in alone.
    m_editorText = textWithTitle(note->text, typed);
    if (!m_store->update(note->id, m_editorText))
        refuseOversized();
    else if (typed.contains(QLatin1Char('\n')))
        syncEditor(true);   // the field shows the line breaks as the title holds them
}

void NotesPageModel::setBody(const QString& typed)
{
    const auto note = selectedNote();
    if (!note || !bodyEditable())
        return;
    // Set ahead of the update for the same reason as in setTitle().
    m_editorText = textWithBody(note->text, typed);
    if (!m_store->update(note->id, m_editorText))
        refuseOversized();
}

// Hands over the whole text together with the position where the body begins, so a long note need
// not be split. A note over the limit gives its shortened body instead, which begins at 0.
NotesPageModel::EditorBody NotesPageModel::editorBody() const
{
    const QString text = currentText();
    const qsizetype lf = text.indexOf(QLatin1Char('\n'));
    if (text.size() > NotesStore::noteSizeLimit)
        return {lf < 0 ? QString() : labelText(QStringView(text).mid(lf + 1), oversizedBodyShown), 0};
    // The editor needs a place for the body to begin, so a missing break is added to the copy:
    // "Shop" is returned as "Shop\n" with the body at 5. The stored note stays as it is.
    if (lf < 0)
        return {text + QLatin1Char('\n'), text.size() + 1};
    return {text, lf + 1};
}

// Applies one edit to the body, with at counted from the body's start. It returns false and
// changes nothing when there is no editable note, when the range leaves the body or when the store
// refuses the result.
bool NotesPageModel::editBody(qsizetype at, qsizetype removed, const QString& inserted)
{
    const auto note = selectedNote();
    if (!note || !bodyEditable())
        return false;
    // note is a copy of the store's entry, so current remains the text before the edit while the
    // store takes the new one.
    const QString& current = note->text;
    const qsizetype lf = current.indexOf(QLatin1Char('\n'));
    const qsizetype start = lf < 0 ? current.size() : lf + 1;
    const qsizetype bodySize = current.size() - start;
    if (at < 0 || removed < 0 || at + removed > bodySize)
        return false;
    // Built in one pass: a long note is copied once per edit.
    QString text;
    text.reserve(current.size() + (lf < 0 ? 1 : 0) - removed + inserted.size());
    // In "Shop\nmilk" the body starts at 5. Replacing 2 units at 1 with "e" joins "Shop\nm", "e"
    // and the rest from 8, "k", into "Shop\nmek".
    text.append(QStringView(current).left(start + at));
    if (lf < 0)
        text.append(QLatin1Char('\n'));
    text.append(inserted);
    text.append(QStringView(current).mid(start + at + removed));
    m_editorText = text;
    // In a note without a line break the added one counts as inserted text: "milk" put into "Shop"
    // is an insertion of 5 units at 4. The edit is described against the old text, hence current.
    if (!m_store->update(note->id, m_editorText, linesOfEdit(current, start + at, removed, inserted.size() + (lf < 0 ? 1 : 0)))) {
        refuseOversized();
        return false;
    }
    return true;
}

// MARK: statistics strip

int NotesPageModel::readMinutes(qint64 words)
{
    if (words <= 0)
        return 0;
    // Counts 230 words a minute, rounded, with one minute as the least for any text: 100 words
    // give 1, and 345 words (1.5) give 2.
    return std::max(1, int(std::round(double(words) / 230.0)));
}

qint64 NotesPageModel::scaleMax(const QList<WritingDay>& series)
{
    // Starts at 1, so days without any words still leave a scale that can be divided by.
    qint64 most = 1;
    for (const WritingDay& d : series)
        most = std::max(most, d.words);
    return most;
}

double NotesPageModel::barHeight(qint64 words, qint64 scaleMax, bool appeared)
{
    const double r = double(words) / double(std::max<qint64>(scaleMax, 1)) * barMaxHeight;
    // Before the page has appeared each bar is a stub, and a day with few or no words stays one
    // afterwards. With a scale of 200, 50 words reach a quarter of barMaxHeight, unless the stub
    // is taller.
    return appeared && r >= barStubHeight ? r : barStubHeight;
}

qint64 NotesPageModel::words() const
{
    return m_selectedID.isEmpty() ? 0 : m_store->words(m_selectedID).value_or(0);
}

int NotesPageModel::streak() const
{
    return m_store->streak();
}

QVariantList NotesPageModel::bars() const
{
    const QList<WritingDay> series = m_store->activitySeries(chartDays);
    const qint64 most = scaleMax(series);
    QVariantList out;
    for (qsizetype i = 0; i < series.size(); ++i) {
        const qint64 w = series.at(i).words;
        // The series ends with today, so the last index marks it.
        const bool isToday = i == series.size() - 1;
        double opacity = 0.12;
        // A day without words keeps the faint value even when hovered. Today and the hovered day
        // are fully opaque, the other written days are dimmed.
        if (w > 0)
            opacity = (isToday || i == m_hoveredDay) ? 1.0 : 0.55;
        out.push_back(QVariantMap{
            {QStringLiteral("words"), w},
            {QStringLiteral("height"), barHeight(w, most, m_appeared)},
            {QStringLiteral("target"), barHeight(w, most, true)},
            {QStringLiteral("opacity"), opacity},
            {QStringLiteral("isToday"), isToday},
            {QStringLiteral("hasWords"), w > 0},
        });
    }
    return out;
}

void NotesPageModel::setHoveredDay(int day)
{
    // Any index outside the chart means that no day is hovered, stored as -1.
    if (day < 0 || day >= chartDays)
        day = -1;
    if (m_hoveredDay == day)
        return;
    m_hoveredDay = day;
    emit changed();
}

void NotesPageModel::leaveDay(int day)
{
    // The next bar may report the pointer before the last one reports it gone. If day 4 is already
    // hovered, leaving day 3 must not clear it.
    if (m_hoveredDay == day)
        setHoveredDay(-1);
}

QString NotesPageModel::figureText(qint64 count, const QLocale& locale)
{
    QLocale grouped(locale);
    // The locale may be set to omit group separators; clearing that option makes 12345 read 12,345
    // in US English.
    grouped.setNumberOptions(grouped.numberOptions() & ~QLocale::OmitGroupSeparator);
    return grouped.toString(count);
}

QString NotesPageModel::readoutText() const
{
    const QList<WritingDay> series = m_store->activitySeries(chartDays);
    if (m_hoveredDay >= 0 && m_hoveredDay < series.size()) {
        const WritingDay& day = series.at(m_hoveredDay);
        const QString name = m_hoveredDay == series.size() - 1
            ? QStringLiteral("Today")
            : datetemplates::format(day.date.startOfDay(), QStringLiteral("EEEd"), QTimeZone::systemTimeZone());
        return name + QStringLiteral(" · ") + figureText(day.words) + QStringLiteral(" words");
    }
    qint64 total = 0;
    for (const WritingDay& d : series)
        total += d.words;
    // The number of days is written out in the text, so it has to be changed together with
    // chartDays.
    return figureText(total) + QStringLiteral(" words · 14 days");
}

// MARK: operations

void NotesPageModel::selectNote(const QString& id)
{
    if (m_selectedID == id)
        return;
    // The store is pruned before the selection moves and is told which note is about to open.
    m_store->pruneEmpty(id);
    setSelectedID(id);
    setFocus(Field::body);
}

void NotesPageModel::startNewNote()
{
    const QList<Note>& notes = m_store->notes();
    // A blank note that already exists is opened again, so repeated presses do not pile up empty
    // notes.
    const auto blank = std::find_if(notes.begin(), notes.end(), [](const Note& n) { return n.isBlank(); });
    if (blank != notes.end())
        setSelectedID(blank->id);
    else
        newNote();
    Haptics::shared().perform(Haptics::Pattern::generic);
    // A delayed view action: never cancelled.
    Scheduler::shared().after(titleFocusDelay, this, [this] { setFocus(Field::title); });
}

void NotesPageModel::newNote()
{
    // An empty note matches no search, so a query left in place would hide the new row.
    setQuery(QString());
    const Note note = Note::make(now());
    m_store->insertNote(m_store->firstUnpinnedIndex(), note);
    m_store->scheduleSave();
    // Selected after the insertion, because setSelectedID() reads the note's text back from the
    // store.
    setSelectedID(note.id);
}

void NotesPageModel::togglePinSelected()
{
    if (selectedNote())
        m_store->togglePin(m_selectedID);
}

void NotesPageModel::copySelected()
{
    if (!selectedNote())
        return;
    m_store->copy(m_selectedID);
    Haptics::shared().perform(Haptics::Pattern::levelChange);
    m_copied = true;
    emit changed();
    // Each copy resets the flag on its own; none is cancelled.
    Scheduler::shared().after(copiedSeconds, this, [this] {
        m_copied = false;
        emit changed();
    });
}

void NotesPageModel::deleteSelected()
{
    if (selectedNote())
        deleteNote(m_selectedID);
}

void NotesPageModel::deleteNote(const QString& id)
{
    // The place in the shown list is taken before the deletion, since the note can't be found
    // there afterwards.
    const QList<Note> before = filteredNotes();
    qsizetype position = -1;
    for (qsizetype i = 0; i < before.size(); ++i) {
        if (before.at(i).id == id) {
            position = i;
            break;
        }
    }
    // Decided before the store acts. deleteSelected() passes m_selectedID itself by reference, so
    // id must not be read once the selection has changed.
    const bool wasSelected = m_selectedID == id;
    m_store->deleteNote(id);
    if (!wasSelected)
        return;
    // The open note was hidden by the query, so it has no neighbour in the list to move on to.
    if (position < 0) {
        setSelectedID(QString());
        return;
    }
    const QList<Note> after = filteredNotes();
    // The note that moves up into the freed place is selected, or the new last one. In A, B, C,
    // deleting B selects C; deleting C (place 2, two notes left) selects B.
    if (after.isEmpty())
        setSelectedID(QString());
    else
        setSelectedID(after.at(std::min(position, after.size() - 1)).id);
}

void NotesPageModel::restoreDeleted()
{
    // Copied before the undo, as the store's record of the deleted note may be gone after it and
    // the id is still needed.
    const auto note = m_store->recentlyDeleted();
    if (!note)
        return;
    m_store->undoDelete();
    setSelectedID(note->id);
}

void NotesPageModel::pinNote(const QString& id)
{
    m_store->togglePin(id);
}

void NotesPageModel::copyNote(const QString& id)
{
    m_store->copy(id);
}

// Returns whether the key was used up. Return opens the first match and is used up even when there
// is none; Escape first clears the query, and just with an empty query is it passed on.
bool NotesPageModel::handleSearchKey(int key)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        const QList<Note> shown = filteredNotes();
        if (!shown.isEmpty())
            selectNote(shown.first().id);
        return true;
    }
    if (key == Qt::Key_Escape) {
        if (m_query.isEmpty())
            return false;   // the panel's own Escape
        setQuery(QString());
        return true;
    }
    return false;
}

void NotesPageModel::titleReturn()
{
    setFocus(Field::body);
}

void NotesPageModel::appear()
{
    // The earlier selection is kept when its note still exists; otherwise the first note is
    // opened, or none.
    if (!selectedNote()) {
        const QList<Note>& notes = m_store->notes();
        setSelectedID(notes.isEmpty() ? QString() : notes.first().id);
    }
    m_appeared = true;
    emit changed();
    // The field is chosen when the delay ends, not now, so a note deleted in the meantime leaves
    // the focus on none.
    Scheduler::shared().after(appearFocusDelay, this, [this] { setFocus(selectedNote() ? Field::body : Field::none); });
}

void NotesPageModel::disappear()
{
    m_appeared = false;
    m_hoveredDay = -1;
    setQuery(QString());
    // No note is named to be kept here, so the open one may go if it is blank. The selection is
    // checked after this for that reason.
    m_store->pruneEmpty(std::nullopt);
    if (!selectedNote())
        setSelectedID(QString());
    emit changed();
}

} // namespace tindral
