/*
 * Follows drag data through the two stages of a shelf drop: ItemProvider::fromMimeData turns a
 * QMimeData into providers, and DroppedItemLoader turns providers into ShelfItems. The two big
 * tables run both stages and compare the resulting items as short strings. Other tests stop at the
 * providers, build providers by hand to reach the loader alone, or go through
 * ShelfStateViewModel::addItems to see whether a drop is taken. The fixture supplies scratch paths
 * and files, and the captured diagnostics and clock that the refusal test resets between rows.
 */
#include "shelf/ShelfFixture.h"

#include "shelf/DroppedItemLoader.h"
#include "shelf/ShelfStateViewModel.h"
#include "shelf/TemporaryFileStorageService.h"

#include <QMimeData>

using namespace tindral;
using tindral::test::ShelfFixture;

namespace {

class LoaderTest : public ShelfFixture {
protected:
    // Runs both stages in one call. The providers are built from a pointer to mime, so the
    // caller's object has to stay alive until the items are returned.
    QList<ShelfItem> load(const QMimeData& mime)
    {
        return DroppedItemLoader().shelfItems(ItemProvider::fromMimeData(&mime));
    }
    static QString tmpRoot() { return TemporaryFileStorageService::root(); }
};

// What one loaded item is, for comparing in tables.
QString describe(const ShelfItem& item)
{
    // The switch has no default. A kind outside these three would come out as an empty string, an
    // additional list element that makes the comparison in a table fail.
    switch (item.kind) {
    case ShelfItemKind::text: return QStringLiteral("text:") + item.text;
    case ShelfItemKind::link: return QStringLiteral("link:") + item.url.toString();
    case ShelfItemKind::file:
        // Only the last path component is kept, so expectations need not know the scratch or
        // temporary folder. The prefix carries isTemporary: a dragged a.txt gives "file:a.txt",
        // while stored image bytes named cat.png give "temp:cat.png".
        return QString::fromLatin1(item.isTemporary ? "temp:" : "file:") + QFileInfo(item.fileURL().toLocalFile()).fileName();
    }
    return {};
}

} // namespace

TEST_F(LoaderTest, ProvidersFromRealDragData)
{
    const QString a = writeFile(QStringLiteral("a.txt"));
    const QString b = writeFile(QStringLiteral("b.txt"));
    // A well-formed file URL whose target is never created, unlike a and b.
    const QUrl missing = QUrl::fromLocalFile(path(QStringLiteral("missing.txt")));
    struct Case {
        const char* what;
        // QMimeData cannot be copied, so a row holds a function that fills a fresh object rather
        // than the object itself.
        std::function<void(QMimeData&)> fill;
        QStringList expected;
    };
    const Case cases[] = {
        {"a file", [&](QMimeData& m) { m.setUrls({QUrl::fromLocalFile(a)}); }, {"file:a.txt"}},
        {"a missing file with text gives nothing",
         [&](QMimeData& m) {
             // The text does not stand in for the file that is gone: a drag with a URL is judged
             // by that URL, and the result is an empty list.
             m.setUrls({missing});
             m.setText(QStringLiteral("words"));
         },
         {}},
        {"text like a URL stays text", [](QMimeData& m) { m.setText(QStringLiteral("https://example.org")); },
         {"text:https://example.org"}},
        {"UTF-8 text first",
         [](QMimeData& m) {
             // Both text formats are set with different content, and one item comes back, so the
             // charset-qualified bytes win and "other" is dropped rather than added as a second
             // item.
             m.setData(QStringLiteral("text/plain;charset=utf-8"), QStringLiteral("grüße").toUtf8());
             m.setData(QStringLiteral("text/plain"), "other");
         },
         {QStringLiteral("text:grüße")}},
        {"an empty text is a text", [](QMimeData& m) { m.setData(QStringLiteral("text/plain"), ""); }, {"text:"}},
        {"a link", [](QMimeData& m) { m.setUrls({QUrl(QStringLiteral("https://example.org/p"))}); },
         {"link:https://example.org/p"}},
        {"an empty middle provider",
         [&](QMimeData& m) { m.setUrls({QUrl::fromLocalFile(a), missing, QUrl::fromLocalFile(b)}); },
         {"file:a.txt", "file:b.txt"}},
        {"image data becomes a temporary file",
         [](QMimeData& m) {
             // The suggested filename is itself a format in the drag, yet it only names the stored
             // bytes. Two formats therefore give one item.
             m.setData(QStringLiteral("image/png"), "\x89PNG....");
             m.setData(QStringLiteral("application/x-kde-suggestedfilename"), "cat.png");
         },
         {"temp:cat.png"}},
        {"unnamed data", [](QMimeData& m) { m.setData(QStringLiteral("application/octet-stream"), "bytes"); },
         {"temp:.dat"}},
        {"a hostile name keeps one component",
         [](QMimeData& m) {
             m.setData(QStringLiteral("image/png"), "img");
             m.setData(QStringLiteral("application/x-kde-suggestedfilename"), "../../.bashrc");
         },
         {"temp:.bashrc"}},
        {"nothing", [](QMimeData&) {}, {}},
    };
    for (const Case& c : cases) {
        QMimeData mime;
        c.fill(mime);
        QStringList got;
        for (const ShelfItem& item : load(mime))
            got.append(describe(item));
        // List equality checks count and order as well as content, so the row with the missing
        // middle file also proves that a.txt still comes before b.txt.
        EXPECT_EQ(got, c.expected) << c.what;
    }
}

