// What another program puts on the clipboard or in a drag: the URL formats ("text/uri-list",
// "text/x-moz-url", "_NETSCAPE_URL", "x-special/gnome-copied-files") and colour codes in text;
// and the clipboard history file, decoded entry by entry as the store's load does.

#include "FuzzSupport.h"
#include "shell/ItemProvider.h"
#include "tools/clipboard/ClipFormat.h"
#include "tools/clipboard/ClipItem.h"
#include "platform/JsonFile.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace tindral;

TINDRAL_FUZZ_START()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 256 * 1024)
        return 0;
    const QByteArray bytes = fuzz::bytes(data, size);
    for (const char* format : {"text/uri-list", "text/x-moz-url", "_NETSCAPE_URL", "x-special/gnome-copied-files"})
        DraggedContent::urlsFromFormat(QString::fromLatin1(format), bytes);
    const QString text = QString::fromUtf8(bytes);
    clipformat::colorFromHex(text.trimmed());
    clipformat::linkHost(text);
    clipformat::looksLikeCode(text.trimmed());

    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    if (doc.isArray())
        json::decodeEach<ClipItem>(doc.array(), &ClipItem::fromJson);
    return 0;
}
