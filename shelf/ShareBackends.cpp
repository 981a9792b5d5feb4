/*
 * Finds the share targets of a Linux desktop and carries out shares through them: command line
 * tools, the mail portal on D-Bus, or a plain file copy. A back end's discover() answers with its
 * providers, at once or later from the event loop, and with an empty list when its tool or service
 * is absent. canPerform() judges the item set as a whole, and the commands() methods ask it again,
 * so a refused set yields no commands. Command providers share one runner,
 * ProcessShareProvider::perform(); the others work in their own perform(). Both kinds report the
 * outcome to the session.
 */
#include "ShareBackends.h"

#include "platform/Diagnostics.h"
#include "platform/Scheduler.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tindral {

namespace {

// Runs `program args`; `done` gets the standard output, or nothing when it did not exit
// with 0 within `cap` seconds (it is then killed).
void runCapped(const QString& program, const QStringList& args, double cap,
               std::function<void(std::optional<QByteArray>)> done)
{
    auto* process = new QProcess();
    // Shared by the three ways a run can end: exit, failed start and timeout. The first one
    // answers and later ones are ignored, so `done` is called once.
    auto answered = std::make_shared<bool>(false);
    auto answer = [answered, done](std::optional<QByteArray> out) {
        if (*answered)
            return;
        *answered = true;
        done(std::move(out));
    };
    // A program that tries to read input gets end of file instead of waiting until the cap.
    process->setStandardInputFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, process, [process, answer](int code, QProcess::ExitStatus status) {
        answer(status == QProcess::NormalExit && code == 0 ? std::optional(process->readAllStandardOutput())
                                                          : std::nullopt);
        process->deleteLater();
    });
    // A process that failed to start never emits finished(), so it is answered and deleted here.
    // Other errors, a crash for one, are left to finished() or to the timer.
    QObject::connect(process, &QProcess::errorOccurred, process, [process, answer](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart) {
            answer(std::nullopt);
            process->deleteLater();
        }
    });
    QPointer<QProcess> guard(process);
    // The timer is not cancelled when the program ends in time: the answer is then ignored and the
    // guard is normally null. After a real timeout, kill() leads to finished(), which deletes the
    // process.
    Scheduler::shared().after(cap, [guard, answer] {
        answer(std::nullopt);
        if (guard)
            guard->kill();
    });
    process->start(program, args);
}

// Offers one target per device that the command line tool lists. Two runs go side by side, one for
// the devices and one for the help text, and the second answer to arrive builds the list.
class KdeConnectBackend : public ShareBackend {
public:
    QString name() const override { return QStringLiteral("KDE Connect"); }
    void discover(std::function<void(QList<ShareProviderPtr>)> done) override
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("kdeconnect-cli"));
        if (program.isEmpty())
            return done({});
        struct Pending {
            std::optional<QByteArray> devices, help;
            int answers = 0;
        };
        auto pending = std::make_shared<Pending>();
        auto finish = [pending, program, done] {
            // The first answer raises the count to 1 and returns; the second makes it 2 and goes
            // on. Both runs must answer, failed or not, or `done` would never be called.
            if (++pending->answers < 2)
                return;
            QList<ShareProviderPtr> out;
            if (pending->devices) {
                // Without help output the devices are still offered, but not for text.
                const bool text = pending->help && sharecommands::helpListsShareText(*pending->help);
                for (const auto& [id, name] : sharecommands::parseKdeConnectDevices(*pending->devices))
                    out << std::make_shared<KdeConnectProvider>(program, id, name, text);
            }
            done(out);
        };
        runCapped(program, {QStringLiteral("-a"), QStringLiteral("--id-name-only")}, kDiscoveryCap,
                  [pending, finish](std::optional<QByteArray> out) {
                      pending->devices = std::move(out);
                      finish();
                  });
        runCapped(program, {QStringLiteral("--help")}, kDiscoveryCap, [pending, finish](std::optional<QByteArray> out) {
            pending->help = std::move(out);
            finish();
        });
    }
};

// Offers one mail target, the desktop portal first and xdg-email as the fallback. The portal
// counts only when its name is on the session bus at this moment; the check is a blocking call.
class EmailBackend : public ShareBackend {
public:
    QString name() const override { return QStringLiteral("Email"); }
    void discover(std::function<void(QList<ShareProviderPtr>)> done) override
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (bus.isConnected() && bus.interface() &&
            bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.portal.Desktop")).value())
            return done({std::make_shared<PortalEmailProvider>()});
        const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
        if (program.isEmpty())
            return done({});
        done({std::make_shared<XdgEmailProvider>(program)});
    }
};

