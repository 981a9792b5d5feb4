#include "duviv/ContentViewFixture.h"

#include "shell/ShellSettings.h"
#include "duviv/DropTarget.h"
#include "duviv/GeneralDropTargetDelegate.h"

#include <QBuffer>
#include <QImage>
#include <QMimeData>
#include <QSignalSpy>
#include <QFile>
#include <QTemporaryDir>

using namespace tindral;
using tindral::test::ContentViewFixture;

namespace {

const QUrl kFile = QUrl::fromLocalFile(QStringLiteral("/home/me/report.pdf"));
const QUrl kOtherFile = QUrl::fromLocalFile(QStringLiteral("/home/me/100% done.png"));
const QUrl kLink(QStringLiteral("https://example.org/page"));

// Stands in for a QML drop area's drag event: its `formats` and `getDataAsArrayBuffer`,
// over real QMimeData. Counts what was read.
class FakeDragEvent : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList formats READ formats CONSTANT)
public:
    explicit FakeDragEvent(const QMimeData* data) : m_data(data) {}
    QStringList formats() const { return m_data->formats(); }
    Q_INVOKABLE QByteArray getDataAsArrayBuffer(const QString& format) const
    {
        reads.append(format);
        return m_data->data(format);
    }
    mutable QStringList reads;

private:
    const QMimeData* m_data;
};

// An image dragged alone out of a browser: its bytes, a page's markup and a name.
void imageOnly(QMimeData& data, const QByteArray& png)
{
    data.setData(QStringLiteral("image/png"), png);
    data.setData(QStringLiteral("application/x-qt-image"), png);
    data.setData(QStringLiteral("application/x-kde-suggestedfilename"), "cat.png");
}

QByteArray pngBytes()
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "png");
    return out;
}

class DropTargetTest : public ContentViewFixture {
protected:
    DuvivDropTarget& drop() { return *controller->dropTarget(); }
    // Lets the shelf load what it was given.
    QList<ShelfItem> shelfItems()
    {
        clock.runPending();
        return shelf.items();
    }
    void filesSeenAgo(double seconds)
    {
        coordinator->setFilesLastVisible(clock.wallNow().addMSecs(-qint64(seconds * 1000)));
    }
};

} // namespace

// ---- the delegate ---------------------------------------------------------------------

TEST(GeneralDropTargetDelegate, FilesWinOverLinksAndText)
{
    struct Case {
        const char* what;
        QList<QUrl> urls;
        QString text;
        QList<ItemProvider> expected;
    };
    const Case cases[] = {
        {"file and text", {kFile}, QStringLiteral("report"), {ItemProvider{kFile, {}}}},
        {"file, link and text", {kLink, kFile, kOtherFile}, QStringLiteral("x"),
         {ItemProvider{kFile, {}}, ItemProvider{kOtherFile, {}}}},
        {"link and text", {kLink}, QStringLiteral("Example"), {ItemProvider{kLink, {}}}},
        {"text only", {}, QStringLiteral("hello"), {ItemProvider{{}, QStringLiteral("hello")}}},
        {"nothing", {}, QString(), {}},
    };
    for (const Case& c : cases) {
        QMimeData data;
        if (!c.urls.isEmpty())
            data.setUrls(c.urls);
        if (!c.text.isEmpty())
            data.setText(c.text);
        EXPECT_EQ(DropInfo::fromMimeData(&data, {}).providers(), c.expected) << c.what;
        EXPECT_EQ(DropInfo::fromParts(c.urls, c.text, {}).providers(), c.expected) << c.what;
        FakeDragEvent event(&data);
        EXPECT_EQ(DropInfo::fromDragEvent(&event, {}).providers(), c.expected) << c.what;
    }

    EXPECT_TRUE(carriesDuvivDropTypes({QStringLiteral("text/uri-list")}));
    EXPECT_TRUE(carriesDuvivDropTypes({QStringLiteral("text/plain;charset=utf-8")}));
    EXPECT_TRUE(carriesDuvivDropTypes({QStringLiteral("image/png")}));   // data-only drags count too
    EXPECT_FALSE(carriesDuvivDropTypes({}));
}

