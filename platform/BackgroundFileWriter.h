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
// waits replaces it, so a burst of changes costs at most two writes. A store that gathers a
// burst itself (a delay on the scheduler) hands each change over held (Options::held): the
// write waits until a wait() asks for it, which the store's delay does, and so does the
// application quitting or ended by a signal while its main thread is busy. So no change
// handed over is only the store's own to finish. Every call is safe from any thread.
class BackgroundFileWriter {
public:
    // The bytes to write; nullopt writes nothing.
    using Produce = std::function<std::optional<QByteArray>()>;
    // Puts the bytes in the file; whether it did.
    using Commit = std::function<bool(const QString& path, const QByteArray& bytes)>;
    using Clock = std::chrono::steady_clock;

    struct Options {
        // Not started until a wait() asks for it (or for every path).
        bool held = false;
        // How the bytes are written; json::writeAtomic when empty.
        Commit commit;
    };

    // The process's writer; it is never destroyed, so a store that goes at exit can still
    // wait for it.
    static BackgroundFileWriter& shared();

    void write(const QString& path, Produce produce, Options options);
    void write(const QString& path, Produce produce) { write(path, std::move(produce), Options{}); }
    // Blocks until every write asked for `path` so far is done (for every path when `path` is
    // empty), or until `deadline`; returns whether they all were. Held writes among them
    // start now.
    bool wait(const QString& path = {}, Clock::time_point deadline = Clock::time_point::max());
    // Whether a write asked for `path` (held or not) is not done yet.
    bool isPending(const QString& path) const;
    // Whether the last write done for `path` was written (true before any).
    bool lastSucceeded(const QString& path) const;

    BackgroundFileWriter(const BackgroundFileWriter&) = delete;
    BackgroundFileWriter& operator=(const BackgroundFileWriter&) = delete;

private:
    BackgroundFileWriter();
    ~BackgroundFileWriter() = default;
    struct State;
    State* m_state;
};

} // namespace tindral
