// The clipboard page built in a window over a store of its own: every kind of card, a
// selection, the copied state and each empty state. With TINDRAL_RENDER_DIR set it also
// writes what it drew, for a look.
#include "TestSupport.h"
#include "support/FakePasteboard.h"

#include "shell/AppIcons.h"
#include "shell/Fonts.h"
#include "shell/SymbolImageProvider.h"
#include "tools/clipboard/ClipFavicons.h"
#include "tools/clipboard/ClipboardPageModel.h"
#include "tools/clipboard/ClipboardSettings.h"
#include "tools/clipboard/ClipboardStore.h"

#include <QBuffer>
#include <QDir>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest/QTest>

namespace tindral::test {

// Each test gets its own store and icon folder under a temporary directory, with a fake pasteboard
// and a fake frontmost application. A test copies clips in, then calls render() and reads the
// image and the two fields it fills in.
class ClipboardViewTest : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        front.app = FrontmostApp{QStringLiteral("mpv"), QStringLiteral("mpv Media Player"), false};
        store = std::make_unique<ClipboardStore>(dir.filePath(QStringLiteral("Clipboard")));
        store->start();
        favicons = std::make_unique<ClipFavicons>(dir.filePath(QStringLiteral("Clipboard/Favicons")));
        // Says no to every host, so the test leans on the icon file that seed() writes and not on
        // a fetch.
        favicons->setHostFilter([](const QString&) { return false; });
        ClipboardStore::setShared(store.get());
        ClipFavicons::setShared(favicons.get());
    }
    // The shared pointers are cleared before the objects are destroyed, so nobody can reach a dead
    // store through them.
    void TearDown() override
    {
        ClipboardStore::setShared(nullptr);
        ClipFavicons::setShared(nullptr);
        favicons.reset();
        store.reset();
        ShellFixture::TearDown();
    }
    // The second pass runs work that the first pass queued.
    void copy(const QMap<QString, QByteArray>& contents)
    {
        pasteboard.copy(contents);
        clock.runPending();
        clock.runPending();
    }
    static QByteArray picture(int w, int h)
    {
        QImage image(w, h, QImage::Format_ARGB32);
        QPainter p(&image);
        QLinearGradient g(0, 0, w, h);
        g.setColorAt(0, QColor("#ff7a59"));
        g.setColorAt(1, QColor("#5b5bd6"));
        // The opaque gradient covers every pixel, which matters because a new QImage starts with
        // undefined contents.
        p.fillRect(image.rect(), g);
        p.end();
        QByteArray bytes;
        QBuffer b(&bytes);
        b.open(QIODevice::WriteOnly);
        image.save(&b, "PNG");
        return bytes;
    }
    // Makes six clips, one of each kind: files, picture, colour, link, code and plain text. The
    // frontmost application changes between copies, so clips are taken both with and without one.
    void seed()
    {
        // A site icon already on disk for the link's host.
        QImage icon(64, 64, QImage::Format_ARGB32);
        icon.fill(QColor("#2f6feb"));
        // The file must be stored under the same host as the link copied below, or the card would
        // not find it.
        icon.save(favicons->filePath(QStringLiteral("www.example.org")));
        const QString doc = dir.filePath(QStringLiteral("Quarterly report.pdf"));
        QFile f(doc);
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray(240000, 'x'));
        f.close();
        const QString notes = dir.filePath(QStringLiteral("notes.txt"));
        // Opening for writing is enough to create an empty file, and the temporary closes it at
        // once.
        QFile(notes).open(QIODevice::WriteOnly);

        // Two addresses in one copy, separated by CRLF as the uri-list format requires, make a
        // single clip.
        copy({{"text/uri-list", QUrl::fromLocalFile(doc).toEncoded() + "\r\n" + QUrl::fromLocalFile(notes).toEncoded()}});
        front.app.reset();
        copy({{"image/png", picture(800, 500)}});
        copy({{"text/plain", "#FF7A59"}});
        copy({{"text/plain", "https://www.example.org/docs/getting%20started?tab=linux"}});
        front.app = FrontmostApp{QStringLiteral("vim"), QStringLiteral("Vim"), false};
        copy({{"text/plain", "import os\nfor name in os.listdir('.'):\n    print(name)  # => every file\n"}});
        front.app.reset();
        copy({{"text/plain", "Meet at the station at half past nine; bring the tickets and the blue umbrella."}});
        // The newest clip comes first, so index 0 is the plain text, 1 the code and 2 the link,
        // which gets the pin.
        store->togglePin(store->items().at(2).id);
    }

    // Builds the page in a window, lets it settle, and returns what it drew.
    QImage render(ClipboardPageModel& model, const QString& name, const std::function<void(QQuickItem*)>& before = {})
    {
        registerBundledFonts();
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        // The engine takes ownership of image providers, so these are not leaked.
        engine.addImageProvider(QStringLiteral("symbol"), new SymbolImageProvider);
        engine.addImageProvider(QStringLiteral("appicon"), new AppIconProvider);
        QQuickWindow window;
        window.resize(600, 300);
        window.setColor(Qt::black);
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Tindral/Clipboard/ClipboardView.qml")));
        // Creation is split so that the model is in place before the component completes. The
        // object is declared after the engine and the window, and is therefore destroyed before
        // both.
        std::unique_ptr<QObject> object(component.beginCreate(engine.rootContext()));
        EXPECT_TRUE(object) << component.errorString().toStdString();
        // EXPECT_TRUE does not stop the function, so a page that failed to load needs this early
        // return of a null image.
        if (!object)
            return {};
        // The width is the window's 600 less the margin of 8 on either side.
        component.setInitialProperties(object.get(), {{"model", QVariant::fromValue(&model)}, {"width", 584}});
        auto* item = qobject_cast<QQuickItem*>(object.get());
        item->setParentItem(window.contentItem());
        item->setPosition({8, 8});
        component.completeCreate();
        window.show();
        clock.advance(0.2);   // the search field takes the focus; a copy's feedback still shows
        for (int i = 0; i < 30; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // The hook runs once the page has been built but before the wait, so whatever it changes
        // has settled by the time of the grab.
        if (before)
            before(item);
        // Scene animations run in real time, which the test clock does not move, so this is a real
        // wait.
        QTest::qWait(900);   // the entrance settles
        // -1 means no strip was found, which sets it apart from a strip with no cards.
        lastStripCount = -1;
        if (auto* strip = item->findChild<QQuickItem*>(QStringLiteral("cardStrip")))
            lastStripCount = strip->property("count").toInt();
        auto* empty = item->findChild<QQuickItem*>(QStringLiteral("emptyState"));
        emptyVisible = empty && empty->isVisible();
        QImage image = window.grabWindow();
        const QByteArray out = qgetenv("TINDRAL_RENDER_DIR");
        // QImage::save does not create folders, so the directory has to exist already.
        if (!out.isEmpty())
            image.save(QString::fromUtf8(out) + QLatin1Char('/') + name + QStringLiteral(".png"));
        return image;
    }

    QTemporaryDir dir;
    FakePasteboard::Installed pasteboard;
    FakeFrontmostApplication::Installed front;
    std::unique_ptr<ClipboardStore> store;
    std::unique_ptr<ClipFavicons> favicons;
    int lastStripCount = -1;
    bool emptyVisible = false;
};

