/*
 * Drives the shelf's tiles the way a user does, through clicks, menus, renaming, sharing and
 * dragging, and checks what reaches the selection, the store and the desktop. The ShelfTiles
 * fixture joins a real store, shelf and selection to a fake launcher, desktop and share picker,
 * and installs them as the shared instances that the code under test looks up. A typical test
 * fills the shelf with put, acts through a tile view model or a MenuActionTarget, and reads the
 * outcome from the fakes. Answers to a panel, such as chooserAnswer or renameAnswer, must be set
 * before the call that opens it. Steps within a test often build on the state left by the step
 * before, so their order matters.
 */
#include "DesktopFakes.h"
#include "ShareFakes.h"
#include "ShelfFixture.h"

#include "shelf/PendingDeletions.h"
#include "shelf/QuickShareService.h"
#include "shelf/ShelfDragOut.h"
#include "shelf/ShelfItemViewModel.h"
#include "shelf/ShelfMenuActions.h"
#include "shelf/ShelfPageModel.h"
#include "shelf/ShelfPersistenceService.h"
#include "shelf/ShelfSelectionModel.h"
#include "shelf/ShelfStateViewModel.h"
#include "shelf/ShelfTileInput.h"
#include "shelf/TemporaryFileStorageService.h"
#include "shelf/ThumbnailService.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QMimeData>

namespace tindral {
namespace {

// Answers each request with a null image, so the tiles work without producing real thumbnails.
class NoThumbnails : public ThumbnailGenerator {
public:
    QImage generate(const QString&, QSize) override { return {}; }
};

// Counts the store's saves.
class CountingStore : public ShelfPersistenceService {
public:
    using ShelfPersistenceService::ShelfPersistenceService;
    void save(const QList<ShelfItem>& items) override
    {
        ++saves;
        // The real save still runs, so a test can count the writes and also load the file back.
        ShelfPersistenceService::save(items);
    }
    // Read it as a difference around the step under test, because filling the shelf may save as
    // well.
    int saves = 0;
};

// A shelf with its own store, selection, desktop fakes and sharing manager.
class ShelfTiles : public test::ShelfFixture {
protected:
    ShelfTiles()
        : store(path("Shelf/items.json")), shelf(&store), thumbnails(std::make_shared<NoThumbnails>(), 1.0),
          quickShare({}, picker, {})
    {
        // Tiles and menu targets are built without a reference to these objects and find them
        // through the shared pointers. These must therefore be in place before a test builds its
        // first tile.
        ShelfStateViewModel::setShared(&shelf);
        ShelfSelectionModel::setShared(&selection);
        ShelfPersistenceService::setShared(&store);
        ApplicationLauncher::setShared(&launcher);
        ShelfDesktop::setShared(&desktop);
        SharingStateManager::setShared(&manager);
        ThumbnailService::setShared(&thumbnails);
        QuickShareService::setShared(&quickShare);
    }
    ~ShelfTiles() override
    {
        // Cleared in the reverse order of installation. The destructor body runs before the
        // members are destroyed, so no shared pointer is left aimed at a dead object when the next
        // test starts.
        QuickShareService::setShared(nullptr);
        ThumbnailService::setShared(nullptr);
        SharingStateManager::setShared(nullptr);
        ShelfDesktop::setShared(nullptr);
        ApplicationLauncher::setShared(nullptr);
        ShelfPersistenceService::setShared(nullptr);
        ShelfSelectionModel::setShared(nullptr);
        ShelfStateViewModel::setShared(nullptr);
    }
    QString writePng(const QString& name)
    {
        const QString p = path(name);
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        // EXPECT rather than ASSERT, because a failing ASSERT returns without a value and does not
        // compile in a function that returns one.
        EXPECT_TRUE(image.save(p, "PNG"));
        return p;
    }
    QString makeFolder(const QString& name)
    {
        QDir().mkpath(path(name));
        return path(name);
    }
    // Puts the items on the shelf and selects those at `selected`.
    QList<ShelfItem> put(const QList<ShelfItem>& items, const QList<int>& selected)
    {
        shelf.setItems(items);
        // Lets a test call put again for a second scene without selected items left over from the
        // first.
        selection.clear();
        // Toggling on a cleared selection adds the item. An index listed twice would be taken out
        // again.
        for (int i : selected)
            selection.toggle(items[i].id);
        return items;
    }
    // Flattens one menu level to strings, so a whole menu can be compared as a list: "-" is a
    // separator, " >" marks a submenu and "(alt) " an alternate entry. Submenu contents are not
    // included; callers pass the children in separately.
    static QStringList titles(const QList<ShelfMenuEntry>& entries)
    {
        QStringList out;
        for (const ShelfMenuEntry& e : entries) {
            if (e.type == ShelfMenuEntry::Type::separator)
                out << "-";
            else if (e.type == ShelfMenuEntry::Type::submenu)
                out << e.title + " >";
            else
                out << (e.alternate ? "(alt) " + e.title : e.title);
        }
        return out;
    }
    // Searches this level only and returns the first match, or null. The pointer leads into the
    // given list, so the caller must keep that list in a variable for as long as it uses the
    // result.
    static const ShelfMenuEntry* find(const QList<ShelfMenuEntry>& entries, const QString& title)
    {
        for (const ShelfMenuEntry& e : entries)
            if (e.title == title)
                return &e;
        return nullptr;
    }