TEST_F(LoaderTest, EveryToolkitsFormatsForFilesLinksAndText)
{
    // What file managers, browsers and the Qt and GTK toolkits offer, format by format, as
    // the X11 drop hands it over (an atom's name is the format's).
    const QString a = writeFile(QStringLiteral("a.txt"));
    const QString b = writeFile(QStringLiteral("b c.txt"));
    // The encoded form writes the space in "b c.txt" as %20, while the expected strings carry the
    // decoded name, so rows using bUri also check the decoding.
    const QByteArray aUri = QUrl::fromLocalFile(a).toEncoded(), bUri = QUrl::fromLocalFile(b).toEncoded();
    auto utf16 = [](const QString& s, bool bom) {
        QByteArray out = bom ? QByteArray("\xFF\xFE", 2) : QByteArray();
        return out + QByteArray(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
    };
    struct Case {
        const char* what;
        // Pairs in a list keep the order in which a row's formats are set on the QMimeData.
        QList<QPair<QString, QByteArray>> formats;
        QStringList expected;
    };
    // In moz-url data, addresses and titles alternate by line, so four lines yield two links and
    // no item for the titles. Where several formats describe the same drag, the expected list
    // shows they are not added up. Plain text made up of file URLs becomes files, but a single
    // other word, as in "see " before the URL, keeps the whole text as text.
    const Case cases[] = {
        {"Qt: uri-list, moz-url and text",
         {{"text/uri-list", aUri + "\r\n"},
          {"text/x-moz-url", utf16(QString::fromUtf8(aUri) + "\n" + a, false)},
          {"text/plain", aUri}},
         {"file:a.txt"}},
        {"moz-url alone, UTF-16 with a mark", {{"text/x-moz-url", utf16("https://example.org/x\nTitle", true)}},
         {"link:https://example.org/x"}},
        {"moz-url alone, two links", {{"text/x-moz-url", utf16("https://a.example/\nA\nhttps://b.example/\nB", false)}},
         {"link:https://a.example/", "link:https://b.example/"}},
        {"moz-url in UTF-8", {{"text/x-moz-url", "https://example.org/u\nTitle"}}, {"link:https://example.org/u"}},
        {"_NETSCAPE_URL", {{"_NETSCAPE_URL", "https://example.org/n\nTitle"}}, {"link:https://example.org/n"}},
        {"GNOME copied files", {{"x-special/gnome-copied-files", "copy\n" + aUri + "\n" + bUri}},
         {"file:a.txt", "file:b c.txt"}},
        {"uri-list with a comment, raw spaces and no line end",
         {{"text/uri-list", "# dragged\r\nfile://" + b.toUtf8()}}, {"file:b c.txt"}},
        {"plain text of file URLs", {{"text/plain", aUri + "\n" + bUri + "\n"}}, {"file:a.txt", "file:b c.txt"}},
        {"plain text with a file URL among words stays text", {{"text/plain", "see " + aUri}},
         {"text:see " + QString::fromUtf8(aUri)}},
        {"UTF8_STRING", {{"UTF8_STRING", QStringLiteral("grüße").toUtf8()}}, {QStringLiteral("text:grüße")}},
        {"GTK file manager: icon list, uri-list and the path",
         {{"x-special/gnome-icon-list", aUri + "\r\n0:0:32:32\r\n"}, {"text/uri-list", aUri + "\r\n"},
          {"UTF8_STRING", a.toUtf8()}},
         {"file:a.txt"}},
        {"an empty uri-list falls back to the text", {{"text/uri-list", ""}, {"text/plain", "words"}}, {"text:words"}},
    };
    for (const Case& c : cases) {
        QMimeData mime;
        for (const auto& [format, bytes] : c.formats)
            mime.setData(format, bytes);
        QStringList got;
        for (const ShelfItem& item : load(mime))
            got.append(describe(item));
        EXPECT_EQ(got, c.expected) << c.what;
    }
}

TEST_F(LoaderTest, ADropThatCanAddNothingIsRefusedWithOneLine)
{
    // One shelf serves all the rows, so whatever a row leaves loading would be seen by the next.
    ShelfStateViewModel shelf;
    const QString a = writeFile(QStringLiteral("a.txt"));
    ItemProvider gone;
    gone.url = QUrl::fromLocalFile(path(QStringLiteral("gone.txt")));
    ItemProvider noScheme;
    // Without a scheme, QUrl parses "example.org" as a relative path, so the URL is neither empty
    // nor a usable link.
    noScheme.url = QUrl(QStringLiteral("example.org"));
    struct Case {
        const char* what;
        QList<ItemProvider> providers;
        bool taken;
    };
    // One loadable provider is enough for the drop to be taken, even beside a gone file. The last
    // row relies on QStringLiteral("") being empty but not null: an empty text is still something
    // to add.
    const Case cases[] = {
        {"nothing", {}, false},
        {"a file that is gone", {gone}, false},
        {"a URL without a scheme and no text", {noScheme}, false},
        {"a gone file beside a present one", {gone, ItemProvider{QUrl::fromLocalFile(a), {}}}, true},
        {"an empty text", {ItemProvider{{}, QStringLiteral("")}}, true},
    };
    for (const Case& c : cases) {
        diagnostics.lines.clear();
        EXPECT_EQ(shelf.addItems(c.providers), c.taken) << c.what;
        // The lines were cleared for this row, so the count belongs to it alone: one refusal line
        // when nothing can be added, none when the drop is taken.
        EXPECT_EQ(diagnostics.lines.filter(QStringLiteral("Drop refused")).size(), c.taken ? 0 : 1) << c.what;
        EXPECT_EQ(shelf.isLoading(), c.taken) << c.what;
        // Pending work is run only after isLoading has been checked, because a taken drop must
        // still be loading at that point.
        clock.runPending();
    }
}

TEST_F(LoaderTest, TextAndDataJoinOnlyADragOfAtMostOneURL)
{
    QMimeData one;
    one.setUrls({QUrl(QStringLiteral("https://example.org"))});
    one.setText(QStringLiteral("Example"));
    one.setData(QStringLiteral("image/png"), "img");
    QList<ItemProvider> providers = ItemProvider::fromMimeData(&one);
    // Stops the test here if the count is wrong, since the next lines index into the list.
    ASSERT_EQ(providers.size(), 1);
    EXPECT_EQ(providers[0].text, QStringLiteral("Example"));
    EXPECT_TRUE(providers[0].data.isNull());   // data only without URL and text

    QMimeData two;
    two.setUrls({QUrl(QStringLiteral("https://a.example")), QUrl(QStringLiteral("https://b.example"))});
    two.setText(QStringLiteral("two"));
    providers = ItemProvider::fromMimeData(&two);
    ASSERT_EQ(providers.size(), 2);
    // Null, not merely empty, is what marks a provider without text. With two URLs the shared text
    // goes to neither of them.
    EXPECT_TRUE(providers[0].text.isNull());
    EXPECT_TRUE(providers[1].text.isNull());

    QMimeData image;
    // The generic type is set first and the image type second, yet the image is chosen, so the
    // choice does not simply follow the order of setting.
    image.setData(QStringLiteral("application/octet-stream"), "bin");
    image.setData(QStringLiteral("image/jpeg"), "jpg");
    providers = ItemProvider::fromMimeData(&image);
    ASSERT_EQ(providers.size(), 1);
    EXPECT_EQ(providers[0].dataType, QStringLiteral("image/jpeg"));
    // The provider reports the general identifier "public.data" for raw bytes, although dataType
    // keeps the precise image/jpeg.
    EXPECT_EQ(providers[0].registeredTypeIdentifiers(), QStringList{"public.data"});
}

TEST_F(LoaderTest, RawDataAboveTheLimitIsRefused)
{
    QMimeData big;
    // One byte over the limit is already too much: no provider is made at all, rather than one
    // with cut-off data.
    big.setData(QStringLiteral("image/png"), QByteArray(ItemProvider::kMaxDataBytes + 1, 'x'));
    EXPECT_TRUE(ItemProvider::fromMimeData(&big).isEmpty());
    // A provider made another way is refused by the loader too.
    ItemProvider p;
    // Setting the field directly goes round the check in fromMimeData, so this reaches the
    // loader's own limit, which answers with an empty optional.
    p.data = QByteArray(ItemProvider::kMaxDataBytes + 1, 'x');
    EXPECT_FALSE(DroppedItemLoader().shelfItem(p).has_value());
}

TEST_F(LoaderTest, OnlyFilesInOurReceiveFolderArePromises)
{
    // A promise received into our folder is moved (not read) into temporary storage, named
    // after the suggested name, and its emptied folder goes.
    const QString receive = DroppedItemLoader::receiveFolder();
    // Opening a file for writing does not create its folders, so they have to exist first.
    QDir().mkpath(receive + QStringLiteral("/drop1"));
    const QString received = receive + QStringLiteral("/drop1/photo.jpg");
    {
        // The inner block closes the file, so its bytes are on disk before the loader moves it.
        QFile f(received);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("jpeg");
    }
    ItemProvider promise;
    promise.promisedFile = QUrl::fromLocalFile(received);
    promise.suggestedName = QStringLiteral("holiday.jpg");
    auto item = DroppedItemLoader().shelfItem(promise);
    ASSERT_TRUE(item.has_value());
    EXPECT_TRUE(item->isTemporary);
    const QString moved = item->fileURL().toLocalFile();
    EXPECT_EQ(QFileInfo(moved).fileName(), QStringLiteral("holiday.jpg"));
    // The added slash makes this a test for a path below the root. Without it, a sibling folder
    // whose name merely begins with the root's name would pass too.
    EXPECT_TRUE(moved.startsWith(tmpRoot() + QLatin1Char('/')));
    EXPECT_EQ(readFile(moved), "jpeg");
    EXPECT_FALSE(QFileInfo::exists(received));
    EXPECT_FALSE(QFileInfo::exists(receive + QStringLiteral("/drop1")));

    // Anything else named as a promise is left alone: a file elsewhere, a path that climbs
    // out of the folder, a link inside it pointing out.
    const QString precious = writeFile(QStringLiteral("precious.txt"), "keep");
    const QString link = receive + QStringLiteral("/link.txt");
    // QFile::link fails when the name is already taken, so a link left by an earlier run is
    // cleared first. The result is ignored because there is usually nothing to remove.
    QFile::remove(link);
    ASSERT_TRUE(QFile::link(precious, link));
    // The second and fourth paths begin with the receive folder's text but do not lie in it, one
    // through "..", the other as the sibling "-x". A plain prefix comparison would accept both.
    // The link does lie in the folder, and only resolving it shows that its target is elsewhere.
    const QStringList hostile{precious, receive + QStringLiteral("/../../") + QStringLiteral("x"), link,
                              receive + QStringLiteral("-x/file")};
    for (const QString& p : hostile) {
        ItemProvider fake;
        fake.promisedFile = QUrl::fromLocalFile(p);
        EXPECT_FALSE(DroppedItemLoader().shelfItem(fake).has_value()) << p.toStdString();
    }
    // precious.txt was offered both directly and through the link, and has been neither moved nor
    // emptied by either attempt.
    EXPECT_EQ(readFile(precious), "keep");
    // Removing a symbolic link deletes the link and not the file it points to.
    QFile::remove(link);
}
