#include "BackgroundFileWriter.h"

#include "JsonFile.h"

#include <QHash>
#include <QStringList>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace tindral {

struct BackgroundFileWriter::State {
    std::mutex mutex;
    std::condition_variable asked;
    std::condition_variable done;
    QStringList order;                // paths waiting, oldest first
    QHash<QString, Produce> waiting;  // the latest write asked for each
    QString writing;                  // the path on the worker now
    bool started = false;

    bool busy(const QString& path) const
    {
        if (path.isEmpty())
            return !order.isEmpty() || !writing.isEmpty();
        return writing == path || waiting.contains(path);
    }

    void run()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            asked.wait(lock, [this] { return !order.isEmpty(); });
            const QString path = order.takeFirst();
            Produce produce = waiting.take(path);
            writing = path;
            lock.unlock();
            if (produce) {
                if (const std::optional<QByteArray> bytes = produce())
                    json::writeAtomic(path, *bytes);
            }
            produce = nullptr;   // the snapshot it held goes here, not on the caller's thread
            lock.lock();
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

void BackgroundFileWriter::write(const QString& path, Produce produce)
{
    Produce replaced;
    {
        std::lock_guard lock(m_state->mutex);
        if (!m_state->started) {
            m_state->started = true;
            std::thread([state = m_state] { state->run(); }).detach();
        }
        auto it = m_state->waiting.find(path);
        if (it != m_state->waiting.end()) {
            replaced = std::exchange(*it, std::move(produce));
        } else {
            m_state->waiting.insert(path, std::move(produce));
            m_state->order.append(path);
        }
    }
    m_state->asked.notify_one();
    // `replaced` (an older snapshot) goes here, outside the lock.
}

bool BackgroundFileWriter::wait(const QString& path, Clock::time_point deadline)
{
    std::unique_lock lock(m_state->mutex);
    if (deadline == Clock::time_point::max()) {
        m_state->done.wait(lock, [&] { return !m_state->busy(path); });
        return true;
    }
    return m_state->done.wait_until(lock, deadline, [&] { return !m_state->busy(path); });
}

} // namespace tindral
