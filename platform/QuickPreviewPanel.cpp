/*
 * Shows previews in a Qt Quick window driven by a controller. show() hands the locations to the
 * controller, which describes the current one and signals the view; for a PDF the view gets an
 * image address that leads back to the page provider here. Keys arrive at handleKey(), which
 * steps, turns a page or asks for closing, and the panel turns that last request into close(). The
 * window is built on the first show() and reused after that.
 */
#include "QuickPreviewPanel.h"

#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPdfDocument>
#include <QQmlEngine>
#include <QQuickImageProvider>
#include <QQuickView>

namespace tindral {

namespace {

// "image://tindralpreview/<page>/<revision>/<file URL>": one rendered PDF page.
class PdfPageProvider : public QQuickImageProvider {
public:
    PdfPageProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}
    QImage requestImage(const QString& id, QSize* size, const QSize& requested) override
    {
        const QStringList parts = id.split(QLatin1Char('/'));
        if (parts.size() < 3)
            return {};
        const int page = parts[0].toInt();
        // Takes everything from the third field on, so slashes inside the file's URL survive the
        // split. The second field, the revision, is not read; it is there to make the address
        // differ.
        const QUrl url(QUrl::fromPercentEncoding(id.section(QLatin1Char('/'), 2).toUtf8()));
        QPdfDocument doc;
        // The document is opened anew for each request, so requests share no state. The page is
        // checked after loading, since the page count is not known earlier.
        if (!url.isLocalFile() || doc.load(url.toLocalFile()) != QPdfDocument::Error::None || page < 0 ||
            page >= doc.pageCount())
            return {};
        QSizeF points = doc.pagePointSize(page);
        // Two pixels per point unless the view asks for a size: a 595 x 842 page gives 1190 x
        // 1684. Asked for 600 x 600, the same page keeps its shape and gives 424 x 600.
        QSize target = (points * 2).toSize();
        if (requested.isValid())
            target = points.scaled(QSizeF(requested), Qt::KeepAspectRatio).toSize();
        // Pages are paper: white under the page's own transparency.
        const QImage rendered = doc.render(page, target);
        QImage image(rendered.size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            painter.drawImage(0, 0, rendered);
        }
        if (size)
            *size = image.size();
        return image;
    }
};

// "image://tindralicon/<name>": an icon of the desktop's theme (a generic file icon when the
// theme has none of that name).
class ThemeIconProvider : public QQuickImageProvider {
public:
    ThemeIconProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}
    QImage requestImage(const QString& id, QSize* size, const QSize& requested) override
    {
        const QSize side = requested.isValid() ? requested : QSize(128, 128);
        // The desktop's theme first; without a desktop (no theme chosen) the stock one.
        if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
            QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
        QIcon icon = QIcon::fromTheme(id);
        if (icon.isNull())
            icon = QIcon::fromTheme(QStringLiteral("text-x-generic"));
        if (icon.isNull())
            icon = QIcon::fromTheme(QStringLiteral("application-x-generic"));
        QImage image = icon.isNull() ? QImage() : icon.pixmap(side).toImage();
        // Also catches an icon that exists but yields no pixmap.
        if (image.isNull()) {
            // No theme at all: a plain sheet with a folded corner.
            image = QImage(side, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            // The fold is taken from the width for both directions, which makes the cut 45 degrees
            // when drawn. At 128 x 128 the sheet spans x 23 to 105 and y 8 to 120, with a fold of
            // 28.
            const qreal w = side.width(), h = side.height(), fold = w * 0.22;
            QPainterPath sheet;
            sheet.moveTo(w * 0.18, h * 0.06);
            sheet.lineTo(w * 0.82 - fold, h * 0.06);
            sheet.lineTo(w * 0.82, h * 0.06 + fold);
            sheet.lineTo(w * 0.82, h * 0.94);
            sheet.lineTo(w * 0.18, h * 0.94);
            sheet.closeSubpath();
            p.fillPath(sheet, QColor(235, 235, 235));
            QPainterPath corner;
            corner.moveTo(w * 0.82 - fold, h * 0.06);
            corner.lineTo(w * 0.82 - fold, h * 0.06 + fold);
            corner.lineTo(w * 0.82, h * 0.06 + fold);
            corner.closeSubpath();
            p.fillPath(corner, QColor(190, 190, 190));
        }
        if (size)
            *size = image.size();
        return image;
    }
};

} // namespace

PreviewPanel* PreviewPanel::createShared()
{
    return new QuickPreviewPanel();
}

