#pragma once

#include <QString>
#include <QtGlobal>

namespace tindral::modules {

// A module of the program's own (a shared library built with it, such as the image module)
// opened on first use: looked for beside the program, in the install folder and in the build
// folder, and never unloaded. `label` names it in warnings ("Image module"); `lost` says what
// is unavailable without it. Its entry `entryName` is called with `version` and answers the
// module's table of functions, or null when the module is of another build.
template <typename Functions>
const Functions* load(const QString& fileName, const char* entryName, int version, const QString& label,
                      const QString& lost);

// The entry found and resolved, with the module's path, or null (a warning was given).
QFunctionPointer resolveEntry(const QString& fileName, const char* entryName, const QString& label,
                              const QString& lost, QString* path);
void warnOtherBuild(const QString& label, const QString& path);

template <typename Functions>
const Functions* load(const QString& fileName, const char* entryName, int version, const QString& label,
                      const QString& lost)
{
    QString path;
    using Entry = const Functions* (*)(int);
    const auto entry = reinterpret_cast<Entry>(resolveEntry(fileName, entryName, label, lost, &path));
    if (!entry)
        return nullptr;
    if (const Functions* table = entry(version))
        return table;
    warnOtherBuild(label, path);
    return nullptr;
}

} // namespace tindral::modules
