#pragma once

#include "platform/Scheduler.h"
#include "platform/SharedInstance.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

namespace tindral {

class FilePageRecord;

// Gives the heap that the open panel's views and pages freed back to the system once every
// panel has stayed closed for a while: first the owners of caches drop what they keep for
// an open panel (the QML engine's garbage, the windows' drawing caches), then the allocator
// returns its free pages (malloc_trim), and the pages of libraries and fonts that came into
// memory since the first panel opened are let go (they stay in the system's file cache, and
// the next opening maps again those it touches). Openings and closings are counted per panel;
// a panel opened again before the delay ends cancels it. Time goes through the shared scheduler.
class HeapTrimmer : public QObject, public SharedInstance<HeapTrimmer> {
    Q_OBJECT
public:
    static constexpr double kClosedDelay = 4.0;   // seconds after the last panel closed

    explicit HeapTrimmer(QObject* parent = nullptr);
    ~HeapTrimmer() override;

    // A panel may open in `seconds` (the pointer rests on the notch for the hover's delay):
    // what is in memory at rest is recorded while it waits, so that the opening itself does
    // not read the page map before its first frame.
    void panelMayOpen(double seconds);
    // A panel opened or closed; `panel` tells panels apart (a view model, a window).
    void panelOpened(const void* panel);
    void panelClosed(const void* panel);
    void panelGone(const void* panel) { panelClosed(panel); }
    bool anyOpen() const { return !m_open.empty(); }
    bool pending() const { return m_work.isActive(); }

    // Work run before the heap is trimmed, in the order added, while `context` lives.
    void addReleaser(const QObject* context, std::function<void()> release);
    // What returns the free heap; malloc_trim(0) unless a test sets its own.
    void setTrim(std::function<void()> trim) { m_trim = std::move(trim); }
    int trims() const { return m_trims; }
    // KiB of file pages let go at the last trim.
    long releasedFilePages() const { return m_releasedFilePages; }
    // How many times the file pages at rest were recorded (once a run), and whether the last
    // was as a panel opened.
    int filePageRecords() const { return m_filePageRecords; }
    bool recordedAsAPanelOpened() const { return m_recordedAsOpened; }

    // Gives back the freed blocks this thread's allocator cache keeps for reuse, which hold
    // on to their pages through a trim (part of the standard trim).
    static void releaseThreadCache();

    // Runs the releasers and trims now.
    void trimNow();

    // Deletes what the windows' scene graphs keep for their next frame to delete (the nodes
    // of items that went, the textures of pictures that went); part of the trim.
    static void releaseWindowLeftovers();

private:
    void recordFilePages(bool opening);
    struct Releaser {
        QPointer<const QObject> context;
        bool hasContext = false;
        std::function<void()> release;
    };
    std::vector<const void*> m_open;
    std::vector<Releaser> m_releasers;
    std::function<void()> m_trim;
    // The file pages in memory when the first panel opened.
    std::unique_ptr<FilePageRecord> m_filePages;
    ScheduledWork m_work;
    ScheduledWork m_recordWork;
    int m_filePageRecords = 0;
    bool m_recordedAsOpened = false;
    int m_trims = 0;
    long m_releasedFilePages = 0;
};

} // namespace tindral
