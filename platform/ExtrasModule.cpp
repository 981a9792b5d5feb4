#include "ExtrasModule.h"

#include "platform/Diagnostics.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>

namespace tindral::extras {

namespace {

const Functions* load()
{
    static const QString name = QStringLiteral("tindral-extras.so");
    QStringList candidates{QCoreApplication::applicationDirPath() + QLatin1Char('/') + name};
#ifdef TINDRAL_IMAGING_INSTALL_DIR
    candidates << QStringLiteral(TINDRAL_IMAGING_INSTALL_DIR) + QLatin1Char('/') + name;
#endif
#ifdef TINDRAL_IMAGING_BUILD_DIR
    candidates << QStringLiteral(TINDRAL_IMAGING_BUILD_DIR) + QLatin1Char('/') + name;
#endif
    for (const QString& path : candidates) {
        if (!QFileInfo::exists(path))
            continue;
        // Never unloaded: the table points into it for the rest of the run.
        auto* library = new QLibrary(path);
        const auto entry = reinterpret_cast<Entry>(library->resolve(kEntryName));
        if (!entry) {
            diag::warning(QStringLiteral("Extras module not loaded: ") + library->errorString());
            delete library;
            return nullptr;
        }
        if (const Functions* table = entry(kFunctionsVersion))
            return table;
        diag::warning(QStringLiteral("Extras module at ") + path + QStringLiteral(" is of another build"));
        return nullptr;
    }
    diag::warning(QStringLiteral("Extras module ") + name +
                  QStringLiteral(" not found beside the program: symbol icons, the location and music player sockets are unavailable"));
    return nullptr;
}

} // namespace

const Functions* functions()
{
    static const Functions* const table = load();
    return table;
}

} // namespace tindral::extras
