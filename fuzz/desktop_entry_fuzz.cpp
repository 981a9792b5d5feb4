// Desktop entries and mimeapps.list files as the applications' index reads them: one entry
// right in the applications folder and one in a subfolder, and the user's list, all holding
// the input; then the lookups the app makes.

#include "FuzzSupport.h"
#include "platform/DesktopEntryIndex.h"

#include <QDir>

using namespace tindral;

namespace {
QByteArray current;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const QString root = fuzz::scratchFolder();
    qputenv("XDG_DATA_HOME", (root + QStringLiteral("/share")).toUtf8());
    qputenv("XDG_DATA_DIRS", (root + QStringLiteral("/system")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (root + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_CONFIG_DIRS", (root + QStringLiteral("/system-config")).toUtf8());
    qputenv("XDG_CURRENT_DESKTOP", "GNOME");
    QDir().mkpath(root + QStringLiteral("/share/applications/sub"));
    QDir().mkpath(root + QStringLiteral("/config"));
    fuzz::writeFile(root + QStringLiteral("/share/applications/fuzz.desktop"), {});
    fuzz::writeFile(root + QStringLiteral("/share/applications/sub/fuzz.desktop"), {});
    fuzz::writeFile(root + QStringLiteral("/config/mimeapps.list"), {});
    fuzz::startApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > DesktopEntryIndex::maxFileSize)
        return 0;
    current = fuzz::bytes(data, size);
    DesktopEntryIndex index([](const QString&) { return std::optional<QByteArray>(current); });
    index.rebuild();
    for (const QString& id : {QStringLiteral("fuzz"), QStringLiteral("sub-fuzz")}) {
        if (std::optional<DesktopEntry> e = index.entry(id)) {
            for (const QString& type : e->mimeTypes) {
                index.defaults(type);
                index.firstHandler(type);
            }
        }
    }
    index.defaults(QStringLiteral("text/plain"));
    index.firstHandler(QStringLiteral("text/plain"));
    return 0;
}
