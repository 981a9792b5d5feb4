/*
 * Backs one shelf tile: its title, icon and thumbnail, its selection and drag state, its clicks,
 * its context menu and its sharing. Selection lives in the shared ShelfSelectionModel, and the
 * tile compares its own state with the last seen one to emit a signal just when that changed. A
 * right-click style action first makes sure the tile is selected, then describes the menu as plain
 * entries from the selection, and buildContextMenu() turns these into a QMenu whose actions report
 * to a MenuActionTarget by title. Sharing holds file access open for one session at a time, and
 * the session's end callback gives it back. Work that finishes later reaches the tile through a
 * QPointer, since the tile may be gone by then.
 */
#include "ShelfItemViewModel.h"

#include "shell/SecurityScopedBookmark.h"
#include "shelf/QuickShareService.h"
#include "shelf/SharingStateManager.h"
#include "shelf/ShelfMenuActions.h"
#include "shelf/ShelfSelectionModel.h"
#include "shelf/ShelfStateViewModel.h"
#include "shelf/ThumbnailService.h"
#include "platform/OutsideText.h"

#include <QAction>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLineF>
#include <QMenu>
#include <QMimeDatabase>
#include <QTextLayout>

namespace tindral {

// Distance is measured from the previous press, not the first, and time and interval must be in
// the same unit. With an interval of 0.5, presses on one spot at 0, 0.4 and 0.8 count 1, 2, 3; the
// next at 1.4 comes 0.6 later and starts again at 1.
int ClickCounter::press(double time, QPointF position, double interval, double distance)
{
    const bool continues = m_count > 0 && time - m_lastTime <= interval && QLineF(position, m_lastPosition).length() <= distance;
    m_count = continues ? m_count + 1 : 1;
    m_lastTime = time;
    m_lastPosition = position;
    return m_count;
}

bool isFolderURL(const QUrl& url)
{
    if (!url.isLocalFile())
        return false;
    const bool started = startAccessingSecurityScopedResource(url);
    const bool folder = QFileInfo(url.toLocalFile()).isDir();
    // Stop must pair with a start that succeeded; after a refused start there is nothing to give
    // back.
    if (started)
        stopAccessingSecurityScopedResource(url);
    return folder;
}

bool isImageURL(const QUrl& url)
{
    if (!url.isLocalFile())
        return false;
    const QFileInfo info(url.toLocalFile());
    // Drops folders and paths that don't exist before the type lookup.
    if (!info.isFile())
        return false;
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(info);
    // The second test admits types that derive from PNG but whose own name doesn't begin with
    // "image/".
    return mime.isValid() && (mime.name().startsWith(QLatin1String("image/")) || mime.inherits(QStringLiteral("image/png")));
}

// Returns the text whole if it fits, else searches for the largest number of kept characters,
// split between both ends. Each probe is a real layout with the given font and width, since the
// width of a character varies.
QString middleElidedTwoLines(const QString& text, const QFont& font, double width)
{
    auto fits = [&](const QString& candidate) {
        QTextLayout layout(candidate, font);
        QTextOption option(Qt::AlignHCenter);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        int lines = 0;
        while (true) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(width);
            // A third line already settles the answer, so the rest of the text isn't laid out.
            if (++lines > 2)
                break;
        }
        layout.endLayout();
        return lines <= 2;
    };
    // Two lines of a tile never hold more than a few hundred characters, so only a bounded
    // head and tail of a long text are ever laid out (a text item can be hundreds of
    // megabytes long).
    constexpr qsizetype kBound = 512;
    // A text over 1024 code units is elided without testing it whole.
    const bool bounded = text.size() <= 2 * kBound;
    if (bounded && fits(text))
        return text;
    // Cuts never split a surrogate pair.
    auto headOf = [&](qsizetype n) {
        if (n > 0 && n < text.size() && text.at(n - 1).isHighSurrogate())
            --n;
        return text.left(n);
    };
    auto tailOf = [&](qsizetype n) {
        if (n > 0 && n < text.size() && text.at(text.size() - n).isLowSurrogate())
            --n;
        return text.right(n);
    };
    // The longest head and tail around "…" that still fit, tail no shorter than head - 1.
    const QString ellipsis(QChar(0x2026));
    // Binary search: lo is a count known to fit (or 0) and hi is the largest still possible. If
    // not even one character fits, lo stays 0 and the result is the bare ellipsis.
    qsizetype lo = 0, hi = bounded ? text.size() : 2 * kBound;
    while (lo < hi) {
        // Rounds up so that each pass shrinks the range. Rounded down, lo = 4 and hi = 5 would
        // give keep = 4, and a fit would leave lo at 4 forever.
        const qsizetype keep = (lo + hi + 1) / 2;
        // The odd character goes to the head: keep = 7 gives a head of 4 and a tail of 3.
        const qsizetype head = (keep + 1) / 2;
        if (fits(headOf(head) + ellipsis + tailOf(keep - head)))
            lo = keep;
        else
            hi = keep - 1;
    }
    const qsizetype head = (lo + 1) / 2;
    return headOf(head) + ellipsis + tailOf(lo - head);
}

