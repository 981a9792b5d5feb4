// What another program offers on the clipboard, as the clipboard history's capture reads it:
// the formats it names (the password managers' hints among them) and their bytes, a picture's
// header read for its size (image/png and the other image types), the URL list and the text.
// The input is a list of records split by 0x1E, each a format name, a line break and its data.

#include "FuzzSupport.h"
#include "platform/FrontmostApplication.h"
#include "platform/Pasteboard.h"
#include "tools/clipboard/ClipboardStore.h"

#include <QMap>
#include <QMimeData>
#include <QThreadPool>

using namespace tindral;

namespace {

class InputPasteboard : public Pasteboard {
public:
    int changeCount() const override { return m_count; }
    QStringList formats() const override { return m_data.keys(); }
    QByteArray data(const QString& format) const override { return m_data.value(format); }
    void write(QMimeData* mime) override { delete mime; }
    void offer(QMap<QString, QByteArray> data)
    {
        m_data = std::move(data);
        ++m_count;
    }

private:
    QMap<QString, QByteArray> m_data;
    int m_count = 0;
};

class OtherProgramInFront : public FrontmostApplication {
public:
    std::optional<FrontmostApp> current() const override
    {
        return FrontmostApp{QStringLiteral("org.example.Editor"), QStringLiteral("Editor"), false};
    }
    bool activate(qint64) override { return false; }
    bool activate(const QString&) override { return false; }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::startApplication();
    static InputPasteboard pasteboard;
    static OtherProgramInFront front;
    Pasteboard::setShared(&pasteboard);
    FrontmostApplication::setShared(&front);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 256 * 1024)
        return 0;
    QMap<QString, QByteArray> offered;
    for (const QByteArray& record : fuzz::bytes(data, size).split('\x1e')) {
        const qsizetype line = record.indexOf('\n');
        const QString format = QString::fromUtf8(line < 0 ? record : record.left(line));
        if (!format.isEmpty())
            offered.insert(format, line < 0 ? QByteArray() : record.mid(line + 1));
    }
    static_cast<InputPasteboard&>(Pasteboard::shared()).offer(std::move(offered));

    fuzz::clearScratch();
    {
        ClipboardStore store(fuzz::scratchFolder() + QStringLiteral("/Clipboard"));
        store.capture();
        // A picture is hashed and written on a worker; its entry joins on the main thread.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }
    return 0;
}
