/*
 * Turns starting at login on and off by creating or deleting one desktop entry file, whose
 * presence is the only record of the state. Enabling builds the text from the program path, with
 * the path quoted for the Exec line, makes the folder and then replaces the file. The parser
 * undoes the two layers of escaping in the opposite order to the one in which they were applied.
 */
#include "LaunchAtLogin.h"

#include "platform/Diagnostics.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace tindral {

LaunchAtLogin::LaunchAtLogin(QString program, QString configHome, QObject* parent)
    : QObject(parent), m_program(std::move(program)), m_configHome(std::move(configHome))
{
    // Asking Qt for the path needs the application object to exist already.
    if (m_program.isEmpty())
        m_program = QCoreApplication::applicationFilePath();
    if (m_configHome.isEmpty()) {
        m_configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
        // The XDG rules have a relative path in this variable ignored, so it falls back like an
        // unset one.
        if (m_configHome.isEmpty() || !QDir::isAbsolutePath(m_configHome))
            m_configHome = QDir::homePath() + QStringLiteral("/.config");
    }
}

QString LaunchAtLogin::entryPath() const
{
    return m_configHome + QStringLiteral("/autostart/") + kEntryName;
}

bool LaunchAtLogin::isEnabled() const
{
    // Only the presence of a regular file counts; its contents are not read, and a folder of that
    // name does not count.
    return QFileInfo(entryPath()).isFile();
}

QString LaunchAtLogin::execArgument(const QString& argument)
{
    // Quoting: the whole argument in double quotes, with ", `, $ and \ escaped by a backslash;
    // a literal % doubles. Then the string escapes of every value: each backslash doubles.
    QString quoted = QStringLiteral("\"");
    for (const QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        if (c == u'%')
            quoted += u'%';
        quoted += c;
    }
    quoted += u'"';
    // This must come last, so that it also doubles the backslashes added by the quoting. A $
    // becomes \$ in the loop and \\$ here; a single backslash ends up as four.
    quoted.replace(QStringLiteral("\\"), QStringLiteral("\\\\"));
    return quoted;
}

std::optional<QString> LaunchAtLogin::entryText(const QString& program)
{
    if (program.isEmpty() || !QDir::isAbsolutePath(program))
        return std::nullopt;
    for (const QChar c : program)
        if (c.category() == QChar::Other_Control)
            return std::nullopt;   // a line break would end the value
    // The path goes in through a single arg() call, so a % sequence inside it is not taken for
    // another placeholder.
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Tindral\n"
                          "Comment=The live panel at the top of the screen\n"
                          "Icon=com.tindral.app\n"
                          "Exec=%1\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(execArgument(program));
}

// Takes the text after "Exec=". Tracing "a\\$b" with its quotes: the first pass leaves "a\$b", and
// the second gives the one argument a$b.
std::optional<QStringList> LaunchAtLogin::parseExec(const QString& value)
{
    // String escapes first.
    QString s;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c != u'\\') {
            s += c;
            continue;
        }
        if (++i >= value.size())
            return std::nullopt;
        const QChar e = value.at(i);
        if (e == u'\\') s += u'\\';
        else if (e == u's') s += u' ';
        else if (e == u'n') s += u'\n';
        else if (e == u't') s += u'\t';
        else if (e == u'r') s += u'\r';
        else { s += u'\\'; s += e; }   // left for the quoting rule
    }
    // Then the quoting rule.
    QStringList args;
    QString current;
    // Tells an empty argument from no argument: a pair of quotes with nothing between them yields
    // an empty string, while repeated spaces yield nothing.
    bool inArg = false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c == u' ') {
            if (inArg)
                args << current;
            current.clear();
            inArg = false;
        } else if (c == u'"') {
            // Quoted text joins whatever touches it, so "a"b is the single argument ab.
            inArg = true;
            for (++i;; ++i) {
                if (i >= s.size())
                    return std::nullopt;   // unterminated
                QChar q = s.at(i);
                if (q == u'"')
                    break;
                if (q == u'\\') {
                    if (++i >= s.size())
                        return std::nullopt;
                    q = s.at(i);
                    if (q != u'"' && q != u'`' && q != u'$' && q != u'\\')
                        return std::nullopt;
                }
                current += q;
            }
        } else if (c == u'%') {
            if (i + 1 < s.size() && s.at(i + 1) == u'%') {
                current += QStringLiteral("%%");   // folded below
                ++i;
                inArg = true;
            } else {
                return std::nullopt;   // field codes are not ours
            }
        } else {
            current += c;
            inArg = true;
        }
    }
    if (inArg)
        args << current;
    // "%%" inside quotes stays doubled by the rules above; fold it.
    for (QString& a : args)
        a.replace(QStringLiteral("%%"), QStringLiteral("%"));
    return args;
}

bool LaunchAtLogin::setEnabled(bool enabled)
{
    // Remembered so that the signal at the end can compare the disk before and after. Enabling
    // when an entry exists still rewrites it, which brings the program path up to date without a
    // signal.
    const bool before = isEnabled();
    bool ok = true;
    if (enabled) {
        const auto text = entryText(m_program);
        if (!text) {
            diag::failure(QStringLiteral("Launch at login: this program's path cannot go into a desktop entry"));
            ok = false;
        } else if (!QDir().mkpath(QFileInfo(entryPath()).absolutePath())) {
            diag::failure(QStringLiteral("Launch at login: could not make the autostart folder"));
            ok = false;
        } else {
            QSaveFile file(entryPath());
            // The data goes to a temporary file that takes the entry's place only in commit(). If
            // an earlier step fails, the chain stops and an existing entry stays as it was.
            ok = file.open(QIODevice::WriteOnly) && file.write(text->toUtf8()) >= 0 && file.commit();
            if (!ok)
                diag::failure(QStringLiteral("Launch at login: could not write ") + entryPath() +
                              QStringLiteral(": ") + file.errorString());
        }
    } else if (before) {
        QFile file(entryPath());
        ok = file.remove();
        if (!ok)
            diag::failure(QStringLiteral("Launch at login: could not remove ") + entryPath() +
                          QStringLiteral(": ") + file.errorString());
    }
    // Whatever happened, the switch shows what is on disk.
    if (isEnabled() != before || !ok)
        emit enabledChanged();
    return ok;
}

} // namespace tindral
