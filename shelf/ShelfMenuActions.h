#pragma once

#include "shelf/ShareProvider.h"
#include "shelf/ShelfItem.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <functional>
#include <optional>

namespace tindral {

class ShelfItemViewModel;

// The selected items in shelf order, read now.
QList<ShelfItem> shelfSelectionSnapshot();

// The target of one context menu's entries: routes a chosen entry (by its represented
// object, then its exact title) to the tile's actions. Parented to its menu's box, so it
// lives as long as the menu. Main thread only.
class MenuActionTarget : public QObject {
    Q_OBJECT
public:
    MenuActionTarget(ShelfItem item, std::optional<ShareAnchor> view, ShelfItemViewModel* viewModel,
                     QObject* parent = nullptr);

    const ShelfItem& item() const { return m_item; }

    void handle(const QString& title, const QVariant& represented);

    void quickLookSelection();
    void copyPathOfSelection();
    void removeSelection();
    void copySelection();
    void showInFinder(const QList<ShelfItem>& items);
    void compressSelection();
    void renameSelection();
    void beginRename(const ShelfItem& item);
    // Moves `from` to `to`, never replacing what is there; across file systems a copy made
    // with O_EXCL, then the original deleted. Stores the new bookmark on success.
    static bool moveFileForRename(const QString& from, const QString& to, const ShelfItem& item);
    void openItems(const QList<ShelfItem>& items, const QString& appId);
    void openWithPanel();
    static void openWithChosenApplication(const QString& appId, const QUrl& target, bool alwaysOpenWith);

    // The image actions of the "Image Actions" submenu ("Remove Background", "Convert
    // Image…", "Create PDF") run here with the selection snapshot.
    using ImageActionHandler = std::function<void(const QString& title, const QList<ShelfItem>& selection)>;
    static ImageActionHandler& imageActionHandler();

    // The files of the latest "Copy" whose access stays open until the next "Copy".
    static QList<QUrl>& copiedSecurityScopedURLs();

private:
    ShelfItem m_item;
    std::optional<ShareAnchor> m_view;
    QPointer<ShelfItemViewModel> m_viewModel;
};

// Keeps a menu's target alive as long as the menu: a child of the menu holding the target.
class MenuActionBox : public QObject {
public:
    MenuActionBox(MenuActionTarget* target, QObject* menu) : QObject(menu), target(target) { target->setParent(this); }
    MenuActionTarget* const target;
};

// Opens the items with their default applications; texts go to the clipboard (the last
// wins). The "Open" action and a double click.
void openShelfItems(const QList<ShelfItem>& items);

// rename(2) without replacing (RENAME_NOREPLACE); across file systems a regular file is
// copied exclusively and the original deleted. False with `error` set on failure.
bool renameNoReplace(const QString& from, const QString& to, QString* error);

} // namespace tindral
