/*
 * Works out from the sync tool's configuration text which local folders are filled from elsewhere.
 * The text is parsed into named pair and storage sections, each pair is joined to its two
 * storages, and the path of a "filesystem" side is kept when the opposite side passes a test. The
 * resulting paths are expanded but may still contain symbolic links, which are resolved only when
 * a folder is compared with them. Nothing is kept between calls, and the caller supplies the text.
 */
#include "platform/VdirSyncConfig.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QRegularExpression>
#include <functional>
#include <optional>
#include <utility>

namespace tindral::vdirsync {
namespace {

using Section = QHash<QString, QJsonValue>;

// A value as the tool reads it: JSON ("text", null, [..], true); anything else is left out.
std::optional<QJsonValue> jsonValue(const QString& text)
{
    QJsonParseError error;
    // The brackets let a bare value such as true or "text" parse as an array. The size check then
    // refuses an empty value (no elements) and "1, 2" (two).
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray("[") + text.toUtf8() + QByteArray("]"), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1)
        return std::nullopt;
    return doc.array().at(0);
}

QString expanded(QString path)
{
    // Only the user's own "~" is replaced; "~name/x" stays as written. This runs before the
    // variables, so a "~" brought in by a variable is not expanded.
    if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
        path.replace(0, 1, QDir::homePath());
    static const QRegularExpression var(QStringLiteral(R"(\$(?:\{(\w+)\}|(\w+)))"));
    QString out;
    qsizetype last = 0;
    for (auto it = var.globalMatch(path); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString name = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
        out += path.mid(last, m.capturedStart() - last);
        // An unknown variable stays as written, as the tool leaves it.
        out += qEnvironmentVariableIsSet(name.toUtf8().constData()) ? qEnvironmentVariable(name.toUtf8().constData())
                                                                     : m.captured(0);
        last = m.capturedEnd();
    }
    out += path.mid(last);
    return QDir::cleanPath(out);
}

QString canonical(const QString& path)
{
    // canonicalFilePath() is empty for a path that does not exist, so such a path is compared by
    // its cleaned text.
    const QString c = QFileInfo(path).canonicalFilePath();
    return c.isEmpty() ? QDir::cleanPath(path) : c;
}

} // namespace

QString configPath()
{
    const QString explicitPath = qEnvironmentVariable("VDIRSYNCER_CONFIG");
    if (!explicitPath.isEmpty())
        return explicitPath;
    QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (configHome.isEmpty())
        configHome = QDir::homePath() + QStringLiteral("/.config");
    const QString xdg = configHome + QStringLiteral("/vdirsyncer/config");
    // Only this location has to exist to be chosen; the last one is returned unchecked, so the
    // caller must cope with a missing file.
    if (QFileInfo::exists(xdg))
        return xdg;
    return QDir::homePath() + QStringLiteral("/.vdirsyncer/config");
}

namespace {

struct Config {
    QHash<QString, Section> pairs;
    QHash<QString, Section> storages;
};

Config parse(const QString& configText)
{
    Config config;
    // Points into one of the hashes, where an insertion may move the entries. It stays valid
    // because sections are added only at a header, which sets it anew.
    Section* current = nullptr;
    const QStringList lines = configText.split(QLatin1Char('\n'));
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            const QString header = line.mid(1, line.size() - 2).simplified();
            const qsizetype space = header.indexOf(QLatin1Char(' '));
            const QString kind = space < 0 ? header : header.left(space);
            const QString name = space < 0 ? QString() : header.mid(space + 1);
            if (kind == QLatin1String("pair") && !name.isEmpty())
                current = &config.pairs[name];
            else if (kind == QLatin1String("storage") && !name.isEmpty())
                current = &config.storages[name];
            else
                current = nullptr;
            continue;
        }
        // Splits at the first "=", so a value may contain others. A line with no key, or outside a
        // pair or storage section, is dropped.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (!current || eq <= 0)
            continue;
        if (const auto value = jsonValue(line.mid(eq + 1).trimmed()))
            current->insert(line.left(eq).trimmed(), *value);
    }
    return config;
}

// The folder paths of the pairs whose other storage passes `source`.
QStringList pairedFolders(const QString& configText, const std::function<bool(const Section&)>& source)
{
    const Config config = parse(configText);
    QStringList out;
    const auto typeOf = [](const Section& s) { return s.value(QStringLiteral("type")).toString(); };
    for (const Section& pair : std::as_const(config.pairs)) {
        const auto a = config.storages.constFind(pair.value(QStringLiteral("a")).toString());
        const auto b = config.storages.constFind(pair.value(QStringLiteral("b")).toString());
        if (a == config.storages.cend() || b == config.storages.cend())
            continue;
        // Either side may be the folder, so both orders are tried. The test looks at the opposite
        // storage, never at the folder's own settings.
        for (const auto& [folder, other] : {std::pair{&*a, &*b}, std::pair{&*b, &*a}}) {
            if (typeOf(*folder) != QLatin1String("filesystem") || !source(*other))
                continue;
            const QString path = folder->value(QStringLiteral("path")).toString();
            if (!path.isEmpty())
                out.append(expanded(path));
        }
    }
    // Hash order is not fixed, so sorting keeps the result stable; a folder in two pairs is listed
    // once.
    out.sort();
    out.removeDuplicates();
    return out;
}

bool isHttp(const Section& s)
{
    return s.value(QStringLiteral("type")).toString() == QLatin1String("http");
}

} // namespace

QStringList subscribedFolders(const QString& configText)
{
    return pairedFolders(configText, isHttp);
}

QStringList readOnlyFolders(const QString& configText)
{
    return pairedFolders(configText, [](const Section& s) {
        return isHttp(s) || s.value(QStringLiteral("read_only")).toBool();
    });
}

bool isCovered(const QString& folder, const QStringList& subscribed)
{
    const QString f = canonical(folder);
    for (const QString& s : subscribed) {
        const QString c = canonical(s);
        // The added slash keeps "/cal/work" from covering "/cal/workshop" while still covering
        // "/cal/work/a".
        if (f == c || f.startsWith(c + QLatin1Char('/')))
            return true;
    }
    return false;
}

} // namespace tindral::vdirsync