    // Members are built in the order of declaration. The shelf takes the address of the store and
    // quickShare takes the picker, so each must stay below what it uses.
    CountingStore store;
    ShelfStateViewModel shelf;
    ShelfSelectionModel selection;
    test::FakeApplicationLauncher launcher;
    test::FakeShelfDesktop desktop;
    SharingStateManager manager;
    ThumbnailService thumbnails;
    // Handed to quickShare and also kept here, so that a test can see which items were offered and
    // answer in the user's place.
    std::shared_ptr<test::FakeSharePicker> picker = std::make_shared<test::FakeSharePicker>();
    QuickShareService quickShare;
};

TEST_F(ShelfTiles, ClicksChangeTheSelectionAndExactlyTwoOpen)
{
    const auto items = put({ShelfItem::ofText("a"), ShelfItem::ofText("b"), ShelfItem::ofText("c"),
                            ShelfItem::ofText("d")},
                           {});
    ShelfItemViewModel a(items[0]), b(items[1]), c(items[2]), d(items[3]);
    // Gives the selection as positions in shelf order, so the expected lists do not depend on ids
    // or on the order of the clicks.
    auto ids = [&] {
        QList<int> out;
        for (int i = 0; i < items.size(); ++i)
            if (selection.isSelected(items[i].id))
                out << i;
        return out;
    };
    struct Step {
        const char* name;
        ShelfItemViewModel* tile;
        Qt::KeyboardModifiers modifiers;
        int clicks;
        QList<int> selected;
    };
    // Each row starts from the selection and anchor that the row before left. The plain click on b
    // sets the anchor to 1, and shift on d selects 1 to 3. Ctrl on c takes 2 out but moves the
    // anchor there, so shift on a then gives 0 to 2 and drops 3. A double click arrives as two
    // calls, with counts 1 and 2.
    const QList<Step> steps{
        {"plain click selects only", &b, Qt::NoModifier, 1, {1}},
        {"shift extends from the anchor", &d, Qt::ShiftModifier, 1, {1, 2, 3}},
        {"plain click inside a multi-selection keeps it", &c, Qt::NoModifier, 1, {1, 2, 3}},
        {"ctrl toggles", &c, Qt::ControlModifier, 1, {1, 3}},
        {"shift wins over ctrl (range to the toggled anchor)", &a, Qt::ShiftModifier | Qt::ControlModifier, 1, {0, 1, 2}},
        {"plain click outside selects only", &d, Qt::NoModifier, 1, {3}},
        {"ctrl double click: first toggles on", &a, Qt::ControlModifier, 1, {0, 3}},
        {"ctrl double click: second toggles back", &a, Qt::ControlModifier, 2, {3}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.tile->handleClick(s.modifiers, s.clicks);
        EXPECT_EQ(ids(), s.selected);
    }
    // The second click of the ctrl double click opened the selection: the text went to the
    // clipboard.
    ASSERT_TRUE(desktop.clipboard);
    // The clicked tile was a, but the toggle ran before the opening and left only d selected, so
    // the text of d is copied.
    EXPECT_EQ(desktop.clipboard->text(), "d");
    // Emptied, so the next check can tell whether the triple click wrote anything.
    desktop.clipboard.reset();
    c.handleClick(Qt::NoModifier, 3);
    EXPECT_FALSE(desktop.clipboard);   // three clicks open nothing
    // Super opens the menu (Ctrl is the toggle).
    int menus = 0;
    a.handleClick(Qt::MetaModifier, 1, [&] { ++menus; });
    EXPECT_EQ(menus, 1);
    // This tile was not selected before, so opening its menu makes it the whole selection, as a
    // right click does.
    EXPECT_EQ(ids(), QList<int>{0});
}

TEST_F(ShelfTiles, ClicksAreCountedWithinTheIntervalAndDistance)
{
    // A press takes its time, its position, the longest interval and the largest distance, and
    // returns the length of the click series so far.
    ClickCounter counter;
    EXPECT_EQ(counter.press(0.0, {10, 10}, 0.4, 5), 1);
    EXPECT_EQ(counter.press(0.3, {12, 10}, 0.4, 5), 2);
    // 0.6 is more than 0.4 after the first press but only 0.3 after the second, so the interval is
    // measured from the latest press.
    EXPECT_EQ(counter.press(0.6, {12, 10}, 0.4, 5), 3);
    EXPECT_EQ(counter.press(1.2, {12, 10}, 0.4, 5), 1);   // too late
    EXPECT_EQ(counter.press(1.3, {40, 10}, 0.4, 5), 1);   // too far
    // A distance of exactly 3 is not past the threshold. The point (3, 0.5) is about 3.04 away and
    // is.
    EXPECT_FALSE(ShelfTileInput::pastThreshold({0, 0}, {3, 0}));
    EXPECT_TRUE(ShelfTileInput::pastThreshold({0, 0}, {3, 0.5}));
}

TEST_F(ShelfTiles, MenusFollowTheSelection)
{
    const QString file = writeFile("report.pdf", "%PDF-1.4\n");
    const QString png = writePng("photo.png");
    const QString png2 = writePng("photo2.png");
    const QString folder = makeFolder("Folder");
    // The local fileItem hides the fixture's method of the same name from here on, which is why
    // the calls need this->.
    const ShelfItem fileItem = this->fileItem(file), image = this->fileItem(png), image2 = this->fileItem(png2),
                    folderItem = this->fileItem(folder), link = ShelfItem::link(QUrl("https://example.org/a")),
                    text = ShelfItem::ofText("hello");
    const QString missingPath = writeFile("gone.txt");
    const ShelfItem missing = this->fileItem(missingPath);
    // Removed only after the item was made, so the item holds a genuine bookmark whose file is
    // gone.
    QFile::remove(missingPath);

    // Shared by two rows, because a right click on an unselected file must give the same menu as
    // that file alone on the shelf.
    const QStringList oneFile{"Open", "Open With >", "Show in Folder", "Quick Look", "-", "Share…", "Compress",
                              "Rename", "Copy", "(alt) Copy Path", "-", "Remove"};
    // `selected` is the selection before the menu opens and `clicked` the tile it opens on. An
    // empty `imageActions` means that the submenu must not exist at all.
    struct Case {
        const char* name;
        QList<ShelfItem> items;
        QList<int> selected;
        int clicked;
        QStringList menu;
        QStringList imageActions;
    };
    // The entries depend on the whole selection, not just on the clicked tile. Rename needs a
    // single file item. Remove Background and Convert Image… need exactly one image, and other
    // files beside it do not matter: an image and a PDF keep both, while two images leave only
    // Create PDF. A folder has no Open, and a link has no path to copy or folder to show.
    const QList<Case> cases{
        {"one file", {fileItem}, {}, 0, oneFile, {}},
        {"one image", {image}, {}, 0,
         {"Open", "Open With >", "Show in Folder", "Quick Look", "-", "Share…", "-", "Image Actions >", "-",
          "Compress", "Rename", "Copy", "(alt) Copy Path", "-", "Remove"},
         {"Remove Background", "Convert Image…", "Create PDF"}},
        {"two images", {image, image2}, {0, 1}, 0,
         {"Open", "Open With >", "Show in Folder", "Quick Look", "-", "Share…", "-", "Image Actions >", "-",
          "Compress", "Copy", "(alt) Copy Path", "-", "Remove"},
         {"Create PDF"}},
        {"an image and a file", {image, fileItem}, {0, 1}, 1,
         {"Open", "Open With >", "Show in Folder", "Quick Look", "-", "Share…", "-", "Image Actions >", "-",
          "Compress", "Copy", "(alt) Copy Path", "-", "Remove"},
         {"Remove Background", "Convert Image…", "Create PDF"}},
        {"one folder", {folderItem}, {}, 0,
         {"Show in Folder", "Quick Look", "-", "Share…", "Compress", "Rename", "Copy", "(alt) Copy Path", "-",
          "Remove"},
         {}},
        {"one link", {link}, {}, 0, {"Open", "Open With >", "Quick Look", "-", "Share…", "Copy", "-", "Remove"}, {}},
        {"one text", {text}, {}, 0, {"-", "Share…", "Copy", "-", "Remove"}, {}},
        {"an unresolvable file", {missing}, {}, 0, {"-", "Share…", "Rename", "Copy", "-", "Remove"}, {}},
        {"right click on an unselected tile: that tile alone", {fileItem, text}, {1}, 0, oneFile, {}},
        {"right click inside a multi-selection: no Rename", {fileItem, text}, {0, 1}, 0,
         {"Open", "Open With >", "Show in Folder", "Quick Look", "-", "Share…", "Compress", "Copy", "(alt) Copy Path",
          "-", "Remove"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put(c.items, c.selected);
        ShelfItemViewModel tile(c.items[c.clicked]);
        // Building the menu also settles the selection: an unselected tile replaces it, while a
        // selected one leaves it alone. That is why the rows that start with nothing selected
        // still get a full menu and pass the last check of the loop.
        const QList<ShelfMenuEntry> menu = tile.makeContextMenuEntries();
        EXPECT_EQ(titles(menu), c.menu);
        if (const ShelfMenuEntry* images = find(menu, "Image Actions")) {
            EXPECT_EQ(images->objectName, "imageActions");
            EXPECT_EQ(titles(images->children), c.imageActions);
        } else {
            // Without this branch, a row that expects image actions would pass when the submenu is
            // missing.
            EXPECT_TRUE(c.imageActions.isEmpty());
        }
        EXPECT_TRUE(selection.isSelected(c.items[c.clicked].id));
    }
}

TEST_F(ShelfTiles, OpenWithListsTheDefaultFirstThenTheOthersThenOther)
{
    const LaunchableApp viewer{"viewer.desktop", "Viewer", {}}, editor{"editor.desktop", "Editor", {}};
    const QString png = writePng("photo.png");
    const auto items = put({this->fileItem(png)}, {});
    ShelfItemViewModel tile(items[0]);
    struct Case {
        const char* name;
        QList<LaunchableApp> apps;
        std::optional<LaunchableApp> preferred;
        QStringList submenu;
    };
    // The default moves to the top in a group of its own and is not repeated below: the launcher
    // lists Editor first, yet Viewer leads. With no further application the middle group
    // disappears together with its separator. With none at all a placeholder takes its place, and
    // Other… stays available.
    const QList<Case> cases{
        {"none", {}, std::nullopt, {"No Compatible Apps Found", "-", "Other…"}},
        {"default and another", {editor, viewer}, viewer, {"Viewer", "-", "Editor", "-", "Other…"}},
        {"only the default", {viewer}, viewer, {"Viewer", "-", "Other…"}},
        {"no default", {editor, viewer}, std::nullopt, {"Editor", "Viewer", "-", "Other…"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        launcher.apps["image/png"] = c.apps;
        // The launcher is shared by the rows. A default left over from the row before would put
        // Viewer first in the "no default" row.
        launcher.defaults.remove("image/png");
        if (c.preferred)
            launcher.defaults["image/png"] = *c.preferred;
        const QList<ShelfMenuEntry> menu = tile.makeContextMenuEntries();
        const ShelfMenuEntry* openWith = find(menu, "Open With");
        ASSERT_TRUE(openWith);
        EXPECT_EQ(titles(openWith->children), c.submenu);
        const ShelfMenuEntry* other = find(openWith->children, "Other…");
        ASSERT_TRUE(other);
        // The dispatcher recognises this entry by its value and not by its title, so the two must
        // agree on the string.
        EXPECT_EQ(other->represented.toString(), "__OTHER__");
        if (c.preferred)
            EXPECT_TRUE(openWith->children.first().isDefault);
    }
}

TEST_F(ShelfTiles, DispatchGoesByRepresentedObjectThenExactTitle)
{
    const QString a = writeFile("a.txt"), b = writeFile("b.txt");
    const auto items = put({this->fileItem(a), ShelfItem::ofText("t"), ShelfItem::link(QUrl("https://x.example")),
                            this->fileItem(b)},
                           {0, 1, 2, 3});
    ShelfItemViewModel tile(items[0]);
    QList<QList<QUrl>> previewed;
    tile.onQuickLookRequest = [&](const QList<QUrl>& urls) { previewed << urls; };
    // The target gets the tile here because Quick Look reports through the tile's
    // onQuickLookRequest. Tests that need no preview pass null.
    MenuActionTarget target(items[0], std::nullopt, &tile);

    // An application entry opens every file and link of the selection in one launch,
    // whatever its title says.
    target.handle("Quick Look", QVariant::fromValue(LaunchableApp{"app.desktop", "App", {}}));
    ASSERT_EQ(launcher.launches.size(), 1);
    EXPECT_EQ(launcher.launches[0].first, "app.desktop");
    // One launch carries the files and the link in shelf order. The text item has no URL and is
    // left out.
    EXPECT_EQ(launcher.launches[0].second,
              (QList<QUrl>{QUrl::fromLocalFile(a), QUrl("https://x.example"), QUrl::fromLocalFile(b)}));
    EXPECT_TRUE(previewed.isEmpty());
    // "__OTHER__" wins over any title.
    desktop.chooserAnswer = std::nullopt;
    target.handle("Remove", QStringLiteral("__OTHER__"));
    EXPECT_EQ(desktop.chooserRequests.size(), 1);
    // All four items are selected, so Remove would have emptied the shelf if the title had been
    // followed.
    EXPECT_EQ(shelf.count(), 4);
    // Another string falls through to the titles.
    target.handle("Quick Look", QStringLiteral("something"));
    ASSERT_EQ(previewed.size(), 1);
    EXPECT_EQ(previewed[0], (QList<QUrl>{QUrl::fromLocalFile(a), QUrl("https://x.example"), QUrl::fromLocalFile(b)}));
    target.handle("Copy Path", {});
    EXPECT_EQ(desktop.clipboard->text(), a + "\n" + b);
    // An unknown title does nothing. A stray folder request would show in the count two lines
    // below.
    target.handle("Nothing Like This", {});
    target.handle("Show in Folder", {});
    ASSERT_EQ(desktop.shown.size(), 1);
    // Only the files count here, since a link lies in no folder.
    EXPECT_EQ(desktop.shown[0], (QList<QUrl>{QUrl::fromLocalFile(a), QUrl::fromLocalFile(b)}));
    // The image entries go to the image actions' handler with the selection.
    QStringList imageCalls;
    MenuActionTarget::imageActionHandler() = [&](const QString& title, const QList<ShelfItem>& sel) {
        imageCalls << title + ":" + QString::number(sel.size());
    };
    target.handle("Create PDF", {});
    target.handle("Convert Image…", {});
    // The handler outlives this test, while the lambda refers to the local imageCalls, so it must
    // be taken out before the test returns.
    MenuActionTarget::imageActionHandler() = nullptr;
    // The handler receives the whole selection unfiltered, four items including the text and the
    // link, and has to pick out the images itself.
    EXPECT_EQ(imageCalls, (QStringList{"Create PDF:4", "Convert Image…:4"}));
}

TEST_F(ShelfTiles, CopyWritesFilesAsUriListGnomeFilesAndPathsElseNames)
{
    // The space in the name makes the two forms differ: the URI lists need "a%20b.txt", while the
    // plain text keeps "a b.txt".
    const QString a = writeFile("a b.txt"), b = writeFile("b.txt");
    // The text between the files is left out of the copy: once a file is selected, only the files
    // count.
    const auto items = put({this->fileItem(a), ShelfItem::ofText("  text  "), this->fileItem(b)}, {0, 1, 2});
    MenuActionTarget target(items[0], std::nullopt, nullptr);
    target.copySelection();
    ASSERT_TRUE(desktop.clipboard);
    EXPECT_EQ(desktop.clipboard->urls(), (QList<QUrl>{QUrl::fromLocalFile(a), QUrl::fromLocalFile(b)}));
    // The format names the operation on the first line, then one encoded URI per line, with no
    // line break at the end.
    EXPECT_EQ(desktop.clipboard->data("x-special/gnome-copied-files"),
              "copy\n" + QUrl::fromLocalFile(a).toEncoded() + "\n" + QUrl::fromLocalFile(b).toEncoded());
    EXPECT_EQ(desktop.clipboard->text(), a + "\n" + b);
    // Access to the copied files is held after the call, since a paste may come much later. The
    // next copy replaces the list, as the check for an empty one below shows.
    EXPECT_EQ(MenuActionTarget::copiedSecurityScopedURLs().size(), 2);

    // Without a file the display names are copied, one per line: the text trimmed, the link
    // without its scheme. The same target serves both scenes, since it reads the current
    // selection.
    put({ShelfItem::ofText("  text  "), ShelfItem::link(QUrl("https://example.org/p"))}, {0, 1});
    target.copySelection();
    EXPECT_EQ(desktop.clipboard->text(), "text\nexample.org/p");
    EXPECT_FALSE(desktop.clipboard->hasUrls());
    EXPECT_TRUE(MenuActionTarget::copiedSecurityScopedURLs().isEmpty());

    // Copy Path with only texts and links leaves the clipboard alone.
    const int writes = desktop.clipboardWrites;
    target.copyPathOfSelection();
    // Counting the writes also catches one that would put the same text back.
    EXPECT_EQ(desktop.clipboardWrites, writes);
}

TEST_F(ShelfTiles, RemoveSavesOncePerItemAndDeletesTemporaryFiles)
{
    const std::optional<QString> temp = TemporaryFileStorageService().createTempFileNow(TempFileType::text("made"));
    ASSERT_TRUE(temp);
    const auto items = put({ShelfItem::ofText("a"), this->fileItem(*temp, true), ShelfItem::link(QUrl("https://l.example")),
                            ShelfItem::ofText("keep")},
                           {0, 1, 2});
    // Filling the shelf may have saved already, so only the difference counts.
    const int before = store.saves;
    MenuActionTarget(items[0], std::nullopt, nullptr).removeSelection();
    // The three items are removed one after another, and each removal is saved on its own.
    EXPECT_EQ(store.saves - before, 3);
    EXPECT_EQ(shelf.count(), 1);
    EXPECT_EQ(shelf.items()[0].text, "keep");
    // Remove deletes a temporary file at once. Dragging out with auto-remove postpones it, because
    // a receiver may still be reading.
    EXPECT_FALSE(QFileInfo::exists(*temp));
}

TEST_F(ShelfTiles, RenameNeverReplacesAndFollowsTheFile)
{
    const QString from = writeFile("old.txt", "old"), taken = writeFile("taken.txt", "other");
    const auto items = put({this->fileItem(from)}, {0});
    MenuActionTarget target(items[0], std::nullopt, nullptr);
    // Plays a user who picks the name of an existing file in the panel.
    desktop.renameAnswer = taken;
    target.renameSelection();
    EXPECT_TRUE(diagnostics.contains("Failed to rename file: "));
    // Both files must keep their content: the rename may neither replace the target nor lose the
    // source.
    EXPECT_EQ(readFile(taken), "other");
    EXPECT_EQ(readFile(from), "old");
    // The user hears why, and the item keeps its old name.
    ASSERT_EQ(desktop.warnings.size(), 1);
    EXPECT_TRUE(desktop.warnings[0].startsWith("Rename File: \u201Cold.txt\u201D could not be renamed: an item named "
                                               "\u201Ctaken.txt\u201D already exists"))
        << desktop.warnings[0].toStdString();
    EXPECT_EQ(shelf.items()[0].fileURL(), QUrl::fromLocalFile(from));
    // A new view model is built from the shelf's item, so the name comes from the current state
    // and not from one read earlier.
    EXPECT_EQ(ShelfItemViewModel(shelf.items()[0]).displayName(), "old.txt");
    desktop.renameAnswer = path("new.txt");
    target.renameSelection();
    EXPECT_FALSE(QFileInfo::exists(from));
    EXPECT_EQ(readFile(path("new.txt")), "old");
    // Reads the shelf's own item, since `items` is a copy from before the rename. The shelf must
    // lead to the new path without being filled again.
    EXPECT_EQ(shelf.items()[0].fileURL(), QUrl::fromLocalFile(path("new.txt")));
    desktop.renameAnswer = std::nullopt;   // cancelled: nothing changes
    target.renameSelection();
    EXPECT_EQ(readFile(path("new.txt")), "old");

    // Two items, or a text: no panel.
    const int asked = int(desktop.renameAsked.size());
    put({this->fileItem(path("new.txt")), ShelfItem::ofText("t")}, {0, 1});
    target.renameSelection();
    // Earlier steps have opened the panel already, so the count is compared with the one taken
    // just before.
    EXPECT_EQ(desktop.renameAsked.size(), asked);
}

TEST_F(ShelfTiles, TheChooserDimsTheRestAndAlwaysOpenWithSetsTheDefaultFirst)
{
    const LaunchableApp viewer{"viewer.desktop", "Viewer", {}}, editor{"editor.desktop", "Editor", {}};
    // `all` holds the installed applications and `apps` those that suit a type, so Editor is
    // installed but does not suit a PNG.
    launcher.all = {editor, viewer};
    launcher.apps["image/png"] = {viewer};
    const QString png = writePng("p.png");
    const auto items = put({this->fileItem(png), ShelfItem::ofText("t")}, {0, 1});
    MenuActionTarget target(items[0], std::nullopt, nullptr);
    desktop.chooserAnswer = "viewer.desktop";
    desktop.chooserAlways = true;
    target.openWithPanel();
    ASSERT_EQ(desktop.chooserRequests.size(), 1);
    EXPECT_EQ(desktop.chooserRequests[0].message, "Choose an application to open the document \"p.png\".");
    // Builds the chooser's model from the recorded request. In its first mode only applications
    // that suit the file are enabled; mode 1 enables Editor as well.
    AppChooserModel model(desktop.chooserRequests[0]);
    EXPECT_TRUE(model.isEnabled(viewer));
    EXPECT_FALSE(model.isEnabled(editor));
    model.setModeIndex(1);
    EXPECT_TRUE(model.isEnabled(editor));
    // The default is set for the type of the clicked file, and only because chooserAlways was on.
    EXPECT_EQ(launcher.defaultChanges, (QList<QPair<QString, QString>>{{"viewer.desktop", "image/png"}}));
    ASSERT_EQ(launcher.launches.size(), 1);
    EXPECT_EQ(launcher.launches[0].second, QList<QUrl>{QUrl::fromLocalFile(png)});   // the clicked item alone

    // Cancelled: nothing opened, nothing changed. A text item: no chooser.
    desktop.chooserAnswer = std::nullopt;
    target.openWithPanel();
    EXPECT_EQ(launcher.launches.size(), 1);
    // chooserAlways is still on here, so a cancelled chooser must not change the default either.
    EXPECT_EQ(launcher.defaultChanges.size(), 1);
    MenuActionTarget(items[1], std::nullopt, nullptr).openWithPanel();
    // Two requests: the answered one and the cancelled one. The text item added none.
    EXPECT_EQ(desktop.chooserRequests.size(), 2);
}

TEST_F(ShelfTiles, AShareFromATileHoldsItsOwnAccessUntilItsSessionEnds)
{
    const QString a = writeFile("a.txt");
    const auto items = put({this->fileItem(a), ShelfItem::ofText("note"), ShelfItem::link(QUrl("https://l.example"))},
                           {0, 1, 2});
    ShelfItemViewModel fileTile(items[0]), textTile(items[1]);
    const ShareAnchor anchor{nullptr, {}};
    // All three items are selected, but a share from the text tile offers its own text alone. The
    // share from the file tile below offers the whole selection.
    textTile.shareSelection(anchor);
    EXPECT_EQ(picker->lastItems, ShareItems{ShareItem::ofText("note")});
    // A text needs no file access, so nothing is held even while the picker is open.
    EXPECT_TRUE(textTile.sharingAccessingURLs().isEmpty());
    picker->choose(nullptr);

    fileTile.shareSelection(anchor);
    EXPECT_EQ(picker->lastItems, (ShareItems{ShareItem::ofUrl(QUrl::fromLocalFile(a)), ShareItem::ofText("note"),
                                             ShareItem::ofUrl(QUrl("https://l.example"))}));
    // Only the file tile's session counts. Choosing no service ended the one of the text tile.
    EXPECT_EQ(manager.activeSessions(), 1);
    const SharingSession first = fileTile.sharingLifecycle();
    // Takes the first answer out of the fake picker before the second share stores its own there.
    // Both sessions can then be ended separately, in either order.
    auto firstAnswer = std::exchange(picker->answer, nullptr);
    fileTile.shareSelection(anchor);   // a second share before the first ends
    const SharingSession second = fileTile.sharingLifecycle();
    EXPECT_NE(first, second);
    firstAnswer(nullptr);              // the first ends: the second keeps its own
    EXPECT_EQ(fileTile.sharingLifecycle(), second);
    // The end of the first session must not release the file, because the second one is still
    // using it.
    EXPECT_EQ(fileTile.sharingAccessingURLs(), QList<QUrl>{QUrl::fromLocalFile(a)});
    picker->choose(nullptr);
    EXPECT_FALSE(fileTile.sharingLifecycle());
    EXPECT_TRUE(fileTile.sharingAccessingURLs().isEmpty());
    // Each session has to be counted down exactly once, also when two from the same tile overlap.
    EXPECT_EQ(manager.activeSessions(), 0);
}

TEST_F(ShelfTiles, DragOutCarriesTheSelectionInShelfOrder)
{
    const QString a = writeFile("a.txt"), gonePath = writeFile("gone.txt");
    const ShelfItem gone = this->fileItem(gonePath);
    QFile::remove(gonePath);
    const auto items = put({ShelfItem::link(QUrl("https://l.example/x")), this->fileItem(a), ShelfItem::ofText("words"),
                            gone, ShelfItem::ofText("alone")},
                           {0, 1, 2, 3});
    // Pressing a selected tile takes the whole selection; an unselected one goes alone.
    EXPECT_EQ(ShelfDragOut::draggedItems(items[2]).size(), 4);
    EXPECT_EQ(ShelfDragOut::draggedItems(items[4]), QList<ShelfItem>{items[4]});
    QList<QUrl> accessed;
    // The caller owns the returned data. The second argument collects the files whose access must
    // last until the drag has ended.
    std::unique_ptr<QMimeData> data(ShelfDragOut::mimeData(ShelfDragOut::draggedItems(items[1]), &accessed));
    // The link comes first because it stands first on the shelf. The text and the missing file
    // have no URL to give.
    EXPECT_EQ(data->urls(), (QList<QUrl>{QUrl("https://l.example/x"), QUrl::fromLocalFile(a)}));
    // A file that no longer resolves has an empty name: an empty line.
    EXPECT_EQ(data->text(), "https://l.example/x\n" + a + "\nwords\n");
    // Links need no access, so only the file is listed.
    EXPECT_EQ(accessed, QList<QUrl>{QUrl::fromLocalFile(a)});
    // A caller that does not need the list of files may pass null.
    std::unique_ptr<QMimeData> textOnly(ShelfDragOut::mimeData({items[4]}, nullptr));
    EXPECT_FALSE(textOnly->hasUrls());
    EXPECT_EQ(textOnly->text(), "alone");
    // With true a receiver may only copy; with false it may also move.
    EXPECT_EQ(ShelfDragOut::actions(true), Qt::DropActions(Qt::CopyAction));
    EXPECT_EQ(ShelfDragOut::actions(false), Qt::CopyAction | Qt::MoveAction);
}

TEST_F(ShelfTiles, AutoRemoveTakesTheItemsAtOnceAndTheirFilesAtTheNextStart)
{
    const std::optional<QString> temp = TemporaryFileStorageService().createTempFileNow(TempFileType::text("made"));
    ASSERT_TRUE(temp);
    const auto items = put({this->fileItem(*temp, true), ShelfItem::ofText("t")}, {0});
    // Set once for the three rows: the first call must clear it, and the later ones must leave it
    // cleared.
    selection.setDragging(true);
    struct Case {
        const char* name;
        Qt::DropAction action;
        bool autoRemove;
        int left;
    };
    // The row that removes the item has to come last, because the others count two items. A
    // cancelled drag removes nothing although the setting is on, and a finished one removes
    // nothing when it is off.
    for (const Case& c : {Case{"cancelled", Qt::IgnoreAction, true, 2}, Case{"setting off", Qt::MoveAction, false, 2},
                          Case{"dropped", Qt::CopyAction, true, 1}}) {
        SCOPED_TRACE(c.name);
        ShelfDragOut::ended(c.action, {items[0]}, {}, c.autoRemove);
        EXPECT_FALSE(selection.isDragging());
        EXPECT_EQ(shelf.count(), c.left);
    }
    EXPECT_TRUE(QFileInfo::exists(*temp));   // the receiver may still read it
    // A separate object made from the store's URL sees the path, so the list does not live only in
    // the object that recorded it.
    PendingDeletions pending(store.fileURL());
    EXPECT_EQ(pending.paths(), QStringList{*temp});
    // Loaded from disk by a second service: the removal has been saved, not just made in memory.
    EXPECT_EQ(ShelfPersistenceService(store.fileURL()).load().size(), 1);
    pending.deleteAll();   // the next start
    EXPECT_FALSE(QFileInfo::exists(*temp));
    EXPECT_TRUE(pending.paths().isEmpty());
}

TEST_F(ShelfTiles, PendingDeletionsTouchNothingOutsideTheTemporaryStorage)
{
    const QString outside = writeFile("mine.txt");
    PendingDeletions pending(store.fileURL());
    // Being on the list is not enough. A file is deleted only if it also lies in the temporary
    // storage, so a wrong entry costs the user nothing.
    pending.add({outside});
    pending.deleteAll();
    EXPECT_TRUE(QFileInfo::exists(outside));
}

TEST_F(ShelfTiles, ThePageHighlightsRefusesItsOwnDragAndClearsOnBackgroundClicks)
{
    struct Case {
        bool detector, general, overShare, lit;
    };
    // The detector alone is enough to light the page, even over the share area. The general target
    // lights it only away from that area: {false, true, true} stays dark.
    for (const Case& c : {Case{true, false, false, true}, Case{true, true, true, true}, Case{false, true, false, true},
                          Case{false, true, true, false}, Case{false, false, false, false}})
        EXPECT_EQ(ShelfPageModel::highlightFor(c.detector, c.general, c.overShare), c.lit)
            << c.detector << c.general << c.overShare;

    ShelfPageModel page;
    put({ShelfItem::ofText("a")}, {0});
    // Stands for a drag that began on the shelf. Dropping it back must not add the items a second
    // time.
    selection.setDragging(true);
    EXPECT_FALSE(page.drop({ItemProvider{{}, "new"}}));
    selection.setDragging(false);
    EXPECT_TRUE(page.drop({ItemProvider{{}, "new"}}));
    // A drop is taken in later, through the clock. It is run twice because work done in the first
    // round may queue more.
    clock.runPending();
    clock.runPending();
    // One item from before and one from the accepted drop; the refused drop added nothing.
    EXPECT_EQ(shelf.count(), 2);
    page.backgroundClicked();
    EXPECT_TRUE(selection.selectedIDs().isEmpty());
}

TEST_F(ShelfTiles, TilesKeepTheirModelsWhileTheirItemsStay)
{
    const auto items = put({ShelfItem::ofText("a"), ShelfItem::ofText("b")}, {});
    ShelfTilesModel tiles;
    ASSERT_EQ(tiles.rowCount(), 2);
    // Kept as a pointer, so the check below can tell the same model from a new one with equal
    // content.
    ShelfItemViewModel* b = tiles.viewModel(1);
    // The item at row 1 moves to row 0 and "a" leaves. Models follow the item and not the row, so
    // what a tile holds survives a change around it.
    shelf.setItems({items[1], ShelfItem::ofText("c")});
    EXPECT_EQ(tiles.rowCount(), 2);
    EXPECT_EQ(tiles.viewModel(0), b);
    EXPECT_EQ(tiles.viewModel(1)->displayName(), "c");
}

TEST_F(ShelfTiles, LongNamesAreShortenedInTheMiddleOnTwoLines)
{
    QFont font;
    // A pixel size keeps the result from changing with the screen's resolution. The fonts still
    // differ between machines, so the checks below compare the shape of the result and not its
    // exact text.
    font.setPixelSize(12);
    EXPECT_EQ(middleElidedTwoLines("short.txt", font, 105), "short.txt");
    const QString name = "a-very-long-file-name-that-keeps-going-and-going-and-going-to-the-end.pdf";
    const QString shown = middleElidedTwoLines(name, font, 105);
    EXPECT_LT(shown.size(), name.size());
    EXPECT_TRUE(shown.contains(QChar(0x2026)));
    // The part before the ellipsis must be a true start of the name and the part after it a true
    // end, so that only the middle is lost.
    EXPECT_TRUE(name.startsWith(shown.section(QChar(0x2026), 0, 0)));
    EXPECT_TRUE(name.endsWith(shown.section(QChar(0x2026), 1)));
    // The extension tells the user the kind of file, so it has to survive the shortening.
    EXPECT_TRUE(shown.endsWith(".pdf"));
}

TEST_F(ShelfTiles, OutsideTextNeverRendersAsMarkup)
{
    // Every Text that shows outside text in the shelf's views is plain text.
    for (const char* file : {"ShelfView.qml", "ShelfItemView.qml", "FileShareView.qml"}) {
        // Reads the QML from the compiled-in resources, so the views' module has to be linked into
        // the test.
        QFile f(QStringLiteral(":/qt/qml/Tindral/Shelf/") + file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << file;
        const QString qml = QString::fromUtf8(f.readAll());
        // Qt's default text format guesses, and would render a file name that looks like HTML as
        // markup. The check merely counts strings, so each "Text {" needs its own textFormat line,
        // and a type whose name ends in Text counts too.
        EXPECT_EQ(qml.count("Text {"), qml.count("textFormat: Text.PlainText")) << file;
    }
}

} // namespace
} // namespace tindral
