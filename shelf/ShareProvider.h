#pragma once

#include "shelf/SharingStateManager.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QPoint>
#include <QString>
#include <QUrl>
#include <QWindow>
#include <functional>
#include <memory>
#include <optional>

namespace tindral {

// One thing to share: a location (a file or a web link) or a text.
struct ShareItem {
    QUrl url;
    QString text;
    bool isText = false;

    static ShareItem ofUrl(const QUrl& url) { return {url, {}, false}; }
    static ShareItem ofText(const QString& text) { return {{}, text, true}; }
    bool isFile() const { return !isText && url.isLocalFile(); }
    bool operator==(const ShareItem&) const = default;
};
using ShareItems = QList<ShareItem>;

// Where a picker or a target's window appears: the notch window and a point on screen.
struct ShareAnchor {
    QPointer<QWindow> window;
    QPoint globalOrigin;
};

// One share target ("Pixel 8 (KDE Connect)", "Email", "Copy to Folder…"). perform() reports
// to the session's delegate: willShareItems() when the send starts, didShareItems() when it
// succeeded, didFailToShareItems() otherwise. Main thread only.
class ShareProvider {
public:
    virtual ~ShareProvider() = default;
    virtual QString title() const = 0;
    // A picture for the target's tile (PNG bytes), empty when it has none.
    virtual QByteArray imageData() const { return {}; }
    virtual bool canPerform(const ShareItems& items) const = 0;
    virtual void perform(const ShareItems& items, const SharingSession& session, const std::optional<ShareAnchor>& anchor) = 0;
};
using ShareProviderPtr = std::shared_ptr<ShareProvider>;

// A kind of target that may be present on this desktop (KDE Connect, mail, Bluetooth …).
// discover() answers once, on the main thread, with its targets; none when absent.
class ShareBackend {
public:
    virtual ~ShareBackend() = default;
    virtual QString name() const = 0;
    virtual void discover(std::function<void(QList<ShareProviderPtr>)> done) = 0;
};
using ShareBackendPtr = std::shared_ptr<ShareBackend>;

// "System Share Menu": our own picker, a menu of the targets that take the items, shown at
// the anchor's origin. `chosen` runs once: with the chosen target, or null when the menu
// closed without a choice.
class SharePicker {
public:
    virtual ~SharePicker() = default;
    virtual void show(const ShareItems& items, const QList<ShareProviderPtr>& providers, const ShareAnchor& anchor,
                      std::function<void(ShareProviderPtr)> chosen) = 0;
};

} // namespace tindral
