#pragma once

#include "ClipItem.h"

#include "platform/Scheduler.h"
#include "platform/SharedInstance.h"

#include <QCache>
#include <QSet>
#include <QImage>
#include <QObject>
#include <QUrl>
#include <memory>
#include <optional>

namespace tindral {

class Pasteboard;

// The clipboard history: every copy the user makes, newest first, one entry per content
// (fingerprint), kept in "history.json" with the pictures beside it in "Images".
//
// Capture follows the pasteboard's change count. Where the pasteboard announces its
// changes (the X11 clipboard through XFixes) a look is taken once per change and nothing
// runs at rest; elsewhere the count is polled every 0.5 s.
class ClipboardStore : public QObject, public SharedInstance<ClipboardStore> {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY itemsChanged)
    Q_PROPERTY(QString currentID READ currentID NOTIFY currentIDChanged)
public:
    // The history of $XDG_DATA_HOME/Tindral/Clipboard.
    explicit ClipboardStore(QObject* parent = nullptr);
    // The history of another folder (tests).
    explicit ClipboardStore(const QString& folder, QObject* parent = nullptr);
    ~ClipboardStore() override;

    static constexpr qint64 maxImageBytes = 26214400;   // 25 MiB; exactly 25 MiB is taken
    // A copied text larger than this (its UTF-8 bytes) is not recorded: the history is kept
    // in memory and written whole at every change.
    static constexpr qint64 maxTextBytes = 4 * 1024 * 1024;   // exactly 4 MiB is taken
    static constexpr int thumbnailPixels = 480;
    static constexpr double saveDelay = 0.4;

    const QList<ClipItem>& items() const { return m_items; }
    // Replaces the list and schedules a save.
    void setItems(QList<ClipItem> items);
    int count() const { return int(m_items.size()); }
    std::optional<ClipItem> item(const QString& id) const;
    QString currentID() const { return m_currentID; }

    int lastChangeCount() const { return m_lastChangeCount; }
    void setLastChangeCount(int count) { m_lastChangeCount = count; }
    Pasteboard& pasteboard() const { return *m_pasteboard; }

    QString folder() const { return m_folder; }
    QString imagesFolder() const;
    QString historyPath() const;
    // The stored picture of an entry, or empty when it has none that the store wrote.
    QString imagePath(const ClipItem& item) const;

    // Starts following the pasteboard; a second call does nothing.
    void start();
    bool isPolling() const { return m_started; }
    // One look at the pasteboard: a new change, not paused, is captured and inserted.
    void poll();

    // The capture: the pasteboard's contents as a new entry, or nothing.
    std::optional<ClipItem> capture();
    std::optional<ClipItem> saveImage(const QByteArray& bytes, const std::optional<QString>& sourceID,
                                      const std::optional<QString>& sourceName);
    // The same for a copy: the picture's header is read here, its fingerprint and file are
    // made on a worker, and the entry is inserted when they are done. False when the bytes
    // are no picture (or too large), and nothing was started.
    bool saveImageLater(const QByteArray& bytes, const std::optional<QString>& sourceID,
                        const std::optional<QString>& sourceName, const std::optional<QStringList>& paths);
    // A picture file's bytes as PNG (PNG files unchanged); nothing when unreadable, over
    // 25 MiB or not a picture.
    static std::optional<QByteArray> imageFileData(const QString& path);
    static bool isWebLink(const QString& text);

    // Puts the entry back on the pasteboard and makes it the current one. False, with the
    // pasteboard and the current entry unchanged, when there is nothing to put there (an
    // image whose file is gone).
    bool copyToPasteboard(const ClipItem& item);
    void moveToTop(const QString& id);
    void togglePin(const QString& id);
    void remove(const ClipItem& item);
    void clearUnpinned();
    // Opens a link in the browser, a picture in the viewer, shows files in the file manager.
    // False when there is nothing to open.
    bool open(const ClipItem& item);
    QList<QUrl> fileURLs(const ClipItem& item) const;
    // The entry's picture at most 480 pixels on its long side, or a null image.
    QImage image(const ClipItem& item);
    // The same without waiting: the cached picture, or a null image while it is read on a
    // worker (thumbnailReady follows). A file that cannot be read is not tried again.
    QImage thumbnail(const ClipItem& item);
    // How many pictures are kept for the page.
    int keptPictures() const { return int(m_imageCache.count()); }
    void removeImageFile(const ClipItem& item);

    // Writes a pending save now (the application is quitting).
    void flush();
    bool hasPendingSave() const;

    // The pasteboard formats that keep a copy out of the history.
    static const QStringList& ignoredFormats();

signals:
    void itemsChanged();
    void currentIDChanged();
    // A picture asked of thumbnail() is in the cache now.
    void thumbnailReady(const QString& imageFile);

private:
    void load();
    void insert(ClipItem item);
    void trim();
    void scheduleSave();
    void setCurrentID(const QString& id);

    Pasteboard* m_pasteboard;
    QString m_folder;
    QList<ClipItem> m_items;
    QString m_currentID;
    int m_lastChangeCount = 0;
    bool m_started = false;
    bool m_pollQueued = false;
    ScheduledWork m_pollTimer;
    ScheduledWork m_saveWork;
    QCache<QString, QImage> m_imageCache;
    // Pictures being read on a worker, and those that could not be read.
    QSet<QString> m_thumbnailsLoading;
    QSet<QString> m_thumbnailsFailed;
};

} // namespace tindral
