/*
 * Creates, archives and deletes the shelf's own files below one private root. Creation and
 * deletion both start from root(), which yields an empty string when the folder cannot be used,
 * and they stop there in that case. Each new file or archive gets a freshly named folder, so equal
 * file names do not collide, and deletion relies on that layout to remove the folder along with
 * its last file. The helpers at the top report failure as false, mostly with an error text that
 * the caller logs. The callback versions run the blocking ones on a worker and pass the result on
 * through a shared value.
 */
#include "TemporaryFileStorageService.h"

#include "platform/Diagnostics.h"
#include "platform/Paths.h"
#include "platform/Scheduler.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tindral {

namespace {

// Counted in bytes of the encoded name, not in characters; this is the usual limit for one path
// component on Linux file systems.
constexpr int kMaxNameBytes = 255;
const QString kZipTool = QStringLiteral("/usr/bin/zip");

QString freshUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// Reads errno, so call it right after the failed system call, before another one can overwrite the
// value.
QString errnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// An existing path makes mkdir() fail, so success also proves that the folder is new and empty.
// Parent folders are not created.
bool makePrivateFolder(const QString& path, QString* error)
{
    if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0) {
        *error = path + QStringLiteral(": ") + errnoText();
        return false;
    }
    return true;
}

// Writes a new file; never replaces or follows anything already there.
bool writeExclusive(const QString& path, const QByteArray& bytes, QString* error)
{
    // O_EXCL makes the open fail when the name exists, even as a dangling link. Mode 0600 keeps
    // the file to its owner, and O_CLOEXEC keeps the descriptor out of programs started meanwhile,
    // such as the zip tool.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          0600);
    if (fd < 0) {
        *error = path + QStringLiteral(": ") + errnoText();
        return false;
    }
    qsizetype done = 0;
    // write() may take fewer bytes than offered: if 4 of 10 are written, the next round starts at
    // offset 4 with 6 left. Empty data skips the loop and leaves an empty file.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0) {
            // A signal interrupted the call before anything was written, so the same piece is
            // tried again.
            if (errno == EINTR)
                continue;
            *error = path + QStringLiteral(": ") + errnoText();
            ::close(fd);
            return false;
        }
        done += n;
    }
    // Some file systems report a failed write only on closing, so the file counts as written only
    // after this succeeds.
    if (::close(fd) != 0) {
        *error = path + QStringLiteral(": ") + errnoText();
        return false;
    }
    return true;
}

// rename() would silently replace an existing target, so callers must pass a path that is still
// free; createTempFileNow() does so by using a new folder.
bool moveFile(const QString& from, const QString& to, QString* error)
{
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    // EXDEV means that source and target lie on different file systems, where a rename is
    // impossible; only then is the file copied and the source removed. Other errors end the move.
    if (errno != EXDEV) {
        *error = from + QStringLiteral(": ") + errnoText();
        return false;
    }
    if (!QFile::copy(from, to)) {
        *error = QStringLiteral("Could not copy ") + from;
        return false;
    }
    QFile::remove(from);
    return true;
}

// Copies a file or a folder tree into `target` (which must not exist).
bool copyTree(const QString& source, const QString& target, QString* error)
{
    const QFileInfo info(source);
    // A link to a folder is not descended into, so a link that points back up the tree cannot
    // cause endless recursion.
    if (!info.isDir() || info.isSymLink()) {
        if (!QFile::copy(source, target)) {
            *error = QStringLiteral("Could not copy ") + source;
            return false;
        }
        return true;
    }
    if (!QDir().mkdir(target)) {
        *error = QStringLiteral("Could not make ") + target;
        return false;
    }
    // Hidden and System bring in dot files and entries such as broken links, which the listing
    // would otherwise skip silently.
    QDirIterator it(source, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        it.next();
        // The first failure ends the whole copy and leaves what was copied so far in the target;
        // the caller decides what to do with it.
        if (!copyTree(it.filePath(), QDir(target).filePath(it.fileName()), error))
            return false;
    }
    return true;
}

