/*
 * Turns desktop entries into applications that can be shown, started and looked for among the
 * running processes. application() is the hub: it takes an entry from the index, refuses hidden
 * ones and has parseExec turn the Exec text into an argument list. The window class lookup,
 * icon(), launch() and isRunning() draw on its answer. The registry keeps no results, so each
 * lookup asks the index again. entryPath and readEntry work on the folders and files directly
 * instead.
 */
#include "ApplicationRegistry.h"

#include "platform/DesktopEntryIndex.h"
#include "platform/MediaPlayerBus.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTextStream>

namespace tindral {

namespace desktopentry {

namespace {

QString normalisedFileName(const QString& id)
{
    QString name = id.trimmed();
    // An id names a file under an application folder, never a path of its own.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.startsWith(QLatin1Char('.')))
        return {};
    if (!name.endsWith(QLatin1String(".desktop")))
        name += QLatin1String(".desktop");
    return name;
}

} // namespace

QString entryPath(const QString& id)
{
    const QString file = normalisedFileName(id);
    if (file.isEmpty())
        return {};
    // The folders come in order of precedence, the user's own first, so an entry there wins over a
    // system one with the same id.
    for (const QString& dir : QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation)) {
        const QString direct = dir + QLatin1Char('/') + file;
        if (QFileInfo(direct).isFile())
            return direct;
        // Subfolders are walked only for ids with a dash, since a nested path always yields one,
        // and before the next folder is tried, which keeps the precedence.
        if (file.contains(QLatin1Char('-'))) {
            // "a/b.desktop" has the id "a-b".
            QDirIterator it(dir, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                QString relative = QDir(dir).relativeFilePath(path);
                // replace() changes `relative` in place: "kde/okular.desktop" becomes
                // "kde-okular.desktop" before the comparison.
                if (relative.replace(QLatin1Char('/'), QLatin1Char('-')) == file)
                    return path;
            }
        }
    }
    return {};
}

std::optional<QStringList> parseExec(const QString& exec, const QString& name, const QString& icon)
{
    // First split into words: double quotes group, and inside them a backslash escapes
    // `"`, `` ` ``, `$` and `\`.
    QStringList words;
    // Runs parallel to `words`, one flag each: a word with any quoted part is not taken as a whole
    // field code below.
    QList<bool> quoted;
    QString word;
    bool inWord = false, inQuotes = false, wasQuoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        if (inQuotes) {
            if (c == QLatin1Char('\\') && i + 1 < exec.size()) {
                word += exec.at(++i);
            } else if (c == QLatin1Char('"')) {
                inQuotes = false;
            } else {
                word += c;
            }
        } else if (c == QLatin1Char('"')) {
            // An opening quote starts a word by itself, so `""` yields an empty argument, and `a"b
            // c"d` yields the single word `ab cd`.
            inQuotes = inWord = wasQuoted = true;
        } else if (c.isSpace()) {
            if (inWord) {
                words << word;
                quoted << wasQuoted;
            }
            word.clear();
            inWord = wasQuoted = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inQuotes)
        return std::nullopt;
    if (inWord) {
        words << word;
        quoted << wasQuoted;
    }
    // Then the field codes.
    QStringList args;
    for (qsizetype w = 0; w < words.size(); ++w) {
        const QString& in = words.at(w);
        // A bare field code may add two arguments, one or none, so it is handled as a whole word:
        // with the icon "gimp", `%i` becomes `--icon` and `gimp`.
        if (!quoted.at(w) && in.size() == 2 && in.at(0) == QLatin1Char('%')) {
            const QChar code = in.at(1);
            if (code == QLatin1Char('i')) {
                if (!icon.isEmpty())
                    args << QStringLiteral("--icon") << icon;
                continue;
            }
            if (code == QLatin1Char('c')) {
                if (!name.isEmpty())
                    args << name;
                continue;
            }
            if (code != QLatin1Char('%'))
                continue;   // %f %F %u %U %d %D %n %N %k %v %m: nothing to pass
        }
        // Codes inside a longer word vanish without a value, and `%%` becomes one percent sign:
        // `--at=50%%` gives `--at=50%`. A lone percent sign at the end stays.
        QString out;
        for (qsizetype i = 0; i < in.size(); ++i) {
            if (in.at(i) == QLatin1Char('%') && i + 1 < in.size()) {
                const QChar code = in.at(++i);
                if (code == QLatin1Char('%'))
                    out += QLatin1Char('%');
                continue;
            }
            out += in.at(i);
        }
        args << out;
    }
    // An empty value, or one of nothing but dropped codes, names no program.
    if (args.isEmpty())
        return std::nullopt;
    return args;
}

std::optional<DesktopApplication> readEntry(const QString& id, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    DesktopApplication app;
    app.id = id.endsWith(QLatin1String(".desktop")) ? id.chopped(8) : id;
    app.path = path;
    QString exec;
    bool hidden = false;
    QTextStream in(&file);
    bool mainGroup = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // Other groups, such as desktop actions, can have Name and Exec keys of their own that
            // would overwrite the main ones.
            mainGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (!mainGroup || eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        if (key == QLatin1String("Name"))
            app.name = value;
        else if (key == QLatin1String("Icon"))
            app.iconName = value;
        else if (key == QLatin1String("Exec"))
            exec = value;
        else if (key == QLatin1String("Hidden"))
            hidden = value == QLatin1String("true");
        else if (key == QLatin1String("Categories"))
            app.categories = value.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    }
    if (hidden)
        return std::nullopt;
    // Parsed after the loop because Name and Icon, which the codes may need, can follow Exec in
    // the file.
    app.exec = parseExec(exec, app.name, app.iconName).value_or(QStringList());
    return app;
}

} // namespace desktopentry

