#pragma once

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <clocale>
#include <cstdlib>
#include <memory>

namespace tindral::test {

// Switches the C library's locale (LC_ALL) to de_DE.UTF-8, made by localedef into a folder of
// the test's own (LOCPATH), so a comma decimal mark is in force; restores it on destruction.
// ok() is false when the locale could not be made.
class GermanCLocale {
public:
    GermanCLocale()
    {
        static std::unique_ptr<QTemporaryDir> folder;
        static bool made = false;
        if (!folder) {
            folder = std::make_unique<QTemporaryDir>();
            const QString localedef = QStandardPaths::findExecutable(QStringLiteral("localedef"));
            if (!localedef.isEmpty()) {
                QProcess p;
                p.start(localedef, {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"),
                                    QStringLiteral("UTF-8"), folder->filePath(QStringLiteral("de_DE.UTF-8"))});
                made = p.waitForFinished(120000) && QDir(folder->filePath(QStringLiteral("de_DE.UTF-8"))).exists();
            }
            if (made)
                qputenv("LOCPATH", folder->path().toLocal8Bit());
        }
        m_old = std::setlocale(LC_ALL, nullptr);
        m_ok = made && std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    }
    ~GermanCLocale() { std::setlocale(LC_ALL, m_old.c_str()); }
    bool ok() const { return m_ok; }

private:
    std::string m_old;
    bool m_ok = false;
};

} // namespace tindral::test
