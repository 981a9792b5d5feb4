/*
 * Splits the preview panel into a controller, which holds the state and the key rules and can work
 * without a window, and the panel, which owns that controller and the window that displays it. The
 * view reads the controller's properties and calls its invokable methods; the controller answers
 * with signals, two of which the panel turns into closing the window and reporting the new
 * position.
 */
#pragma once

#include "PreviewContent.h"
#include "PreviewPanel.h"

#include <QImage>
#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <memory>

class QQuickView;

namespace tindral {

// The panel's state for its view: the locations, the one shown and what it is. The rules
// (which key steps or closes, paging a PDF) live here; the view only draws. Main thread.
class PreviewPanelController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the preview panel")
    Q_PROPERTY(QString kind READ kind NOTIFY contentChanged)
    Q_PROPERTY(QString name READ name NOTIFY contentChanged)
    Q_PROPERTY(QString details READ details NOTIFY contentChanged)
    Q_PROPERTY(QString text READ text NOTIFY contentChanged)
    Q_PROPERTY(QStringList entries READ entries NOTIFY contentChanged)
    Q_PROPERTY(QString iconName READ iconName NOTIFY contentChanged)
    Q_PROPERTY(QUrl source READ source NOTIFY contentChanged)
    Q_PROPERTY(QString pageSource READ pageSource NOTIFY pageChanged)
    Q_PROPERTY(int page READ page NOTIFY pageChanged)
    Q_PROPERTY(int pageCount READ pageCount NOTIFY contentChanged)
    Q_PROPERTY(int index READ index NOTIFY contentChanged)
    Q_PROPERTY(int count READ count NOTIFY contentChanged)
    Q_PROPERTY(QString position READ position NOTIFY contentChanged)
public:
    using QObject::QObject;

    // Replaces the whole state, goes back to the first page and signals both the content and the
    // page.
    void setLocations(const QList<QUrl>& urls, int current);
    const PreviewContent& content() const { return m_content; }

    QString kind() const { return PreviewContent::kindName(m_content.kind); }
    QString name() const { return m_content.name; }
    QString details() const { return m_content.details; }
    QString text() const { return m_content.text; }
    QStringList entries() const { return m_content.entries; }
    QString iconName() const { return m_content.iconName; }
    QUrl source() const { return m_content.url; }
    QString pageSource() const;
    int page() const { return m_page; }
    int pageCount() const { return m_content.pageCount; }
    int index() const { return m_index; }
    int count() const { return int(m_urls.size()); }
    QString position() const;

    // Left/Up and Right/Down step through the locations (PageUp/PageDown through a PDF's
    // pages); Space and Escape close. Answers whether the key was used.
    Q_INVOKABLE bool handleKey(int key);
    // Moves by `delta` places and stops at either end; sends currentChanged only when the location
    // really changes.
    Q_INVOKABLE void step(int delta);
    // Lets the view ask for closing by the same path as Space and Escape.
    Q_INVOKABLE void closeRequested() { emit closeWanted(); }

signals:
    void contentChanged();
    // Also sent with each new content, since pageSource depends on the location as well as the
    // page.
    void pageChanged();
    void closeWanted();
    void currentChanged(int index);

private:
    QList<QUrl> m_urls;
    // -1 exactly while there are no locations.
    int m_index = -1;
    // Counted from 0.
    int m_page = 0;
    int m_revision = 0;
    PreviewContent m_content;
};

// Passes the controller's currentChanged on as its own, and sends willClose once per closing,
// whether it comes from a key, a call or the window manager.
class QuickPreviewPanel : public PreviewPanel {
    Q_OBJECT
public:
    explicit QuickPreviewPanel(QObject* parent = nullptr);
    ~QuickPreviewPanel() override;

    void show(const QList<QUrl>& urls, int current) override;
    void close() override;
    bool isVisible() const override;

    PreviewPanelController& controller() { return m_controller; }
    // Null until the first show().
    QQuickView* window() const { return m_view.get(); }

private:
    void ensureWindow();
    PreviewPanelController m_controller;
    // Declared after the controller and so destroyed before it: the view holds a pointer to the
    // controller.
    std::unique_ptr<QQuickView> m_view;
    // True while close() runs, so that hiding the window is not announced twice.
    bool m_closing = false;
};

} // namespace tindral
