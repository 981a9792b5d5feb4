#pragma once

#include "platform/FrontmostApplication.h"
#include "platform/Pasteboard.h"

#include <QMap>
#include <QMimeData>

namespace tindral {

// A pasteboard in memory: contents are set by the test as format → bytes; every set and
// every write bumps the change count and announces it.
class FakePasteboard : public Pasteboard {
public:
    int changeCount() const override { return m_changeCount; }
    QStringList formats() const override { return m_data.keys(); }
    QByteArray data(const QString& format) const override
    {
        reads << format;
        return m_data.value(format);
    }
    void write(QMimeData* mime) override
    {
        m_data.clear();
        for (const QString& f : mime->formats())
            m_data.insert(f, mime->data(f));
        delete mime;
        m_own = true;
        bump();
    }
    bool notifiesChanges() const override { return m_notifies; }
    bool isOwnContent() const override { return m_own; }

    // Another program copies `contents`.
    void copy(const QMap<QString, QByteArray>& contents)
    {
        m_data = contents;
        m_own = false;
        bump();
    }
    void copyText(const QString& text) { copy({{QStringLiteral("text/plain"), text.toUtf8()}}); }
    const QMap<QString, QByteArray>& contents() const { return m_data; }
    void setNotifiesChanges(bool on) { m_notifies = on; }

    mutable QStringList reads;   // formats read, in order

    class Installed;

private:
    void bump()
    {
        ++m_changeCount;
        emit changed();
    }
    QMap<QString, QByteArray> m_data;
    int m_changeCount = 0;
    bool m_notifies = true;
    bool m_own = false;
};

class FakePasteboard::Installed : public FakePasteboard {
public:
    Installed() { Pasteboard::setShared(this); }
    ~Installed() override { Pasteboard::setShared(nullptr); }
};

// The application in front, as the test says.
class FakeFrontmostApplication : public FrontmostApplication {
public:
    std::optional<FrontmostApp> current() const override { return app; }
    bool activate(qint64 pid) override
    {
        activatedPids.append(pid);
        return true;
    }
    std::optional<FrontmostApp> app;
    QList<qint64> activatedPids;   // the processes brought to the front

    // Ids that have a window to bring forward, and the ids asked to come forward.
    QStringList windowsOf;
    QStringList activated;
    bool activate(const QString& desktopId) override
    {
        activated << desktopId;
        return windowsOf.contains(desktopId);
    }
    // A new application comes to the front (none: `nullopt`), announced as the back end does.
    void bringForward(std::optional<FrontmostApp> front)
    {
        app = std::move(front);
        emit changed();
    }

    class Installed;
};

class FakeFrontmostApplication::Installed : public FakeFrontmostApplication {
public:
    Installed() { FrontmostApplication::setShared(this); }
    ~Installed() override { FrontmostApplication::setShared(nullptr); }
};

} // namespace tindral
