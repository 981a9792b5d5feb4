// The notes page's search: a query (the input's first line) over the notes of a notes file
// (the rest, decoded as the store decodes it), filtered as the page filters its list.

#include "FuzzSupport.h"
#include "tools/notes/NotesPageModel.h"
#include "tools/notes/NotesStore.h"

using namespace tindral;

TINDRAL_FUZZ_START()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 256 * 1024)
        return 0;
    const QByteArray bytes = fuzz::bytes(data, size);
    const qsizetype line = bytes.indexOf('\n');
    const QString query = QString::fromUtf8(line < 0 ? bytes : bytes.left(line));
    QList<Note> notes;
    if (line >= 0) {
        if (auto archive = NotesStore::decode(bytes.mid(line + 1)))
            notes = archive->notes;
    }
    NotesPageModel::filterNotes(notes, query);
    return 0;
}