// The display name is taken once here, as working it out may read a file. The remembered selection
// and drag states are set before the signals are connected, so the first signal is compared with
// real values.
ShelfItemViewModel::ShelfItemViewModel(ShelfItem item, QObject* parent)
    : QObject(parent), m_item(std::move(item)), m_selection(&ShelfSelectionModel::shared())
{
    m_displayName = m_item.displayName();
    m_wasSelected = isSelected();
    m_wasInDrag = isPartOfActiveDrag();
    // The signal concerns the whole selection, so most tiles may see no change of their own. Drag
    // membership is checked too, because it depends on this item being selected: deselecting it in
    // mid-drag changes both.
    connect(m_selection, &ShelfSelectionModel::selectedIDsChanged, this, [this] {
        const bool now = isSelected();
        if (now != m_wasSelected) {
            m_wasSelected = now;
            emit isSelectedChanged();
        }
        const bool drag = isPartOfActiveDrag();
        if (drag != m_wasInDrag) {
            m_wasInDrag = drag;
            emit isPartOfActiveDragChanged();
        }
    });
    connect(m_selection, &ShelfSelectionModel::isDraggingChanged, this, [this] {
        const bool drag = isPartOfActiveDrag();
        if (drag != m_wasInDrag) {
            m_wasInDrag = drag;
            emit isPartOfActiveDragChanged();
        }
    });
    // Leaves the thumbnail request out of construction. The tile can be deleted before the
    // scheduled call runs, hence the guarded pointer.
    QPointer<ShelfItemViewModel> self(this);
    Scheduler::shared().soon([self] {
        if (self)
            self->loadThumbnail();
    });
}

ShelfItemViewModel::~ShelfItemViewModel() = default;

// Cuts, then cleans, then elides. The order matters: eliding measures the text, so the characters
// that cleaning removes must be gone by then. A name of 10000 code units is reduced to its first
// and last 2048 before the other steps.
QString ShelfItemViewModel::shownName() const
{
    QFont font = QGuiApplication::font();
    font.setPixelSize(kNamePixelSize);
    font.setWeight(QFont::Medium);
    // Control characters and direction overrides of an outside name go before it is laid
    // out; a name far longer than two lines is cut to its ends first, so the cleaning never
    // walks a huge text.
    constexpr qsizetype kEnd = 2048;
    QString name = m_displayName;
    if (name.size() > 2 * kEnd) {
        qsizetype head = kEnd, tail = kEnd;
        // If the cut falls inside a surrogate pair, the half on this side is dropped as well, so
        // no lone surrogate lands at the seam.
        if (name.at(head - 1).isHighSurrogate())
            --head;
        if (name.at(name.size() - tail).isLowSurrogate())
            --tail;
        name = name.left(head) + name.right(tail);
    }
    return middleElidedTwoLines(singleLineText(name), font, kTileWidth);
}

// The result is cached on first use, an empty one included, so the bookmark and the icon theme are
// consulted once per tile.
QString ShelfItemViewModel::iconName() const
{
    if (!m_iconName)
        m_iconName = themeIconName(m_item);
    return *m_iconName;
}

QString ShelfItemViewModel::themeIconName(const ShelfItem& item)
{
    if (item.kind != ShelfItemKind::file)
        return {};
    // Without a real desktop theme the lookups below would find little: hicolor is the base theme
    // that others fall back to and carries few general icons.
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
        QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
    const QUrl url = item.fileURL();
    if (url.isEmpty())
        return {};
    const QFileInfo info(url.toLocalFile());
    QStringList candidates;
    if (info.isDir()) {
        candidates << QStringLiteral("folder");
    } else {
        const QMimeType mime = QMimeDatabase().mimeTypeForFile(info);
        // Ordered from the exact type to the most general, since the loop below takes the first
        // name the theme has.
        candidates << mime.iconName() << mime.genericIconName() << QStringLiteral("text-x-generic");
    }
    for (const QString& name : candidates)
        if (!name.isEmpty() && QIcon::hasThemeIcon(name))
            return name;
    return {};
}

