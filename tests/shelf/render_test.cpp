// The shelf's views built in a real scene (offscreen, software renderer) with items: the
// page empty and filled, a selection, a hovering drag, the context menu and the application
// chooser. With TINDRAL_SHELF_RENDER_DIR set, the pictures are written there as PNGs.

#include "ShareFakes.h"
#include "ShelfFixture.h"

#include "shell/Fonts.h"
#include "shell/PanelPopups.h"
#include "shell/SymbolImageProvider.h"
#include "shell/VessaViewModel.h"
#include "shelf/QuickShareService.h"
#include "shelf/ShelfDesktop.h"
#include "shelf/ShelfItemViewModel.h"
#include "shelf/ShelfSelectionModel.h"
#include "shelf/ShelfStateViewModel.h"
#include "shelf/ThumbnailService.h"

#include <QApplication>
#include <QDialog>
#include <functional>
#include <QFontInfo>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// A statically linked QML plugin is dropped by the linker unless something refers to it. These
// macros make that reference, so the engine can find the modules when the page is loaded.
Q_IMPORT_QML_PLUGIN(Tindral_PlatformPlugin)
Q_IMPORT_QML_PLUGIN(Tindral_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Tindral_ShelfPlugin)

namespace tindral {
namespace {

// Pictures in a colour per file.
class SwatchGenerator : public ThumbnailGenerator {
public:
    // The hue is the path's hash modulo 360, which keeps it in the 0–359 that fromHsv takes: a
    // hash of 725 gives hue 5. The same path gets the same colour within a run, and the circle
    // sits 8 pixels inside the edges.
    QImage generate(const QString& path, QSize pixels) override
    {
        QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor::fromHsv(int(qHash(path) % 360), 160, 220));
        QPainter p(&image);
        p.setPen(Qt::white);
        p.drawEllipse(image.rect().adjusted(8, 8, -8, -8));
        return image;
    }
};

class ShelfRender : public test::ShelfFixture {
protected:
    // Members are initialised in the order they are declared, whatever this list says: `picker`
    // stands before `quickShare` and is already made when it is passed in here.
    ShelfRender() : thumbnails(std::make_shared<SwatchGenerator>(), 1.0), quickShare({}, picker, {})
    {
        // The page is handed no shelf or selection, just `vm`; it reaches them through these
        // shared pointers, so they must be set before a page is built.
        ShelfStateViewModel::setShared(&shelf);
        ShelfSelectionModel::setShared(&selection);
        ThumbnailService::setShared(&thumbnails);
        QuickShareService::setShared(&quickShare);
        // The graphics API has to be chosen before the first QQuickWindow exists; a later call
        // would come too late for it.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        // The engine takes ownership of the provider, so nothing here deletes it.
        engine.addImageProvider(QStringLiteral("symbol"), new SymbolImageProvider);
    }
    ~ShelfRender() override
    {
        // The pointers are withdrawn while the members still live, since members are destroyed
        // after this body has run. Left set, they would point into a fixture that is gone when the
        // next test starts.
        QuickShareService::setShared(nullptr);
        ThumbnailService::setShared(nullptr);
        ShelfSelectionModel::setShared(nullptr);
        ShelfStateViewModel::setShared(nullptr);
    }
    // Waits in real time (thumbnails come from their own thread), running virtual work.
    void settle(int ms = 300)
    {
        // Both kinds of work are needed in turn: events posted by real threads arrive through
        // processEvents, and what they schedule on the virtual clock runs just after. There is no
        // early exit, so a call takes the whole of `ms`.
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            clock.runPending();
        }
    }
    // Builds a new window and page on each call and returns its picture, or a null image if the
    // QML root is no QQuickItem. `inspect` runs once the page has settled and before the grab,
    // while the items are alive; pointers it collects dangle after the return.
    QImage renderPage(QObject* vm, QSize size = QSize(620, 170), const std::function<void(QQuickItem*)>& inspect = {})
    {
        QQuickWindow window;
        window.resize(size);
        window.setColor(QColor("#101012"));
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Tindral/Shelf/ShelfView.qml")));
        EXPECT_FALSE(component.isError()) << component.errorString().toStdString();
        // setParentItem below sets the visual parent and not the owner, so this pointer keeps
        // ownership. Being declared after `window`, the page is destroyed before the window that
        // shows it.
        std::unique_ptr<QObject> object(component.createWithInitialProperties({{"vm", QVariant::fromValue(vm)}}));
        auto* item = qobject_cast<QQuickItem*>(object.get());
        EXPECT_TRUE(item);
        if (!item)
            return {};
        item->setParentItem(window.contentItem());
        item->setPosition({10, 10});
        // Leaves a margin of 10 on each side: a window of 620×170 gives a page of 600×150.
        item->setSize(QSizeF(size) - QSizeF(20, 20));
        window.show();
        settle();
        if (inspect)
            inspect(item);
        return window.grabWindow();
    }
    void save(const QImage& image, const QString& name)
    {
        // An unset or empty variable means nothing is written. The folder has to exist already, as
        // QImage::save makes no directories.
        const QString folder = qEnvironmentVariable("TINDRAL_SHELF_RENDER_DIR");
        if (!folder.isEmpty())
            image.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
    // Fills the shelf with files, a link and a text, and returns them in shelf order. The tests
    // pick by position: 0 is the long-named PDF, 1 the picture and 3 the text, so a new item
    // belongs at the end.
    QList<ShelfItem> fill()
    {
        QList<ShelfItem> items{fileItem(writeFile("Quarterly report with a rather long name 2026.pdf", "%PDF")),
                               fileItem(writeFile("holiday.png", "x")),
                               ShelfItem::link(QUrl("https://example.org/articles/shelf")),
                               ShelfItem::ofText("<img src=x onerror=alert(1)> remember the milk"),
                               fileItem(writeFile("notes.txt", "x"))};
        shelf.setItems(items);
        return items;
    }

    ShelfStateViewModel shelf;
    ShelfSelectionModel selection;
    ThumbnailService thumbnails;
    // Has to stay above `quickShare`, whose initialiser reads it.
    std::shared_ptr<test::FakeSharePicker> picker = std::make_shared<test::FakeSharePicker>();
    QuickShareService quickShare;
    // Declared last and so destroyed first, while the models its QML objects may refer to still
    // exist.
    QQmlEngine engine;
};

// Each picture is compared with the one before it and not with a stored reference, so the test
// proves that a state changes the page, not how it looks. The states build up, which makes the
// order of the steps matter.
TEST_F(ShelfRender, PageEmptyFilledSelectedAndHovered)
{
    const QImage empty = renderPage(nullptr);
    ASSERT_FALSE(empty.isNull());
    save(empty, "shelf-empty");

    const auto items = fill();
    const QImage filled = renderPage(nullptr);
    save(filled, "shelf-filled");
    EXPECT_NE(filled, empty);

    // selectOnly replaces the selection and toggle adds to it, so two tiles are selected: the
    // picture and the text.
    selection.selectOnly(items[1].id);
    selection.toggle(items[3].id);
    const QImage selected = renderPage(nullptr);
    save(selected, "shelf-selected");
    EXPECT_NE(selected, filled);

    // The two tiles are still selected here, which is why the hovered picture is compared with
    // `selected`; the drag is the one difference.
    VessaViewModel vm(std::nullopt);
    vm.setDragDetectorTargeting(true);
    const QImage hovered = renderPage(&vm);
    save(hovered, "shelf-hovered");
    EXPECT_NE(hovered, selected);
    vm.setDragDetectorTargeting(false);
}

// The panel keeps the shelf page built while it is closed (`pageShown` false, hidden) and
// shows it again on reopening: as a new build would stand (the strip at its start, the files
// looked for again, one gone meanwhile left out), its tiles not made again.
TEST_F(ShelfRender, AReopenedShelfIsTheKeptPageAsANewBuildWouldStand)
{
    QList<ShelfItem> items;
    // The names run from file-0.txt to file-11.txt. The last one is removed further down, so the
    // first tile, which is tracked, is not the one that goes.
    for (int i = 0; i < 12; ++i)
        items << fileItem(writeFile(QStringLiteral("file-%1.txt").arg(i)));
    shelf.setItems(items);
    // Built by hand because renderPage destroys its page on return, while this one must live
    // through being hidden and shown again.
    QQuickWindow window;
    window.resize(620, 170);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Tindral/Shelf/ShelfView.qml")));
    std::unique_ptr<QObject> object(component.create());
    auto* page = qobject_cast<QQuickItem*>(object.get());
    ASSERT_TRUE(page) << component.errorString().toStdString();
    page->setParentItem(window.contentItem());
    page->setSize(QSizeF(600, 150));
    window.show();
    // Its height does not follow what it shows: the panel is fitted to it as it stands.
    EXPECT_TRUE(page->property("measuresInPlace").toBool());
    auto* strip = page->findChild<QQuickItem*>(QStringLiteral("shelfStrip"));
    ASSERT_TRUE(strip);
    // Looks up the tiles anew at each call. The content item can hold other children too, so a
    // child counts when it is visible and has a model. isVisible includes the ancestors, so a
    // hidden page yields an empty list.
    const auto tiles = [&] {
        QList<QQuickItem*> shown;
        for (QQuickItem* child : strip->property("contentItem").value<QQuickItem*>()->childItems())
            if (child->isVisible() && child->property("tileModel").value<QObject*>())
                shown << child;
        return shown;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tiles().isEmpty(); }, 5000));
    // A QPointer turns null when its object is destroyed, which is how the end of the test tells a
    // kept tile from one made again.
    QPointer<QQuickItem> firstTile = tiles().first();
    // Scrolled away from the start, or the return to 0 after reopening would prove nothing.
    strip->setProperty("contentX", 300);
    ASSERT_EQ(strip->property("contentX").toDouble(), 300);

    // Closed: kept hidden. A file goes meanwhile.
    ASSERT_TRUE(page->setProperty("pageShown", false));
    page->setVisible(false);
    ASSERT_TRUE(QFile::remove(path(QStringLiteral("file-11.txt"))));

    // Reopened.
    page->setVisible(true);
    page->setProperty("pageShown", true);
    // The search for missing files hands its result over through the virtual clock, so the
    // condition runs the clock on each try. Twelve files less the removed one leave 11.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        clock.runPending();
        return shelf.items().size() == 11;
    }, 5000));
    EXPECT_EQ(strip->property("contentX").toDouble(), 0);
    EXPECT_TRUE(firstTile);
    EXPECT_TRUE(tiles().contains(firstTile.data()));
}

