#pragma once

// What every fuzz target shares: a core application (file watchers, timers and the shared
// scheduler expect one) made once before the first input, with logging kept quiet.

#include <QByteArray>
#include "platform/Diagnostics.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

namespace tindral::fuzz {

inline void startApplication()
{
    static int argc = 1;
    static char name[] = "tindral-fuzz";
    static char* argv[] = {name, nullptr};
    qputenv("TINDRAL_TESTING", "1");
    qputenv("QT_LOGGING_RULES", "*=false");
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    diag::setSink([](const QString&) {});
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

// A folder for the whole run, in memory where the system has one; removed at exit.
inline const QString& scratchFolder()
{
    static QTemporaryDir dir(QStringLiteral("/dev/shm/tindral-fuzz-XXXXXX"));
    static QTemporaryDir fallback;
    static const QString path = dir.isValid() ? dir.path() : fallback.path();
    return path;
}

// Empties the scratch folder (a load may set a damaged file aside beside it).
inline void clearScratch()
{
    QDir dir(scratchFolder());
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        dir.remove(name);
}

inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

inline QByteArray bytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

} // namespace tindral::fuzz

// The start of a target that needs nothing more than the application.
#define TINDRAL_FUZZ_START()                                                                   \
    extern "C" int LLVMFuzzerInitialize(int*, char***)                                         \
    {                                                                                          \
        tindral::fuzz::startApplication();                                                     \
        return 0;                                                                              \
    }
