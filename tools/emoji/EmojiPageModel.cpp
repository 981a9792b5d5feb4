/*
 * Turns typing, tab choice, hovering and key presses into the list of emoji the grid shows and the
 * texts around it. An input changes a few members, rebuilds m_results where the list depends on
 * them, and emits changed(), on which the view reads its properties again. The grid's cells are
 * made from m_results row for row, so an index into one serves for the other. Changes in the store
 * come back through its signals and take the same path. Hover, selection and last copy compete for
 * one preview, which the name, the code points and the star then follow.
 */
#include "EmojiPageModel.h"

#include "EmojiSettings.h"
#include "EmojiStore.h"

#include "platform/CharacterViewer.h"
#include "platform/Haptics.h"
#include "shell/ShellServices.h"
#include "shell/SymbolTable.h"

#include <algorithm>

namespace tindral {

QVariant EmojiGridList::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_cells.size())
        return {};
    const Cell& c = m_cells.at(index.row());
    switch (role) {
    case entryRole:
        return c.entry;
    case emojiRole:
        return c.emoji;
    case favoriteRole:
        return c.favorite;
    default:
        return {};
    }
}

QHash<int, QByteArray> EmojiGridList::roleNames() const
{
    return {{entryRole, "entry"}, {emojiRole, "emoji"}, {favoriteRole, "favorite"}};
}

void EmojiGridList::setCells(const QList<Cell>& cells)
{
    // Only the entries are compared, in order. A new skin tone leaves them equal, while starring
    // the third recent moves it to the front and so counts as another list.
    const bool sameEntries = cells.size() == m_cells.size() &&
                             std::equal(cells.cbegin(), cells.cend(), m_cells.cbegin(),
                                        [](const Cell& a, const Cell& b) { return a.entry == b.entry; });
    if (!sameEntries) {
        beginResetModel();
        m_cells = cells;
        endResetModel();
        return;
    }
    for (qsizetype i = 0; i < cells.size(); ++i)
        if (!(cells.at(i) == m_cells.at(i))) {
            m_cells[i] = cells.at(i);
            // entryRole is left out because the entries were just found equal.
            emit dataChanged(index(int(i)), index(int(i)), {emojiRole, favoriteRole});
        }
}

EmojiPageModel::EmojiPageModel(QObject* parent) : EmojiPageModel(&EmojiStore::shared(), parent) {}

// The store is not owned and is used without a null test, so it has to outlive the page's use of
// it.
EmojiPageModel::EmojiPageModel(EmojiStore* store, QObject* parent) : QObject(parent), m_store(store)
{
    const auto storeChanged = [this] {
        refreshResults();
        emit changed();
    };
    connect(store, &EmojiStore::recentsChanged, this, storeChanged);
    connect(store, &EmojiStore::favoritesChanged, this, storeChanged);
    connect(store, &EmojiStore::skinToneChanged, this, storeChanged);
    refreshResults();
}

void EmojiPageModel::setQuery(const QString& query)
{
    if (query == m_query)
        return;
    m_query = query;
    // Typing selects the first result; emptying the field selects nothing.
    m_selected = m_query.isEmpty() ? -1 : 0;
    // The selection is 0 here even when the search finds nothing, so code that reads it checks it
    // against the size of m_results.
    refreshResults();
    emit changed();
    if (m_selected >= 0)
        emit scrollToIndex(m_selected);
}

bool EmojiPageModel::isSearching() const
{
    // Spaces and tabs count as empty; a line break does not.
    for (QChar c : m_query)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t'))
            return true;
    // A query of two spaces ends here: the tab's list stays, though the field is not empty and the
    // left and right keys still belong to the caret.
    return false;
}

QVariantList EmojiPageModel::categories() const
{
    // categoryIndex() is the enum's number, so it points at the right entry only while
    // allEmojiCategories() follows the enum's order.
    QVariantList list;
    for (EmojiCategory c : allEmojiCategories()) {
        const QString icon = emojiCategoryIcon(c);
        // The filled variant while selected, where the symbol set has one.
        const QString filled = icon + QStringLiteral(".fill");
        list.append(QVariantMap{{QStringLiteral("name"), emojiCategoryRawValue(c)},
                                {QStringLiteral("title"), emojiCategoryTitle(c)},
                                {QStringLiteral("icon"), icon},
                                {QStringLiteral("selectedIcon"), symbols::isKnown(filled) ? filled : icon}});
    }
    return list;
}