// Runs the zip tool in `folder`, without a shell, with nothing on its standard input.
bool runZip(const QStringList& arguments, const QString& folder)
{
    QProcess zip;
    zip.setProgram(kZipTool);
    zip.setArguments(arguments);
    zip.setWorkingDirectory(folder);
    zip.setStandardInputFile(QProcess::nullDevice());
    // The tool's messages go straight to our own output, so there is no pipe to read while
    // waiting.
    zip.setProcessChannelMode(QProcess::ForwardedChannels);
    zip.start();
    // Neither wait has a time limit, so the calling thread is blocked until the tool ends. This is
    // why the callback version uses a worker.
    if (!zip.waitForStarted(-1)) {
        diag::failure(QStringLiteral("Failed to run zip: ") + zip.errorString());
        return false;
    }
    zip.waitForFinished(-1);
    // The exit code means something only after a normal exit, so a crash is tested for separately.
    return zip.exitStatus() == QProcess::NormalExit && zip.exitCode() == 0;
}

// "./<name>": a name that begins with "-" (say "-@") is never read as an option.
QString asOperand(const QString& name)
{
    return QStringLiteral("./") + name;
}

} // namespace

// Returns an empty string on refusal, and callers must test for it: a path built on the empty
// string would start at the file system's root. The result is canonical because
// removeTemporaryFile() compares it as a prefix with other canonical paths.
QString TemporaryFileStorageService::root()
{
    const QString path = paths::cache(QStringLiteral("tmp"));
    const QString canonical = QFileInfo(path).canonicalFilePath();
    // Ours alone: a folder we own, closed to everyone else. Anything else (a folder someone
    // else made where the cache folder fell back to a shared place) is not used.
    struct stat st {};
    if (canonical.isEmpty() || ::lstat(QFile::encodeName(canonical).constData(), &st) != 0 || !S_ISDIR(st.st_mode) ||
        st.st_uid != ::geteuid()) {
        diag::failure(QStringLiteral("The temporary folder is not ours: ") + path);
        return {};
    }
    // Only the permission bits are compared: a folder found with 0755 is narrowed to 0700, one
    // that already has 0700 is left alone.
    if ((st.st_mode & 0777) != 0700)
        ::chmod(QFile::encodeName(canonical).constData(), 0700);
    return canonical;
}

QString TemporaryFileStorageService::safeFileName(const QString& name)
{
    QString s = name;
    // The last component is taken first: "a/b.txt" gives "b.txt", and "docs/" gives an empty
    // string, which becomes ".dat" below.
    const qsizetype slash = s.lastIndexOf(QLatin1Char('/'));
    if (slash >= 0)
        s = s.mid(slash + 1);
    QString clean;
    for (QChar c : s)
        if (c.category() != QChar::Other_Control && c != QLatin1Char('\\'))
            clean.append(c);
    // Tested after the filtering, because removing characters can create these names: two dots
    // with a control character between them become "..".
    if (clean.isEmpty() || clean == QLatin1String(".") || clean == QLatin1String(".."))
        return QStringLiteral(".dat");
    // At most 255 bytes, cut at a whole character.
    while (clean.toUtf8().size() > kMaxNameBytes) {
        // One UTF-16 unit goes per round while the size is measured in UTF-8: 100 characters of 3
        // bytes each are 300 bytes and end as 85 characters, 255 bytes. If a high surrogate is
        // left at the end, its other half was just cut off, so it goes too.
        clean.chop(1);
        if (!clean.isEmpty() && clean.back().isHighSurrogate())
            clean.chop(1);
    }
    return clean;
}

QByteArray TemporaryFileStorageService::webLocationFile(const QUrl& url)
{
    QString address = url.toString(QUrl::FullyEncoded);
    // The ampersand must be replaced first; done later, it would escape the ampersands that the
    // other two replacements insert.
    address.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    address.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    address.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    const QStringList lines{
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"),
        QStringLiteral("<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                       "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">"),
        QStringLiteral("<plist version=\"1.0\">"),
        QStringLiteral("<dict>"),
        QStringLiteral("    <key>URL</key>"),
        QStringLiteral("    <string>") + address + QStringLiteral("</string>"),
        QStringLiteral("</dict>"),
        QStringLiteral("</plist>"),
    };
    return lines.join(QLatin1Char('\n')).toUtf8();
}