TEST(GeneralDropTargetDelegate, AnImageAloneComesAsData)
{
    const QByteArray png = pngBytes();
    QMimeData data;
    imageOnly(data, png);
    FakeDragEvent event(&data);
    const QList<ItemProvider> providers = DropInfo::fromDragEvent(&event, QPointF(3, 4)).providers();
    ASSERT_EQ(providers.size(), 1);
    EXPECT_EQ(providers[0].data, png);
    EXPECT_EQ(providers[0].dataType, "image/png");
    EXPECT_EQ(providers[0].suggestedName, "cat.png");
    EXPECT_TRUE(providers[0].hasItemConformingTo(QStringLiteral("public.data")));
    // Only the picked format and the name are fetched from the drag source.
    EXPECT_FALSE(event.reads.contains(QStringLiteral("application/x-qt-image")));
    EXPECT_TRUE(carriesDuvivDropTypes(data.formats()));

    // With a text beside it the text wins and no data is fetched.
    data.setText(QStringLiteral("a cat"));
    FakeDragEvent withText(&data);
    const QList<ItemProvider> text = DropInfo::fromDragEvent(&withText, {}).providers();
    ASSERT_EQ(text.size(), 1);
    EXPECT_EQ(text[0].text, "a cat");
    EXPECT_TRUE(text[0].data.isNull());
    EXPECT_FALSE(withText.reads.contains(QStringLiteral("image/png")));

    EXPECT_TRUE(DropInfo::fromDragEvent(nullptr, {}).providers().isEmpty());
}

TEST(GeneralDropTargetDelegate, ARefusedDropNeverReachesTheTarget)
{
    bool targeted = false;
    std::vector<std::optional<QPointF>> moves;
    int drops = 0;
    bool accepting = false;
    GeneralDropTargetDelegate d;
    d.setTargeted = [&](bool on) { targeted = on; };
    d.accepts = [&] { return accepting; };
    d.onMove = [&](std::optional<QPointF> p) { moves.push_back(p); };
    d.onDrop = [&](const QList<ItemProvider>&, QPointF) {
        ++drops;
        return true;
    };

    d.dropEntered(QPointF(5, 5));
    EXPECT_TRUE(targeted);
    EXPECT_EQ(d.dropUpdated(QPointF(6, 6)), DropOperation::cancel);
    EXPECT_FALSE(d.performDrop(DropInfo::fromParts({kFile}, {}, QPointF(6, 6))));
    EXPECT_EQ(drops, 0);
    EXPECT_FALSE(targeted);
    ASSERT_EQ(moves.size(), 3u);
    EXPECT_EQ(moves.back(), std::nullopt);

    accepting = true;
    EXPECT_EQ(d.dropUpdated(QPointF(6, 6)), DropOperation::copy);
    EXPECT_TRUE(d.performDrop(DropInfo::fromParts({kFile}, {}, QPointF(6, 6))));
    EXPECT_EQ(drops, 1);
}

// ---- the notch-wide drop zone ---------------------------------------------------------

TEST_F(DropTargetTest, TheZoneTakesDropsOnlyWhileOpenOnAPageThatTakesThem)
{
    // Closed: refused, whatever the page says.
    coordinator->setCurrentView(DuvivViews::shelf);
    EXPECT_FALSE(drop().dropZone().accepts());
    EXPECT_FALSE(drop().zoneDropped({kFile}, {}, QPointF(12, 12)));
    EXPECT_FALSE(vm->dropEvent());
    EXPECT_TRUE(shelfItems().isEmpty());

    // The drag is still reported while closed, which opens the notch.
    drop().zoneEntered(QPointF(10, 10));
    EXPECT_TRUE(vm->generalDropTargeting());
    EXPECT_TRUE(isOpen());
    drop().zoneExited();

    // Open on a page that takes no shelf items: refused, nothing changes.
    coordinator->setCurrentView(DuvivViews::timers);
    drop().zoneEntered(QPointF(10, 10));
    EXPECT_FALSE(drop().zoneMoved(QPointF(12, 12)));
    EXPECT_FALSE(drop().zoneDropped({kFile}, {}, QPointF(12, 12)));
    EXPECT_FALSE(vm->dropEvent());

    // Open on the shelf: taken, routed to the shelf; files win over the text. (The shelf
    // keeps only files that exist.)
    QTemporaryDir folder;
    const QString report = folder.filePath(QStringLiteral("report.pdf"));
    QFile(report).open(QIODevice::WriteOnly);
    const QUrl existing = QUrl::fromLocalFile(report);
    coordinator->setCurrentView(DuvivViews::shelf);
    drop().zoneEntered(QPointF(10, 10));
    EXPECT_TRUE(drop().zoneMoved(QPointF(12, 12)));
    EXPECT_TRUE(drop().zoneDropped({existing}, QStringLiteral("report"), QPointF(12, 12)));
    EXPECT_TRUE(vm->dropEvent());
    const QList<ShelfItem> items = shelfItems();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].kind, ShelfItemKind::file);
    EXPECT_EQ(items[0].fileURL(), existing);
}

