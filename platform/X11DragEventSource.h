#pragma once

#include "DragEventSource.h"

#include <QByteArray>
#include <QObject>
#include <memory>

namespace tindral {

// Drag watching on X11, on a connection of its own:
// - XInput2 raw button and motion events of the root window give the left button's
//   presses, drags and releases of every application (they are seen even while another
//   client grabs the pointer); the position comes from XQueryPointer;
// - XFixes reports each new owner of the "XdndSelection" selection, which every drag
//   source takes when a drag starts: each report moves the change count;
// - the offered types are the owner window's XdndTypeList, or, when a source does not
//   set it, the selection's TARGETS, and the types an XdndEnter message brings to one of
//   this application's windows (a source offering up to three types sends them there);
// - a drag whose source window belongs to this application is not reported.
// The connection watches only while at least one monitor is installed.
class X11DragEventSource : public QObject, public DragEventSource {
    Q_OBJECT
public:
    explicit X11DragEventSource(QObject* parent = nullptr, const QByteArray& displayName = {});
    ~X11DragEventSource() override;

    Token addMonitor(Event event, Handler handler) override;
    void removeMonitor(Token token) override;
    qint64 dragChangeCount() const override;
    QStringList dragTypes() const override;

    bool isWatching() const;

    // Maps a position in X screen pixels to Qt's global coordinates (which differ when
    // the screens are scaled).
    static QPointF toLogical(QPoint nativePosition);

    // Whether an X window was made by this application's own (Qt) connection.
    static bool isOwnWindow(unsigned long window);

private:
    bool startWatching();
    void stopWatching();
    void readEvents();
    void scheduleRead();
    void deliver(Event event, QPointF position);
    void xdndEnter(unsigned long source, bool moreThanThree, const QList<unsigned long>& offered);

    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace tindral
