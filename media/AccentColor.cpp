/*
 * Picks the interface's tint from the settings or the desktop palette, and converts the custom
 * colour to and from its stored text.
 */
#include "AccentColor.h"

#include "media/MediaSettings.h"

#include <QGuiApplication>
#include <QPalette>
#include <QRegularExpression>

namespace tindral {

QColor systemAccentColor()
{
    return QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight);
}

QByteArray encodeAccentColor(const QColor& color)
{
    // Opaque red becomes "#FFFF0000", alpha first.
    return color.toRgb().name(QColor::HexArgb).toUpper().toLatin1();
}

std::optional<QColor> decodeAccentColor(const QByteArray& data)
{
    static const QRegularExpression form(QStringLiteral("^#[0-9A-Fa-f]{8}$"));
    const QString text = QString::fromLatin1(data);
    // QColor also accepts names such as "red" and shorter hex forms; the pattern keeps those out.
    if (!form.match(text).hasMatch())
        return std::nullopt;
    const QColor c(text);
    if (!c.isValid())
        return std::nullopt;
    return c;
}

QColor effectiveAccentColor()
{
    if (!read(keys::useCustomAccentColor))
        return systemAccentColor();
    const std::optional<QByteArray> data = read(keys::customAccentColorData);
    if (!data || data->isEmpty())
        return systemAccentColor();
    // Unreadable stored data falls back to the desktop's colour.
    return decodeAccentColor(*data).value_or(systemAccentColor());
}

} // namespace tindral
