#include "DefaultApplications.h"

#include <QFile>
#include <QStandardPaths>

namespace tindral {

namespace {

QStringList listFiles()
{
    QStringList files;
    const QString desktops = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
    for (const QString& dir : QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation)) {
        for (const QString& desktop : desktops.split(QLatin1Char(':'), Qt::SkipEmptyParts))
            files << dir + QLatin1Char('/') + desktop.toLower() + QStringLiteral("-mimeapps.list");
        files << dir + QStringLiteral("/mimeapps.list");
    }
    const QStringList dataDirs = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    for (const QString& dir : dataDirs)
        files << dir + QStringLiteral("/applications/mimeapps.list");
    for (const QString& dir : dataDirs)
        files << dir + QStringLiteral("/applications/defaults.list");
    return files;
}

// The entries of `mimeType` in the [Default Applications] group of one file.
QStringList defaultsIn(const QString& path, const QString& mimeType)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    bool inGroup = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inGroup = line == QLatin1String("[Default Applications]");
            continue;
        }
        if (!inGroup)
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0 || line.left(eq).trimmed() != mimeType)
            continue;
        QStringList ids;
        for (QString id : line.mid(eq + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            id = id.trimmed();
            if (id.endsWith(QLatin1String(".desktop")))
                id.chop(8);
            if (!id.isEmpty())
                ids << id;
        }
        return ids;
    }
    return {};
}

} // namespace

QString defaultApplicationFor(const QString& mimeType, const std::function<bool(const QString&)>& installed)
{
    for (const QString& path : listFiles()) {
        for (const QString& id : defaultsIn(path, mimeType)) {
            if (installed(id))
                return id;
        }
    }
    return {};
}

QString defaultApplicationFor(const QStringList& mimeTypes, const std::function<bool(const QString&)>& installed)
{
    for (const QString& type : mimeTypes) {
        const QString id = defaultApplicationFor(type, installed);
        if (!id.isEmpty())
            return id;
    }
    return {};
}

} // namespace tindral