// Needs both a sending program, under either of two names, and a Bluetooth adapter. The program is
// looked up first, so BlueZ is not asked when there is nothing to send with.
class BluetoothBackend : public ShareBackend {
public:
    QString name() const override { return QStringLiteral("Bluetooth"); }
    void discover(std::function<void(QList<ShareProviderPtr>)> done) override
    {
        QString program = QStandardPaths::findExecutable(QStringLiteral("bluetooth-sendto"));
        if (program.isEmpty())
            program = QStandardPaths::findExecutable(QStringLiteral("gnome-bluetooth-sendto"));
        QDBusConnection bus = QDBusConnection::systemBus();
        if (program.isEmpty() || !bus.isConnected())
            return done({});
        QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.bluez"), QStringLiteral("/"),
                                                          QStringLiteral("org.freedesktop.DBus.ObjectManager"),
                                                          QStringLiteral("GetManagedObjects"));
        // The D-Bus timeout is in milliseconds, the cap in seconds. A timeout arrives as an error
        // reply, which leaves `adapter` false and gives an empty list.
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, int(kDiscoveryCap * 1000)));
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [watcher, program, done] {
            watcher->deleteLater();
            const QDBusMessage reply = watcher->reply();
            // The reply's text form names every interface of every object; an adapter
            // carries "org.bluez.Adapter1".
            bool adapter = false;
            if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
                const QDBusArgument arg = reply.arguments().first().value<QDBusArgument>();
                // The reply is a map from object path to a map from interface name to properties,
                // and the loops follow that nesting. A begin call needs its matching end call
                // before the next entry can be read.
                arg.beginMap();
                while (!arg.atEnd() && !adapter) {
                    QDBusObjectPath path;
                    arg.beginMapEntry();
                    arg >> path;
                    arg.beginMap();
                    // Runs through all interfaces of the object even after a hit, so that endMap()
                    // is called at the end of the map; the outer loop stops at the next object.
                    while (!arg.atEnd()) {
                        QString iface;
                        arg.beginMapEntry();
                        arg >> iface;
                        QVariantMap props;
                        // The properties are not used, but they must be read to move past them to
                        // the next entry.
                        arg >> props;
                        arg.endMapEntry();
                        if (iface == QLatin1String("org.bluez.Adapter1"))
                            adapter = true;
                    }
                    arg.endMap();
                    arg.endMapEntry();
                }
            }
            done(adapter ? QList<ShareProviderPtr>{std::make_shared<BluetoothProvider>(program)} : QList<ShareProviderPtr>{});
        });
    }
};

class CopyToFolderBackend : public ShareBackend {
public:
    QString name() const override { return QStringLiteral("Copy to Folder"); }
    void discover(std::function<void(QList<ShareProviderPtr>)> done) override
    {
        done({std::make_shared<CopyToFolderProvider>()});
    }
};

// True for characters such as newline, tab and escape. Device names and attachment paths that
// contain one are turned down.
bool hasControlCharacter(const QString& s)
{
    for (QChar c : s)
        if (c.category() == QChar::Other_Control)
            return true;
    return false;
}

// An empty set gives false, so the providers that rely on this refuse to share nothing.
bool allFiles(const ShareItems& items)
{
    if (items.isEmpty())
        return false;
    for (const ShareItem& i : items)
        if (!i.isFile())
            return false;
    return true;
}

} // namespace

