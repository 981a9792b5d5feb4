#include "LoadableModule.h"

#include "platform/Diagnostics.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>

namespace tindral::modules {

QFunctionPointer resolveEntry(const QString& fileName, const char* entryName, const QString& label,
                              const QString& lost, QString* path)
{
    QStringList candidates{QCoreApplication::applicationDirPath() + QLatin1Char('/') + fileName};
#ifdef TINDRAL_IMAGING_INSTALL_DIR
    candidates << QStringLiteral(TINDRAL_IMAGING_INSTALL_DIR) + QLatin1Char('/') + fileName;
#endif
#ifdef TINDRAL_IMAGING_BUILD_DIR
    candidates << QStringLiteral(TINDRAL_IMAGING_BUILD_DIR) + QLatin1Char('/') + fileName;
#endif
    for (const QString& candidate : candidates) {
        if (!QFileInfo::exists(candidate))
            continue;
        *path = candidate;
        // Never unloaded: the module's table points into it for the rest of the run.
        auto* library = new QLibrary(candidate);
        const QFunctionPointer entry = library->resolve(entryName);
        if (!entry) {
            diag::warning(label + QStringLiteral(" not loaded: ") + library->errorString());
            delete library;
        }
        return entry;
    }
    diag::warning(label + QLatin1Char(' ') + fileName + QStringLiteral(" not found beside the program: ") + lost);
    return nullptr;
}

void warnOtherBuild(const QString& label, const QString& path)
{
    diag::warning(label + QStringLiteral(" at ") + path + QStringLiteral(" is of another build"));
}

} // namespace tindral::modules
