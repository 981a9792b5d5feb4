#pragma once

#include "shelf/ApplicationLauncher.h"
#include "shelf/ShareProvider.h"
#include "shelf/ShelfItem.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariant>
#include <QWindow>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class QMenu;

namespace tindral {

class ShelfSelectionModel;

// One entry of a tile's context menu, as data: the menu widget is built from a list of
// these, and tests read them without a window.
struct ShelfMenuEntry {
    enum class Type { action, separator, submenu };
    Type type = Type::action;
    QString title;
    QString objectName;            // "openWith", "imageActions"
    QVariant represented;          // a LaunchableApp, or the string "__OTHER__"
    bool enabled = true;
    bool alternate = false;        // shown in place of the entry before it while Alt is held
    bool isDefault = false;        // the default application of "Open With"
    QString iconName;
    QList<ShelfMenuEntry> children;

    static ShelfMenuEntry action(const QString& title) { return {Type::action, title}; }
    static ShelfMenuEntry separator() { return {Type::separator, {}}; }
};

// Clicks counted by us: a press within `interval` seconds and `distance` pixels of the last
// one continues its count, anything else starts at 1.
class ClickCounter {
public:
    int press(double time, QPointF position, double interval, double distance);
    void reset() { m_count = 0; }

private:
    int m_count = 0;
    double m_lastTime = 0;
    QPointF m_lastPosition;
};

// The model of one shelf tile: its item (a copy, kept as made), its thumbnail, clicks turned
// into changes of the shared selection, the context menu's entries, opening, and a share
// started from the tile. Main thread only.
class ShelfItemViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the shelf page for each tile")
    Q_PROPERTY(QString itemId READ itemId CONSTANT)
    Q_PROPERTY(QString displayName READ displayName CONSTANT)
    Q_PROPERTY(QString shownName READ shownName CONSTANT)
    Q_PROPERTY(QString iconName READ iconName CONSTANT)
    Q_PROPERTY(QString symbolName READ symbolName CONSTANT)
    Q_PROPERTY(QImage thumbnail READ thumbnail NOTIFY thumbnailChanged)
    Q_PROPERTY(bool hasThumbnail READ hasThumbnail NOTIFY thumbnailChanged)
    Q_PROPERTY(bool isSelected READ isSelected NOTIFY isSelectedChanged)
    Q_PROPERTY(bool isDropTargeted READ isDropTargeted WRITE setDropTargeted NOTIFY isDropTargetedChanged)
    Q_PROPERTY(bool isPartOfActiveDrag READ isPartOfActiveDrag NOTIFY isPartOfActiveDragChanged)
public:
    static constexpr double kThumbnailSide = 56;
    static constexpr double kTileWidth = 105;
    static constexpr int kNamePixelSize = 12;

    explicit ShelfItemViewModel(ShelfItem item, QObject* parent = nullptr);
    ~ShelfItemViewModel() override;

    const ShelfItem& item() const { return m_item; }
    QString itemId() const { return m_item.id.toString(QUuid::WithoutBraces); }
    QString displayName() const { return m_displayName; }
    // The name in at most two lines of the tile's width, shortened in the middle.
    QString shownName() const;
    // A theme icon name for the file's type; empty for texts and links, and when the theme
    // has none (symbolName() then draws the tile).
    QString iconName() const;
    // The symbol drawn without a thumbnail or theme icon: "text.alignleft" for a text,
    // "link" for a link, "doc" for a file without a theme icon.
    QString symbolName() const;
    static QString themeIconName(const ShelfItem& item);
    QImage thumbnail() const { return m_thumbnail; }
    bool hasThumbnail() const { return !m_thumbnail.isNull(); }
    bool isSelected() const;
    bool isDropTargeted() const { return m_dropTargeted; }
    void setDropTargeted(bool targeted);
    bool isPartOfActiveDrag() const;

    // Asks the thumbnail service (files only); a picture that comes back replaces the last.
    Q_INVOKABLE void loadThumbnail();

    // A left press: Shift extends the range, Ctrl toggles, Super opens the menu, a plain
    // press selects this tile unless it is already selected; then exactly two clicks open
    // the whole selection. `showMenu` opens the context menu (Super).
    void handleClick(Qt::KeyboardModifiers modifiers, int clickCount, const std::function<void()>& showMenu = {});
    void ensureSelected();

    // The context menu of the current selection (this tile made part of it first).
    QList<ShelfMenuEntry> makeContextMenuEntries();
    // Pops the menu up at `globalPosition`, transient to `window`; returns at once.
    void showContextMenu(QPoint globalPosition, QWindow* window);
    // The menu widget for `entries`, its target kept alive by the menu (not shown).
    QMenu* buildContextMenu(const QList<ShelfMenuEntry>& entries, const std::optional<ShareAnchor>& anchor);

    void openSelection();
    void shareSelection(const std::optional<ShareAnchor>& anchor);
    void stopSharingAccess();
    const SharingSession& sharingLifecycle() const { return m_sharingLifecycle; }
    const QList<QUrl>& sharingAccessingURLs() const { return m_sharingAccessingURLs; }

    // Set by the tile: shows the locations in the previewer, the first one selected.
    std::function<void(const QList<QUrl>&)> onQuickLookRequest;

    // Menu pieces.
    std::optional<QUrl> primaryOpenURL(const QList<QUrl>& openTargets);
    QList<LaunchableApp> compatibleApplications(const std::optional<QUrl>& url) const;
    std::optional<LaunchableApp> defaultApplication();

signals:
    void thumbnailChanged();
    void isSelectedChanged();
    void isDropTargetedChanged();
    void isPartOfActiveDragChanged();

private:
    ShelfItem m_item;
    QString m_displayName;
    mutable std::optional<QString> m_iconName;
    QImage m_thumbnail;
    bool m_dropTargeted = false;
    bool m_wasSelected = false;
    bool m_wasInDrag = false;
    QPointer<ShelfSelectionModel> m_selection;
    SharingSession m_sharingLifecycle;
    QList<QUrl> m_sharingAccessingURLs;
};

// Two lines of `width` pixels at `font`, shortened in the middle with "…" when the text does
// not fit (QML elides wrapped text only at the end).
QString middleElidedTwoLines(const QString& text, const QFont& font, double width);

// Whether the local file is a folder / an image (by name and content).
bool isFolderURL(const QUrl& url);
bool isImageURL(const QUrl& url);

} // namespace tindral

Q_DECLARE_METATYPE(tindral::LaunchableApp)
