/*
 * Finds an installed application's icon for a page and offers it to QML as an image URL and as a
 * pixmap. DuvivFeatureIcon::appIcon tries the page's application ids through the shared
 * AppIconSource and keeps the outcome in a process-wide cache, which the properties and the image
 * provider both read. Colours and glyph size are computed from the page and size on each read, so
 * the setters only store the value and emit signals.
 */
#include "DuvivFeatureIcon.h"

#include "shell/AppIcons.h"

#include <QAbstractFileIconProvider>
#include <QFileInfo>
#include <QStandardPaths>

namespace tindral {

namespace {


// The inner optional separates "looked up, nothing found" (an entry holding nullopt) from "not
// looked up yet" (no entry). There is no lock around it.
QHash<int, std::optional<QIcon>>& iconCache()
{
    static QHash<int, std::optional<QIcon>> cache;
    return cache;
}

} // namespace

AppIconSource* AppIconSource::createShared()
{
    // Static storage: the object lives until the program ends and must not be deleted through the
    // returned pointer.
    static DesktopAppIconSource desktop;
    return &desktop;
}

std::optional<QString> DesktopAppIconSource::applicationPath(const QString& identifier) const
{
    const QString path = desktopEntryPath(identifier);
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

std::optional<QIcon> DesktopAppIconSource::iconForFile(const QString& path) const
{
    const QFileInfo info(path);
    if (!info.exists())
        return std::nullopt;
    // suffix() is the part after the last dot, so "org.gnome.Calendar.desktop" qualifies. An entry
    // that yields no icon falls through to the generic file icon.
    if (info.suffix() == QLatin1String("desktop")) {
        if (auto icon = desktopEntryIcon(path))
            return icon;
    }
    QAbstractFileIconProvider provider;
    QIcon icon = provider.icon(info);
    if (icon.isNull())
        return std::nullopt;
    return icon;
}

DuvivFeatureIcon::DuvivFeatureIcon(QObject* parent) : QObject(parent) {}

DuvivFeatureIcon::DuvivFeatureIcon(DuvivViews view, double size, QObject* parent)
    : QObject(parent), m_view(view), m_size(size)
{
}

std::optional<QIcon> DuvivFeatureIcon::appIcon(DuvivViews view)
{
    auto& cache = iconCache();
    const auto found = cache.constFind(int(view.value()));
    if (found != cache.constEnd())
        return *found;

    std::optional<QIcon> result;
    for (const QString& id : view.applicationIds()) {
        const std::optional<QString> path = AppIconSource::shared().applicationPath(id);
        // An id whose file exists but gives no icon does not end the search; the next id is tried.
        if (path && QFileInfo::exists(*path))
            result = AppIconSource::shared().iconForFile(*path);
        if (result)
            break;
    }
    cache.insert(int(view.value()), result);
    return result;
}

void DuvivFeatureIcon::resetCacheForTesting()
{
    iconCache().clear();
}

void DuvivFeatureIcon::setView(const QString& raw)
{
    // An unknown name leaves the current page as it is, and setting the same page again emits
    // nothing.
    const auto v = DuvivViews::fromRawValue(raw);
    if (!v || *v == m_view)
        return;
    m_view = *v;
    emit viewChanged();
    // glyphPointSize depends on both page and size, so it has its own signal, which both setters
    // emit.
    emit glyphChanged();
}

void DuvivFeatureIcon::setSize(double size)
{
    if (size == m_size)
        return;
    m_size = size;
    emit sizeChanged();
    emit glyphChanged();
}

bool DuvivFeatureIcon::hasAppIcon() const
{
    return appIcon(m_view).has_value();
}

QString DuvivFeatureIcon::appIconSource() const
{
    if (!hasAppIcon())
        return {};
    // The part after the provider's name reaches requestPixmap as `id` and is parsed back with
    // fromRawValue.
    return QStringLiteral("image://featureicon/") + m_view.rawValue();
}

QColor DuvivFeatureIcon::gradientTop() const
{
    if (m_view == DuvivViews::emoji)
        return QColor::fromRgbF(1, 1, 1, 1);
    QColor c = m_view.tint();
    // Other pages fade from their tint at 85% opacity to the same tint fully opaque at the bottom.
    c.setAlphaF(0.85f);
    return c;
}

QColor DuvivFeatureIcon::gradientBottom() const
{
    if (m_view == DuvivViews::emoji)
        return QColor::fromRgbF(0.86f, 0.86f, 0.86f, 1);
    return m_view.tint();
}

QString DuvivFeatureIcon::glyphText() const
{
    return glyphIsEmoji() ? QStringLiteral("😀") : QString();
}

double DuvivFeatureIcon::glyphPointSize() const
{
    // With a size of 100 the tile side is 80, giving 49.6 for the emoji and 40 for a symbol.
    return (glyphIsEmoji() ? 0.62 : 0.5) * tileSide();
}

// Qt Quick does not load from a Pixmap provider asynchronously, which matters because the icon
// cache is not locked.
FeatureIconImageProvider::FeatureIconImageProvider() : QQuickImageProvider(QQuickImageProvider::Pixmap) {}

QPixmap FeatureIconImageProvider::requestPixmap(const QString& id, QSize* size, const QSize& requestedSize)
{
    // An invalid size, with a negative width or height, means the caller asked for none.
    const QSize wanted = requestedSize.isValid() ? requestedSize : QSize(128, 128);
    QPixmap pixmap;
    if (const auto view = DuvivViews::fromRawValue(id)) {
        if (const auto icon = DuvivFeatureIcon::appIcon(*view))
            pixmap = icon->pixmap(wanted);
    }
    // Reports the real size, which can be smaller than `wanted`; an unknown page or one without an
    // icon gives a null pixmap and 0 × 0.
    if (size)
        *size = pixmap.size();
    return pixmap;
}

} // namespace tindral
