/*
 * Makes a temporary tree of session logs and side files for the scanner tests. The line functions
 * turn their arguments into one newline-ended JSON record, and ClaudeTree puts such bytes under
 * its projects folder or at an absolute path. After a write the modification time is set
 * explicitly, from a counter in write and from the caller in writeFile, so a test decides whether
 * the scanner can see a change. The folder goes away with the tree object.
 */
#pragma once

// Log trees of the coding agent in a temporary folder, written as the agent writes them.

#include "tools/agentusage/ClaudeLogScanner.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <fcntl.h>
#include <sys/stat.h>

namespace tindral::test {

inline QByteArray jsonLine(const QJsonObject& o)
{
    // Compact output has no line breaks of its own and escapes those inside strings, so the added
    // one ends the record.
    return QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
}

inline QString isoMs(const QDateTime& d)
{
    // The final Z in the format is plain text, so the time has to be converted to UTC first.
    return d.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
}

// An assistant record; `id` empty: none.
inline QByteArray assistantLine(const QDateTime& at, const QString& id, qint64 input, qint64 output, qint64 cacheRead = 0,
                                qint64 cacheCreation = 0, int toolUses = 0, const QString& model = QStringLiteral("claude-opus-4-1-20250805"),
                                const QString& session = QStringLiteral("s1"), bool withUsage = true)
{
    QJsonArray content;
    content.append(QJsonObject{{"type", "text"}, {"text", "ok"}});
    for (int i = 0; i < toolUses; ++i)
        content.append(QJsonObject{{"type", "tool_use"}, {"name", "Bash"}});
    QJsonObject message{{"role", "assistant"}, {"content", content}, {"model", model}};
    if (!id.isEmpty())
        message["id"] = id;
    // Leaving usage out is not the same as zeros: a record with zero usage still gives its model a
    // tally, one without usage does not.
    if (withUsage)
        message["usage"] = QJsonObject{{"input_tokens", input}, {"output_tokens", output},
                                       {"cache_read_input_tokens", cacheRead}, {"cache_creation_input_tokens", cacheCreation}};
    return jsonLine(QJsonObject{{"type", "assistant"}, {"timestamp", isoMs(at)}, {"sessionId", session}, {"message", message}});
}

inline QByteArray userLine(const QDateTime& at, const QJsonValue& content, const QJsonObject& extra = {},
                           const QString& session = QStringLiteral("s1"))
{
    QJsonObject o{{"type", "user"}, {"timestamp", isoMs(at)}, {"sessionId", session},
                  {"message", QJsonObject{{"role", "user"}, {"content", content}}}};
    // Merged last, so an extra field replaces a default one of the same name.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        o[it.key()] = it.value();
    return jsonLine(o);
}

class ClaudeTree {
public:
    ClaudeTree() { QDir(folder()).mkpath(QStringLiteral("projects")); }
    void reset()
    {
        QDir(folder()).removeRecursively();
        QDir(folder()).mkpath(QStringLiteral("projects"));
    }
    // The settings file lies beside this folder, not in it, so reset leaves it alone.
    QString folder() const { return m_dir.path() + QStringLiteral("/claude"); }
    QString projects() const { return folder() + QStringLiteral("/projects"); }
    QString settingsFile() const { return m_dir.path() + QStringLiteral("/claude.json"); }
    QString path(const QString& relative) const { return projects() + QLatin1Char('/') + relative; }

    QString write(const QString& relative, const QByteArray& bytes, bool append = false)
    {
        const QString p = path(relative);
        QDir().mkpath(QFileInfo(p).absolutePath());
        QFile f(p);
        // Truncating and appending both keep the inode of an existing file; a test that needs
        // another inode has to rename a file over it.
        f.open(append ? QIODevice::Append : (QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        bumpTime(p);
        return p;
    }
    QString append(const QString& relative, const QByteArray& bytes) { return write(relative, bytes, true); }

    // A modification time of its own for every write, whatever the file system's resolution.
    void bumpTime(const QString& p)
    {
        // One whole second more per write: the first file gets 1'700'000'001, the next
        // 1'700'000'002.
        setTime(p, ++m_clock);
    }
    static void setTime(const QString& p, qint64 seconds)
    {
        struct timespec times[2];
        times[0].tv_sec = times[1].tv_sec = time_t(seconds);
        times[0].tv_nsec = times[1].tv_nsec = 0;
        utimensat(AT_FDCWD, QFile::encodeName(p).constData(), times, 0);
    }
    // Unlike write, this leaves the counter alone; passing the same mtime twice gives changed
    // content under an unchanged time.
    void writeFile(const QString& absolute, const QByteArray& bytes, qint64 mtime)
    {
        QDir().mkpath(QFileInfo(absolute).absolutePath());
        QFile f(absolute);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
        f.close();
        setTime(absolute, mtime);
    }

    QTemporaryDir m_dir;
    qint64 m_clock = 1'700'000'000;
};

} // namespace tindral::test