TEST_F(ShelfRender, AShelfWithAHugeTextOpensAndItsTileNameIsBounded)
{
    // 200 million characters dropped as one text: the tile shows a short head and tail, laid
    // out from a bounded part of the text, and the page opens.
    const QString word = QStringLiteral("lorem ipsum dolor ");
    // The word has 18 characters: 200,000,000 / 18 is 11,111,111 repeats, or 199,999,998
    // characters. "Start " and "end" add 9, which makes 200,000,007 and passes the check below.
    const QString huge = QStringLiteral("Start ") + word.repeated(200'000'000 / word.size()) + QStringLiteral("end");
    ASSERT_GE(huge.size(), 200'000'000);
    shelf.setItems({ShelfItem::ofText(huge), ShelfItem::ofText(QStringLiteral("short note"))});
    ShelfItemViewModel tile(shelf.items().first());
    const QString shown = tile.shownName();
    // The bound is on the string handed to the layout. The checks after it pin its shape: the
    // text's own beginning, an ellipsis (U+2026), and the text's own end.
    EXPECT_LT(shown.size(), 1100);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Start lorem"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QChar(0x2026)));
    EXPECT_TRUE(shown.endsWith(QStringLiteral("dolor end"))) << shown.toStdString();

    const QImage page = renderPage(nullptr);
    ASSERT_FALSE(page.isNull());
    save(page, "shelf-huge-text");
}

