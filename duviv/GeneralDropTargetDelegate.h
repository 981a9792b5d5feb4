#pragma once

#include "shell/ItemProvider.h"

#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>

class QMimeData;

namespace tindral {

// The kinds of dragged data the notch takes, as MIME types, in order of preference:
// file URLs and web links (both travel as "text/uri-list"), UTF-8 text, plain text, and
// raw data. Raw data counts only together with one of the others, because a shelf item
// is a URL or a text.
const QStringList& duvivDropTypes();

// Whether a drag offering `formats` (MIME types) carries something the notch can take.
bool carriesDuvivDropTypes(const QStringList& formats);

// What a drop hands over, copied out of the drag while the drop happens: nothing is read
// from the drag source afterwards.
struct DropInfo {
    QPointF location;             // in the coordinate space of the target
    QList<QUrl> urls;             // every valid URL of the drag, in drag order
    QString text;                 // the drag's text, if any
    // Raw data (an image, say), copied only when the drag has neither URL nor text.
    QByteArray data;
    QString dataType;
    QString suggestedName;

    static DropInfo fromMimeData(const QMimeData* data, QPointF location);
    static DropInfo fromContent(const DraggedContent& content, QPointF location);
    // The same from a QML drop area's drag event, read through its `formats` and
    // `getDataAsArrayBuffer(format)` while the drop happens: raw data (an image dragged out
    // of a browser, say) travels this way, which the event's `urls` and `text` do not carry.
    static DropInfo fromDragEvent(const QObject* event, QPointF location);
    static DropInfo fromParts(const QList<QUrl>& urls, const QString& text, QPointF location);
    // The drag's files, links and text alone (never raw data), read while it moves over a
    // target: what the drop falls back on when the source answers nothing at the drop itself.
    static DropInfo urlsAndTextOfDragEvent(const QObject* event);
    // Whether nothing at all was read (empty raw data counts as nothing).
    bool isEmpty() const { return urls.isEmpty() && text.isEmpty() && data.isEmpty(); }

    // One provider per local file URL.
    QList<ItemProvider> fileProviders() const;
    // Providers of every accepted type: one per URL, or one provider of the text (or of
    // the raw data) when the drag has no URL (none when both are empty too).
    QList<ItemProvider> allProviders() const;
    // Files win: the file providers when there are any, otherwise every provider.
    QList<ItemProvider> providers() const;
};

// What a target answers while a drag moves over it.
enum class DropOperation { copy, cancel };

// A reusable drop target: tells its owner when a drag is over it and where, answers
// whether a drop would be taken now, and hands the dropped items over. The view that
// carries it forwards the drag events of its drop area; the location of every call is in
// that view's coordinate space. Main thread only.
class GeneralDropTargetDelegate {
public:
    // Set while a drag is over the target.
    std::function<void(bool)> setTargeted;
    // Whether a drop would be taken now.
    std::function<bool()> accepts;
    // The drag position, or none when the drag left or ended.
    std::function<void(std::optional<QPointF>)> onMove;
    // Takes the dropped items at the drop point; the result says whether it took them.
    std::function<bool(const QList<ItemProvider>&, QPointF)> onDrop;

    // Every drag of the accepted types is valid.
    bool validateDrop(const QStringList& formats) const { return carriesDuvivDropTypes(formats); }
    void dropEntered(QPointF location);
    DropOperation dropUpdated(QPointF location);
    void dropExited();
    // Clears the targeted state, then hands over the file providers (or, when the drag
    // carries no file, the providers of every accepted type) unless the target refuses.
    bool performDrop(const DropInfo& info);

private:
    void targeted(bool on);
    void moved(std::optional<QPointF> location);
    bool accepting() const { return accepts && accepts(); }
};

} // namespace tindral