// Complements iconName(): whichever the kind, one of the two names is empty and the other is not.
// A file gets the "doc" symbol when the theme offers no icon or its bookmark doesn't resolve.
QString ShelfItemViewModel::symbolName() const
{
    switch (m_item.kind) {
    case ShelfItemKind::text: return QStringLiteral("text.alignleft");
    case ShelfItemKind::link: return QStringLiteral("link");
    case ShelfItemKind::file: break;
    }
    return iconName().isEmpty() ? QStringLiteral("doc") : QString();
}

bool ShelfItemViewModel::isSelected() const
{
    return m_selection && m_selection->isSelected(m_item.id);
}

void ShelfItemViewModel::setDropTargeted(bool targeted)
{
    if (m_dropTargeted == targeted)
        return;
    m_dropTargeted = targeted;
    emit isDropTargetedChanged();
}

bool ShelfItemViewModel::isPartOfActiveDrag() const
{
    return m_selection && m_selection->isDragging() && m_selection->isSelected(m_item.id);
}

// Resolves through the shelf state instead of the item's own fileURL(), because refreshed
// bookmarks are stored there.
void ShelfItemViewModel::loadThumbnail()
{
    if (m_item.kind != ShelfItemKind::file)
        return;
    const std::optional<QUrl> url = ShelfStateViewModel::shared().resolveURL(m_item);
    if (!url)
        return;
    QPointer<ShelfItemViewModel> self(this);
    ThumbnailService::shared().thumbnail(url->toLocalFile(), QSizeF(kThumbnailSide, kThumbnailSide),
                                         [self](const QImage& image) {
                                             // A null image means no thumbnail was made; the tile
                                             // then keeps what it already shows and no signal is
                                             // sent.
                                             if (!self || image.isNull())
                                                 return;
                                             self->m_thumbnail = image;
                                             emit self->thumbnailChanged();
                                         });
}

// One modifier wins, in the order Shift, Control, Meta. A plain press on a tile that is already
// selected changes nothing, so a selection of several items survives the press.
void ShelfItemViewModel::handleClick(Qt::KeyboardModifiers modifiers, int clickCount, const std::function<void()>& showMenu)
{
    ShelfSelectionModel& selection = ShelfSelectionModel::shared();
    if (modifiers & Qt::ShiftModifier) {
        selection.selectRange(m_item.id, ShelfStateViewModel::shared().items());
    } else if (modifiers & Qt::ControlModifier) {
        selection.toggle(m_item.id);
    } else if (modifiers & Qt::MetaModifier) {
        ensureSelected();
        if (showMenu)
            showMenu();
    } else if (!selection.isSelected(m_item.id)) {
        selection.selectOnly(m_item.id);
    }
    // Tests for exactly 2, so a third quick press doesn't open again. It runs after the selection
    // was updated, and opens the whole selection rather than just this tile.
    if (clickCount == 2)
        openSelection();
}

void ShelfItemViewModel::ensureSelected()
{
    ShelfSelectionModel& selection = ShelfSelectionModel::shared();
    if (!selection.isSelected(m_item.id))
        selection.selectOnly(m_item.id);
}

void ShelfItemViewModel::openSelection()
{
    openShelfItems(shelfSelectionSnapshot());
}

// Picks the one address whose type decides the "Open With" list. The tile's own file or link comes
// first; a folder, a text or an unresolved file yields to the first target of the selection, if
// there is one.
std::optional<QUrl> ShelfItemViewModel::primaryOpenURL(const QList<QUrl>& openTargets)
{
    if (m_item.kind == ShelfItemKind::file)
        if (const auto url = ShelfStateViewModel::shared().resolveURL(m_item); url && !isFolderURL(*url))
            return url;
    if (m_item.kind == ShelfItemKind::link)
        return m_item.url;
    if (openTargets.isEmpty())
        return std::nullopt;
    return openTargets.first();
}

