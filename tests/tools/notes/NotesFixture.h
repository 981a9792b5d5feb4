/*
 * Holds a notes store and its page model over a temporary folder, with helpers to fill the store,
 * let it save and look at the files. A test calls makeStore or makePage first, since addNote,
 * texts and settle use the store directly. The page is given a plain pointer to the store, so it
 * is dropped before the store is replaced or destroyed.
 */
#pragma once

#include "TestSupport.h"
#include "support/FakeHaptics.h"
#include "support/FakePasteboard.h"

#include "platform/JsonFile.h"
#include "tools/notes/NotesPageModel.h"
#include "tools/notes/NotesStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

namespace tindral::test {

// A virtual clock, a fake pasteboard and haptics, and a notes store over a folder of its own.
class NotesFixture : public ShellFixture {
protected:
    void TearDown() override
    {
        page.reset();
        if (notesStore)
            notesStore->waitForWrites();
        notesStore.reset();
        ShellFixture::TearDown();
    }
    QString folder() const { return dir.filePath(QStringLiteral("Notes")); }
    QString filePath() const { return dir.filePath(QStringLiteral("Notes/notes.json")); }
    // A second call opens a new store on the same folder, as a restart would. References from
    // earlier calls to makeStore and makePage end here.
    NotesStore& makeStore()
    {
        page.reset();
        if (notesStore)
            notesStore->waitForWrites();
        notesStore = std::make_unique<NotesStore>(folder());
        return *notesStore;
    }
    NotesPageModel& makePage()
    {
        if (!notesStore)
            makeStore();
        page = std::make_unique<NotesPageModel>(notesStore.get());
        return *page;
    }
    // A note put straight into the store at its place in the order, edited `secondsAgo`.
    QString addNote(const QString& text, bool pinned = false, double secondsAgo = 0)
    {
        Note note = Note::make(clock.wallNow().addMSecs(qint64(-secondsAgo * 1000)));
        note.text = text;
        note.pinned = pinned;
        const QList<Note>& notes = notesStore->notes();
        // Pinned notes come first, newest first within each group, and equal times go after. With
        // a pinned note and others edited 10 s and 30 s ago, an unpinned one from 20 s ago lands
        // at index 2.
        qsizetype i = 0;
        while (i < notes.size() && !(note.pinned && !notes.at(i).pinned) &&
               !(note.pinned == notes.at(i).pinned && note.updatedAt > notes.at(i).updatedAt))
            ++i;
        notesStore->insertNote(i, note);
        return note.id;
    }
    QStringList texts() const
    {
        QStringList out;
        for (const Note& n : notesStore->notes())
            out << n.text;
        return out;
    }
    // Lets the pending save run and its write end.
    void settle()
    {
        // The clock goes first: the save starts once its delay has passed, and waiting earlier
        // could miss it.
        clock.advance(NotesStore::saveDelay);
        notesStore->waitForWrites();
    }
    // Empty for a file that can't be opened as well as for an empty one.
    QByteArray readFile(const QString& path) const
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return f.readAll();
    }
    void writeFile(const QByteArray& bytes)
    {
        QDir().mkpath(folder());
        QFile f(filePath());
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
    }
    QStringList asideFiles() const
    {
        return QDir(folder()).entryList({QStringLiteral("notes.json.corrupt-*")}, QDir::Files);
    }

    // Declared before the store and page, so the folder is deleted after both are gone.
    QTemporaryDir dir;
    FakePasteboard::Installed pasteboard;
    FakeHaptics::Installed haptics;
    std::unique_ptr<NotesStore> notesStore;
    std::unique_ptr<NotesPageModel> page;
};

} // namespace tindral::test
