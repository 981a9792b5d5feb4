#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QRectF>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>
#include <optional>



namespace tindral {

// The tooltip a strip of icons shows: each hovered item reports its title and its rectangle
// in the overlay's coordinates; of all the reports, the first that is not empty (in the
// order the reporters joined) wins. A `DockTooltipModifier` inside an item does the
// reporting; a `DockTooltipView` draws the winner.
class DockTooltipKey : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The item whose coordinates the rectangles are given in.
    Q_PROPERTY(QQuickItem* overlay READ overlay WRITE setOverlay NOTIFY overlayChanged)
    Q_PROPERTY(bool active READ active NOTIFY valueChanged)
    Q_PROPERTY(QString title READ title NOTIFY valueChanged)
    Q_PROPERTY(QRectF rect READ rect NOTIFY valueChanged)

public:
    struct Value {
        QString title;
        QRectF rect;
        bool operator==(const Value&) const = default;
    };
    // The current value unless it is empty; only then the next one.
    static std::optional<Value> reduce(const std::optional<Value>& value, const std::optional<Value>& next)
    {
        return value ? value : next;
    }
    // Where the tooltip's box of `size` goes: in a rail 8 right of the rectangle, centred
    // on it vertically; in a dock centred on it, its centre 16 above its top.
    Q_INVOKABLE static QPointF tooltipOrigin(const QRectF& anchor, const QSizeF& size, bool rail);

    explicit DockTooltipKey(QObject* parent = nullptr);

    QQuickItem* overlay() const;
    void setOverlay(QQuickItem* overlay);

    // A reporter takes its place in the order; reporting again keeps its place.
    Q_INVOKABLE void join(QObject* reporter);
    Q_INVOKABLE void report(QObject* reporter, const QString& title, const QRectF& rect);
    Q_INVOKABLE void clear(QObject* reporter);

    std::optional<Value> value() const { return m_value; }
    bool active() const { return m_value.has_value(); }
    QString title() const { return m_value ? m_value->title : QString(); }
    QRectF rect() const { return m_value ? m_value->rect : QRectF(); }

signals:
    void overlayChanged();
    void valueChanged();

private:
    struct Entry {
        QPointer<QObject> reporter;
        std::optional<Value> value;
    };
    Entry& entry(QObject* reporter);
    void recompute();

    QPointer<QQuickItem> m_overlay;
    QList<Entry> m_entries;
    std::optional<Value> m_value;
};

} // namespace tindral
