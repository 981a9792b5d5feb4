#include "AgentApplications.h"

#include "platform/ApplicationRegistry.h"
#include "platform/DefaultApplications.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace tindral {

namespace {

// A word no Exec line holds, standing for the link while the line is split.
const QString kLinkWord = QStringLiteral("TINDRAL-LINK-ARGUMENT-5b1e9c");

struct EntryFields {
    QString name;
    QString exec;
    QStringList mimeTypes;
    bool hidden = false;
};

std::optional<EntryFields> readFields(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    EntryFields f;
    bool inGroup = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (!inGroup || eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed(), value = line.mid(eq + 1).trimmed();
        if (key == QLatin1String("Name"))
            f.name = value;
        else if (key == QLatin1String("Exec"))
            f.exec = value;
        else if (key == QLatin1String("MimeType"))
            f.mimeTypes = value.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        else if (key == QLatin1String("Hidden") && value == QLatin1String("true"))
            f.hidden = true;
    }
    if (f.hidden || f.exec.isEmpty())
        return std::nullopt;
    return f;
}

std::optional<SchemeHandler> handlerFromEntry(const QString& id)
{
    const QString path = desktopentry::entryPath(id);
    if (path.isEmpty())
        return std::nullopt;
    const auto fields = readFields(path);
    if (!fields)
        return std::nullopt;
    return SchemeHandler{id, fields->name.isEmpty() ? id : fields->name, fields->exec};
}

} // namespace

std::optional<QStringList> AgentApplications::commandFor(const QString& exec, const QString& link)
{
    static const QRegularExpression fieldCode(QStringLiteral("(^|\\s)%[uUfF](?=\\s|$)"));
    QString marked = exec;
    const bool hasCode = marked.contains(fieldCode);
    marked.replace(fieldCode, QStringLiteral("\\1") + kLinkWord);
    auto args = desktopentry::parseExec(marked);
    if (!args || args->isEmpty())
        return std::nullopt;
    if (!hasCode)
        args->append(link);
    for (QString& a : *args)
        if (a == kLinkWord)
            a = link;
    if (args->first() == link)
        return std::nullopt;
    return args;
}

AgentApplications* AgentApplications::createShared()
{
    return new XdgAgentApplications();
}

std::optional<SchemeHandler> XdgAgentApplications::handler(const QString& scheme) const
{
    const QString type = QStringLiteral("x-scheme-handler/") + scheme;
    const auto usable = [](const QString& id) { return handlerFromEntry(id).has_value(); };
    const QString chosen = defaultApplicationFor(type, usable);
    if (!chosen.isEmpty())
        return handlerFromEntry(chosen);
    // No choice made: the first entry that says it handles the type, folders in XDG order.
    for (const QString& dir : QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation)) {
        QDirIterator it(dir, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        QStringList paths;
        while (it.hasNext())
            paths << it.next();
        paths.sort();
        for (const QString& path : paths) {
            QString id = path.mid(dir.size() + 1);
            id.chop(8);
            id.replace(QLatin1Char('/'), QLatin1Char('-'));
            const auto fields = readFields(path);
            if (!fields || !fields->mimeTypes.contains(type))
                continue;
            // The entry that wins for this id (an earlier folder may hide it).
            if (auto h = handlerFromEntry(id))
                return h;
        }
    }
    return std::nullopt;
}

bool XdgAgentApplications::openLink(const SchemeHandler& app, const QString& link)
{
    const auto args = commandFor(app.exec, link);
    if (!args)
        return false;
    return QProcess::startDetached(args->first(), args->mid(1));
}

bool XdgAgentApplications::launch(const SchemeHandler& app)
{
    const auto args = desktopentry::parseExec(app.exec);
    if (!args || args->isEmpty())
        return false;
    return QProcess::startDetached(args->first(), args->mid(1));
}

bool XdgAgentApplications::openUrl(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

void XdgAgentApplications::copy(const QString& text)
{
    if (QClipboard* clipboard = QGuiApplication::clipboard()) {
        clipboard->clear();
        clipboard->setText(text);
    }
}

} // namespace tindral
