#pragma once

#include "platform/Diagnostics.h"
#include "platform/SettingsStore.h"
#include "support/VirtualScheduler.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QThreadPool>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

// Readable QString values in test failures.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace tindral::test {

// Waits until the work handed to the scheduler's workers and to the shared thread pool has run. A test that installs a store
// of its own must call it before that store goes: the application's long-lived managers (the
// calendar's among them) read the store in use from pooled threads, and a read still running
// or still queued would reach a destroyed store.
inline void waitForBackgroundWork()
{
    Scheduler::waitForBackgroundWork();
    QThreadPool::globalInstance()->waitForDone();
}

// Collects diagnostic lines while alive.
class DiagCapture {
public:
    DiagCapture()
    {
        diag::setSink([this](const QString& l) { lines.append(l); });
    }
    ~DiagCapture() { diag::setSink(nullptr); }
    bool contains(const QString& part) const
    {
        for (const QString& l : lines)
            if (l.contains(part))
                return true;
        return false;
    }
    QStringList lines;
};

// A fresh in-memory settings store and a virtual clock, installed as the shared ones.
class ShellFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        store = std::make_unique<SettingsStore>();
        SettingsStore::setShared(store.get());
    }
    void TearDown() override
    {
        SettingsStore::setShared(nullptr);
        store.reset();
    }
    std::unique_ptr<SettingsStore> store;
    VirtualScheduler::Installed clock;
    DiagCapture diagnostics;
};

} // namespace tindral::test
