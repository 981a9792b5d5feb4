#pragma once

#include "shelf/ImageProcessingService.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QWindow>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

namespace tindral {

// What the image actions show: the warning alert of a failed action and the convert dialog.
// The application's are QtWidgets windows kept above the notch; tests record instead.
class ShelfImageActionsUi {
public:
    virtual ~ShelfImageActionsUi() = default;
    // Modal: message = `title`, details = `message`, warning style, one "OK".
    virtual void showErrorAlert(const QString& title, const QString& message) = 0;
    // The options chosen in the "Convert Image" dialog, or none when it was cancelled.
    virtual std::optional<ImageConversionOptions> askConversionOptions() = 0;
};

class WidgetShelfImageActionsUi : public ShelfImageActionsUi {
public:
    explicit WidgetShelfImageActionsUi(QWindow* transientParent = nullptr) : m_parent(transientParent) {}
    void showErrorAlert(const QString& title, const QString& message) override;
    std::optional<ImageConversionOptions> askConversionOptions() override;

private:
    QWindow* parentWindow() const;
    QPointer<QWindow> m_parent;
};

// The model of the "Image Actions" submenu. Each action takes a snapshot of the pictures it
// works on when it starts: the shelf's items named by `itemIds`, or, when that is empty, the
// shelf's selection, in shelf order; the file items whose bookmark resolves and that are
// pictures. "Remove Background" and "Convert Image…" use the first, "Create PDF" all. No
// picture: nothing happens. The image work runs on a worker while the inputs' access is
// held; the result joins the shelf as a temporary file item, or the failure is printed and
// shown in an alert. A running action finishes even when the menu and this model are gone.
// Main thread only.
class ShelfImageActions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList itemIds READ itemIds WRITE setItemIds NOTIFY itemIdsChanged)
    Q_PROPERTY(QWindow* window READ window WRITE setWindow NOTIFY windowChanged)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString removeBackgroundTitle READ removeBackgroundTitle CONSTANT)
    Q_PROPERTY(QString convertImageTitle READ convertImageTitle CONSTANT)
    Q_PROPERTY(QString createPdfTitle READ createPdfTitle CONSTANT)
public:
    explicit ShelfImageActions(QObject* parent = nullptr);

    QStringList itemIds() const { return m_itemIds; }
    void setItemIds(const QStringList& ids);
    // The window the alerts and the dialog stay above (else the focused window).
    QWindow* window() const { return m_window; }
    void setWindow(QWindow* window);

    static QString title() { return QStringLiteral("Image Actions"); }
    static QString removeBackgroundTitle() { return QStringLiteral("Remove Background"); }
    static QString convertImageTitle() { return QStringLiteral("Convert Image…"); }
    static QString createPdfTitle() { return QStringLiteral("Create PDF"); }

    // Whether any of the items is a picture (to offer the submenu at all).
    Q_INVOKABLE bool hasPictures() const;
    Q_INVOKABLE void removeBackgroundForSelection();
    // The dialog opens on the next turn of the loop, once the menu has closed.
    Q_INVOKABLE void showConvertImageDialog();
    Q_INVOKABLE void createPDFFromSelection();

    // The pictures' paths, in shelf order (stale bookmarks are refreshed on the way).
    QStringList pictures() const;

    // Stops the access of each URL whose flag is true, for the positions both lists have.
    static void stopSecurityScopedAccess(const QList<QUrl>& urls, const QList<bool>& started);

    // Tests: the alerts and dialog to use (the widget ones by default).
    void setUi(std::shared_ptr<ShelfImageActionsUi> ui) { m_ui = std::move(ui); }

signals:
    void itemIdsChanged();
    void windowChanged();

private:
    std::shared_ptr<ShelfImageActionsUi> ui() const;

    QStringList m_itemIds;
    QPointer<QWindow> m_window;
    std::shared_ptr<ShelfImageActionsUi> m_ui;
};

} // namespace tindral