TEST_F(ShelfRender, ATileNameShowsNoControlsOrDirectionOverrides)
{
    // A text pasted from a terminal: a colour sequence, a bell and a right-to-left override.
    ShelfItemViewModel tile(ShelfItem::ofText(QStringLiteral("\x1b[31mbuild\x1b[0m \u202Eok\u0007 done")));
    // The colour sequences go as a whole: dropping just the escape character would leave
    // "[31mbuild[0m". The plain spaces stay, so the words do not run together.
    EXPECT_EQ(tile.shownName(), QStringLiteral("build ok done"));
}

TEST_F(ShelfRender, TheMenuAndTheChooser)
{
    const auto items = fill();
    ShelfItemViewModel tile(items[0]);
    // The menu is never shown, so it needs adjustSize before the grab to get the size of its
    // entries. The test owns it and deletes it.
    QMenu* menu = tile.buildContextMenu(tile.makeContextMenuEntries(), std::nullopt);
    menu->adjustSize();
    const QImage menuImage = menu->grab().toImage();
    save(menuImage, "shelf-menu");
    EXPECT_GT(menuImage.height(), 100);
    delete menu;

    AppChooserRequest request;
    request.message = QStringLiteral("Choose an application to open the document \"holiday.png\".");
    request.applications = {{"viewer.desktop", "Image Viewer", "image-x-generic"},
                            {"editor.desktop", "Text Editor", "accessories-text-editor"},
                            {"browser.desktop", "Web Browser", "web-browser"}};
    // Recommendations name applications by the ids listed above.
    request.recommended = {"viewer.desktop"};
    // The callback does nothing, as no choice is made. The dialog is built and drawn without being
    // run, so the test does not block.
    QDialog* dialog = LinuxShelfDesktop::makeAppChooserDialog(request, [](auto, bool) {});
    dialog->adjustSize();
    save(dialog->grab().toImage(), "shelf-chooser");
    delete dialog;
}