TEST_F(DropTargetTest, DropsOnTheShareFrameGoToTheShareZone)
{
    openNow();
    coordinator->setCurrentView(DuvivViews::shelf);
    coordinator->setShelfShareFrame(QRectF(100, 40, 200, 100));
    QSignalSpy shared(coordinator.get(), &VessaViewCoordinator::shelfShareDropped);
    QSignalSpy overShare(vm.get(), &VessaViewModel::generalDropOverShareChanged);

    drop().zoneEntered(QPointF(50, 50));
    EXPECT_FALSE(vm->generalDropOverShare());
    drop().zoneMoved(QPointF(100, 50));   // on the left edge: inside
    EXPECT_TRUE(vm->generalDropOverShare());
    drop().zoneMoved(QPointF(150, 60));   // still inside: not written again
    EXPECT_EQ(overShare.count(), 1);
    drop().zoneMoved(QPointF(300, 60));   // the far edge is outside
    EXPECT_FALSE(vm->generalDropOverShare());
    drop().zoneMoved(QPointF(299.5, 60));
    EXPECT_TRUE(drop().zoneDropped({kLink}, {}, QPointF(299.5, 60)));
    EXPECT_FALSE(vm->generalDropOverShare());   // the drop ends the drag
    EXPECT_EQ(overShare.count(), 4);
    ASSERT_EQ(shared.count(), 1);
    EXPECT_TRUE(shelfItems().isEmpty());
}

// ---- the closed drop catcher ----------------------------------------------------------

TEST_F(DropTargetTest, TheClosedCatcherPutsDropsOnTheShelf)
{
    EXPECT_TRUE(drop().catcherActive());
    EXPECT_TRUE(drop().catcherDropped({kLink}, QStringLiteral("Example")));
    EXPECT_TRUE(vm->dropEvent());
    EXPECT_FALSE(isOpen());
    const QList<ShelfItem> items = shelfItems();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].kind, ShelfItemKind::link);

    // Off with the shelf switched off, and while open.
    QSignalSpy active(&drop(), &DuvivDropTarget::catcherActiveChanged);
    write(keys::vessaShelf, false);
    EXPECT_FALSE(drop().catcherActive());
    write(keys::vessaShelf, true);
    EXPECT_TRUE(drop().catcherActive());
    openNow();
    EXPECT_FALSE(drop().catcherActive());
    EXPECT_EQ(active.count(), 3);
}

TEST_F(DropTargetTest, ADropWhoseSourceAnswersNothingTakesWhatTheDragCarriedOnEntering)
{
    // While the drag moves, the source hands over its link; at the drop it answers every
    // format with nothing (as Qt's own sources do on X11).
    QMimeData moving;
    moving.setData(QStringLiteral("text/uri-list"), kLink.toEncoded() + "\r\n");
    moving.setData(QStringLiteral("text/plain"), kLink.toEncoded());
    QMimeData atDrop;
    atDrop.setData(QStringLiteral("text/uri-list"), QByteArray());
    atDrop.setData(QStringLiteral("text/plain"), QByteArray());
    FakeDragEvent entering(&moving), dropping(&atDrop);

    drop().dragEntered(&entering);
    drop().catcherEntered();
    EXPECT_TRUE(drop().catcherDroppedEvent(&dropping));
    QList<ShelfItem> items = shelfItems();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].kind, ShelfItemKind::link);
    EXPECT_EQ(items[0].url, kLink);

    // What was read on entering serves that one drop only: an empty drop without an entry
    // of its own is refused.
    EXPECT_FALSE(drop().catcherDroppedEvent(&dropping));
    EXPECT_EQ(shelfItems().size(), 1);
}

TEST_F(DropTargetTest, AnImageAloneBecomesATemporaryFileOnTheShelf)
{
    const QByteArray png = pngBytes();
    QMimeData data;
    imageOnly(data, png);
    FakeDragEvent closedDrag(&data);
    EXPECT_TRUE(drop().catcherDroppedEvent(&closedDrag));
    QList<ShelfItem> items = shelfItems();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].kind, ShelfItemKind::file);
    EXPECT_TRUE(items[0].isTemporary);
    const QString file = items[0].fileURL().toLocalFile();
    EXPECT_EQ(QFileInfo(file).fileName(), "cat.png");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), png);

    // The same through the open notch's drop zone, on the shelf page.
    openNow();
    coordinator->setCurrentView(DuvivViews::shelf);
    QMimeData other;
    other.setData(QStringLiteral("image/jpeg"), "not really a jpeg");
    FakeDragEvent openDrag(&other);
    drop().zoneEntered(QPointF(10, 10));
    EXPECT_TRUE(drop().zoneMoved(QPointF(10, 12)));
    EXPECT_TRUE(drop().zoneDroppedEvent(&openDrag, QPointF(10, 12)));
    items = shelfItems();
    ASSERT_EQ(items.size(), 2);
    EXPECT_TRUE(items[1].isTemporary);
}