// Picks a name and either bytes or a source path from the variant, then makes the folder and fills
// it. Nothing is created until the name is known, and a failure is logged and returned as nullopt.
std::optional<QString> TemporaryFileStorageService::createTempFileNow(const TempFileType& type) const
{
    const QString uuid = freshUuid();
    const QString rootPath = root();
    if (rootPath.isEmpty())
        return std::nullopt;
    const QString folder = rootPath + QLatin1Char('/') + uuid;
    QString name;
    QByteArray bytes;
    // Points into `type`, which outlives this call; non-null selects the move, null the writing of
    // `bytes`.
    const QString* movedFrom = nullptr;
    if (const auto* d = std::get_if<TempFileType::Data>(&type.value)) {
        name = d->suggestedName ? safeFileName(*d->suggestedName) : QStringLiteral(".dat");
        bytes = d->bytes;
    } else if (const auto* t = std::get_if<TempFileType::Text>(&type.value)) {
        name = uuid + QStringLiteral(".txt");
        bytes = t->text.toUtf8();
    } else if (const auto* u = std::get_if<TempFileType::Url>(&type.value)) {
        // Some URLs, such as mailto ones, have no host; the file is then named after its folder's
        // UUID. A host passes through safeFileName() like any other outside name.
        const QString host = u->url.host(QUrl::FullyDecoded);
        name = (host.isEmpty() ? uuid : safeFileName(host)) + QStringLiteral(".webloc");
        bytes = webLocationFile(u->url);
    } else if (const auto* m = std::get_if<TempFileType::Move>(&type.value)) {
        name = safeFileName(m->suggestedName ? *m->suggestedName : QFileInfo(m->path).fileName());
        movedFrom = &m->path;
    }
    QString error;
    if (!makePrivateFolder(folder, &error)) {
        diag::plain(QStringLiteral("Error: ") + error);
        return std::nullopt;
    }
    const QString target = folder + QLatin1Char('/') + name;
    // The folder was made just now, so the target is free and the rename in moveFile() replaces
    // nothing.
    const bool ok = movedFrom ? moveFile(*movedFrom, target, &error) : writeExclusive(target, bytes, &error);
    if (!ok) {
        diag::plain(QStringLiteral("Error: ") + error);
        return std::nullopt;
    }
    return target;
}

// The worker uses copies and an instance of its own, so neither the arguments nor this object need
// to outlive the call. The shared value is written by the worker before the callback reads it.
void TemporaryFileStorageService::createTempFile(const TempFileType& type,
                                                 std::function<void(std::optional<QString>)> done) const
{
    auto result = std::make_shared<std::optional<QString>>();
    Scheduler::shared().background([type, result] { *result = TemporaryFileStorageService().createTempFileNow(type); },
                                   [result, done = std::move(done)] {
                                       // An empty callback is allowed: the file is still made, but
                                       // its path is reported to nobody.
                                       if (done)
                                           done(*result);
                                   });
}

// One source is archived in place, without copying; otherwise the sources are gathered as copies
// in the working folder, zipped together and then cleared away. `archiveName` is used only in the
// second case.
std::optional<QString> TemporaryFileStorageService::createZipArchiveNow(const QStringList& sources,
                                                                        const std::optional<QString>& archiveName) const
{
    const QString rootPath = root();
    if (rootPath.isEmpty())
        return std::nullopt;
    const QString working = rootPath + QStringLiteral("/zip_") + freshUuid();
    QString error;
    if (!makePrivateFolder(working, &error)) {
        diag::failure(QStringLiteral("Failed to create zip working directory: ") + error);
        return std::nullopt;
    }
    if (sources.size() == 1) {
        const QFileInfo source(sources.first());
        const QString name = source.fileName();
        const QString archive = working + QLatin1Char('/') + name + QStringLiteral(".zip");
        // The tool runs in the source's parent folder with a relative operand, so no outer folders
        // enter the archive: "/data/pic.png" is added as "./pic.png" from "/data", giving
        // "pic.png.zip". A folder needs -r to bring its contents, while -j stores a file under its
        // bare name.
        const QStringList arguments{source.isDir() ? QStringLiteral("-r") : QStringLiteral("-j"),
                                    QStringLiteral("-q"), archive, asOperand(name)};
        if (!runZip(arguments, source.absolutePath()))
            return std::nullopt;
        return archive;
    }

    QDir workDir(working);
    for (const QString& path : sources) {
        const QString name = QFileInfo(path).fileName();
        QString target = workDir.filePath(name);
        // exists() follows links and is false for a broken one, hence the second test. Of two
        // sources named "a.txt", the second is copied under a UUID, an underscore and "a.txt", so
        // both reach the archive.
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
            target = workDir.filePath(freshUuid() + QLatin1Char('_') + name);
        // A source that cannot be copied is logged and passed over; the others are still archived.
        if (!copyTree(path, target, &error))
            diag::warning(QStringLiteral("Failed to copy ") + path + QStringLiteral(" to working dir: ") + error);
    }
    const QString archive = workDir.filePath(archiveName ? safeFileName(*archiveName) : QStringLiteral("Archive.zip"));
    if (!runZip({QStringLiteral("-r"), QStringLiteral("-q"), archive, QStringLiteral(".")}, working))
        return std::nullopt;
    const QString keep = QFileInfo(archive).absoluteFilePath();
    // Leaves the archive alone in its folder, which lets removeTemporaryFile() remove the folder
    // together with the archive later. A link to a folder is removed as a link, without touching
    // what it points to.
    for (const QFileInfo& entry :
         workDir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        if (entry.absoluteFilePath() == keep)
            continue;
        // Our own copies inside our own working folder.
        const bool removed = entry.isDir() && !entry.isSymLink() ? QDir(entry.absoluteFilePath()).removeRecursively()
                                                                 : QFile::remove(entry.absoluteFilePath());
        if (!removed) {
            diag::warning(QStringLiteral("Failed to cleanup working directory after zip: could not remove ") +
                          entry.absoluteFilePath());
            // A failed cleanup stops here but does not fail the operation, since the archive is
            // already complete.
            break;
        }
    }
    return archive;
}