QList<LaunchableApp> ShelfItemViewModel::compatibleApplications(const std::optional<QUrl>& url) const
{
    if (!url)
        return {};
    ApplicationLauncher& launcher = ApplicationLauncher::shared();
    QList<LaunchableApp> out;
    // Skips repeats but keeps the launcher's order, so the first mention of an application decides
    // its place.
    for (const LaunchableApp& app : launcher.applicationsFor(launcher.contentType(*url)))
        if (!out.contains(app))
            out << app;
    return out;
}

std::optional<LaunchableApp> ShelfItemViewModel::defaultApplication()
{
    std::optional<QUrl> url;
    if (m_item.kind == ShelfItemKind::file)
        url = ShelfStateViewModel::shared().resolveURL(m_item);
    else if (m_item.kind == ShelfItemKind::link)
        url = m_item.url;
    // A text entry, or a file whose bookmark doesn't resolve, has no address and thus no default
    // application.
    if (!url)
        return std::nullopt;
    ApplicationLauncher& launcher = ApplicationLauncher::shared();
    return launcher.defaultFor(launcher.contentType(*url));
}

// Entries are described as data, separate from the widgets that fillMenu() makes of them. Their
// titles double as command names: the handler receives the title, so rewording one here changes
// what it is given.
QList<ShelfMenuEntry> ShelfItemViewModel::makeContextMenuEntries()
{
    // Must come before the snapshot. A menu opened on an unselected tile then acts on that tile,
    // not on the earlier selection.
    ensureSelected();
    ShelfStateViewModel& shelf = ShelfStateViewModel::shared();
    const QList<ShelfItem> selected = shelfSelectionSnapshot();
    QList<QUrl> fileURLs, linkURLs, openTargets, imageURLs;
    for (const ShelfItem& item : selected) {
        switch (item.kind) {
        case ShelfItemKind::file:
            // A file that doesn't resolve joins none of the lists, so it can't bring up file
            // entries such as "Compress". It still counts in selected.size() below.
            if (const auto url = shelf.resolveURL(item)) {
                fileURLs << *url;
                // Folders count as files but not as things to open: with just folders selected
                // there is "Show in Folder" but no "Open".
                if (!isFolderURL(*url))
                    openTargets << *url;
                if (isImageURL(*url))
                    imageURLs << *url;
            }
            break;
        case ShelfItemKind::link:
            linkURLs << item.url;
            openTargets << item.url;
            break;
        case ShelfItemKind::text: break;
        }
    }

    QList<ShelfMenuEntry> menu;
    using E = ShelfMenuEntry;
    if (!openTargets.isEmpty()) {
        menu << E::action(QStringLiteral("Open"));
        E openWith{E::Type::submenu, QStringLiteral("Open With"), QStringLiteral("openWith")};
        const QList<LaunchableApp> apps = compatibleApplications(primaryOpenURL(openTargets));
        const std::optional<LaunchableApp> preferred = defaultApplication();
        if (apps.isEmpty()) {
            E none = E::action(QStringLiteral("No Compatible Apps Found"));
            none.enabled = false;
            openWith.children << none;
        } else {
            if (preferred) {
                E entry = E::action(preferred->name);
                entry.represented = QVariant::fromValue(*preferred);
                entry.iconName = preferred->iconName;
                entry.isDefault = true;
                openWith.children << entry;
                // The separator is left out when the default is the sole application. With default
                // A, a list of A alone gives just A, while A and B give A, a separator, B. The
                // list isn't empty in this branch, so first() is valid.
                if (!(apps.size() <= 1 && apps.first() == *preferred))
                    openWith.children << E::separator();
            }
            for (const LaunchableApp& app : apps) {
                // Already listed at the top as the default.
                if (preferred && app == *preferred)
                    continue;
                E entry = E::action(app.name.isEmpty() ? app.id : app.name);
                entry.represented = QVariant::fromValue(app);
                entry.iconName = app.iconName;
                openWith.children << entry;
            }
        }
        openWith.children << E::separator();
        E other = E::action(QStringLiteral("Other\u2026"));
        // A marker string in place of an application value; it reaches the handler along with the
        // title.
        other.represented = QStringLiteral("__OTHER__");
        openWith.children << other;
        menu << openWith;
    }
    if (!fileURLs.isEmpty())
        menu << E::action(QStringLiteral("Show in Folder"));
    if (!fileURLs.isEmpty() || !linkURLs.isEmpty())
        menu << E::action(QStringLiteral("Quick Look"));
    menu << E::separator() << E::action(QStringLiteral("Share\u2026"));
    if (!imageURLs.isEmpty()) {
        // image actions submenu goes here: its entries are dispatched to
        // MenuActionTarget::imageActionHandler().
        E images{E::Type::submenu, QStringLiteral("Image Actions"), QStringLiteral("imageActions")};
        // These two are offered for a single image; "Create PDF" also stands for several.
        if (imageURLs.size() == 1)
            images.children << E::action(QStringLiteral("Remove Background")) << E::action(QStringLiteral("Convert Image\u2026"));
        images.children << E::action(QStringLiteral("Create PDF"));
        menu << E::separator() << images << E::separator();
    }
    if (!fileURLs.isEmpty())
        menu << E::action(QStringLiteral("Compress"));
    // The tile was put into the selection above, so a selection of one is this very item.
    if (selected.size() == 1 && m_item.kind == ShelfItemKind::file)
        menu << E::action(QStringLiteral("Rename"));
    menu << E::action(QStringLiteral("Copy"));
    if (!fileURLs.isEmpty()) {
        E path = E::action(QStringLiteral("Copy Path"));
        // Must directly follow "Copy": fillMenu() pairs an alternate with the entry added just
        // before it. An entry put between them would be the one hidden while Alt is held.
        path.alternate = true;
        menu << path;
    }
    menu << E::separator() << E::action(QStringLiteral("Remove"));
    return menu;
}

