/*
 * Finds the program's modules on disk and resolves their entry functions. The folder list is built
 * anew for each lookup, from the program's location and then the folders added at run time, and
 * the first folder holding the file wins. Failures end in a warning and a null entry.
 */
#include "LoadableModule.h"

#include "platform/Diagnostics.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QMutex>

namespace tindral::modules {

namespace {

// Guards the list in extraFolders(). It is not recursive, so searchFolders() and find() must not
// be called while holding it.
QMutex extraFoldersLock;
QStringList& extraFolders()
{
    static QStringList folders;
    return folders;
}

} // namespace

QStringList searchFolders()
{
    // For a program in /opt/t/bin this gives /opt/t/lib/tindral, then /opt/t/bin. The application
    // object must exist by now.
    const QString programDir = QCoreApplication::applicationDirPath();
    QStringList folders{QDir::cleanPath(programDir + QStringLiteral("/../lib/tindral")), programDir};
    const QMutexLocker lock(&extraFoldersLock);
    folders << extraFolders();
    return folders;
}

QString find(const QString& fileName)
{
    for (const QString& folder : searchFolders()) {
        const QString candidate = folder + QLatin1Char('/') + fileName;
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    return {};
}

void addSearchFolder(const QString& folder)
{
    const QMutexLocker lock(&extraFoldersLock);
    if (!extraFolders().contains(folder))
        extraFolders() << folder;
}

bool runsFromBuildFolder(const QString& programDir)
{
    // Without the empty check, an empty folder would test "/../CMakeCache.txt" at the file
    // system's root.
    return !programDir.isEmpty() && QFileInfo(programDir + QStringLiteral("/../CMakeCache.txt")).isFile();
}

QFunctionPointer resolveEntry(const QString& fileName, const char* entryName, const QString& label,
                              const QString& lost, QString* path)
{
    const QString found = find(fileName);
    if (found.isEmpty()) {
        diag::warning(label + QLatin1Char(' ') + fileName + QStringLiteral(" not found in ")
                      + searchFolders().join(QStringLiteral(", ")) + QStringLiteral(": ") + lost);
        return nullptr;
    }
    *path = found;
    // Never unloaded: the module's table points into it for the rest of the run.
    auto* library = new QLibrary(found);
    const QFunctionPointer entry = library->resolve(entryName);
    if (!entry) {
        diag::warning(label + QStringLiteral(" not loaded: ") + library->errorString());
        // Frees only the wrapper, as QLibrary's destructor does not unload; errorString() has to
        // be read before this.
        delete library;
    }
    return entry;
}

void warnOtherBuild(const QString& label, const QString& path)
{
    diag::warning(label + QStringLiteral(" at ") + path + QStringLiteral(" is of another build"));
}

} // namespace tindral::modules
