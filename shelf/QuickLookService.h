#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>

namespace tindral {

class PreviewPanel;

// What the shelf page previews: the locations the panel may show, the one it shows, and
// access to those files for as long as the panel shows them. Each shelf page makes its
// own. Main thread only.
class QuickLookService : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<QUrl> urls READ urls NOTIFY urlsChanged)
    Q_PROPERTY(QUrl selectedURL READ selectedURL WRITE setSelectedURL NOTIFY selectedURLChanged)
    Q_PROPERTY(bool isQuickLookOpen READ isQuickLookOpen NOTIFY isQuickLookOpenChanged)
public:
    using QObject::QObject;
    ~QuickLookService() override;

    const QList<QUrl>& urls() const { return m_urls; }
    QUrl selectedURL() const { return m_selectedURL; }
    // Shows the panel on `url` (an empty URL closes it).
    void setSelectedURL(const QUrl& url);
    bool isQuickLookOpen() const { return m_open; }

    // Opens access to the file locations (those whose access does not start are left out)
    // and shows the panel on the first when `selectFirst`. An empty list does nothing.
    Q_INVOKABLE void present(const QList<QUrl>& urls, bool selectFirst = true);
    void stopAccessing();
    // The panel's closing, as the panel (or anything else) announces it: only the recorded
    // panel counts; the changes follow on the next turn.
    void previewPanelWillClose(QObject* panel);

signals:
    void urlsChanged();
    void selectedURLChanged();
    void isQuickLookOpenChanged();

private:
    void forgetPanel();
    QList<QUrl> m_urls;
    QUrl m_selectedURL;
    bool m_open = false;
    QList<QUrl> m_accessingURLs;
    QPointer<PreviewPanel> m_panel;
    QMetaObject::Connection m_closeConnection;
    QMetaObject::Connection m_stepConnection;
};

} // namespace tindral
