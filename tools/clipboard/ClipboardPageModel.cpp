/*
 * Feeds the clipboard page: it filters and searches the store's entries, turns each into a map of
 * values for its card, and carries out what the user does with them. Whatever alters the cards
 * ends in changed(), which refreshCards() answers by handing the visible entries to the strip's
 * list, so new state that cards depend on must emit it too. The store owns the entries; the page
 * refers to them by id and looks them up when it acts. Ages, the delayed search focus and the
 * "Copied" mark run on Scheduler timers.
 */
#include "ClipboardPageModel.h"

#include "ClipFavicons.h"
#include "ClipFormat.h"
#include "ClipboardSettings.h"
#include "ClipboardStore.h"

#include "platform/IconPixmap.h"
#include "platform/OutsideText.h"
#include "platform/Pasteboard.h"
#include "shell/LabelText.h"
#include "shell/VessaViewCoordinator.h"

#include <QFileInfo>
#include <QScopedValueRollback>
#include <QIcon>
#include <QMimeDatabase>

namespace tindral {

namespace {
// One row per filter: the name is the key that selectFilter() takes, the title is the wording
// shown.
struct FilterInfo {
    CBFilter filter;
    const char* name;
    const char* title;
    const char* symbol;
};
// The rows must stand in the order of CBFilter, because cbFilterName, cbFilterTitle and
// cbFilterSymbol use the enum value as an index. filters() hands them out in this order too.
const FilterInfo kFilters[] = {
    {CBFilter::all, "all", "All", "square.stack"},
    {CBFilter::pinned, "pinned", "Pinned", "pin.fill"},
    {CBFilter::text, "text", "Text", "text.alignleft"},
    {CBFilter::links, "links", "Links", "link"},
    {CBFilter::images, "images", "Images", "photo"},
    {CBFilter::files, "files", "Files", "doc"},
    {CBFilter::colors, "colors", "Colours", "paintpalette"},
};
} // namespace

QString cbFilterName(CBFilter f)
{
    return QString::fromLatin1(kFilters[int(f)].name);
}

std::optional<CBFilter> cbFilterFromName(const QString& name)
{
    for (const FilterInfo& i : kFilters) {
        if (name == QLatin1String(i.name))
            return i.filter;
    }
    return std::nullopt;
}

QString cbFilterTitle(CBFilter f)
{
    return QString::fromLatin1(kFilters[int(f)].title);
}

QString cbFilterSymbol(CBFilter f)
{
    return QString::fromLatin1(kFilters[int(f)].symbol);
}

bool cbFilterAdmits(CBFilter f, const ClipItem& item)
{
    switch (f) {
    case CBFilter::all:
        return true;
    case CBFilter::pinned:
        return item.pinned;
    case CBFilter::text:
        return item.kind == ClipKind::text;
    case CBFilter::links:
        return item.kind == ClipKind::link;
    case CBFilter::images:
        return item.kind == ClipKind::image;
    case CBFilter::files:
        return item.kind == ClipKind::file;
    case CBFilter::colors:
        return item.kind == ClipKind::color;
    }
    return false;
}

// Only this constructor listens for the focus token; a model given its own store does not react to
// it.
ClipboardPageModel::ClipboardPageModel(QObject* parent)
    : ClipboardPageModel(&ClipboardStore::shared(), &ClipFavicons::shared(), parent)
{
    connect(&VessaViewCoordinator::shared(), &VessaViewCoordinator::clipboardFocusTokenChanged, this,
            &ClipboardPageModel::focusTokenChanged);
}

// The store must not be null, as its items are read right here. Favicons may be null: icons are
// then null images and the revision is 0.
ClipboardPageModel::ClipboardPageModel(ClipboardStore* store, ClipFavicons* favicons, QObject* parent)
    : QObject(parent), m_store(store), m_favicons(favicons), m_now(Scheduler::shared().wallNow())
{
    connect(store, &ClipboardStore::itemsChanged, this, &ClipboardPageModel::storeChanged);
    connect(store, &ClipboardStore::currentIDChanged, this, &ClipboardPageModel::changed);
    connect(store, &ClipboardStore::thumbnailReady, this, [this] {
        ++m_thumbnailRevision;
        emit thumbnailsChanged();
    });
    if (favicons)
        connect(favicons, &ClipFavicons::iconsChanged, this, &ClipboardPageModel::faviconsChanged);
    // The pause flag lives in the settings, so a change made elsewhere also reaches the page.
    observe<bool>(keys::clipboardHistoryPaused, this, [this](const bool&, const bool&) { emit changed(); });
    m_firstID = store->items().isEmpty() ? QString() : store->items().first().id;
    // The strip's list follows every change of the page's state.
    m_cardList.setCardMaker([this](const ClipItem& item) { return card(item, m_cardSelection); });
    connect(this, &ClipboardPageModel::changed, this, &ClipboardPageModel::refreshCards);
    // The first fill comes last: the card maker has to be in place, and the first entry's id is
    // already noted, so the next store change is compared with the real front.
    refreshCards();
}

// Selection, locale and zone are kept in members because the card maker reads them, also later,
// when the strip asks for a card it has not shown yet. They must be set before apply().
void ClipboardPageModel::refreshCards()
{
    // Set by appear() while it announces a change that leaves the cards' texts as they are.
    if (m_holdCards)
        return;
    const QList<ClipItem> visible = visibleItems();
    m_cardSelection = currentSelectionID(visible);
    m_cardLocale = QLocale();
    m_cardZone = QTimeZone::systemTimeZone();
    // Only the cards the strip has shown are made again; the others when it asks for them.
    m_cardList.apply(visible, true);
}

void ClipboardPageModel::storeChanged()
{
    const QString first = m_store->items().isEmpty() ? QString() : m_store->items().first().id;
    if (first != m_firstID) {
        // Noted even while the page is hidden, so an old change does not cause a scroll later.
        // Removing the front entry counts as well, since the next one takes its place.
        m_firstID = first;
        // A new first entry (a capture, a copy settled at the front) goes to the leading edge.
        if (!first.isEmpty() && m_appeared)
            emit scrollToCard(first, false);
    }
    emit changed();
}

// Returns a copy, or nothing when the entry has gone. A result also proves that the store is
// there, so callers then use m_store without another check.
std::optional<ClipItem> ClipboardPageModel::find(const QString& id) const
{
    return m_store ? m_store->item(id) : std::nullopt;
}

void ClipboardPageModel::setQuery(const QString& query)
{
    if (m_query == query)
        return;
    // The chosen entry is left alone: currentSelectionID() ignores it while the search hides it,
    // and it is selected again once it is visible.
    m_query = query;
    emit changed();
}

void ClipboardPageModel::setSearchFocused(bool focused)
{
    if (m_searchFocused == focused)
        return;
    // Focus decides whether the first card is marked when nothing is chosen, so the cards have to
    // follow.
    m_searchFocused = focused;
    emit changed();
}

void ClipboardPageModel::setSelectedID(const QString& id)
{
    if (m_selectedID == id)
        return;
    m_selectedID = id;
    // An empty id clears the choice and leaves the strip where it is.
    if (!id.isEmpty())
        emit scrollToCard(id, true);
    emit changed();
}

QVariantList ClipboardPageModel::filters() const
{
    QVariantList out;
    for (const FilterInfo& i : kFilters)
        out << QVariantMap{{"name", QString::fromLatin1(i.name)},
                           {"title", QString::fromLatin1(i.title)},
                           {"symbol", QString::fromLatin1(i.symbol)}};
    return out;
}

bool ClipboardPageModel::paused() const
{
    return read(keys::clipboardHistoryPaused);
}

int ClipboardPageModel::count() const
{
    return m_store ? m_store->count() : 0;
}

QString ClipboardPageModel::statusText() const
{
    // Counts the whole history, not the cards left by a search or filter.
    return paused() ? QStringLiteral("Paused") : QStringLiteral("%1 clips").arg(count());
}

QString ClipboardPageModel::pauseMenuTitle() const
{
    return paused() ? QStringLiteral("Resume History") : QStringLiteral("Pause History");
}

bool ClipboardPageModel::canClearUnpinned() const
{
    if (!m_store)
        return false;
    const auto& items = m_store->items();
    // An empty history gives false too, as there is nothing to find.
    return std::any_of(items.begin(), items.end(), [](const ClipItem& i) { return !i.pinned; });
}

bool ClipboardPageModel::isFiltering() const
{
    return !m_query.isEmpty() || m_filter != CBFilter::all;
}

QList<ClipItem> ClipboardPageModel::visibleItems() const
{
    if (!m_store || m_store->items().isEmpty())
        return {};
    // Spaces and tabs are trimmed, not newlines; no folding of case beyond lower case, and
    // none of accents; canonically equivalent forms match.
    QString key = m_query;
    while (!key.isEmpty() && (key.front() == QLatin1Char(' ') || key.front() == QLatin1Char('\t')))
        key.remove(0, 1);
    while (!key.isEmpty() && (key.back() == QLatin1Char(' ') || key.back() == QLatin1Char('\t')))
        key.chop(1);
    // Both sides are composed the same way, so an é typed as one character matches one stored as e
    // plus an accent. searchText() is already lower case: the query " PDF " becomes "pdf" and
    // finds "Report.pdf".
    key = key.toLower().normalized(QString::NormalizationForm_C);
    // Every entry: the history's own list, shared, not copied entry by entry.
    if (m_filter == CBFilter::all && key.isEmpty())
        return m_store->items();
    QList<ClipItem> out;
    for (const ClipItem& item : m_store->items()) {
        // The cheap filter test comes first, so search text is built only for entries that pass
        // it.
        if (!cbFilterAdmits(m_filter, item))
            continue;
        if (!key.isEmpty() && !item.searchText().normalized(QString::NormalizationForm_C).contains(key))
            continue;
        out << item;
    }
    return out;
}

// The user's choice wins while it is visible. Otherwise the first visible card stands in as long
// as the search field has the focus, and without focus nothing is selected. A result that is not
// empty is always the id of an entry in the given list.
QString ClipboardPageModel::currentSelectionID(const QList<ClipItem>& visible) const
{
    if (!m_selectedID.isEmpty() &&
        std::any_of(visible.begin(), visible.end(), [&](const ClipItem& i) { return i.id == m_selectedID; }))
        return m_selectedID;
    if (m_searchFocused && !visible.isEmpty())
        return visible.first().id;
    return {};
}

void ClipboardPageModel::moveSelection(int step)
{
    const QList<ClipItem> visible = visibleItems();
    if (visible.isEmpty())
        return;
    const QString current = currentSelectionID(visible);
    // With nothing selected, a step in either direction picks the first card.
    qsizetype position = 0;
    if (!current.isEmpty()) {
        qsizetype i = 0;
        // This needs no bounds check, because currentSelectionID() returns only ids found in this
        // list.
        while (visible.at(i).id != current)
            ++i;
        // The ends do not wrap: with 5 cards, a step of 1 from position 4 stays at 4.
        position = std::clamp<qsizetype>(i + step, 0, visible.size() - 1);
    }
    setSelectedID(visible.at(position).id);
}

void ClipboardPageModel::copySelected()
{
    const QList<ClipItem> visible = visibleItems();
    if (visible.isEmpty())
        return;
    // Return works without a selection too: it then copies the first visible card.
    QString id = currentSelectionID(visible);
    if (id.isEmpty())
        id = visible.first().id;
    copy(id);
}

// True means the key was used here; false leaves it to the caller.
bool ClipboardPageModel::handleKey(int key)
{
    switch (key) {
    case Qt::Key_Down:
        moveSelection(1);
        return true;
    case Qt::Key_Up:
        moveSelection(-1);
        return true;
    case Qt::Key_Right:
        // Left and right are declined while there is a query, so they stay free for moving within
        // the typed text.
        if (!m_query.isEmpty())
            return false;
        moveSelection(1);
        return true;
    case Qt::Key_Left:
        if (!m_query.isEmpty())
            return false;
        moveSelection(-1);
        return true;
    case Qt::Key_Escape:
        // The first Escape empties the query; with no query left the key is declined.
        if (m_query.isEmpty())
            return false;
        setQuery({});
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        copySelected();
        return true;
    default:
        return false;
    }
}

void ClipboardPageModel::copy(const QString& id)
{
    const std::optional<ClipItem> item = find(id);
    if (!item || !m_store)
        return;
    // Nothing could be put on the clipboard (a picture whose file is gone): no "Copied",
    // and the entry stays where it is.
    if (!m_store->copyToPasteboard(*item))
        return;
    // Haptic feedback: none on Linux.
    m_copiedID = id;
    // Shows the "Copied" mark at once, while the move to the front waits for the delay below, so
    // the card keeps its place as long as the mark is shown.
    emit changed();
    // The move to the front happens even when the page has gone meanwhile.
    QPointer<ClipboardPageModel> self(this);
    // Each QPointer turns null when its object is destroyed, so the delayed call touches neither
    // the page nor the store after that.
    QPointer<ClipboardStore> store(m_store);
    Scheduler::shared().after(copyFeedbackSeconds, [self, store, id] {
        if (self)
            self->finishCopy(id);
        else if (store)
            store->moveToTop(id);
    });
}

void ClipboardPageModel::finishCopy(const QString& id)
{
    // Another card may have been copied during the delay. If A and then B are copied, A's timer
    // leaves the mark on B and moves A to the front; B's own timer then clears the mark and moves
    // B before it.
    if (m_copiedID == id)
        m_copiedID.clear();
    m_selectedID.clear();
    emit changed();
    if (m_store)
        m_store->moveToTop(id);
}

void ClipboardPageModel::togglePause()
{
    write(keys::clipboardHistoryPaused, !paused());
    // Brings the store's last change count level with the clipboard, so that what was copied up to
    // now, during a pause for instance, no longer counts as a difference.
    if (m_store)
        m_store->setLastChangeCount(m_store->pasteboard().changeCount());
    emit changed();
}

void ClipboardPageModel::resumeHistory()
{
    // Unlike togglePause(), this ends with the history running whatever the state was before.
    write(keys::clipboardHistoryPaused, false);
    if (m_store)
        m_store->setLastChangeCount(m_store->pasteboard().changeCount());
    emit changed();
}

void ClipboardPageModel::selectFilter(const QString& name)
{
    const auto f = cbFilterFromName(name);
    // An unknown name keeps the present filter and selection.
    if (!f)
        return;
    m_filter = *f;
    m_selectedID.clear();
    emit changed();
}

// Nothing is emitted here or in togglePin() and remove(): the page hears of changes to the list
// through the store's itemsChanged signal, connected in the constructor.
void ClipboardPageModel::clearUnpinned()
{
    if (m_store)
        m_store->clearUnpinned();
}

void ClipboardPageModel::togglePin(const QString& id)
{
    if (m_store)
        m_store->togglePin(id);
}

void ClipboardPageModel::remove(const QString& id)
{
    if (auto item = find(id))
        m_store->remove(*item);
}

void ClipboardPageModel::open(const QString& id)
{
    if (auto item = find(id))
        m_store->open(*item);
}

void ClipboardPageModel::appear()
{
    m_appeared = true;
    // A page made just now (it appears as it is built) already shows the ages of this
    // moment: its 200 cards are not made a second time for the same texts.
    const QDateTime now = Scheduler::shared().wallNow();
    // A page built at 12:00:00.0 that appears at 12:00:00.3 is 300 ms old, so its ages stand. A
    // clock that was set back counts as moved, since the ages would otherwise be measured from a
    // later time.
    const bool agesMoved = m_now.msecsTo(now) >= 1000 || now < m_now;
    if (agesMoved)
        m_now = now;
    {
        // While this is held, changed() still reaches the bindings but refreshCards() returns at
        // once. The old value comes back at the closing brace, so the scope must end right after
        // the signal.
        QScopedValueRollback hold(m_holdCards, !agesMoved);
        emit changed();
    }
    // Cancelling first leaves one pending focus request when the page appears twice in a row.
    m_focusWork.cancel();
    m_focusWork = Scheduler::shared().after(focusDelaySeconds, this, [this] {
        setSearchFocused(true);
        emit focusSearchRequested();
    });
    // Ages advance while the page stays open.
    m_ageTimer.cancel();
    m_ageTimer = Scheduler::shared().every(ageRefreshSeconds, 5, this, [this] {
        // card() measures ages from m_now and not from the clock, so it has to move before the
        // signal that makes the cards again.
        m_now = Scheduler::shared().wallNow();
        emit changed();
    });
}

void ClipboardPageModel::disappear()
{
    m_appeared = false;
    // The search does not outlive the visit, whereas the filter and the chosen entry stay for the
    // next one.
    m_query.clear();
    m_ageTimer.cancel();
    // Without this, a page closed within the delay would still ask for the search focus.
    m_focusWork.cancel();
    emit changed();
}

void ClipboardPageModel::focusTokenChanged()
{
    // A hidden page ignores the request; appear() asks for the focus itself.
    if (!m_appeared)
        return;
    setSearchFocused(true);
    emit focusSearchRequested();
}

QVariantMap ClipboardPageModel::emptyState() const
{
    // The order decides the wording: an empty search result comes before the pause, because it
    // says nothing about whether copies are being saved. The list itself is not checked, so the
    // answer is meant for when no card is visible.
    if (isFiltering())
        return {{"symbol", "magnifyingglass"},
                {"title", "No matching clips"},
                {"subtitle", "Try a different search or filter."},
                {"showsResume", false}};
    if (paused())
        return {{"symbol", "pause.fill"},
                {"title", "History is paused"},
                {"subtitle", "New copies won't be saved until you resume."},
                {"showsResume", true}};
    return {{"symbol", "doc.on.clipboard"},
            {"title", "Nothing copied yet"},
            {"subtitle", "Copy text, links, colours, images or files and they'll appear here."},
            {"showsResume", false}};
}

QColor ClipboardPageModel::liveGreen() const
{
    return clipformat::clipLiveGreen();
}

// Makes a card for each visible entry at once, whereas the strip's list makes them as they are
// needed. It sets the same locale and zone members as refreshCards(), since card() reads them, but
// passes its selection directly.
QVariantList ClipboardPageModel::cards() const
{
    const QList<ClipItem> visible = visibleItems();
    const QString selection = currentSelectionID(visible);
    m_cardLocale = QLocale();
    m_cardZone = QTimeZone::systemTimeZone();
    QVariantList out;
    out.reserve(visible.size());
    for (const ClipItem& item : visible)
        out << card(item, selection);
    return out;
}

// The keys up to "openTitle" are set for each entry. Those of the preview band depend on the kind,
// so a reader must look at "kind" before using them.
QVariantMap ClipboardPageModel::card(const ClipItem& item, const QString& selection) const
{
    using namespace clipformat;
    QVariantMap c;
    c["id"] = item.id;
    c["kind"] = clipKindName(item.kind);
    c["title"] = clipTitle(item);
    c["detail"] = clipDetail(item, m_cardLocale);
    c["age"] = clipAgeText(item.copiedAt, m_now, m_cardLocale, m_cardZone);
    c["accent"] = accentColor(item);
    c["pinned"] = item.pinned;
    c["isSelected"] = item.id == selection;
    c["isCurrent"] = m_store && item.id == m_store->currentID();
    c["justCopied"] = item.id == m_copiedID;
    c["sourceID"] = item.sourceBundleID.value_or(QString());
    c["sourceName"] = singleLineLabel(item.sourceName.value_or(QString()));
    c["tooltip"] = item.kind == ClipKind::link ? singleLineLabel(item.text.value_or(QString())) : QStringLiteral("Click to copy");
    c["accessibleName"] =
        clipTitle(item) + QStringLiteral(" from ") + singleLineLabel(item.sourceName.value_or(QStringLiteral("unknown app")));
    switch (item.kind) {
    case ClipKind::link:
        c["openTitle"] = QStringLiteral("Open Link");
        break;
    case ClipKind::image:
        c["openTitle"] = QStringLiteral("Open in Image Viewer");
        break;
    case ClipKind::file:
        c["openTitle"] = QStringLiteral("Show in Folder");
        break;
    default:
        // Text and colours have nothing to open, which the empty title says.
        c["openTitle"] = QString();
    }

    // The preview band.
    switch (item.kind) {
    case ClipKind::text: {
        const QString t = previewText(item);
        c["previewText"] = t;
        // Judged on the shortened preview, so a brace after its end is not noticed.
        c["isCode"] = looksLikeCode(t);
        break;
    }
    case ClipKind::link: {
        const QString text = item.text.value_or(QString());
        const QUrl url(text, QUrl::StrictMode);
        const QString host = linkHost(text);
        // A valid link can lack a host, as "mailto:" links do. It is then labelled "Link" and gets
        // no favicon address, but its path is still shown.
        c["hostText"] = host.isEmpty() ? QStringLiteral("Link") : singleLineLabel(host);
        c["faviconUrl"] = host.isEmpty() ? QString() : text;
        const QString path = url.isValid() && !text.isEmpty() ? linkPathText(url) : QString();
        // Turns the escapes back into readable text: "/caf%C3%A9" is shown as "/café".
        const QString decoded = QUrl::fromPercentEncoding(path.toUtf8());
        c["pathText"] = singleLineLabel(decoded.isEmpty() ? path : decoded);
        // Taken from the label above, so a link without a host gets "L".
        c["placeholderLetter"] = c["hostText"].toString().left(1).toUpper();
        break;
    }
    case ClipKind::color: {
        const auto colour = colorFromHex(item.text.value_or(QString()));
        // A code that cannot be read gets a grey swatch, with its text still shown as it is.
        c["swatch"] = colour.value_or(QColor(Qt::gray));
        c["code"] = item.text.value_or(QString());
        break;
    }
    case ClipKind::image: {
        // Stays 1, and so not extreme, when a size is missing or the height is zero.
        double ratio = 1;
        if (item.imageWidth && item.imageHeight && *item.imageHeight > 0)
            ratio = *item.imageWidth / *item.imageHeight;
        // 3000 by 1000 is 3 and extreme, 1920 by 1080 is about 1.78 and is not, 400 by 1200 is
        // about 0.33 and is.
        c["imageExtreme"] = ratio > 2.5 || ratio < 0.4;
        break;
    }
    case ClipKind::file: {
        const QStringList paths = item.paths.value_or(QStringList());
        // At most three paths go to the card, while the label counts them all: four files read
        // "a.txt + 3 more".
        c["filePaths"] = QStringList(paths.mid(0, 3));
        QString label = paths.isEmpty() ? QString() : QFileInfo(paths.first()).fileName();
        if (paths.size() > 1)
            label += QStringLiteral(" + %1 more").arg(paths.size() - 1);
        c["fileLabel"] = singleLineLabel(label);
        break;
    }
    }
    return c;
}

// While the page is off screen, thumbnail(), favicon() and appIcon() return null images and do no
// lookups. The signal lets bindings ask again.
void ClipboardPageModel::setOffScreen(bool offScreen)
{
    if (m_offScreen == offScreen)
        return;
    m_offScreen = offScreen;
    emit offScreenChanged();
}

QImage ClipboardPageModel::thumbnail(const QString& id) const
{
    if (m_offScreen)
        return {};
    const auto item = find(id);
    return item ? m_store->thumbnail(*item) : QImage();
}

QImage ClipboardPageModel::favicon(const QString& url) const
{
    if (!m_favicons || url.isEmpty() || m_offScreen)
        return {};
    return m_favicons->icon(QUrl(url, QUrl::StrictMode));
}

int ClipboardPageModel::faviconRevision() const
{
    return m_favicons ? m_favicons->revision() : 0;
}

QImage ClipboardPageModel::appIcon(const QString& desktopId) const
{
    if (m_offScreen || desktopId.isEmpty())
        return {};
    return clipformat::appLook(desktopId).icon;
}

QImage ClipboardPageModel::fileIcon(const QString& path) const
{
    static const QMimeDatabase db;
    // Without a usable icon theme the lookups below would find little, so the fallback theme has
    // to be named before the first of them.
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
        QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
    const QMimeType type = db.mimeTypeForFile(path);
    // Goes from the exact icon to the broad one: for a PDF "application-pdf", then the generic
    // name of its type, then a plain folder or text icon. If all are missing the result is a null
    // image.
    QIcon icon = QIcon::fromTheme(type.iconName());
    if (icon.isNull())
        icon = QIcon::fromTheme(type.genericIconName());
    if (icon.isNull())
        icon = QIcon::fromTheme(QFileInfo(path).isDir() ? QStringLiteral("folder") : QStringLiteral("text-x-generic"));
    return icon.isNull() ? QImage() : iconPixmap(icon, QSize(108, 108)).toImage();
}

// Maps MIME types to the data a drag offers. An empty map means there is nothing to drag: the
// entry has gone, or its picture or files cannot be given.
QVariantMap ClipboardPageModel::dragData(const QString& id) const
{
    const auto item = find(id);
    if (!item)
        return {};
    switch (item->kind) {
    case ClipKind::link: {
        const QString text = item->text.value_or(QString());
        const QUrl url(text, QUrl::StrictMode);
        // A valid link is offered both as an address and as the text that was copied, for targets
        // that take only one of them. Lines of a URI list end in CRLF, which the format requires.
        if (!text.isEmpty() && url.isValid())
            return {{"text/uri-list", QString::fromUtf8(url.toEncoded()) + QStringLiteral("\r\n")}, {"text/plain", text}};
        return {{"text/plain", text}};
    }
    case ClipKind::image: {
        const QString path = m_store->imagePath(*item);
        // The picture's file can vanish while its entry remains, and a drag would then offer an
        // address that leads nowhere.
        if (path.isEmpty() || !QFileInfo::exists(path))
            return {};
        return {{"text/uri-list", QString::fromUtf8(QUrl::fromLocalFile(path).toEncoded()) + QStringLiteral("\r\n")}};
    }
    case ClipKind::file: {
        const QList<QUrl> urls = m_store->fileURLs(*item);
        if (urls.isEmpty())
            return {};
        return {{"text/uri-list", QString::fromUtf8(urls.first().toEncoded()) + QStringLiteral("\r\n")}};
    }
    case ClipKind::text:
    case ClipKind::color:
        return {{"text/plain", item->text.value_or(QString())}};
    }
    return {};
}

} // namespace tindral
