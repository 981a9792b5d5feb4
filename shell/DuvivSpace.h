#pragma once

#include <QList>
#include <QPointer>
#include <QSet>
#include <QWindow>
#include <memory>

namespace tindral {

// What a stacking layer above every other window needs from the window system.
class SpaceBackend {
public:
    virtual ~SpaceBackend() = default;
    virtual quint64 createSpace() = 0;
    virtual void setAbsoluteLevel(quint64 space, qint64 level) = 0;
    virtual void showSpaces(const QList<quint64>& spaces) = 0;
    virtual void hideSpaces(const QList<quint64>& spaces) = 0;
    virtual void destroySpace(quint64 space) = 0;
    virtual void addWindows(const QList<QWindow*>& windows, const QList<quint64>& spaces) = 0;
    virtual void removeWindows(const QList<QWindow*>& windows, const QList<quint64>& spaces) = 0;
};

// X11: there are no window-server spaces. The panels bypass the window manager and are
// kept above every managed window, full-screen ones included (X11StackingKeeper); adding
// a window raises it to the top of the stack.
class X11SpaceBackend : public SpaceBackend {
public:
    quint64 createSpace() override { return 1; }
    void setAbsoluteLevel(quint64, qint64) override {}
    void showSpaces(const QList<quint64>&) override {}
    void hideSpaces(const QList<quint64>&) override {}
    void destroySpace(quint64) override {}
    void addWindows(const QList<QWindow*>& windows, const QList<quint64>&) override;
    void removeWindows(const QList<QWindow*>& windows, const QList<quint64>&) override;
};

// One stacking layer and the notch windows in it. Every change of the window set tells
// the back end what left (first) and what joined, even when nothing did.
class DuvivSpace {
public:
    DuvivSpace(qint64 level, std::shared_ptr<SpaceBackend> backend);
    ~DuvivSpace();
    DuvivSpace(const DuvivSpace&) = delete;
    DuvivSpace& operator=(const DuvivSpace&) = delete;

    quint64 identifier() const { return m_identifier; }
    QSet<QWindow*> windows() const { return m_windows; }
    void setWindows(const QSet<QWindow*>& windows);
    void insert(QWindow* window);
    void remove(QWindow* window);

private:
    std::shared_ptr<SpaceBackend> m_backend;
    quint64 m_identifier = 0;
    QSet<QWindow*> m_windows;
};

// The one layer every notch window shares, at the highest level.
class DuvivSpaceManager {
public:
    static constexpr qint64 kLevel = 2147483647;
    static DuvivSpaceManager& shared();
    // Tests install a back end before first use.
    static void setBackendForTesting(std::shared_ptr<SpaceBackend> backend);
    static void resetForTesting();

    DuvivSpace& duvivSpace() { return *m_space; }

private:
    explicit DuvivSpaceManager(std::shared_ptr<SpaceBackend> backend);
    std::unique_ptr<DuvivSpace> m_space;
};

} // namespace tindral
