/*
 * Looks up an application's desktop entry by id and turns its icon name into a QIcon or, for QML,
 * a pixmap. The image provider decodes the id, the lookup finds the entry file in the application
 * folders, and the file's icon is resolved as a path or a theme name. A missing application stays
 * distinguishable until the outermost functions put the generic icon in its place. Nothing is kept
 * between calls here, so each lookup reads the folders and the entry again.
 */
#include "AppIcons.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTextStream>
#include <QUrl>

namespace tindral {

namespace {

struct DesktopEntry {
    QString icon;
    bool hidden = false;
};

// Reads keys from the main group only, so the Icon= of an action group further down does not
// replace the application's own. A file that cannot be opened gives an empty icon and counts as
// not hidden.
DesktopEntry readEntry(const QString& path)
{
    DesktopEntry entry;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return entry;
    QTextStream in(&file);
    bool inMainGroup = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inMainGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inMainGroup)
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Skips lines without "=" or with nothing before it.
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        // The key must match exactly: a translated "Icon[de]" or a commented "# Icon" is passed
        // over.
        if (key == QLatin1String("Icon"))
            entry.icon = value;
        else if (key == QLatin1String("Hidden"))
            entry.hidden = value == QLatin1String("true");
    }
    return entry;
}

QString normalisedId(const QString& desktopId)
{
    QString id = desktopId.trimmed();
    // An id names a file under an application folder, never a path of its own.
    if (id.isEmpty() || id.contains(QLatin1Char('/')) || id.startsWith(QLatin1Char('.')))
        return {};
    if (!id.endsWith(QLatin1String(".desktop")))
        id += QLatin1String(".desktop");
    return id;
}

} // namespace

QString desktopEntryPath(const QString& desktopId)
{
    const QString id = normalisedId(desktopId);
    if (id.isEmpty())
        return {};
    // Earlier folders take precedence; an entry in a subfolder "a/b.desktop" has the id "a-b.desktop".
    for (const QString& dir : QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation)) {
        QString found;
        const QString direct = dir + QLatin1Char('/') + id;
        if (QFileInfo(direct).isFile()) {
            found = direct;
        } else if (id.contains(QLatin1Char('-'))) {
            // Only an id with a hyphen can stand for a file in a subfolder, so other ids are
            // spared the recursive walk. For "kde-foo.desktop", the file kde/foo.desktop has the
            // relative path "kde/foo.desktop", which becomes the id once its slash is replaced.
            QDirIterator it(dir, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                QString relative = QDir(dir).relativeFilePath(path);
                if (relative.replace(QLatin1Char('/'), QLatin1Char('-')) == id) {
                    found = path;
                    break;
                }
            }
        }
        // A hidden entry ends the search instead of letting it go on, so a Hidden=true copy in an
        // earlier folder masks the same id in later ones.
        if (!found.isEmpty())
            return readEntry(found).hidden ? QString() : found;
    }
    return {};
}

QIcon genericApplicationIcon()
{
    return QIcon::fromTheme(QStringLiteral("application-x-executable"));
}

std::optional<QIcon> desktopEntryIcon(const QString& path)
{
    const QString name = readEntry(path).icon;
    QIcon icon;
    if (QDir::isAbsolutePath(name)) {
        // The file is checked first because a QIcon made from a missing file's name need not be
        // null, and the null test below would miss it.
        if (QFileInfo(name).isFile())
            icon = QIcon(name);
    } else if (!name.isEmpty()) {
        icon = QIcon::fromTheme(name);
    }
    if (icon.isNull())
        return std::nullopt;
    return icon;
}

std::optional<QIcon> appIcon(const QString& desktopId)
{
    const QString path = desktopEntryPath(desktopId);
    if (path.isEmpty())
        return std::nullopt;
    return desktopEntryIcon(path).value_or(genericApplicationIcon());
}

QIcon appIconImage(const QString& desktopId)
{
    if (auto icon = appIcon(desktopId))
        return *icon;
    return genericApplicationIcon();
}

QPixmap AppIconProvider::requestPixmap(const QString& id, QSize* size, const QSize& requestedSize)
{
    // A size with one side zero, such as 64 × 0, counts as not given and also gets 256 × 256.
    const QSize wanted = requestedSize.isValid() && !requestedSize.isEmpty() ? requestedSize : QSize(256, 256);
    const QPixmap pixmap = iconPixmap(appIconImage(QUrl::fromPercentEncoding(id.toUtf8())), wanted);
    if (size)
        *size = pixmap.size();
    return pixmap;
}

} // namespace tindral