// The mean lightness (0–1) of an image's pixels.
double meanLightness(const QImage& image)
{
    // The pixels are counted as they are read, so an image without any gives 0 and no division by
    // zero. Alpha is ignored, so a fully transparent pixel counts as black. Half black and half
    // white gives 0.5.
    double sum = 0;
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x, ++n)
            sum += QColor(image.pixel(x, y)).lightnessF();
    return n ? sum / n : 0;
}

TEST_F(ShelfRender, TheTilesNamesAndThePlaceholderUseGeist)
{
    // Must come before the page is built: QFontInfo reports the family really matched, which would
    // be a fallback if Geist were not registered.
    registerBundledFonts();
    const auto items = fill();
    QStringList checked;
    renderPage(nullptr, QSize(620, 170), [&](QQuickItem* page) {
        // The tiles are the list's delegates: visual children, not object children.
        QList<QQuickItem*> all;
        // A std::function, because the lambda has to call itself by name.
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* i) {
            all.append(i);
            for (QQuickItem* c : i->childItems())
                walk(c);
        };
        walk(page);
        for (QQuickItem* text : all) {
            // Compared by class name, as QQuickText is not in Qt's public headers; types derived
            // from it match too.
            if (!text->inherits("QQuickText"))
                continue;
            const QString shown = text->property("text").toString();
            if (shown.isEmpty())
                continue;
            checked.append(shown);
            EXPECT_EQ(QFontInfo(text->property("font").value<QFont>()).family(), QStringLiteral("Geist"))
                << shown.toStdString();
        }
    });
    // The shelf holds five items. Without this count a walk that found no text would pass, having
    // checked nothing.
    EXPECT_GE(checked.size(), 5) << checked.join(", ").toStdString();
}

TEST_F(ShelfRender, TheTileMenuDrawsInThePanelsScheme)
{
    registerBundledFonts();
    const auto items = fill();
    for (const bool dark : {true, false}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        // A new window and popup owner for each scheme, with the scheme set before the menu opens,
        // so nothing carries over from the dark round.
        QQuickWindow notch;
        PanelPopups popups;
        popups.setWindow(&notch);
        popups.setDark(dark);
        ShelfItemViewModel tile(items[0]);
        tile.showContextMenu(QPoint(100, 60), &notch);
        // showContextMenu returns while the menu is open and does not hand it back, so it is
        // fetched as the application's active popup.
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        EXPECT_TRUE(popups.windowPopupShown());
        EXPECT_EQ(QFontInfo(menu->font()).family(), QStringLiteral("Geist"));
        const QImage image = menu->grab().toImage();
        save(image, dark ? QStringLiteral("shelf-menu-dark") : QStringLiteral("shelf-menu-light"));
        // The entries' text pulls the mean away from the background's own lightness, so the limits
        // leave room; the wide gap between 0.3 and 0.75 still keeps one scheme from passing as the
        // other.
        if (dark)
            EXPECT_LT(meanLightness(image), 0.3);
        else
            EXPECT_GT(meanLightness(image), 0.75);
        // Closed before the next round, which would otherwise find this menu as the active popup.
        menu->close();
        EXPECT_FALSE(popups.windowPopupShown());
    }
}

} // namespace
} // namespace tindral
