#pragma once

#include "ClipCardList.h"
#include "ClipItem.h"

#include "platform/Scheduler.h"

#include <QColor>
#include <QImage>
#include <QLocale>
#include <QTimeZone>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace tindral {

class ClipboardStore;
class ClipFavicons;

// The filter chips of the clipboard page, in their order.
enum class CBFilter { all, pinned, text, links, images, files, colors };
QString cbFilterName(CBFilter f);
std::optional<CBFilter> cbFilterFromName(const QString& name);
QString cbFilterTitle(CBFilter f);
QString cbFilterSymbol(CBFilter f);
bool cbFilterAdmits(CBFilter f, const ClipItem& item);

// The clipboard page's state and rules: search and filter, the keyboard selection, the copy
// sequence, the pause switch, the empty state and the cards' contents. The view lays it
// out; everything it shows comes from here.
class ClipboardPageModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY changed)
    Q_PROPERTY(QString filter READ filterName NOTIFY changed)
    Q_PROPERTY(QVariantList filters READ filters CONSTANT)
    Q_PROPERTY(QString selectedID READ selectedID NOTIFY changed)
    Q_PROPERTY(QString copiedID READ copiedID NOTIFY changed)
    Q_PROPERTY(bool searchFocused READ searchFocused WRITE setSearchFocused NOTIFY changed)
    Q_PROPERTY(bool appeared READ appeared NOTIFY changed)
    Q_PROPERTY(bool paused READ paused NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(QString pauseMenuTitle READ pauseMenuTitle NOTIFY changed)
    Q_PROPERTY(bool canClearUnpinned READ canClearUnpinned NOTIFY changed)
    Q_PROPERTY(QVariantList cards READ cards NOTIFY changed)
    Q_PROPERTY(tindral::ClipCardList* cardList READ cardList CONSTANT)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY changed)
    Q_PROPERTY(QVariantMap emptyState READ emptyState NOTIFY changed)
    Q_PROPERTY(QColor liveGreen READ liveGreen CONSTANT)
    Q_PROPERTY(int faviconRevision READ faviconRevision NOTIFY faviconsChanged)
    Q_PROPERTY(int thumbnailRevision READ thumbnailRevision NOTIFY thumbnailsChanged)
    Q_PROPERTY(bool offScreen READ offScreen WRITE setOffScreen NOTIFY offScreenChanged)
public:
    explicit ClipboardPageModel(QObject* parent = nullptr);
    // A page over another store (tests); favicons may be null (no site icons).
    ClipboardPageModel(ClipboardStore* store, ClipFavicons* favicons, QObject* parent = nullptr);

    static constexpr double copyFeedbackSeconds = 0.9;
    static constexpr double focusDelaySeconds = 0.15;
    static constexpr double ageRefreshSeconds = 30;

    QString query() const { return m_query; }
    void setQuery(const QString& query);
    CBFilter filter() const { return m_filter; }
    QString filterName() const { return cbFilterName(m_filter); }
    QVariantList filters() const;
    QString selectedID() const { return m_selectedID; }
    QString copiedID() const { return m_copiedID; }
    bool searchFocused() const { return m_searchFocused; }
    void setSearchFocused(bool focused);
    bool appeared() const { return m_appeared; }
    bool paused() const;
    int count() const;
    QString statusText() const;
    QString pauseMenuTitle() const;
    bool canClearUnpinned() const;
    bool isFiltering() const;

    // The entries the strip shows, in the store's order.
    QList<ClipItem> visibleItems() const;
    QString currentSelectionID(const QList<ClipItem>& visible) const;
    Q_INVOKABLE void moveSelection(int step);
    Q_INVOKABLE void copySelected();
    // A key pressed in the search field (Qt::Key); true when the page took it.
    Q_INVOKABLE bool handleKey(int key);

    Q_INVOKABLE void copy(const QString& id);
    void finishCopy(const QString& id);
    Q_INVOKABLE void togglePause();
    Q_INVOKABLE void resumeHistory();
    Q_INVOKABLE void selectFilter(const QString& name);
    Q_INVOKABLE void clearUnpinned();
    Q_INVOKABLE void togglePin(const QString& id);
    Q_INVOKABLE void remove(const QString& id);
    Q_INVOKABLE void open(const QString& id);

    // The page comes on screen and leaves it.
    Q_INVOKABLE void appear();
    Q_INVOKABLE void disappear();
    // A new clipboard focus token (the shortcut showed the page): focus the search field.
    void focusTokenChanged();

    // One card per visible entry: id, kind, title, detail, age, accent, pinned, selected,
    // current, copied, source, the preview's fields and the menu's.
    QVariantList cards() const;
    QVariantMap card(const ClipItem& item, const QString& selection) const;
    ClipCardList* cardList() { return &m_cardList; }
    bool isEmpty() const { return visibleItems().isEmpty(); }
    // symbol, title, subtitle, showsResume.
    QVariantMap emptyState() const;
    QColor liveGreen() const;

    // The entry's picture from the store's cache; null while it is being read (then
    // thumbnailRevision changes).
    Q_INVOKABLE QImage thumbnail(const QString& id) const;
    Q_INVOKABLE QImage favicon(const QString& url) const;
    Q_INVOKABLE QImage fileIcon(const QString& path) const;
    // The icon of the application an entry was copied from (clipformat::appLook).
    Q_INVOKABLE QImage appIcon(const QString& desktopId) const;
    // What a drag of the card carries: MIME type → text.
    Q_INVOKABLE QVariantMap dragData(const QString& id) const;
    int faviconRevision() const;
    int thumbnailRevision() const { return m_thumbnailRevision; }
    // A copy of the page that is never drawn (measured, or built ahead): it reads no
    // pictures and fetches no site icons.
    bool offScreen() const { return m_offScreen; }
    void setOffScreen(bool offScreen);

signals:
    void changed();
    void faviconsChanged();
    void thumbnailsChanged();
    void offScreenChanged();
    // Ask the view to give the search field the keyboard.
    void focusSearchRequested();
    // Scroll the strip: the card centred (selection) or at the leading edge (new first).
    void scrollToCard(const QString& id, bool centred);

private:
    void storeChanged();
    void refreshCards();
    void setSelectedID(const QString& id);
    std::optional<ClipItem> find(const QString& id) const;

    QPointer<ClipboardStore> m_store;
    QPointer<ClipFavicons> m_favicons;
    QString m_query;
    CBFilter m_filter = CBFilter::all;
    QString m_selectedID;
    QString m_copiedID;
    bool m_searchFocused = false;
    bool m_appeared = false;
    QString m_firstID;
    QDateTime m_now;
    ScheduledWork m_ageTimer;
    ScheduledWork m_focusWork;
    ClipCardList m_cardList;
    // Read once for a whole list of cards, not once for each card.
    mutable QLocale m_cardLocale;
    mutable QTimeZone m_cardZone;
    QString m_cardSelection;
    int m_thumbnailRevision = 0;
    bool m_offScreen = false;
    bool m_holdCards = false;   // a change that leaves every card as it is
};

} // namespace tindral
