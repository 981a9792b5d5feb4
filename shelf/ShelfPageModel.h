#pragma once

#include "shell/ItemProvider.h"
#include "shelf/QuickShareService.h"
#include "shelf/ShelfItem.h"

#include <QAbstractListModel>
#include <QHash>
#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace tindral {

class QuickLookService;
class ShelfItemViewModel;
class VessaViewModel;

// The shelf's tiles in shelf order, one ShelfItemViewModel per item id, kept while that id
// stays on the shelf. Roles: "itemId", "viewModel".
class ShelfTilesModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The shelf page's")
public:
    explicit ShelfTilesModel(QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    ShelfItemViewModel* viewModel(int row) const;

private:
    void sync();
    // Made when a tile first asks (a long shelf builds only the tiles in view).
    ShelfItemViewModel* modelFor(int row) const;
    QList<QUuid> m_ids;
    QHash<QUuid, ShelfItem> m_items;
    mutable QHash<QUuid, ShelfItemViewModel*> m_models;
};

// The state of the shelf page: its tiles, the highlight of the dashed frame, what a drop
// does, the background click, pruning when shown, and the previewer following the
// selection. Main thread only.
class ShelfPageModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* vm READ vm WRITE setVm NOTIFY vmChanged)
    Q_PROPERTY(ShelfTilesModel* tiles READ tiles CONSTANT)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY isEmptyChanged)
    Q_PROPERTY(bool highlighted READ highlighted NOTIFY highlightedChanged)
public:
    explicit ShelfPageModel(QObject* parent = nullptr);
    ~ShelfPageModel() override;

    QObject* vm() const;
    void setVm(QObject* vm);
    ShelfTilesModel* tiles() { return &m_tiles; }
    bool isEmpty() const;
    // Blue while a drag hovers the notch, unless it hovers the share tile.
    bool highlighted() const;
    static bool highlightFor(bool dragDetectorTargeting, bool generalDropTargeting, bool generalDropOverShare);
    QuickLookService& quickLookService() { return *m_quickLook; }

    // The page came on screen: drops entries whose files are gone.
    Q_INVOKABLE void appear();
    // A click on the panel outside the tiles.
    Q_INVOKABLE void backgroundClicked();
    // A drop on the panel or the strip: refused while the shelf's own drag runs; otherwise
    // the notch learns of the drop and the shelf loads the items (accepted even when
    // nothing usable arrives).
    bool drop(const QList<ItemProvider>& providers);
    // Whether a drag is the shelf's own (refused).
    static bool isOwnDrag();

signals:
    void vmChanged();
    void isEmptyChanged();
    void highlightedChanged();

private:
    void refreshHighlight();
    void selectionChanged();
    QPointer<VessaViewModel> m_vm;
    ShelfTilesModel m_tiles;
    QuickLookService* m_quickLook = nullptr;
    bool m_highlighted = false;
    bool m_wasEmpty = true;
    QList<QMetaObject::Connection> m_vmConnections;
};

// The share tile's state: the chosen target (the setting "quickShareProvider", else "System
// Share Menu"), its picture, the highlight, the busy layer, its frame in the notch-wide drop
// space, and what drops and clicks do.
class FileShareModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* vm READ vm WRITE setVm NOTIFY vmChanged)
    Q_PROPERTY(QQuickItem* tile READ tile WRITE setTile NOTIFY tileChanged)
    Q_PROPERTY(QString providerTitle READ providerTitle NOTIFY providerChanged)
    Q_PROPERTY(QImage providerImage READ providerImage NOTIFY providerChanged)
    Q_PROPERTY(bool hasProviderImage READ hasProviderImage NOTIFY providerChanged)
    Q_PROPERTY(bool dropHover READ dropHover WRITE setDropHover NOTIFY highlightedChanged)
    Q_PROPERTY(bool highlighted READ highlighted NOTIFY highlightedChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
public:
    explicit FileShareModel(QObject* parent = nullptr);
    ~FileShareModel() override;

    QObject* vm() const;
    void setVm(QObject* vm);
    QQuickItem* tile() const { return m_tile; }
    void setTile(QQuickItem* tile);

    QuickShareProvider currentProvider() const;
    QString providerTitle() const { return currentProvider().id; }
    QImage providerImage() const;
    bool hasProviderImage() const { return !providerImage().isNull(); }
    bool dropHover() const { return m_dropHover; }
    void setDropHover(bool hover);
    bool highlighted() const;
    bool busy() const;

    // The tile's rectangle in the "duvivDrop" item's space; empty when it is not under one.
    QRectF frameInDropSpace() const;
    void drop(const QList<ItemProvider>& providers);
    Q_INVOKABLE void click();
    std::optional<ShareAnchor> anchor() const;

signals:
    void vmChanged();
    void tileChanged();
    void providerChanged();
    void highlightedChanged();
    void busyChanged();

private:
    void share(const QList<ItemProvider>& providers);
    void reportFrame();
    void watchAncestors();
    QPointer<VessaViewModel> m_vm;
    QPointer<QQuickItem> m_tile;
    bool m_dropHover = false;
    bool m_processing = false;
    QList<QMetaObject::Connection> m_vmConnections;
    QList<QMetaObject::Connection> m_geometryConnections;
};

// A drop target of the shelf page (`page`: the frame) or of the share tile (`share`), taking
// the drag's MIME data as the notch does (files, links, texts, data). The page's refuses the
// shelf's own drag. Inside the notch the notch-wide drop target takes the other drags and
// routes them to the same places, so these stand aside for them.
class ShelfDropArea : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* page READ page WRITE setPage NOTIFY targetChanged)
    Q_PROPERTY(QObject* share READ share WRITE setShare NOTIFY targetChanged)
    Q_PROPERTY(bool containsDrag READ containsDrag NOTIFY containsDragChanged)
public:
    explicit ShelfDropArea(QQuickItem* parent = nullptr);
    QObject* page() const { return m_page; }
    void setPage(QObject* page);
    QObject* share() const { return m_share; }
    void setShare(QObject* share);
    bool containsDrag() const { return m_contains; }
    bool insideNotchDropZone() const;

signals:
    void targetChanged();
    void containsDragChanged();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void setContains(bool contains);
    QPointer<ShelfPageModel> m_page;
    QPointer<FileShareModel> m_share;
    bool m_contains = false;
};

} // namespace tindral
