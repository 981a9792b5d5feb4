#pragma once

#include "SharedInstance.h"

#include <QByteArray>
#include <QObject>
#include <QStringList>

class QMimeData;

namespace tindral {

// The general pasteboard: the desktop's clipboard selection, read format by format.
//
// changeCount() counts the times the contents changed owner or content since the start of
// the run (another application copied, or we wrote); changed() is emitted after each bump,
// so a reader can look only when something happened instead of polling. Formats are MIME
// types, or the bare target names other programs offer ("x-kde-passwordManagerHint").
// Data are fetched from their owner only when asked for, one format at a time.
class Pasteboard : public QObject, public SharedInstance<Pasteboard> {
    Q_OBJECT
public:
    using QObject::QObject;
    ~Pasteboard() override = default;

    virtual int changeCount() const = 0;
    // The formats the current contents offer; empty when there are none.
    virtual QStringList formats() const = 0;
    // The bytes of one format; empty when it is not offered or cannot be read.
    virtual QByteArray data(const QString& format) const = 0;
    // Replaces the contents (taking ownership of `data`); bumps the change count.
    virtual void write(QMimeData* data) = 0;
    // Whether changed() follows every change made by other programs. When false, a reader
    // must poll changeCount().
    virtual bool notifiesChanges() const { return true; }
    // Whether the contents are this application's own (its copy back, a copy in one of its
    // text fields).
    virtual bool isOwnContent() const { return false; }

    // The QClipboard one, on the CLIPBOARD selection.
    static Pasteboard* createShared();

signals:
    void changed();
};

// The Qt clipboard's CLIPBOARD selection. On X11 Qt follows the selection's owner through
// XFixes, so every copy in another program reaches changed() without polling.
class QtPasteboard : public Pasteboard {
    Q_OBJECT
public:
    explicit QtPasteboard(QObject* parent = nullptr);
    int changeCount() const override { return m_changeCount; }
    QStringList formats() const override;
    QByteArray data(const QString& format) const override;
    void write(QMimeData* data) override;
    bool notifiesChanges() const override;
    bool isOwnContent() const override;

private:
    int m_changeCount = 0;
};

} // namespace tindral