TEST_F(DropTargetTest, ACatcherThatGoesAwayNoLongerTargets)
{
    QSignalSpy targeting(vm.get(), &VessaViewModel::dragDetectorTargetingChanged);
    drop().catcherEntered();
    EXPECT_EQ(targeting.count(), 2);   // on, then off again when ...
    EXPECT_TRUE(isOpen());   // ... the drag reaction opened the notch ...
    EXPECT_FALSE(drop().catcherActive());
    EXPECT_FALSE(vm->dragDetectorTargeting());   // ... and the catcher went away
}

// ---- the drag reaction ----------------------------------------------------------------

TEST_F(DropTargetTest, ADragOpensTheRecentFilePressOrTheShelf)
{
    struct Case {
        std::optional<double> filesSeenAgo;
        DuvivViews page;
    };
    const Case cases[] = {{89, DuvivViews::files}, {90, DuvivViews::shelf}, {std::nullopt, DuvivViews::shelf}};
    for (const Case& c : cases) {
        vm->close();
        coordinator->setCurrentView(DuvivViews::home);
        if (c.filesSeenAgo)
            filesSeenAgo(*c.filesSeenAgo);
        else
            coordinator->setFilesLastVisible(VessaViewCoordinator::distantPast());
        vm->setGeneralDropTargeting(true);
        EXPECT_TRUE(isOpen());
        EXPECT_EQ(coordinator->currentView(), c.page) << (c.filesSeenAgo ? *c.filesSeenAgo : -1);
        vm->setGeneralDropTargeting(false);
    }

    // Already open: the page stays.
    clock.advance(1);
    openNow();
    coordinator->setCurrentView(DuvivViews::timers);
    vm->setDropZoneTargeting(true);
    EXPECT_EQ(coordinator->currentView(), DuvivViews::timers);
}

TEST_F(DropTargetTest, ADragThatLeavesClosesHalfASecondLater)
{
    vm->setDragDetectorTargeting(true);
    ASSERT_TRUE(isOpen());
    vm->setDragDetectorTargeting(false);
    clock.advance(0.49);
    EXPECT_TRUE(isOpen());
    clock.advance(0.02);
    EXPECT_FALSE(isOpen());

    // A new drag within the half second cancels the close.
    vm->setGeneralDropTargeting(true);
    vm->setGeneralDropTargeting(false);
    clock.advance(0.3);
    vm->setDropZoneTargeting(true);
    clock.advance(1);
    EXPECT_TRUE(isOpen());
    vm->setDropZoneTargeting(false);

    // A share session keeps it open.
    sharing.beginSharing();
    clock.advance(1);
    EXPECT_TRUE(isOpen());
    sharing.endSharing();
}

TEST_F(DropTargetTest, ADropKeepsThePanelOpen)
{
    QTemporaryDir folder;
    const QString report = folder.filePath(QStringLiteral("report.pdf"));
    QFile(report).open(QIODevice::WriteOnly);
    openNow();
    coordinator->setCurrentView(DuvivViews::shelf);
    drop().zoneEntered(QPointF(10, 10));
    drop().zoneMoved(QPointF(10, 12));
    EXPECT_TRUE(drop().zoneDropped({QUrl::fromLocalFile(report)}, {}, QPointF(10, 12)));
    EXPECT_TRUE(vm->dropEvent());
    clock.advance(0.49);
    EXPECT_TRUE(vm->dropEvent());
    clock.advance(0.02);
    EXPECT_FALSE(vm->dropEvent());
    EXPECT_TRUE(isOpen());
}

TEST_F(DropTargetTest, ADropThatAddsNothingIsRefusedAndLetsThePanelClose)
{
    // Files that are gone, nothing at all: the zone and the catcher answer no (the source
    // hears that nothing was taken), the shelf is unchanged and the notch closes as after a
    // drag that left.
    QMimeData nothing;
    nothing.setData(QStringLiteral("text/uri-list"), "\r\n");
    const DropInfo empty = DropInfo::fromMimeData(&nothing, {});
    EXPECT_TRUE(drop().catcherActive());
    EXPECT_FALSE(drop().catcherDropped({kFile}, {}));
    EXPECT_FALSE(drop().catcherDropped(empty));
    EXPECT_FALSE(vm->dropEvent());

    openNow();
    coordinator->setCurrentView(DuvivViews::shelf);
    drop().zoneEntered(QPointF(10, 10));
    EXPECT_TRUE(drop().zoneMoved(QPointF(10, 12)));
    EXPECT_FALSE(drop().zoneDropped({kFile, kOtherFile}, {}, QPointF(10, 12)));
    EXPECT_FALSE(vm->dropEvent());
    clock.runPending();
    EXPECT_TRUE(shelfItems().isEmpty());
    drop().zoneEntered(QPointF(10, 10));
    EXPECT_FALSE(drop().zoneDropped(empty));
    clock.advance(0.6);
    EXPECT_FALSE(isOpen());
}

#include "drop_target_test.moc"