// Works like createTempFile(): the sources and the name are copied for the worker, and the
// callback may be empty.
void TemporaryFileStorageService::createZipArchive(const QStringList& sources, const std::optional<QString>& archiveName,
                                                   std::function<void(std::optional<QString>)> done) const
{
    auto result = std::make_shared<std::optional<QString>>();
    Scheduler::shared().background(
        [sources, archiveName, result] { *result = TemporaryFileStorageService().createZipArchiveNow(sources, archiveName); },
        [result, done = std::move(done)] {
            if (done)
                done(*result);
        });
}

void TemporaryFileStorageService::removeTemporaryFile(const QString& path) const
{
    const QString rootPath = root();
    // Links and ".." are resolved here, and a path that does not exist gives an empty string,
    // which is refused below.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (rootPath.isEmpty())
        return;
    // Compared as canonical paths, strictly below the root: no "..", no symbolic link out,
    // no sibling whose name merely begins like the root's.
    if (canonical.isEmpty() || !canonical.startsWith(rootPath + QLatin1Char('/'))) {
        diag::plain(QStringLiteral("Attempted to remove temporary file outside temp directory: ") + path);
        return;
    }
    struct stat st {};
    // Folders, sockets and other special files are refused, so this method never deletes a tree.
    if (::lstat(QFile::encodeName(canonical).constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
        diag::plain(QStringLiteral("Attempted to remove something other than a temporary file: ") + path);
        return;
    }
    if (::unlink(QFile::encodeName(canonical).constData()) != 0) {
        diag::plain(QStringLiteral("Error: ") + errnoText());
        return;
    }
    diag::plain(QStringLiteral("Deleted file: ") + canonical);
    const QString parent = QFileInfo(canonical).absolutePath();
    // For root/U/a.txt the folder is root/U and its parent is the root, so the code goes on. A
    // file directly in the root, or one deeper such as root/U/sub/a.txt, stops here, which also
    // keeps the root itself from being removed.
    if (QFileInfo(parent).absolutePath() != rootPath)
        return;   // only a file's own folder, a direct child of the root, goes with it
    // Hidden and system entries count as well, so a folder holding only a dot file is kept.
    const QStringList left = QDir(parent).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    if (!left.isEmpty()) {
        diag::plain(QStringLiteral("Folder not deleted — it still contains ") + QString::number(left.size()) +
                    QStringLiteral(" item(s)."));
        return;
    }
    // rmdir() removes only an empty folder, so a file that appears after the listing makes it fail
    // instead of being lost.
    if (::rmdir(QFile::encodeName(parent).constData()) != 0) {
        diag::plain(QStringLiteral("Error: ") + errnoText());
        return;
    }
    diag::plain(QStringLiteral("Folder was empty, deleted folder: ") + parent);
}

} // namespace tindral