namespace {

QIcon iconFor(const QString& name)
{
    if (name.isEmpty())
        return {};
    // Icon names may be absolute paths to an image file; others are looked up in the icon theme.
    if (name.startsWith(QLatin1Char('/')))
        return QIcon(name);
    return QIcon::fromTheme(name);
}

// In a menu text a single ampersand marks a shortcut letter and isn't drawn. Doubled it is drawn
// once: "R&D" becomes "R&&D" and shows as "R&D".
QString menuText(const QString& title)
{
    QString t = title;
    return t.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// Swaps "Copy" and its alternate "Copy Path" while Alt is held.
class AlternateSwitch : public QObject {
public:
    // Being a child of the menu, the switch is deleted with it and needs no other owner.
    AlternateSwitch(QMenu* menu, QList<QPair<QAction*, QAction*>> pairs) : QObject(menu), m_pairs(std::move(pairs))
    {
        menu->installEventFilter(this);
        // Alt may be down before the menu opens, in which case no key press arrives to report it.
        // Asking for the state now also hides the alternates to begin with.
        apply(QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier);
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Alt) {
                apply(event->type() == QEvent::KeyPress);
                // Consumes the Alt key so that the menu doesn't act on it as well. Other events
                // pass through untouched.
                return true;
            }
        }
        return false;
    }
    void apply(bool alt)
    {
        for (auto& [normal, alternate] : m_pairs) {
            normal->setVisible(!alt);
            alternate->setVisible(alt);
        }
    }

private:
    QList<QPair<QAction*, QAction*>> m_pairs;
};

// Calls itself for submenus with the same alternates list, so one switch can serve the pairs of
// all levels.
void fillMenu(QMenu* menu, const QList<ShelfMenuEntry>& entries, MenuActionTarget* target,
              QList<QPair<QAction*, QAction*>>& alternates)
{
    // The last thing added at this level, whether separator, submenu or action. It is what an
    // alternate entry gets paired with.
    QAction* previous = nullptr;
    for (const ShelfMenuEntry& e : entries) {
        if (e.type == ShelfMenuEntry::Type::separator) {
            previous = menu->addSeparator();
            continue;
        }
        if (e.type == ShelfMenuEntry::Type::submenu) {
            QMenu* sub = menu->addMenu(menuText(e.title));
            sub->setObjectName(e.objectName);
            fillMenu(sub, e.children, target, alternates);
            previous = sub->menuAction();
            continue;
        }
        QString text = menuText(e.title);
        if (e.isDefault)
            text += QStringLiteral(" (default)");
        QAction* action = menu->addAction(iconFor(e.iconName), text);
        action->setEnabled(e.enabled);
        // Keeps the raw title for the handler. The shown text may have doubled ampersands or the "
        // (default)" suffix, and would not match as a command name.
        const QString title = e.title;
        const QVariant represented = e.represented;
        // The connection lasts as long as the menu and the action, not the target, so the target
        // is tested when the action fires.
        QPointer<MenuActionTarget> guard(target);
        QObject::connect(action, &QAction::triggered, menu, [guard, title, represented] {
            if (guard)
                guard->handle(title, represented);
        });
        if (e.alternate && previous)
            alternates.append(qMakePair(previous, action));
        previous = action;
    }
}

} // namespace

