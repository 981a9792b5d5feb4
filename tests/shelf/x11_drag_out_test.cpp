// A tile dragged out of the shelf into another program on a real X server (Xvfb), the
// pointer driven by xdotool; the receiver is this test program started again as a peer.

#include "ShelfFixture.h"
#include "support/PrivateServices.h"

#include "platform/SettingsStore.h"
#include "shell/SymbolImageProvider.h"
#include "shelf/PendingDeletions.h"
#include "shelf/ShelfPersistenceService.h"
#include "shelf/ShelfSelectionModel.h"
#include "shelf/ShelfSettings.h"
#include "shelf/ShelfStateViewModel.h"
#include "shelf/ShelfTileInput.h"
#include "shelf/TemporaryFileStorageService.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QWidget>
#include <cstdio>

namespace tindral {
namespace {

using test::waitUntil;

// The receiving program: prints what a drop carried.
class Receiver : public QWidget {
public:
    // Without accepting drops the widget gets no drag events at all. Enter and move must both
    // accept the proposed action too, or Qt ends the drag over this widget without calling
    // dropEvent.
    Receiver() { setAcceptDrops(true); }
    void dragEnterEvent(QDragEnterEvent* e) override { e->acceptProposedAction(); }
    void dragMoveEvent(QDragMoveEvent* e) override { e->acceptProposedAction(); }
    void dropEvent(QDropEvent* e) override
    {
        QStringList uris;
        for (const QUrl& u : e->mimeData()->urls())
            uris << u.toString();
        // Line breaks in the text become '|', so each field stays on a line of its own. "dropped"
        // comes last: once the parent has read it, the uris and text lines are already in its
        // buffer.
        std::printf("uris=%s\ntext=%s\ndropped\n", qPrintable(uris.join('|')),
                    qPrintable(e->mimeData()->text().replace('\n', '|')));
        // Standard output is a pipe here and so buffered in blocks; without the flush the lines
        // would stay in this process while its event loop runs on.
        std::fflush(stdout);
        // The source is told of a copy whatever action was proposed.
        e->setDropAction(Qt::CopyAction);
        e->accept();
    }
};

// Does its work only in the process that startPeer() launches, where the variable is set; in an
// ordinary run of the test program it is skipped.
TEST(ShelfDropPeerChild, Receives)
{
    if (qEnvironmentVariableIsEmpty("TINDRAL_SHELF_DROP_PEER"))
        GTEST_SKIP() << "started by X11ShelfDragOut";
    Receiver window;
    window.setWindowFlags(Qt::FramelessWindowHint);
    window.setGeometry(700, 100, 300, 300);
    window.show();
    ASSERT_TRUE(waitUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }));
    std::printf("ready\n");
    std::fflush(stdout);
    // Nothing here ends the loop; TearDown() in the parent kills the process.
    QCoreApplication::exec();
}

class X11ShelfDragOut : public test::ShelfFixture {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X server";
        if (QStandardPaths::findExecutable("xdotool").isEmpty())
            GTEST_SKIP() << "needs xdotool";
        SettingsStore::setShared(&settings);
        ShelfStateViewModel::setShared(&shelf);
        ShelfSelectionModel::setShared(&selection);
        ShelfPersistenceService::setShared(&store);
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        // The engine takes ownership of the provider.
        engine.addImageProvider(QStringLiteral("symbol"), new SymbolImageProvider);
    }
    void TearDown() override
    {
        // TearDown also runs when SetUp skipped, so the peer may never have been started.
        if (peer.state() != QProcess::NotRunning) {
            peer.kill();
            peer.waitForFinished(3000);
        }
        // The shared pointers refer to members of this fixture, so they are cleared before those
        // members are destroyed.
        ShelfPersistenceService::setShared(nullptr);
        ShelfSelectionModel::setShared(nullptr);
        ShelfStateViewModel::setShared(nullptr);
        SettingsStore::setShared(nullptr);
    }
    void startPeer()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TINDRAL_SHELF_DROP_PEER", "1");
        env.insert("QT_QPA_PLATFORM", "xcb");
        peer.setProcessEnvironment(env);
        peer.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=ShelfDropPeerChild.Receives"});
        // An early exit of the peer ends the wait as well, so the check below fails at once with
        // its error output. Output can arrive in pieces, hence the search in all that was
        // gathered.
        ASSERT_TRUE(waitUntil([&] {
            said += peer.readAllStandardOutput();
            return said.contains("ready\n") || peer.state() == QProcess::NotRunning;
        }, 20));
        ASSERT_TRUE(said.contains("ready\n")) << peer.readAllStandardError().toStdString();
    }
    // The page in a window of its own; the first tile's centre on screen.
    QPoint showPage(QQuickWindow& window)
    {
        window.setFlags(Qt::FramelessWindowHint);
        window.setGeometry(50, 100, 620, 170);
        QQmlComponent component(&engine, QUrl("qrc:/qt/qml/Tindral/Shelf/ShelfView.qml"));
        page.reset(component.create());
        auto* item = qobject_cast<QQuickItem*>(page.get());
        if (!item)
            return {};
        item->setParentItem(window.contentItem());
        item->setSize(QSizeF(620, 170));
        window.show();
        waitUntil([&] { return window.isExposed(); });
        QQuickItem* tile = nullptr;
        // Depth first, so the result is the first tile input in child order; a std::function
        // because the lambda calls itself.
        std::function<QQuickItem*(QQuickItem*)> find = [&](QQuickItem* at) -> QQuickItem* {
            if (qobject_cast<ShelfTileInput*>(at))
                return at;
            for (QQuickItem* child : at->childItems())
                if (QQuickItem* found = find(child))
                    return found;
            return nullptr;
        };
        // Searched anew on each round, since the tile may be created or given its size only after
        // the window shows. A null point returned below means that none turned up.
        waitUntil([&] {
            tile = find(item);
            return tile && tile->width() > 0;
        });
        return tile ? tile->mapToGlobal(QPointF(tile->width() / 2, tile->height() / 2)).toPoint() : QPoint();
    }
    // Returns at once, without waiting for xdotool: this process must keep handling events while
    // the pointer moves. The process object deletes itself when finished.
    void xdotool(const QStringList& args)
    {
        auto* p = new QProcess();
        QObject::connect(p, &QProcess::finished, p, &QObject::deleteLater);
        p->start("xdotool", args);
    }

    SettingsStore settings;
    // Declared before the view model that is given its address, so it is built first and destroyed
    // last. The same order makes the page go before its engine.
    ShelfPersistenceService store{path("Shelf/items.json")};
    ShelfStateViewModel shelf{&store};
    ShelfSelectionModel selection;
    QQmlEngine engine;
    std::unique_ptr<QObject> page;
    QProcess peer;
    QByteArray said;
};