// Runs the commands strictly one after the other, each started from the end of the one before. The
// callbacks hold the session, so it lives until the last process has ended. An empty queue counts
// as a failed share and starts nothing.
void ProcessShareProvider::perform(const ShareItems& items, const SharingSession& session,
                                   const std::optional<ShareAnchor>&)
{
    const QList<QStringList> queue = commands(items);
    if (queue.isEmpty()) {
        session->didFailToShareItems();
        return;
    }
    session->willShareItems();
    const QString name = title();
    // One command after the other; the first failure ends the send.
    auto runNext = std::make_shared<std::function<void(int)>>();
    *runNext = [queue, session, runNext, name](int index) {
        // One past the last command means that all succeeded: with two commands, indexes 0 and 1
        // run and index 2 reports success.
        if (index >= queue.size()) {
            *runNext = nullptr;   // breaks the cycle
            session->didShareItems();
            return;
        }
        const QStringList& command = queue[index];
        auto* process = new QProcess();
        process->setStandardInputFile(QProcess::nullDevice());
        session->childStarted();
        // Both signals below can fire for one process; the flag lets the first decide, so the next
        // command is not started twice.
        auto ended = std::make_shared<bool>(false);
        auto onEnd = [process, session, runNext, index, ended, name](bool ok) {
            if (*ended)
                return;
            *ended = true;
            process->deleteLater();
            if (ok) {
                // Calls a copy, because the next step may clear *runNext; a function cleared while
                // it runs would lose its captured session and queue.
                auto next = *runNext;
                if (next)
                    next(index + 1);
            } else {
                diag::plain(QStringLiteral("Share through ") + name + QStringLiteral(" failed"));
                *runNext = nullptr;
                session->didFailToShareItems();
            }
            // Reported last on purpose: after a success the next command has already called
            // childStarted(), so the session sees no gap without a child between two commands.
            session->childExited();
        };
        // A crash arrives here with an abnormal exit status and counts as a failure, whatever the
        // code.
        QObject::connect(process, &QProcess::finished, process,
                         [onEnd](int code, QProcess::ExitStatus status) { onEnd(status == QProcess::NormalExit && code == 0); });
        QObject::connect(process, &QProcess::errorOccurred, process, [onEnd](QProcess::ProcessError e) {
            if (e == QProcess::FailedToStart)
                onEnd(false);
        });
        // The first element is the program and the rest are its arguments. No shell is involved,
        // so spaces and quotes in a path need no escaping.
        process->start(command.first(), command.mid(1));
    };
    (*runNext)(0);
}

KdeConnectProvider::KdeConnectProvider(QString program, QString deviceId, QString deviceName, bool shareText)
    : m_program(std::move(program)), m_id(std::move(deviceId)), m_name(std::move(deviceName)), m_shareText(shareText)
{
}

// QuickShareService uses this title as the provider's id: a device named "Phone" is offered, and
// looked up, as "Phone (KDE Connect)".
QString KdeConnectProvider::title() const
{
    return m_name + QStringLiteral(" (KDE Connect)");
}

// One unfit item refuses the whole set. Texts need a tool that knows the text option; anything
// else needs a valid URL, so web links pass as well as files.
bool KdeConnectProvider::canPerform(const ShareItems& items) const
{
    if (items.isEmpty())
        return false;
    for (const ShareItem& i : items)
        if (i.isText ? !m_shareText : !i.url.isValid())
            return false;
    return true;
}

QList<QStringList> KdeConnectProvider::commands(const ShareItems& items) const
{
    if (!canPerform(items))
        return {};
    QList<QStringList> out;
    const QString device = QStringLiteral("--device=") + m_id;
    for (const ShareItem& i : items) {
        if (i.isText)
            out << QStringList{m_program, device, QStringLiteral("--share-text=") + i.text};
        else
            out << QStringList{m_program, device, QStringLiteral("--share=") + i.url.toString(QUrl::FullyEncoded)};
    }
    return out;
}

// Accepts an absolute path without control characters, quotes, backquotes or commas, which can act
// as quoting or separators when attachments are handed on to a mail program. "/home/me/Bill,
// May.pdf" is refused for its comma.
bool XdgEmailProvider::safeAttachmentPath(const QString& path)
{
    if (!QFileInfo(path).isAbsolute() || hasControlCharacter(path))
        return false;
    for (QChar c : {QChar('"'), QChar('\''), QChar(','), QChar('`')})
        if (path.contains(c))
            return false;
    return true;
}

// A single refused path turns down the whole set, so no message is made with some of its
// attachments missing; share() then goes to the picker.
bool XdgEmailProvider::canPerform(const ShareItems& items) const
{
    if (!allFiles(items))
        return false;
    for (const ShareItem& i : items)
        if (!safeAttachmentPath(i.url.toLocalFile()))
            return false;
    return true;
}

// One command for all files, so they end up in one message: /a and /b give "--attach /a --attach
// /b" after the program.
QList<QStringList> XdgEmailProvider::commands(const ShareItems& items) const
{
    if (!canPerform(items))
        return {};
    QStringList command{m_program};
    for (const ShareItem& i : items)
        command << QStringLiteral("--attach") << i.url.toLocalFile();
    return {command};
}