QString EmojiPageModel::resultsKey() const
{
    // Typing more letters keeps the key at "search"; it changes when a search starts or ends, or
    // when the tab does.
    return isSearching() ? QStringLiteral("search") : emojiCategoryRawValue(m_category);
}

// Emits nothing itself: callers send changed() once their other members are set too.
void EmojiPageModel::refreshResults()
{
    if (isSearching()) {
        m_results = EmojiStore::search(m_query);
    } else if (m_category != EmojiCategory::recents) {
        m_results = EmojiStore::emoji(m_category);
    } else {
        // Favourites lead, and recents follow without those already starred: favourites A, B and
        // recents B, C give A, B, C. Otherwise B would fill two cells with the same entry.
        m_results = m_store->favorites();
        for (const QString& e : m_store->recents())
            if (!m_store->favorites().contains(e))
                m_results.append(e);
    }
    refreshGrid();
}

void EmojiPageModel::refreshGrid()
{
    const bool marks = m_category == EmojiCategory::recents && !isSearching();
    QList<EmojiGridList::Cell> cells;
    cells.reserve(m_results.size());
    for (const QString& e : m_results)
        cells.append({e, m_store->applySkinTone(e), marks && m_store->favorites().contains(e)});
    m_grid.setCells(cells);
}

void EmojiPageModel::setSearchFocused(bool focused)
{
    if (focused == m_searchFocused)
        return;
    m_searchFocused = focused;
    emit changed();
}

QString EmojiPageModel::previewEmoji() const
{
    if (!m_hovered.isEmpty())
        return m_hovered;
    // A change in the store can shorten m_results without touching the selection. With row 4
    // selected and three results left, the preview falls through to the last copy.
    if (m_selected >= 0 && m_selected < m_results.size())
        return m_results.at(m_selected);
    if (!m_lastCopied.isEmpty())
        return m_lastCopied;
    if (!m_store->recents().isEmpty())
        return m_store->recents().first();
    return QStringLiteral("\u2728");
}

QString EmojiPageModel::previewToned() const
{
    return m_store->applySkinTone(previewEmoji());
}

QString EmojiPageModel::previewName() const
{
    return EmojiStore::cachedDisplayName(previewEmoji());
}

QString EmojiPageModel::previewCodePoints() const
{
    // The variation selector has no label of its own: U+2764 U+FE0F shows as "U+2764".
    QString toned = previewToned();
    toned.remove(QChar(0xFE0F));
    return codePointLabels(toned).join(QLatin1Char(' '));
}

bool EmojiPageModel::previewFavorite() const
{
    return m_store->favorites().contains(previewEmoji());
}

bool EmojiPageModel::justCopied() const
{
    // Holds while the toast is up and the preview still shows the copied emoji; hovering another
    // cell ends it early. Both sides are compared without the tone.
    return m_toastId != 0 && !m_lastCopied.isEmpty() && m_lastCopied == previewEmoji();
}

QString EmojiPageModel::statusSymbol() const
{
    return isSearching() ? QStringLiteral("magnifyingglass") : emojiCategoryIcon(m_category);
}

QString EmojiPageModel::statusText() const
{
    return isSearching() ? QString::number(m_results.size()) + QStringLiteral(" found") : emojiCategoryTitle(m_category);
}

bool EmojiPageModel::showsRecentsHeader() const
{
    return !isSearching() && m_category == EmojiCategory::recents;
}

QString EmojiPageModel::recentsHeaderText() const
{
    // Captions are shown upper case.
    return m_store->favorites().isEmpty() ? QStringLiteral("RECENT") : QStringLiteral("FAVORITES, THEN RECENT");
}

QVariantMap EmojiPageModel::emptyState() const
{
    if (isSearching())
        return {{QStringLiteral("symbol"), QStringLiteral("\U0001F50D")},
                {QStringLiteral("title"), QStringLiteral("No emoji for \u201C") + m_query + QStringLiteral("\u201D")},
                {QStringLiteral("subtitle"), QStringLiteral("Try a simpler word like \u201Ccat\u201D or \u201Cstar\u201D.")}};
    return {{QStringLiteral("symbol"), QStringLiteral("\U0001F550")},
            {QStringLiteral("title"), QStringLiteral("Nothing here yet")},
            {QStringLiteral("subtitle"), QStringLiteral("Emoji you copy, and ones you star, show up here.")}};
}

