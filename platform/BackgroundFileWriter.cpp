#include "BackgroundFileWriter.h"

#include "JsonFile.h"

#include <QHash>
#include <QStringList>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace tindral {

struct BackgroundFileWriter::State {
    struct Waiting {
        Produce produce;
        Commit commit;
        bool held = false;   // until a wait() asks for it
    };
    std::mutex mutex;
    std::condition_variable asked;
    std::condition_variable done;
    QStringList order;                // paths waiting, oldest first
    QHash<QString, Waiting> waiting;  // the latest write asked for each
    QHash<QString, bool> succeeded;   // whether each path's last write was written
    // Writes replaced before they started: their snapshots go on this thread, as the last
    // reference of a large one can take a while to free.
    std::vector<Waiting> replaced;
    QString writing;                  // the path on the worker now
    bool started = false;

    bool busy(const QString& path) const
    {
        if (path.isEmpty())
            return !order.isEmpty() || !writing.isEmpty();
        return writing == path || waiting.contains(path);
    }

    // The oldest path whose write may start.
    std::optional<QString> next() const
    {
        for (const QString& path : order)
            if (!waiting.constFind(path)->held)
                return path;
        return std::nullopt;
    }

    void run()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            if (!replaced.empty()) {
                std::vector<Waiting> dropped;
                dropped.swap(replaced);
                lock.unlock();
                dropped.clear();
                lock.lock();
                continue;
            }
            const std::optional<QString> path = next();
            if (!path) {
                asked.wait(lock);
                continue;
            }
            order.removeOne(*path);
            Waiting write = waiting.take(*path);
            writing = *path;
            lock.unlock();
            std::optional<bool> ok;
            if (write.produce) {
                if (const std::optional<QByteArray> bytes = write.produce())
                    ok = write.commit ? write.commit(*path, *bytes) : json::writeAtomic(*path, *bytes);
            }
            write = {};   // the snapshot it held goes here, not on the caller's thread
            lock.lock();
            if (ok)
                succeeded.insert(*path, *ok);
            writing.clear();
            done.notify_all();
        }
    }
};

BackgroundFileWriter::BackgroundFileWriter() : m_state(new State) {}

BackgroundFileWriter& BackgroundFileWriter::shared()
{
    static BackgroundFileWriter* writer = new BackgroundFileWriter;
    return *writer;
}

void BackgroundFileWriter::write(const QString& path, Produce produce, Options options)
{
    {
        std::lock_guard lock(m_state->mutex);
        if (!m_state->started) {
            m_state->started = true;
            std::thread([state = m_state] { state->run(); }).detach();
        }
        State::Waiting next{std::move(produce), std::move(options.commit), options.held};
        auto it = m_state->waiting.find(path);
        if (it != m_state->waiting.end()) {
            m_state->replaced.push_back(std::exchange(*it, std::move(next)));
        } else {
            m_state->waiting.insert(path, std::move(next));
            m_state->order.append(path);
        }
    }
    m_state->asked.notify_one();
}

bool BackgroundFileWriter::wait(const QString& path, Clock::time_point deadline)
{
    std::unique_lock lock(m_state->mutex);
    // What is waited for starts now, held or not.
    for (auto it = m_state->waiting.begin(); it != m_state->waiting.end(); ++it)
        if (path.isEmpty() || it.key() == path)
            it->held = false;
    m_state->asked.notify_one();
    if (deadline == Clock::time_point::max()) {
        m_state->done.wait(lock, [&] { return !m_state->busy(path); });
        return true;
    }
    return m_state->done.wait_until(lock, deadline, [&] { return !m_state->busy(path); });
}

bool BackgroundFileWriter::isPending(const QString& path) const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->busy(path);
}

bool BackgroundFileWriter::lastSucceeded(const QString& path) const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->succeeded.value(path, true);
}

} // namespace tindral