TEST_F(ClipboardViewTest, ShowsEveryKindSelectedAndCopied)
{
    seed();
    ClipboardPageModel model(store.get(), favicons.get());
    EXPECT_FALSE(render(model, QStringLiteral("clipboard-cards")).isNull());
    EXPECT_EQ(lastStripCount, 6);
    EXPECT_FALSE(emptyVisible);

    model.setSearchFocused(true);
    // Two presses end on index 2, the pinned link.
    model.handleKey(Qt::Key_Down);
    model.handleKey(Qt::Key_Down);
    render(model, QStringLiteral("clipboard-selected"));
    EXPECT_EQ(model.selectedID(), store->items().at(2).id);

    // The id is kept because copying moves the clip to the front, after which index 1 is a
    // different clip.
    const QString copied = store->items().at(1).id;
    model.copy(copied);
    EXPECT_EQ(model.copiedID(), copied);
    render(model, QStringLiteral("clipboard-copied"));
    // render() moved the clock only 0.2 s, so the copied state was still showing when drawn; after
    // this further second the clip is first.
    clock.advance(1);
    EXPECT_EQ(store->items().first().id, copied);

    // Scrolled to the end of the strip: the colour, picture and files.
    model.selectFilter(QStringLiteral("all"));
    // The strip is scrolled by calling its QML method by name.
    render(model, QStringLiteral("clipboard-end"), [](QQuickItem* page) {
        if (auto* strip = page->findChild<QQuickItem*>(QStringLiteral("cardStrip")))
            QMetaObject::invokeMethod(strip, "positionViewAtEnd");
    });
}

TEST_F(ClipboardViewTest, EmptyStates)
{
    ClipboardPageModel model(store.get(), favicons.get());
    render(model, QStringLiteral("clipboard-empty"));
    EXPECT_TRUE(emptyVisible);
    EXPECT_EQ(model.emptyState().value("title").toString(), QStringLiteral("Nothing copied yet"));
    // Pausing stays on for the rest of the test, so the "No matching clips" title below also shows
    // that a search takes precedence over the paused state.
    model.togglePause();
    render(model, QStringLiteral("clipboard-paused"));
    EXPECT_TRUE(emptyVisible);
    model.setQuery(QStringLiteral("zzz"));
    EXPECT_EQ(model.emptyState().value("title").toString(), QStringLiteral("No matching clips"));
    render(model, QStringLiteral("clipboard-nomatch"));
    EXPECT_TRUE(emptyVisible);
}

} // namespace tindral::test