QString EmojiPageModel::copyMenuTitle() const
{
    return QStringLiteral("Copy ") + previewEmoji();
}

QString EmojiPageModel::favoriteMenuTitle() const
{
    return previewFavorite() ? QStringLiteral("Remove from Favorites") : QStringLiteral("Add to Favorites");
}

bool EmojiPageModel::canClearRecents() const
{
    return !m_store->recents().isEmpty();
}

bool EmojiPageModel::characterViewerAvailable() const
{
    // Asked once and kept, since changed() makes the view read this property again and again;
    // appear() drops the answer.
    if (!m_viewerAvailable)
        m_viewerAvailable = characterviewer::isAvailable();
    return *m_viewerAvailable;
}

int EmojiPageModel::skinTone() const
{
    // Clamped before the narrowing to int, so a stored value out of range matches no swatch:
    // 4294967297 becomes 6, where a bare cast would give 1.
    return int(std::clamp<qint64>(m_store->skinTone(), -1, 6));
}

QStringList EmojiPageModel::toneSwatches()
{
    QStringList swatches;
    // The first modifier is empty, so the plain hand comes first and a swatch's place equals its
    // tone number.
    for (const QString& modifier : EmojiStore::skinToneModifiers())
        swatches.append(QStringLiteral("\u270B") + modifier);
    return swatches;
}

QStringList EmojiPageModel::codePointLabels(const QString& text)
{
    QStringList labels;
    // toUcs4() joins surrogate pairs first, so an emoji beyond U+FFFF gets one label. Four digits
    // is the least width: 0x270B gives "U+270B" and 0x1F600 gives "U+1F600".
    for (uint scalar : text.toUcs4())
        labels.append(QStringLiteral("U+%1").arg(scalar, 4, 16, QLatin1Char('0')).toUpper());
    return labels;
}

bool EmojiPageModel::handleKey(int key)
{
    switch (key) {
    case Qt::Key_Down:
    case Qt::Key_Up:
        if (m_results.isEmpty())
            return false;
        moveSelection(key == Qt::Key_Down ? columns : -columns);
        return true;
    case Qt::Key_Right:
    case Qt::Key_Left:
        // With text in the field the caret moves.
        if (!m_query.isEmpty() || m_results.isEmpty())
            return false;
        moveSelection(key == Qt::Key_Right ? 1 : -1);
        return true;
    case Qt::Key_Escape:
        // The first Escape empties the field; with nothing left to clear the key is declined, so
        // the caller can use it otherwise.
        if (m_query.isEmpty())
            return false;
        setQuery(QString());
        return true;
    default:
        return false;
    }
}

void EmojiPageModel::submit()
{
    if (m_results.isEmpty())
        return;
    // Return with nothing selected, or with a selection past the end, takes the first result.
    const int i = m_selected >= 0 && m_selected < m_results.size() ? m_selected : 0;
    pick(m_results.at(i));
}

void EmojiPageModel::moveSelection(int step)
{
    if (m_results.isEmpty())
        return;
    // With nothing selected, either direction lands on the first cell. Otherwise setSelection()
    // clamps: among 25 results, Down from 20 asks for 30 and gets 24, and Up from 3 asks for -7
    // and gets 0.
    setSelection(m_selected < 0 ? 0 : m_selected + step, int(m_results.size()));
}

void EmojiPageModel::setSelection(int index, int count)
{
    if (count <= 0)
        return;
    m_selected = std::clamp(index, 0, count - 1);
    // Hover outranks the selection in previewEmoji(), so a pointer resting on a cell would hide
    // the keyboard's move from the preview.
    m_hovered.clear();
    emit changed();
    emit scrollToIndex(m_selected);
}

void EmojiPageModel::selectCategory(const QString& raw)
{
    const std::optional<EmojiCategory> c = emojiCategoryFromRawValue(raw);
    if (!c)
        return;
    // A query left in place would win over the tab in refreshResults().
    m_query.clear();
    m_category = *c;
    m_selected = -1;
    refreshResults();
    emit changed();
}