TEST_F(X11ShelfDragOut, ATileDraggedOutDeliversUriAndPathAndAutoRemoveKeepsTheFile)
{
    const std::optional<QString> temp = TemporaryFileStorageService().createTempFileNow(TempFileType::text("words"));
    ASSERT_TRUE(temp);
    shelf.setItems({fileItem(*temp, true)});
    write(keys::autoRemoveShelfItems, true);
    startPeer();
    QQuickWindow window;
    const QPoint tile = showPage(window);
    ASSERT_FALSE(tile.isNull());
    // The centre of the peer's window: 700 + 300 / 2 and 100 + 300 / 2. The page's window ends at
    // x = 670, so the two don't overlap. The drag's last stop before it, (830, 250), is already
    // inside the peer, which thus sees the drag enter and move before the button is let go.
    const QPoint target(850, 250);
    const auto at = [](QPoint p) { return QStringList{QString::number(p.x()), QString::number(p.y())}; };

    // A press and a move of 3 pixels start nothing.
    xdotool(QStringList{"mousemove"} + at(tile) + QStringList{"mousedown", "1", "mousemove"} + at(tile + QPoint(3, 0)) +
            QStringList{"mouseup", "1"});
    // The condition never holds, so this just runs events for the whole time, giving xdotool time
    // to finish and a wrongly started drag time to show.
    waitUntil([] { return false; }, 1.0);
    EXPECT_FALSE(said.contains("dropped"));
    EXPECT_EQ(shelf.count(), 1);

    // Past the threshold, carried over to the peer and let go there.
    xdotool(QStringList{"mousemove"} + at(tile + QPoint(0, 10)) + QStringList{"mousedown", "1", "sleep", "0.3", "mousemove"} +
            at(tile + QPoint(20, 10)) + QStringList{"sleep", "0.3", "mousemove"} + at(target - QPoint(20, 0)) +
            QStringList{"sleep", "0.3", "mousemove"} + at(target) + QStringList{"sleep", "0.5", "mouseup", "1"});
    ASSERT_TRUE(waitUntil([&] {
        said += peer.readAllStandardOutput();
        return said.contains("dropped");
    }, 20)) << said.toStdString();
    EXPECT_TRUE(said.contains("uris=" + QUrl::fromLocalFile(*temp).toString().toUtf8())) << said.toStdString();
    EXPECT_TRUE(said.contains("text=" + temp->toUtf8())) << said.toStdString();
    // The item leaves the shelf because auto-remove was switched on above; this can come after the
    // peer has printed its lines, hence the wait.
    ASSERT_TRUE(waitUntil([&] { return shelf.count() == 0; }, 10));
    EXPECT_TRUE(QFileInfo::exists(*temp));   // the receiver may still read it
    // Read through a new object made from the store's file: the path left behind is recorded
    // there, exactly once.
    EXPECT_EQ(PendingDeletions(store.fileURL()).paths(), QStringList{*temp});
    EXPECT_FALSE(selection.isDragging());
}

} // namespace
} // namespace tindral
