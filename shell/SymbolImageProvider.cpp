/*
 * Answers image requests by drawing a bundled SVG icon and tinting it. requestImage splits the id
 * with parseId, settles a size and calls render, which finds the file through the symbol table,
 * draws it and recolours the result. Calls share no state of the provider, and a failed drawing
 * still yields a transparent image of the wanted size.
 */
#include "SymbolImageProvider.h"

#include "SymbolTable.h"
#include "platform/Diagnostics.h"
#include "platform/ExtrasModule.h"
#include "platform/PaintedImage.h"

#include <QFile>
#include <QPainter>
#include <QUrl>

namespace tindral {

SymbolImageProvider::SymbolImageProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

void SymbolImageProvider::parseId(const QString& id, QString* name, QColor* color, int* side)
{
    QStringView rest(id);
    // "<name>/<colour>/<side>": a number after a second slash is the side.
    int pixels = 0;
    const qsizetype last = rest.lastIndexOf(u'/');
    // Only a second slash makes the last part a side: "gear/112233" keeps 112233 as its colour,
    // while "gear/112233/32" gives side 32 and leaves "gear/112233" to be split below. A number
    // outside 1 to 4096 isn't taken as a side.
    if (last > 0 && rest.left(last).contains(u'/')) {
        bool ok = false;
        const int n = rest.mid(last + 1).toInt(&ok);
        if (ok && n > 0 && n <= 4096) {
            pixels = n;
            rest = rest.left(last);
        }
    }
    if (side)
        *side = pixels;
    const qsizetype slash = rest.lastIndexOf(u'/');
    // Percent decoding comes after the split, so an encoded slash in a name doesn't act as a
    // separator.
    const QStringView rawName = slash < 0 ? rest : rest.left(slash);
    *name = QUrl::fromPercentEncoding(rawName.toUtf8());
    *color = Qt::white;
    if (slash >= 0) {
        const QColor parsed = QColor::fromString(QLatin1Char('#') + rest.mid(slash + 1).toString());
        if (parsed.isValid())
            *color = parsed;
    }
}

QImage SymbolImageProvider::render(const QString& name, const QColor& color, const QSize& size)
{
    // A missing, zero or negative size falls back to a square of defaultSide.
    const QSize side = size.isValid() && !size.isEmpty() ? size : QSize(defaultSide, defaultSide);
    QImage image(side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);

    QFile file(symbols::filePath(name));
    if (!file.open(QIODevice::ReadOnly)) {
        diag::failure(QStringLiteral("Can't read symbol icon ") + file.fileName());
        return image;
    }
    // The icons paint in "currentColor"; the tint below replaces whatever colour that is.
    QByteArray svg = file.readAll();
    svg.replace("currentColor", "#000000");
    const extras::Functions* svgDrawing = extras::functions();
    // Fits the drawing into the image and centres it: a 100 by 50 icon in a 64 by 64 image becomes
    // 64 by 32, placed at y 16.
    const auto centred = [side](QSizeF drawn) {
        drawn.scale(side, Qt::KeepAspectRatio);
        return QRectF((side.width() - drawn.width()) / 2, (side.height() - drawn.height()) / 2, drawn.width(),
                      drawn.height());
    };
    bool drawn = false;
    paintWithoutKeptEngine(image, [&](QPainter& painter) {
        painter.setRenderHint(QPainter::Antialiasing, true);
        if (!svgDrawing || !svgDrawing->renderSvg(QString(), &svg, &painter, centred))
            return;
        drawn = true;
        // SourceIn keeps the alpha already painted and takes only the new colour, so soft edges
        // survive the tint. Filling before the icon is drawn would leave nothing to tint.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), color);
    });
    if (!drawn)
        diag::failure(QStringLiteral("Can't draw symbol icon ") + file.fileName());
    return image;
}

QImage SymbolImageProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize)
{
    QString name;
    QColor color;
    int side = 0;
    parseId(id, &name, &color, &side);
    QSize wanted = requestedSize;
    // A valid requested size wins over the side in the id.
    if (!wanted.isValid() && side > 0)
        wanted = QSize(side, side);
    // When one dimension is missing, the other is used for both: 32 by 0 becomes 32 by 32.
    if (wanted.width() <= 0 && wanted.height() > 0)
        wanted.setWidth(wanted.height());
    if (wanted.height() <= 0 && wanted.width() > 0)
        wanted.setHeight(wanted.width());
    const QImage image = render(name, color, wanted);
    if (size)
        *size = image.size();
    return image;
}

} // namespace tindral
