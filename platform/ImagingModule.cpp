#include "ImagingModule.h"

#include "platform/Diagnostics.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>

namespace tindral::imaging {

namespace {

const Functions* load()
{
    static const QString name = QStringLiteral("tindral-imaging.so");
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
            diag::warning(QStringLiteral("Image module not loaded: ") + library->errorString());
            delete library;
            return nullptr;
        }
        if (const Functions* table = entry(kFunctionsVersion))
            return table;
        diag::warning(QStringLiteral("Image module at ") + path + QStringLiteral(" is of another build"));
        return nullptr;
    }
    diag::warning(QStringLiteral("Image module ") + name +
                  QStringLiteral(" not found beside the program: HEIF pictures, background removal and Lanczos scaling are unavailable"));
    return nullptr;
}

} // namespace

const Functions* functions()
{
    static const Functions* const table = load();
    return table;
}

} // namespace tindral::imaging