// A leave counts only for the cell now hovered. When the pointer goes from A to B and the enter of
// B arrives first, the late leave of A is ignored and B stays.
void EmojiPageModel::hover(const QString& entry, bool hovering)
{
    if (hovering)
        m_hovered = entry;
    else if (m_hovered == entry)
        m_hovered.clear();
    else
        return;
    emit changed();
}

void EmojiPageModel::pickCell(int index)
{
    if (index < 0 || index >= m_results.size())
        return;
    m_selected = index;
    pick(m_results.at(index));
}

void EmojiPageModel::pick(const QString& picked)
{
    // A copy: the argument may live in the results, which the copy below recomputes.
    const QString entry = picked;
    if (entry.isEmpty())
        return;
    // copy() changes the recents, and its signal can run refreshResults() before this call
    // returns.
    const QString copied = m_store->copy(entry);
    Haptics::shared().perform(Haptics::Pattern::levelChange);
    m_lastCopied = entry;
    ++m_previewBounce;
    // Counted up before use, so the first toast is 1 and 0 stays free to mean no toast.
    const int id = ++m_nextToastId;
    m_toastId = id;
    m_toastEmoji = copied;
    // Each toast removes only itself: a newer pick keeps its own full time.
    m_toastWork = Scheduler::shared().after(toastSeconds, this, [this, id] { dismissToast(id); });
    emit changed();
}

void EmojiPageModel::pickPreview()
{
    pick(previewEmoji());
}

void EmojiPageModel::dismissToast(int id)
{
    // With toast 3 showing, the timer of toast 2 changes nothing. The test for 0 stops a call from
    // matching the state without a toast. m_lastCopied is kept, so the preview can still fall back
    // on it.
    if (m_toastId != id || id == 0)
        return;
    m_toastId = 0;
    m_toastEmoji.clear();
    emit changed();
}

void EmojiPageModel::toggleFavorite(const QString& entry)
{
    // No changed() is needed here: the store's favoritesChanged rebuilds the results and sends it.
    if (!entry.isEmpty())
        m_store->toggleFavorite(entry);
}

void EmojiPageModel::toggleStar()
{
    m_store->toggleFavorite(previewEmoji());
    Haptics::shared().perform(Haptics::Pattern::alignment);
}

void EmojiPageModel::removeRecent(const QString& entry)
{
    m_store->removeRecent(entry);
}

void EmojiPageModel::clearRecents()
{
    m_store->setRecents({});
    // setRecents() changes the list in memory and signals, but does not save it.
    write(keys::emojiRecents, QStringList());
}

void EmojiPageModel::setSkinTone(int tone)
{
    m_store->setSkinTone(tone);
    // Choosing the tone already chosen still bounces the preview.
    ++m_previewBounce;
    emit changed();
}

void EmojiPageModel::openCharacterViewer()
{
    characterviewer::open();
}

QVariantMap EmojiPageModel::cellMenu(const QString& entry) const
{
    return {{QStringLiteral("favoriteTitle"), m_store->favorites().contains(entry) ? QStringLiteral("Remove from Favorites")
                                                                                   : QStringLiteral("Add to Favorites")},
            {QStringLiteral("showsRemoveRecent"), m_store->recents().contains(entry)}};
}

QString EmojiPageModel::displayName(const QString& emoji) const
{
    return EmojiStore::cachedDisplayName(emoji);
}

void EmojiPageModel::appear()
{
    // The recents tab also holds the favourites, so either list is enough to open on it. The query
    // is left alone, and text still in the field keeps its search.
    m_category = m_store->recents().isEmpty() && m_store->favorites().isEmpty() ? EmojiCategory::smileys
                                                                                : EmojiCategory::recents;
    m_appeared = true;
    m_viewerAvailable.reset();
    refreshResults();
    emit changed();
    m_focusWork = Scheduler::shared().after(focusDelaySeconds, this, [this] {
        // The panel takes the keyboard so typing reaches the field.
        ShellServices::shared().activateDuvivWindowUnderMouse();
        emit focusSearchRequested();
    });
}

void EmojiPageModel::disappear()
{
    // Without this, a page closed within the focus delay would still take the keyboard.
    m_focusWork.cancel();
    m_appeared = false;
    emit changed();
}

} // namespace tindral
