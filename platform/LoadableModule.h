#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace tindral::modules {

// Where the program's own modules are, relative to the program itself (never a path of the
// build compiled in): `<program folder>/../lib/tindral` for an installed copy, the program's
// own folder for a copy run from its build folder. One lookup for every module.
QStringList searchFolders();
// The first of them holding `fileName`; empty when none does.
QString find(const QString& fileName);
// Puts `folder` after the program's own (the tests, whose programs are not beside the
// modules, name the build's).
void addSearchFolder(const QString& folder);

// Whether the program in `programDir` is a copy run from its build folder (the folder above
// it holds the build's CMakeCache.txt), not an installed one.
bool runsFromBuildFolder(const QString& programDir);

// A module of the program's own (a shared library built with it, such as the image module)
// opened on first use, from the folders above, and never unloaded. `label` names it in
// warnings ("Image module"); `lost` says what is unavailable without it. Its entry
// `entryName` is called with `version` and answers the module's table of functions, or null
// when the module is of another build.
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
