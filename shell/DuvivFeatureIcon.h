#pragma once

#include "shell/DuvivViews.h"
#include "platform/SharedInstance.h"

#include <QColor>
#include <QHash>
#include <QIcon>
#include <QObject>
#include <QQuickImageProvider>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

namespace tindral {

// Where page icons come from: the installed application for an identifier, and the icon
// the desktop shows for a file. The Linux form reads the XDG desktop entries and the icon
// theme; tests install their own.
class AppIconSource : public SharedInstance<AppIconSource> {
public:
    virtual ~AppIconSource() = default;
    // The path of the installed application known by `identifier` (its desktop entry), or none.
    virtual std::optional<QString> applicationPath(const QString& identifier) const = 0;
    // The icon the desktop shows for the file at `path`, or none when nothing is there.
    virtual std::optional<QIcon> iconForFile(const QString& path) const = 0;

    static AppIconSource* createShared();   // the desktop's
};

class DesktopAppIconSource : public AppIconSource {
public:
    std::optional<QString> applicationPath(const QString& identifier) const override;
    std::optional<QIcon> iconForFile(const QString& path) const override;
};

// A page drawn as a small application-like tile. The drawing is QML; this class holds the
// application-icon lookup with its cache and the tile's geometry and colours.
class DuvivFeatureIcon : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString view READ view WRITE setView NOTIFY viewChanged)
    Q_PROPERTY(double size READ size WRITE setSize NOTIFY sizeChanged)
    Q_PROPERTY(bool hasAppIcon READ hasAppIcon NOTIFY viewChanged)
    Q_PROPERTY(QString appIconSource READ appIconSource NOTIFY viewChanged)
    Q_PROPERTY(double tileSide READ tileSide NOTIFY sizeChanged)
    Q_PROPERTY(double cornerRadius READ cornerRadius NOTIFY sizeChanged)
    Q_PROPERTY(QColor gradientTop READ gradientTop NOTIFY viewChanged)
    Q_PROPERTY(QColor gradientBottom READ gradientBottom NOTIFY viewChanged)
    Q_PROPERTY(bool glyphIsEmoji READ glyphIsEmoji NOTIFY viewChanged)
    Q_PROPERTY(QString glyphText READ glyphText NOTIFY viewChanged)
    Q_PROPERTY(QString symbol READ symbol NOTIFY viewChanged)
    Q_PROPERTY(double glyphPointSize READ glyphPointSize NOTIFY glyphChanged)
    Q_PROPERTY(double shadowRadius READ shadowRadius NOTIFY sizeChanged)
    Q_PROPERTY(double shadowOffsetY READ shadowOffsetY NOTIFY sizeChanged)
public:
    explicit DuvivFeatureIcon(QObject* parent = nullptr);
    DuvivFeatureIcon(DuvivViews view, double size, QObject* parent = nullptr);

    // The application icon of a page, looked up once per page for the whole run; an
    // absence is remembered too. Main thread.
    static std::optional<QIcon> appIcon(DuvivViews view);
    // Forgets every looked-up icon (tests only).
    static void resetCacheForTesting();

    QString view() const { return m_view.rawValue(); }
    void setView(const QString& raw);
    DuvivViews page() const { return m_view; }
    double size() const { return m_size; }
    void setSize(double size);

    bool hasAppIcon() const;
    // "image://featureicon/<page>" for the image provider below; empty without an icon.
    QString appIconSource() const;
    double tileSide() const { return 0.8 * m_size; }
    double cornerRadius() const { return 0.225 * tileSide(); }
    QColor gradientTop() const;
    QColor gradientBottom() const;
    bool glyphIsEmoji() const { return m_view == DuvivViews::emoji; }
    // "😀" for the emoji page, else empty (the symbol is drawn).
    QString glyphText() const;
    QString symbol() const { return m_view.icon(); }
    // 0.62 × side for the emoji, 0.5 × side (semibold, white) for a symbol.
    double glyphPointSize() const;
    double shadowRadius() const { return 0.03 * m_size; }
    double shadowOffsetY() const { return 0.02 * m_size; }

signals:
    void viewChanged();
    void sizeChanged();
    void glyphChanged();

private:
    DuvivViews m_view = DuvivViews::home;
    double m_size = 0;
};

// Serves "image://featureicon/<page raw value>" from the application-icon cache.
class FeatureIconImageProvider : public QQuickImageProvider {
public:
    FeatureIconImageProvider();
    QPixmap requestPixmap(const QString& id, QSize* size, const QSize& requestedSize) override;
};

} // namespace tindral