// Takes any mix that is not empty: files become attachments, while texts and links become lines of
// the body.
bool PortalEmailProvider::canPerform(const ShareItems& items) const
{
    return !items.isEmpty();
}

// Collects open files and body lines, then asks the portal for a mail window without blocking. The
// files travel as descriptors, so the portal needs no access to their paths.
void PortalEmailProvider::perform(const ShareItems& items, const SharingSession& session, const std::optional<ShareAnchor>&)
{
    QList<QDBusUnixFileDescriptor> fds;
    QStringList body;
    for (const ShareItem& i : items) {
        if (i.isText) {
            body << i.text;
        } else if (i.isFile()) {
            // The open fails when the path's last part is a symbolic link, and the descriptor is
            // not passed on to child processes. A file that cannot be opened is left out.
            const int fd = ::open(QFile::encodeName(i.url.toLocalFile()).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
            if (fd < 0)
                continue;
            fds << QDBusUnixFileDescriptor(fd);
            ::close(fd);   // QDBusUnixFileDescriptor keeps its own duplicate
        } else {
            body << i.url.toString();
        }
    }
    // An option is present only when it has content. Body parts are joined by newlines: "hi" and a
    // link make two lines.
    QVariantMap options;
    if (!fds.isEmpty())
        options.insert(QStringLiteral("attachment_fds"), QVariant::fromValue(fds));
    if (!body.isEmpty())
        options.insert(QStringLiteral("body"), body.join(QLatin1Char('\n')));
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.portal.Email"), QStringLiteral("ComposeEmail"));
    call << QString() << options;
    session->willShareItems();
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call));
    // The callback holds the session until the reply comes. A reply without an error means that
    // the portal took the request, not that the user sent the mail.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [watcher, session] {
        watcher->deleteLater();
        if (watcher->isError())
            session->didFailToShareItems();
        else
            session->didShareItems();
    });
}

// Judges the form of the paths and not whether the files exist. A location without a local path
// gives no absolute one and is refused.
bool BluetoothProvider::canPerform(const ShareItems& items) const
{
    if (!allFiles(items))
        return false;
    for (const ShareItem& i : items)
        if (!QFileInfo(i.url.toLocalFile()).isAbsolute())
            return false;
    return true;
}

QList<QStringList> BluetoothProvider::commands(const ShareItems& items) const
{
    if (!canPerform(items))
        return {};
    // All files go into one run of the program, unlike the KDE Connect commands with their one run
    // per item.
    QStringList command{m_program};
    for (const ShareItem& i : items)
        command << i.url.toLocalFile();   // absolute: never read as an option
    return {command};
}

// Uses the given chooser or, when it is empty, a modal directory dialog. m_choose is therefore
// always callable in perform(). A cancelled dialog gives nullopt.
CopyToFolderProvider::CopyToFolderProvider(ChooseFolder choose) : m_choose(std::move(choose))
{
    if (!m_choose)
        m_choose = [](const std::optional<ShareAnchor>& anchor) -> std::optional<QString> {
            QFileDialog dialog;
            dialog.setOption(QFileDialog::DontUseNativeDialog, true);
            dialog.setOption(QFileDialog::ShowDirsOnly, true);
            dialog.setFileMode(QFileDialog::Directory);
            dialog.setWindowTitle(QStringLiteral("Copy to Folder"));
            dialog.setWindowFlag(Qt::WindowStaysOnTopHint, true);
            Q_UNUSED(anchor);
            if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
                return std::nullopt;
            return dialog.selectedFiles().first();
        };
}

// Folders and missing files are refused; a symbolic link to a regular file passes, because
// isFile() follows it.
bool CopyToFolderProvider::canPerform(const ShareItems& items) const
{
    if (!allFiles(items))
        return false;
    for (const ShareItem& i : items)
        if (!QFileInfo(i.url.toLocalFile()).isFile())
            return false;
    return true;
}