// The menu has no parent and deletes itself when it closes. A caller that doesn't show it has to
// delete it. Don't keep the returned pointer past closing.
QMenu* ShelfItemViewModel::buildContextMenu(const QList<ShelfMenuEntry>& entries, const std::optional<ShareAnchor>& anchor)
{
    auto* menu = new QMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    auto* target = new MenuActionTarget(m_item, anchor, this);
    new MenuActionBox(target, menu);
    QList<QPair<QAction*, QAction*>> alternates;
    fillMenu(menu, entries, target, alternates);
    if (!alternates.isEmpty())
        new AlternateSwitch(menu, alternates);
    return menu;
}

void ShelfItemViewModel::showContextMenu(QPoint globalPosition, QWindow* window)
{
    QMenu* menu = buildContextMenu(makeContextMenuEntries(), ShareAnchor{window, globalPosition});
    // Forces the native window into being; before that windowHandle() is null and the parent
    // couldn't be set. The parent has to be in place before popup(), as Wayland places a popup
    // relative to its parent window.
    menu->winId();
    if (window && menu->windowHandle())
        menu->windowHandle()->setTransientParent(window);
    menu->popup(globalPosition);
}

void ShelfItemViewModel::stopSharingAccess()
{
    // The list is emptied before the loop starts, so a second call finds nothing and each started
    // access is stopped once.
    for (const QUrl& url : std::exchange(m_sharingAccessingURLs, {}))
        stopAccessingSecurityScopedResource(url);
}

// A text tile shares its own text and ignores the rest of the selection. Other tiles share the
// selection in its order, leaving out files that don't resolve.
void ShelfItemViewModel::shareSelection(const std::optional<ShareAnchor>& anchor)
{
    ShareItems items;
    QList<QUrl> files;
    if (m_item.kind == ShelfItemKind::text) {
        items << ShareItem::ofText(m_item.text);
    } else {
        ShelfStateViewModel& shelf = ShelfStateViewModel::shared();
        for (const ShelfItem& item : shelfSelectionSnapshot()) {
            switch (item.kind) {
            case ShelfItemKind::text: items << ShareItem::ofText(item.text); break;
            case ShelfItemKind::link: items << ShareItem::ofUrl(item.url); break;
            case ShelfItemKind::file:
                if (const auto url = shelf.resolveURLNow(item)) {
                    items << ShareItem::ofUrl(*url);
                    files << *url;
                }
                break;
            }
        }
    }
    // Comes before the old access is released, so a share with nothing to offer leaves a running
    // one undisturbed.
    if (items.isEmpty())
        return;
    // Access of the previous share ends before the new one starts, so the member list below
    // belongs to a single session.
    stopSharingAccess();
    QList<QUrl> accessing;
    for (const QUrl& url : files)
        if (startAccessingSecurityScopedResource(url))
            accessing << url;
    m_sharingAccessingURLs = accessing;

    // The end of a session releases only its own delegate and its own file access.
    QPointer<ShelfItemViewModel> self(this);
    auto session = SharingStateManager::shared().makeLifecycleDelegate();
    // The callback is stored in the session itself. Capturing the shared pointer there would make
    // the session own itself, and it would not be freed.
    std::weak_ptr<SharingLifecycleDelegate> weak = session;
    // The capture reads the callback already installed before the assignment replaces it, and it
    // is called at the end. Dropping it would lose whatever the manager does when a session ends.
    session->onEnd = [self, weak, previous = session->onEnd] {
        // A newer share from this tile already stopped this one's access and holds its own.
        if (self && self->m_sharingLifecycle && self->m_sharingLifecycle == weak.lock()) {
            self->m_sharingLifecycle.reset();
            self->stopSharingAccess();
        }
        if (previous)
            previous();
    };
    // The tile keeps the session alive from here, and the callback above compares against this
    // member to tell whether it is still the current one.
    m_sharingLifecycle = session;
    if (!anchor)
        return;
    if (!session->pickerActive) {
        // Set before onBegin() is called, so the flag already holds true for code that looks at it
        // from there.
        session->pickerActive = true;
        session->onBegin();
    }
    QuickShareService::shared().presentPicker(items, session, *anchor);
}

} // namespace tindral
