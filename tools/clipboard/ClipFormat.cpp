/*
 * Turns a clipboard entry into the words and colours its card shows: title, detail line, age,
 * preview and accent. The text functions keep no state; for file entries they also ask the file
 * system. Application looks are the exception: they sit in a static cache that fills as ids are
 * asked for and is emptied when the icon source changes. The accent runs from the entry's
 * application id through that cache to the icon's dominant colour, and falls back to the fixed
 * tint of its kind.
 */
#include "ClipFormat.h"

#include "platform/OutsideText.h"
#include "platform/IconPixmap.h"
#include "shell/AppIcons.h"

#include <QFileInfo>
#include <QHash>

namespace tindral::clipformat {

QString clipTitle(const ClipItem& item)
{
    switch (item.kind) {
    case ClipKind::text:
        return QStringLiteral("Text");
    case ClipKind::link:
        return QStringLiteral("Link");
    case ClipKind::color:
        return QStringLiteral("Colour");
    case ClipKind::image:
        return QStringLiteral("Image");
    case ClipKind::file:
        break;
    }
    // Only file entries get here, as the other kinds returned above. A missing path list counts as
    // empty and reads "0 Files".
    const QStringList paths = item.paths.value_or(QStringList());
    if (paths.size() == 1) {
        const QFileInfo info(paths.first());
        // The folder test comes before the suffix: a folder named "photos.old" would otherwise be
        // titled "OLD".
        if (info.isDir())
            return QStringLiteral("Folder");
        const QString suffix = info.suffix();
        return suffix.isEmpty() ? QStringLiteral("File") : suffix.toUpper();
    }
    return QStringLiteral("%1 Files").arg(paths.size());
}

QString linkHost(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (text.isEmpty() || !url.isValid())
        return {};
    // The encoded form gives an international host name in its ASCII "xn--" spelling.
    return url.host(QUrl::FullyEncoded).remove(QStringLiteral("www."));
}

QString clipDetail(const ClipItem& item, const QLocale& locale)
{
    switch (item.kind) {
    case ClipKind::link:
        return linkHost(item.text.value_or(QString()));
    case ClipKind::color:
        return item.text.value_or(QString());
    case ClipKind::image:
        if (!item.imageWidth || !item.imageHeight)
            return QStringLiteral("Image");
        // The sizes are stored as doubles; the casts drop any fraction before they are printed.
        return QStringLiteral("%1 × %2").arg(qint64(*item.imageWidth)).arg(qint64(*item.imageHeight));
    case ClipKind::file: {
        const QStringList paths = item.paths.value_or(QStringList());
        if (paths.isEmpty())
            return {};
        if (paths.size() == 1) {
            const QFileInfo info(paths.first());
            // A folder has no size of its own, whatever the file system reports for it.
            if (info.exists() && info.isFile())
                return locale.formattedDataSize(info.size(), 1, QLocale::DataSizeSIFormat);
        }
        // Reached by several files, a folder or a path that no longer exists. The inner call gives
        // the directory, the outer one its last part: "/data/docs/a.pdf" gives "docs".
        return QFileInfo(QFileInfo(paths.first()).path()).fileName();
    }
    case ClipKind::text: {
        // This counts UTF-16 units, so an emoji outside the basic plane adds 2.
        const qsizetype n = item.text.value_or(QString()).size();
        if (n == 1)
            return QStringLiteral("1 character");
        return locale.toString(qint64(n)) + QStringLiteral(" characters");
    }
    }
    return {};
}

QString clipAgeText(const QDateTime& since, const QDateTime& now, const QLocale& locale, const QTimeZone& zone)
{
    // A copy time later than now gives a negative number and so reads "Just now".
    const double s = double(since.msecsTo(now)) / 1000.0;
    if (s < 60)
        return QStringLiteral("Just now");
    // The cast rounds down: 119 seconds is "1m ago".
    if (s < 3600)
        return QStringLiteral("%1m ago").arg(qint64(s / 60));
    if (s < 86400)
        return QStringLiteral("%1h ago").arg(qint64(s / 3600));
    // At least 24 hours have passed here, so the calendar day in the given zone decides. At 10:00
    // on Wednesday, a copy from Tuesday 09:00 is "Yesterday", while one from Monday 23:00, 35
    // hours old, reads "Monday".
    const QDate day = since.toTimeZone(zone).date();
    if (day == now.toTimeZone(zone).date().addDays(-1))
        return QStringLiteral("Yesterday");
    if (s < 604800)
        return locale.dayName(day.dayOfWeek(), QLocale::LongFormat);
    // Day and short month in the locale's order.
    const QString shortFormat = locale.dateFormat(QLocale::ShortFormat);
    // "M/d/yy" has its M at 0 and its d at 2, which gives "MMM d"; "dd/MM/yyyy" gives "d MMM".
    const bool monthFirst = shortFormat.indexOf(QLatin1Char('M')) < shortFormat.indexOf(QLatin1Char('d'));
    return locale.toString(day, monthFirst ? QStringLiteral("MMM d") : QStringLiteral("d MMM"));
}

QColor kindTint(ClipKind kind)
{
    switch (kind) {
    case ClipKind::text:
        return QColor::fromRgbF(0.52f, 0.55f, 1.00f);
    case ClipKind::link:
        return QColor::fromRgbF(0.38f, 0.76f, 1.00f);
    case ClipKind::color:
        return QColor::fromRgbF(1.00f, 0.47f, 0.67f);
    case ClipKind::image:
        return QColor::fromRgbF(1.00f, 0.74f, 0.30f);
    case ClipKind::file:
        return QColor::fromRgbF(0.33f, 0.86f, 0.68f);
    }
    return {};
}

QColor clipLiveGreen()
{
    return QColor::fromRgbF(0.30f, 0.92f, 0.42f);
}

std::optional<QColor> dominantIconColor(const QImage& icon)
{
    if (icon.isNull())
        return std::nullopt;
    // 24 by 24 pixels, 8-bit RGBA with the alpha premultiplied.
    const QImage sample = icon.convertToFormat(QImage::Format_RGBA8888_Premultiplied)
                              .scaled(24, 24, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    double sum = 0, rs = 0, gs = 0, bs = 0;
    for (int y = 0; y < 24; ++y) {
        const uchar* row = sample.constScanLine(y);
        for (int x = 0; x < 24; ++x) {
            const uchar* p = row + 4 * x;
            const double a = p[3] / 255.0;
            // Skipping these pixels also keeps the division by alpha below away from zero.
            if (a <= 0.5)
                continue;
            // Undoes the premultiplication: a stored 100 with alpha 200 is a channel of 0.5.
            const double r = p[0] / 255.0 / a, g = p[1] / 255.0 / a, b = p[2] / 255.0 / a;
            // Vivid pixels dominate: pure red weighs 2.15, a grey one 0.15. The 0.15 still gives
            // an all-grey icon a colour.
            const double w = (std::max({r, g, b}) - std::min({r, g, b})) * 2 + 0.15;
            sum += w;
            rs += r * w;
            gs += g * w;
            bs += b * w;
        }
    }
    // Each counted pixel adds at least 0.15, so zero means that none was counted.
    if (sum == 0)
        return std::nullopt;
    const QColor average = QColor::fromRgbF(float(std::clamp(rs / sum, 0.0, 1.0)), float(std::clamp(gs / sum, 0.0, 1.0)),
                                            float(std::clamp(bs / sum, 0.0, 1.0)));
    float h = 0, s = 0, v = 0, a = 0;
    average.getHsvF(&h, &s, &v, &a);
    // Saturation rises by a tenth up to 0.85, and brightness is held between 0.55 and 0.92. With s
    // 0.6 and v 0.3 the result has 0.66 and 0.55; a black icon becomes a mid grey.
    return QColor::fromHsvF(h, std::min(s * 1.1f, 0.85f), std::min(std::max(v, 0.55f), 0.92f), 1.0f);
}

namespace {

std::function<std::optional<QIcon>(const QString&)>& appIconSource()
{
    static std::function<std::optional<QIcon>(const QString&)> source;
    return source;
}

QHash<QString, AppLook>& appLooks()
{
    static QHash<QString, AppLook> looks;   // main thread
    return looks;
}

} // namespace

// The reference points into the cache, where a later insert or a new icon source can invalidate
// it. Copy the icon or colour out at once, as the callers do.
const AppLook& appLook(const QString& desktopId)
{
    QHash<QString, AppLook>& looks = appLooks();
    if (const auto it = looks.constFind(desktopId); it != looks.constEnd())
        return *it;
    const auto& source = appIconSource();
    // An empty id asks nobody. A set source is the only one asked, even when it finds nothing.
    const std::optional<QIcon> icon = desktopId.isEmpty() ? std::nullopt : source ? source(desktopId) : appIcon(desktopId);
    AppLook look;
    if (icon) {
        look.icon = iconPixmap(*icon, QSize(56, 56)).toImage();
        look.colour = dominantIconColor(icon->pixmap(QSize(64, 64)).toImage());
    } else if (!source) {
        // With a source set, an unknown application keeps a null icon instead of the generic one.
        look.icon = iconPixmap(genericApplicationIcon(), QSize(56, 56)).toImage();
    }
    return *looks.insert(desktopId, look);
}

void setAppIconSource(std::function<std::optional<QIcon>(const QString&)> source)
{
    appIconSource() = std::move(source);
    appLooks().clear();
}

std::optional<QColor> appAccentColor(const std::optional<QString>& desktopId)
{
    if (!desktopId || desktopId->isEmpty())
        return std::nullopt;
    return appLook(*desktopId).colour;
}

QColor accentColor(const ClipItem& item)
{
    if (auto c = appAccentColor(item.sourceBundleID))
        return *c;
    return kindTint(item.kind);
}

std::optional<QColor> colorFromHex(const QString& code)
{
    QString c = code;
    while (!c.isEmpty() && (c.front() == QLatin1Char(' ') || c.front() == QLatin1Char('\t')))
        c.remove(0, 1);
    while (!c.isEmpty() && (c.back() == QLatin1Char(' ') || c.back() == QLatin1Char('\t')))
        c.chop(1);
    if (c.startsWith(QLatin1Char('#')))
        c.remove(0, 1);
    if (c.size() == 3) {
        QString wide;
        // Each digit is doubled: "0AF" becomes "00AAFF".
        for (const QChar ch : c)
            wide += QString(2, ch);
        c = wide;
    }
    if (c.size() != 6 && c.size() != 8)
        return std::nullopt;
    // Checked digit by digit because the number parser alone would also take a sign or a "0x"
    // prefix, as in "0x12AB", which has six characters too.
    for (const QChar ch : c) {
        if (!ch.isDigit() && !(ch.toLower() >= QLatin1Char('a') && ch.toLower() <= QLatin1Char('f')))
            return std::nullopt;
    }
    bool ok = false;
    const quint64 n = c.toULongLong(&ok, 16);
    if (!ok)
        return std::nullopt;
    // With eight digits alpha is the lowest byte: "33669980" has red 0x33 and alpha 0x80, about
    // 0.5.
    if (c.size() == 8)
        return QColor::fromRgbF(float(((n >> 24) & 0xff) / 255.0), float(((n >> 16) & 0xff) / 255.0),
                                float(((n >> 8) & 0xff) / 255.0), float((n & 0xff) / 255.0));
    return QColor::fromRgbF(float(((n >> 16) & 0xff) / 255.0), float(((n >> 8) & 0xff) / 255.0),
                            float((n & 0xff) / 255.0), 1.0f);
}

QString linkPathText(const QUrl& url)
{
    QString out = url.path(QUrl::FullyEncoded);
    if (url.hasQuery())
        out += QLatin1Char('?') + url.query(QUrl::FullyEncoded);
    return out == QLatin1String("/") ? QString() : out;
}

bool looksLikeCode(const QString& t)
{
    return t.contains(QLatin1Char('{')) || t.contains(QLatin1String("};")) || t.contains(QLatin1String("=>")) ||
           t.startsWith(QLatin1String("import ")) || t.startsWith(QLatin1String("$ "));
}

QString previewText(const ClipItem& item)
{
    // Trimming before the cut keeps leading blank lines from using up the 600 characters.
    return multiLineText(item.text.value_or(QString()).trimmed().left(600));
}

} // namespace tindral::clipformat