// Asks for a folder and copies the files there before it returns, so the session has its outcome
// by the end of this call. A cancelled dialog is reported as a failed share.
void CopyToFolderProvider::perform(const ShareItems& items, const SharingSession& session,
                                   const std::optional<ShareAnchor>& anchor)
{
    session->willShareItems();
    const std::optional<QString> folder = m_choose(anchor);
    // Checked again because files can vanish or change while the dialog is open.
    if (!folder || !canPerform(items)) {
        session->didFailToShareItems();
        return;
    }
    bool ok = true;
    for (const ShareItem& i : items) {
        const QString from = i.url.toLocalFile();
        const QString to = QDir(*folder).filePath(QFileInfo(from).fileName());
        QString error;
        // An existing file of the same name is not overwritten but makes the copy fail. The loop
        // goes on all the same: with three files and the second name taken, the first and third
        // are copied and the share is reported as failed.
        if (!copyFileExclusive(from, to, &error)) {
            diag::failure(QStringLiteral("Failed to copy ") + from + QStringLiteral(": ") + error);
            ok = false;
        }
    }
    if (ok)
        session->didShareItems();
    else
        session->didFailToShareItems();
}

// New back ends are added to this list; createShared() passes it to the service, which hands it to
// a new finder at each refresh.
QList<ShareBackendPtr> desktopShareBackends()
{
    return {std::make_shared<KdeConnectBackend>(), std::make_shared<EmailBackend>(),
            std::make_shared<BluetoothBackend>(), std::make_shared<CopyToFolderBackend>()};
}

namespace sharecommands {

// Reads one device per line, the id up to the first space and the name after it: "ab_12 My Phone"
// gives "ab_12" and "My Phone". Lines without a space, with other characters in the id, or without
// a usable name are skipped. The id later goes into a command argument, hence the narrow pattern.
QList<QPair<QString, QString>> parseKdeConnectDevices(const QByteArray& output)
{
    static const QRegularExpression idPattern(QStringLiteral("^[A-Za-z0-9_-]+$"));
    QList<QPair<QString, QString>> out;
    for (const QByteArray& raw : output.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        const qsizetype space = line.indexOf(QLatin1Char(' '));
        if (space <= 0)
            continue;
        const QString id = line.left(space);
        const QString name = line.mid(space + 1).trimmed();
        if (!idPattern.match(id).hasMatch() || name.isEmpty() || hasControlCharacter(name))
            continue;
        out.append({id, name});
    }
    return out;
}

// A plain search in the help text, so the answer depends on what the installed tool says about
// itself and not on its version.
bool helpListsShareText(const QByteArray& help)
{
    return help.contains("--share-text");
}

} // namespace sharecommands

// Copies the content and permission bits of one regular file to a path that must not exist yet. On
// failure it returns false, fills `error` when given, and leaves no partial copy behind.
bool copyFileExclusive(const QString& from, const QString& to, QString* error)
{
    auto fail = [error](const QString& message) {
        if (error)
            *error = message;
        return false;
    };
    const int in = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return fail(QString::fromLocal8Bit(strerror(errno)));
    struct stat st {};
    // Checks the opened descriptor rather than the path, so the file tested is the one that is
    // read even if the path is replaced meanwhile.
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(in);
        return fail(QStringLiteral("not a regular file"));
    }
    // O_EXCL makes the open fail when anything already has this name, a symbolic link included.
    // The new file gets the source's permission bits less the umask: 0666 under a umask of 022
    // becomes 0644.
    const int out = ::open(QFile::encodeName(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                           st.st_mode & 0777);
    if (out < 0) {
        // Taken before close(), which may overwrite errno.
        const QString message = QString::fromLocal8Bit(strerror(errno));
        ::close(in);
        return fail(message);
    }
    char buffer[1 << 16];
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0) {
            // A read interrupted by a signal has failed at nothing and is simply repeated; the
            // same holds for the write below.
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        // write() may take less than it was given: of 65536 bytes it might take 40000, and the
        // next turn then writes the remaining 25536.
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out, buffer + done, size_t(n - done));
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                ok = false;
                break;
            }
            done += w;
        }
        if (!ok)
            break;
    }
    // Also read before the two close() calls, while errno still belongs to the failed read or
    // write.
    const QString message = ok ? QString() : QString::fromLocal8Bit(strerror(errno));
    ::close(in);
    // Some file systems report a write error only at close, so its result decides too. `message`
    // is empty in that case and the general text is used.
    if (::close(out) != 0)
        ok = false;
    // The file can be removed here because the exclusive open proved that this call created it.
    if (!ok) {
        ::unlink(QFile::encodeName(to).constData());
        return fail(message.isEmpty() ? QStringLiteral("write failed") : message);
    }
    return true;
}

} // namespace tindral
