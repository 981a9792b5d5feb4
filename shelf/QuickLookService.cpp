/*
 * Drives the shared preview panel from a list of locations and a selection, and follows the panel
 * when it steps or closes. present() replaces the list, the file access and the panel connections;
 * setSelectedURL() then moves or closes the panel. A closing comes back through
 * previewPanelWillClose(), which resets the state later. A null m_panel means no panel is
 * recorded: selection changes then touch none, and closings are ignored.
 */
#include "QuickLookService.h"

#include "platform/Diagnostics.h"
#include "platform/PreviewPanel.h"
#include "platform/Scheduler.h"
#include "shell/SecurityScopedBookmark.h"

namespace tindral {

QuickLookService::~QuickLookService()
{
    forgetPanel();
}

void QuickLookService::setSelectedURL(const QUrl& url)
{
    if (url == m_selectedURL)
        return;
    m_selectedURL = url;
    emit selectedURLChanged();
    if (!m_panel)
        return;
    const int index = int(m_urls.indexOf(url));
    if (url.isEmpty() || index < 0)
        m_panel->close();
    else
        m_panel->show(m_urls, index);
}

void QuickLookService::present(const QList<QUrl>& urls, bool selectFirst)
{
    if (urls.isEmpty())
        return;
    // Before the new list is built, while m_accessingURLs still names the locations to release.
    stopAccessing();
    QList<QUrl> kept;
    for (const QUrl& url : urls) {
        if (!url.isLocalFile() || startAccessingSecurityScopedResource(url))
            kept.append(url);
    }
    m_accessingURLs = kept;
    m_urls = kept;
    emit urlsChanged();
    if (!m_open) {
        m_open = true;
        emit isQuickLookOpenChanged();
    }

    forgetPanel();
    m_panel = &PreviewPanel::shared();
    PreviewPanel* panel = m_panel;
    m_closeConnection = connect(panel, &PreviewPanel::willClose, this, [this, panel] { previewPanelWillClose(panel); });
    m_stepConnection = connect(panel, &PreviewPanel::currentChanged, this, [this](int index) {
        // The selection is written directly, because setSelectedURL() would call show() on the
        // panel that has just moved.
        if (index >= 0 && index < m_urls.size() && m_urls[index] != m_selectedURL) {
            m_selectedURL = m_urls[index];
            emit selectedURLChanged();
        }
    });

    if (selectFirst) {
        const QUrl first = kept.isEmpty() ? QUrl() : kept.first();
        if (first != m_selectedURL) {
            m_selectedURL = first;
            emit selectedURLChanged();
        }
    }
    // Without `selectFirst`, the panel is shown only when the earlier selection is also in the new
    // list.
    if (!m_selectedURL.isEmpty() && m_urls.contains(m_selectedURL))
        m_panel->show(m_urls, int(m_urls.indexOf(m_selectedURL)));
}

void QuickLookService::stopAccessing()
{
    diag::fileAccess(QStringLiteral("Stopping access to ") + QString::number(m_accessingURLs.size()) +
                     QStringLiteral(" URLs"));
    for (const QUrl& url : std::as_const(m_accessingURLs))
        if (url.isLocalFile())
            stopAccessingSecurityScopedResource(url);
    m_accessingURLs.clear();
    forgetPanel();
}

void QuickLookService::forgetPanel()
{
    disconnect(m_closeConnection);
    disconnect(m_stepConnection);
    m_panel = nullptr;
}

void QuickLookService::previewPanelWillClose(QObject* panel)
{
    if (!panel || panel != m_panel.data())
        return;
    QPointer<QuickLookService> self(this);
    Scheduler::shared().soon([self] {
        if (!self)
            return;
        // This also forgets the panel, so a handler of the signals below that sets a selection
        // does not reach it.
        self->stopAccessing();
        if (!self->m_selectedURL.isEmpty()) {
            self->m_selectedURL = QUrl();
            emit self->selectedURLChanged();
        }
        self->m_urls.clear();
        emit self->urlsChanged();
        if (self->m_open) {
            self->m_open = false;
            emit self->isQuickLookOpenChanged();
        }
    });
}

} // namespace tindral