void PreviewPanelController::setLocations(const QList<QUrl>& urls, int current)
{
    m_urls = urls;
    // A `current` out of range is moved to the nearest end: 7 with three locations becomes 2. An
    // empty list gives -1 and empty content.
    m_index = urls.isEmpty() ? -1 : std::clamp(current, 0, int(urls.size()) - 1);
    m_content = m_index >= 0 ? PreviewContent::describe(urls[m_index]) : PreviewContent{};
    m_page = 0;
    // Raised on every call, so that a PDF shown again gets a new address and is rendered again,
    // not taken from Qt Quick's image cache.
    ++m_revision;
    // Sent when all fields are set, so a listener reads one consistent state. currentChanged is
    // left to step(): a caller of show() chose the location itself.
    emit contentChanged();
    emit pageChanged();
}

QString PreviewPanelController::pageSource() const
{
    if (m_content.kind != PreviewContent::Kind::pdf)
        return {};
    return QStringLiteral("image://tindralpreview/%1/%2/").arg(m_page).arg(m_revision) +
           QString::fromLatin1(QUrl::toPercentEncoding(m_content.url.toString(QUrl::FullyEncoded)));
}

QString PreviewPanelController::position() const
{
    // A single location needs no "1 of 1".
    if (m_urls.size() < 2)
        return {};
    return QString::number(m_index + 1) + QStringLiteral(" of ") + QString::number(m_urls.size());
}

void PreviewPanelController::step(int delta)
{
    if (m_urls.isEmpty())
        return;
    const int next = std::clamp(m_index + delta, 0, int(m_urls.size()) - 1);
    // Already at the first or last location: stepping does not wrap round, and no signal is sent.
    if (next == m_index)
        return;
    setLocations(m_urls, next);
    emit currentChanged(next);
}

bool PreviewPanelController::handleKey(int key)
{
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        step(-1);
        return true;
    case Qt::Key_Right:
    case Qt::Key_Down:
        step(1);
        return true;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (m_content.kind == PreviewContent::Kind::pdf) {
            // The upper bound cannot be below 0, because describe() answers `pdf` only for a
            // document with at least one page.
            const int page = std::clamp(m_page + (key == Qt::Key_PageDown ? 1 : -1), 0, m_content.pageCount - 1);
            if (page != m_page) {
                m_page = page;
                emit pageChanged();
            }
        }
        // The key counts as used even when no page was turned or the content is not a PDF; the
        // arrow keys behave the same at the ends of the list.
        return true;
    case Qt::Key_Space:
    case Qt::Key_Escape:
        emit closeWanted();
        return true;
    default:
        return false;
    }
}

QuickPreviewPanel::QuickPreviewPanel(QObject* parent) : PreviewPanel(parent)
{
    connect(&m_controller, &PreviewPanelController::closeWanted, this, &QuickPreviewPanel::close);
    connect(&m_controller, &PreviewPanelController::currentChanged, this, &PreviewPanel::currentChanged);
}

// Defined here, where QQuickView is a complete type; the header only declares it, and the
// unique_ptr needs the full type to delete the view.
QuickPreviewPanel::~QuickPreviewPanel() = default;

void QuickPreviewPanel::ensureWindow()
{
    if (m_view)
        return;
    m_view = std::make_unique<QQuickView>();
    // The engine takes ownership of both providers. They and the initial properties must be in
    // place before setSource(), which loads the view and evaluates its bindings.
    m_view->engine()->addImageProvider(QStringLiteral("tindralpreview"), new PdfPageProvider);
    m_view->engine()->addImageProvider(QStringLiteral("tindralicon"), new ThemeIconProvider);
    m_view->setTitle(QStringLiteral("Preview"));
    m_view->setResizeMode(QQuickView::SizeRootObjectToView);
    m_view->setInitialProperties({{QStringLiteral("controller"), QVariant::fromValue(&m_controller)}});
    m_view->setSource(QUrl(QStringLiteral("qrc:/qt/qml/Tindral/Platform/PreviewPanelView.qml")));
    m_view->resize(720, 540);
    connect(m_view.get(), &QQuickView::visibleChanged, this, [this](bool visible) {
        // Closed by the window manager: announce it like our own close.
        if (!visible && !m_closing)
            emit willClose();
    });
}

void QuickPreviewPanel::show(const QList<QUrl>& urls, int current)
{
    // The content is set before the window is first built, so the view starts with the real
    // content.
    m_controller.setLocations(urls, current);
    ensureWindow();
    m_view->show();
    m_view->raise();
    m_view->requestActivate();
}

void QuickPreviewPanel::close()
{
    // Keeps a second close() from announcing again.
    if (!isVisible())
        return;
    // hide() triggers the visibleChanged handler; the flag tells it that willClose has already
    // been sent, while the window was still visible.
    m_closing = true;
    emit willClose();
    m_view->hide();
    m_closing = false;
}

bool QuickPreviewPanel::isVisible() const
{
    return m_view && m_view->isVisible();
}

} // namespace tindral
