#pragma once

#include "EmojiCatalogue.h"

#include "platform/Scheduler.h"

#include <QAbstractListModel>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace tindral {

class EmojiStore;

// The grid's cells: the emoji as picked (entry), as shown with the tone (emoji) and the
// favourite mark. A change that keeps the same entries updates the cells in place, so cells
// on screen keep their state; another list replaces them all.
class EmojiGridList : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
public:
    enum Role { entryRole = Qt::UserRole + 1, emojiRole, favoriteRole };
    struct Cell {
        QString entry;
        QString emoji;
        bool favorite = false;
        bool operator==(const Cell&) const = default;
    };
    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_cells.size()); }
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    void setCells(const QList<Cell>& cells);
    const QList<Cell>& cells() const { return m_cells; }

private:
    QList<Cell> m_cells;
};

// The emoji page's state and rules: the query and the tab, the results, hover and keyboard
// selection, the preview, the copy with its toast, the menus' entries and the entrance. The
// view lays it out; it reads everything it shows from here.
class EmojiPageModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY changed)
    Q_PROPERTY(bool isSearching READ isSearching NOTIFY changed)
    Q_PROPERTY(QString category READ categoryName NOTIFY changed)
    Q_PROPERTY(int categoryIndex READ categoryIndex NOTIFY changed)
    Q_PROPERTY(QVariantList categories READ categories CONSTANT)
    Q_PROPERTY(QString resultsKey READ resultsKey NOTIFY changed)
    Q_PROPERTY(QStringList results READ results NOTIFY changed)
    Q_PROPERTY(int resultCount READ resultCount NOTIFY changed)
    Q_PROPERTY(tindral::EmojiGridList* grid READ grid CONSTANT)
    Q_PROPERTY(QString hovered READ hovered NOTIFY changed)
    Q_PROPERTY(int selected READ selected NOTIFY changed)
    Q_PROPERTY(QString lastCopied READ lastCopied NOTIFY changed)
    Q_PROPERTY(int toastId READ toastId NOTIFY changed)
    Q_PROPERTY(QString toastEmoji READ toastEmoji NOTIFY changed)
    Q_PROPERTY(int previewBounce READ previewBounce NOTIFY changed)
    Q_PROPERTY(bool searchFocused READ searchFocused WRITE setSearchFocused NOTIFY changed)
    Q_PROPERTY(bool appeared READ appeared NOTIFY changed)
    Q_PROPERTY(QString previewEmoji READ previewEmoji NOTIFY changed)
    Q_PROPERTY(QString previewToned READ previewToned NOTIFY changed)
    Q_PROPERTY(QString previewName READ previewName NOTIFY changed)
    Q_PROPERTY(QString previewCodePoints READ previewCodePoints NOTIFY changed)
    Q_PROPERTY(bool previewFavorite READ previewFavorite NOTIFY changed)
    Q_PROPERTY(bool justCopied READ justCopied NOTIFY changed)
    Q_PROPERTY(QString statusSymbol READ statusSymbol NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(bool showsRecentsHeader READ showsRecentsHeader NOTIFY changed)
    Q_PROPERTY(QString recentsHeaderText READ recentsHeaderText NOTIFY changed)
    Q_PROPERTY(QVariantMap emptyState READ emptyState NOTIFY changed)
    Q_PROPERTY(QString copyMenuTitle READ copyMenuTitle NOTIFY changed)
    Q_PROPERTY(QString favoriteMenuTitle READ favoriteMenuTitle NOTIFY changed)
    Q_PROPERTY(bool canClearRecents READ canClearRecents NOTIFY changed)
    Q_PROPERTY(bool characterViewerAvailable READ characterViewerAvailable NOTIFY changed)
    Q_PROPERTY(int skinTone READ skinTone NOTIFY changed)
    Q_PROPERTY(QStringList toneSwatches READ toneSwatches CONSTANT)
    Q_PROPERTY(QString toastKeyCap READ toastKeyCap CONSTANT)
public:
    static constexpr int columns = 10;
    static constexpr double toastSeconds = 1.5;
    static constexpr double focusDelaySeconds = 0.15;

    explicit EmojiPageModel(QObject* parent = nullptr);
    // A page over another store (tests).
    explicit EmojiPageModel(EmojiStore* store, QObject* parent = nullptr);

    QString query() const { return m_query; }
    void setQuery(const QString& query);
    bool isSearching() const;
    EmojiCategory category() const { return m_category; }
    QString categoryName() const { return emojiCategoryRawValue(m_category); }
    // The tab's place in the row.
    int categoryIndex() const { return int(m_category); }
    QVariantList categories() const;
    QString resultsKey() const;
    const QStringList& results() const { return m_results; }
    int resultCount() const { return int(m_results.size()); }
    EmojiGridList* grid() { return &m_grid; }
    QString hovered() const { return m_hovered; }
    // -1 when nothing is selected.
    int selected() const { return m_selected; }
    QString lastCopied() const { return m_lastCopied; }
    // 0 while no toast shows.
    int toastId() const { return m_toastId; }
    QString toastEmoji() const { return m_toastEmoji; }
    int previewBounce() const { return m_previewBounce; }
    bool searchFocused() const { return m_searchFocused; }
    void setSearchFocused(bool focused);
    bool appeared() const { return m_appeared; }

    // Hovered, else the valid selection, else the last copy, else the first recent, else ✨.
    QString previewEmoji() const;
    QString previewToned() const;
    QString previewName() const;
    QString previewCodePoints() const;
    bool previewFavorite() const;
    bool justCopied() const;
    QString statusSymbol() const;
    QString statusText() const;
    bool showsRecentsHeader() const;
    QString recentsHeaderText() const;
    // symbol, title, subtitle.
    QVariantMap emptyState() const;
    QString copyMenuTitle() const;
    QString favoriteMenuTitle() const;
    bool canClearRecents() const;
    bool characterViewerAvailable() const;
    int skinTone() const;
    static QStringList toneSwatches();
    static QString toastKeyCap() { return QStringLiteral("Ctrl+V"); }

    // "U+%04X" for each scalar.
    static QStringList codePointLabels(const QString& text);

    // A key pressed in the search field (Qt::Key); true when the page took it.
    Q_INVOKABLE bool handleKey(int key);
    // Return in the search field.
    Q_INVOKABLE void submit();
    Q_INVOKABLE void moveSelection(int step);
    Q_INVOKABLE void setSelection(int index, int count);
    Q_INVOKABLE void selectCategory(const QString& raw);
    Q_INVOKABLE void hover(const QString& entry, bool hovering);
    // A click on the cell at `index`: selects it and copies its emoji.
    Q_INVOKABLE void pickCell(int index);
    // The one way the page copies: the toned emoji to the clipboard, haptic, toast, bounce.
    Q_INVOKABLE void pick(const QString& entry);
    Q_INVOKABLE void pickPreview();
    Q_INVOKABLE void dismissToast(int id);
    Q_INVOKABLE void toggleFavorite(const QString& entry);
    Q_INVOKABLE void toggleStar();
    Q_INVOKABLE void removeRecent(const QString& entry);
    Q_INVOKABLE void clearRecents();
    Q_INVOKABLE void setSkinTone(int tone);
    Q_INVOKABLE void openCharacterViewer();
    // The context menu of a cell: favoriteTitle, showsRemoveRecent.
    Q_INVOKABLE QVariantMap cellMenu(const QString& entry) const;
    // A cell's tooltip: the shown emoji's name (kept for the run).
    Q_INVOKABLE QString displayName(const QString& emoji) const;

    // The page comes on screen and leaves it.
    Q_INVOKABLE void appear();
    Q_INVOKABLE void disappear();

signals:
    void changed();
    // Give the search field the keyboard.
    void focusSearchRequested();
    // Scroll the grid so the cell at `index` is centred.
    void scrollToIndex(int index);

private:
    void refreshResults();
    void refreshGrid();

    QPointer<EmojiStore> m_store;
    EmojiGridList m_grid;
    QString m_query;
    EmojiCategory m_category = EmojiCategory::smileys;
    QStringList m_results;
    QString m_hovered;
    int m_selected = -1;
    QString m_lastCopied;
    int m_toastId = 0;
    int m_nextToastId = 0;
    QString m_toastEmoji;
    int m_previewBounce = 0;
    bool m_searchFocused = false;
    bool m_appeared = false;
    mutable std::optional<bool> m_viewerAvailable;
    ScheduledWork m_toastWork;
    ScheduledWork m_focusWork;
};

} // namespace tindral