ApplicationRegistry* ApplicationRegistry::createShared()
{
    return new XdgApplicationRegistry();
}

DesktopEntryIndex& XdgApplicationRegistry::index() const
{
    return m_index ? *m_index : DesktopEntryIndex::shared();
}

std::optional<DesktopApplication> XdgApplicationRegistry::application(const QString& id) const
{
    const std::optional<DesktopEntry> entry = index().entry(id);
    if (!entry || entry->hidden)
        return std::nullopt;
    DesktopApplication app;
    app.id = entry->id;
    app.path = entry->path;
    app.name = entry->name;
    app.iconName = entry->iconName;
    app.categories = entry->categories;
    // An Exec that can't be parsed still gives an application, with an empty `exec` that launch()
    // refuses.
    app.exec = desktopentry::parseExec(entry->exec, app.name, app.iconName).value_or(QStringList());
    return app;
}

std::optional<DesktopApplication> XdgApplicationRegistry::applicationForWindowClass(const QString& className) const
{
    const std::optional<DesktopEntry> entry = index().entryForWindowClass(className);
    // Going through application() applies the hidden check here too.
    return entry ? application(entry->id) : std::nullopt;
}

std::optional<QIcon> XdgApplicationRegistry::icon(const QString& id) const
{
    const auto app = application(id);
    if (!app)
        return std::nullopt;
    QIcon icon;
    if (QDir::isAbsolutePath(app->iconName)) {
        if (QFileInfo(app->iconName).isFile())
            icon = QIcon(app->iconName);
    } else if (!app->iconName.isEmpty()) {
        icon = QIcon::fromTheme(app->iconName);
    }
    if (icon.isNull())
        icon = QIcon::fromTheme(QStringLiteral("application-x-executable"));
    return icon;
}

bool XdgApplicationRegistry::launch(const QString& id)
{
    const auto app = application(id);
    if (!app || app->exec.isEmpty())
        return false;
    // Arguments are handed over one by one, so one with spaces stays whole.
    return QProcess::startDetached(app->exec.first(), app->exec.mid(1));
}

bool XdgApplicationRegistry::isRunning(const QString& id) const
{
    // A player on the session bus runs; otherwise look for its program among the processes.
    if (MediaPlayerBus::shared().playerFor(id))
        return true;
    const auto app = application(id);
    // Only the file name counts: `/usr/bin/gedit` is looked for as "gedit". With no entry or no
    // usable Exec, the id stands in for the program name.
    QString program = app && !app->exec.isEmpty() ? QFileInfo(app->exec.first()).fileName() : id;
    if (program.isEmpty())
        return false;
    const QDir proc(QStringLiteral("/proc"));
    for (const QString& pid : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numeric = false;
        pid.toLongLong(&numeric);
        if (!numeric)
            continue;
        // The link may be unreadable for another user's process and then comes back empty, which
        // leaves the comm name to decide.
        const QString exe = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
        if (!exe.isEmpty() && QFileInfo(exe).fileName() == program)
            return true;
        QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
        // The kernel cuts the comm name to 15 characters, so the program is cut alike:
        // "gnome-text-editor" is compared as "gnome-text-edit".
        if (comm.open(QIODevice::ReadOnly) && QString::fromUtf8(comm.readAll()).trimmed() == program.left(15))
            return true;
    }
    return false;
}

} // namespace tindral
