#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

namespace tindral {

// Writes files atomically (json::writeAtomic) on a worker thread of its own, so a caller on
// the main thread hands over what to write and goes on. The bytes are made on the worker
// (`produce`, from a snapshot the caller took), so encoding a large file never holds the
// caller up. Writes are coalesced: one asked for a path while an earlier one for it still
// waits replaces it, so a burst of changes costs at most two writes. Every call is safe from
// any thread.
class BackgroundFileWriter {
public:
    // The bytes to write; nullopt writes nothing.
    using Produce = std::function<std::optional<QByteArray>()>;
    using Clock = std::chrono::steady_clock;

    // The process's writer; it is never destroyed, so a store that goes at exit can still
    // wait for it.
    static BackgroundFileWriter& shared();

    void write(const QString& path, Produce produce);
    // Blocks until every write asked for `path` so far is done (for every path when `path` is
    // empty), or until `deadline`; returns whether they all were.
    bool wait(const QString& path = {}, Clock::time_point deadline = Clock::time_point::max());

    BackgroundFileWriter(const BackgroundFileWriter&) = delete;
    BackgroundFileWriter& operator=(const BackgroundFileWriter&) = delete;

private:
    BackgroundFileWriter();
    ~BackgroundFileWriter() = default;
    struct State;
    State* m_state;
};

} // namespace tindral
