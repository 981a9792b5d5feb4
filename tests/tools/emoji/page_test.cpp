#include "TestSupport.h"
#include "support/FakePasteboard.h"
#include "support/PrivateServices.h"

#include "platform/Haptics.h"
#include "platform/HeapTrimmer.h"
#include "shell/ShellServices.h"
#include "tools/emoji/EmojiGlyphs.h"
#include "tools/emoji/EmojiPageModel.h"
#include "tools/emoji/EmojiSettings.h"
#include "tools/emoji/EmojiStore.h"

#include <private/qfont_p.h>
#include <private/qimage_p.h>

#include <QColor>
#include <QFont>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickRenderTarget>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QThread>
#include <QtTest/QTest>
#include <memory>

namespace tindral::test {

namespace {

QString u(const char32_t* points)
{
    return QString::fromUcs4(points);
}

// A settings store, a virtual clock, a fake clipboard, a counting haptics engine and a store.
class EmojiPageTest : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        FakePasteboard::setShared(&pasteboard);
        Haptics::setShared(&haptics);
    }
    void TearDown() override
    {
        Haptics::setShared(nullptr);
        FakePasteboard::setShared(nullptr);
        ShellFixture::TearDown();
    }
    QString clipboardText() const { return QString::fromUtf8(pasteboard.contents().value(QStringLiteral("text/plain"))); }
    FakePasteboard pasteboard;
    Haptics haptics;
};

const QString A = u(U"\U0001F600"), B = u(U"\U0001F44D"), C = u(U"\U0001F525"), D = u(U"\u2764\uFE0F");

} // namespace

TEST_F(EmojiPageTest, RecentsTabShowsFavouritesThenOtherRecents)
{
    write(keys::emojiFavorites, QStringList{A, B});
    write(keys::emojiRecents, QStringList{B, C, A, D});
    EmojiStore emoji;
    EmojiPageModel page(&emoji);
    page.appear();   // something is stored: the recents tab
    EXPECT_EQ(page.category(), EmojiCategory::recents);
    EXPECT_EQ(page.results(), (QStringList{A, B, C, D}));
    EXPECT_TRUE(page.showsRecentsHeader());
    EXPECT_EQ(page.recentsHeaderText(), QStringLiteral("FAVORITES, THEN RECENT"));
    const auto& cells = page.grid()->cells();
    ASSERT_EQ(cells.size(), 4);
    EXPECT_EQ((QList<bool>{cells[0].favorite, cells[1].favorite, cells[2].favorite, cells[3].favorite}),
              (QList<bool>{true, true, false, false}));

    // The menus of a cell.
    EXPECT_EQ(page.cellMenu(A).value(QStringLiteral("favoriteTitle")).toString(), QStringLiteral("Remove from Favorites"));
    EXPECT_TRUE(page.cellMenu(D).value(QStringLiteral("showsRemoveRecent")).toBool());
    EXPECT_FALSE(page.cellMenu(u(U"\U0001F436")).value(QStringLiteral("showsRemoveRecent")).toBool());

    // A click on a recent: the copy reorders the very list the cell came from.
    page.pickCell(3);
    EXPECT_EQ(page.lastCopied(), D);
    EXPECT_EQ(emoji.recents().first(), D);
    EXPECT_EQ(page.results(), (QStringList{A, B, D, C}));
    EXPECT_EQ(clipboardText(), D);

    // "Clear Recents" leaves the favourites and writes an empty list.
    page.clearRecents();
    EXPECT_EQ(page.results(), (QStringList{A, B}));
    EXPECT_TRUE(read(keys::emojiRecents).isEmpty());
    EXPECT_FALSE(page.canClearRecents());

    // While searching no cell carries the mark.
    page.setQuery(QStringLiteral("grinning"));
    for (const auto& cell : page.grid()->cells())
        EXPECT_FALSE(cell.favorite);
}

TEST_F(EmojiPageTest, EntranceOpensOnRecentsOnceUsed)
{
    EmojiStore emoji;
    EmojiPageModel page(&emoji);
    page.appear();
    EXPECT_EQ(page.category(), EmojiCategory::smileys);
    EXPECT_TRUE(page.appeared());
    int activations = 0;
    ShellServices::shared().activateDuvivWindowUnderMouse = [&] { ++activations; };
    QSignalSpy focus(&page, &EmojiPageModel::focusSearchRequested);
    clock.advance(0.1);
    EXPECT_EQ(focus.count(), 0);
    clock.advance(0.06);
    EXPECT_EQ(focus.count(), 1);
    EXPECT_EQ(activations, 1);
    ShellServices::shared().activateDuvivWindowUnderMouse = [] {};

    page.disappear();
    EXPECT_FALSE(page.appeared());
    page.selectCategory(QStringLiteral("flags"));
    emoji.toggleFavorite(A);
    page.appear();
    EXPECT_EQ(page.category(), EmojiCategory::recents);
    EXPECT_EQ(page.statusText(), QStringLiteral("Recent & Favorites"));
    emoji.toggleFavorite(A);
    page.appear();
    EXPECT_EQ(page.category(), EmojiCategory::smileys);
    // Empty recents tab.
    page.selectCategory(QStringLiteral("recents"));
    EXPECT_EQ(page.emptyState().value(QStringLiteral("title")).toString(), QStringLiteral("Nothing here yet"));
}

TEST_F(EmojiPageTest, KeysMoveTheSelection)
{
    EmojiStore emoji;
    EmojiPageModel page(&emoji);
    page.appear();
    const int count = page.resultCount();
    ASSERT_EQ(count, 123);

    // Without text: the first arrow selects 0; rows by 10; the ends hold.
    EXPECT_TRUE(page.handleKey(Qt::Key_Down));
    EXPECT_EQ(page.selected(), 0);
    EXPECT_TRUE(page.handleKey(Qt::Key_Right));
    EXPECT_EQ(page.selected(), 1);
    EXPECT_TRUE(page.handleKey(Qt::Key_Down));
    EXPECT_EQ(page.selected(), 11);
    page.setSelection(3, count);
    EXPECT_TRUE(page.handleKey(Qt::Key_Up));
    EXPECT_EQ(page.selected(), 0);
    EXPECT_TRUE(page.handleKey(Qt::Key_Left));
    EXPECT_EQ(page.selected(), 0);
    page.setSelection(118, count);
    EXPECT_TRUE(page.handleKey(Qt::Key_Down));
    EXPECT_EQ(page.selected(), count - 1);
    EXPECT_TRUE(page.handleKey(Qt::Key_Right));
    EXPECT_EQ(page.selected(), count - 1);
    page.setSelection(-4, count);
    EXPECT_EQ(page.selected(), 0);
    EXPECT_FALSE(page.handleKey(Qt::Key_Escape));   // nothing typed: not the page's

    // With text: typing selects 0, Left and Right are the caret's, Escape clears.
    page.setQuery(QStringLiteral("fire"));
    EXPECT_EQ(page.selected(), 0);
    EXPECT_TRUE(page.isSearching());
    EXPECT_EQ(page.statusText(), QString::number(page.resultCount()) + QStringLiteral(" found"));
    EXPECT_FALSE(page.handleKey(Qt::Key_Right));
    EXPECT_FALSE(page.handleKey(Qt::Key_Left));
    EXPECT_EQ(page.selected(), 0);
    EXPECT_TRUE(page.handleKey(Qt::Key_Escape));
    EXPECT_EQ(page.query(), QString());
    EXPECT_EQ(page.selected(), -1);

    // Spaces alone are no search; nothing found gives no moves.
    page.setQuery(QStringLiteral("  \t "));
    EXPECT_FALSE(page.isSearching());
    EXPECT_EQ(page.statusText(), QStringLiteral("Smileys"));
    page.setQuery(QStringLiteral("xyzzy"));
    EXPECT_EQ(page.resultCount(), 0);
    EXPECT_FALSE(page.handleKey(Qt::Key_Down));
    EXPECT_EQ(page.statusText(), QStringLiteral("0 found"));
    EXPECT_EQ(page.emptyState().value(QStringLiteral("title")).toString(), QStringLiteral("No emoji for \u201Cxyzzy\u201D"));
    page.submit();
    EXPECT_TRUE(emoji.recents().isEmpty());

    // A tab ends the search.
    page.selectCategory(QStringLiteral("nature"));
    EXPECT_EQ(page.query(), QString());
    EXPECT_EQ(page.category(), EmojiCategory::nature);
    EXPECT_EQ(page.resultsKey(), QStringLiteral("nature"));
}

TEST_F(EmojiPageTest, PreviewFollowsHoverSelectionAndCopies)
{
    EmojiStore emoji;
    EmojiPageModel page(&emoji);
    page.appear();
    EXPECT_EQ(page.previewEmoji(), u(U"\u2728"));
    // An out-of-range selection is passed over.
    page.setSelection(5, page.resultCount());
    const QString fifth = page.results().at(5);
    EXPECT_EQ(page.previewEmoji(), fifth);
    page.hover(A, true);
    EXPECT_EQ(page.previewEmoji(), A);
    page.hover(B, true);
    page.hover(A, false);   // left after another was entered: the other stays
    EXPECT_EQ(page.previewEmoji(), B);
    page.handleKey(Qt::Key_Right);   // the keyboard takes the preview back
    EXPECT_EQ(page.hovered(), QString());
    EXPECT_EQ(page.previewEmoji(), page.results().at(6));

    page.setQuery(QStringLiteral("party"));
    EXPECT_EQ(page.results().first(), u(U"\U0001F973"));
    page.setSelection(1000, 1001);   // past the end of these results
    EXPECT_EQ(page.previewEmoji(), u(U"\u2728"));
    page.submit();                   // Return picks the first
    EXPECT_EQ(emoji.recents(), QStringList{u(U"\U0001F973")});
    EXPECT_EQ(page.previewEmoji(), u(U"\U0001F973"));   // last copied
    page.setQuery(QString());
    page.setSelection(0, 0);
    EXPECT_EQ(haptics.count(Haptics::Pattern::levelChange), 1);

    // Recents first when nothing else applies.
    EmojiPageModel fresh(&emoji);
    EXPECT_EQ(fresh.previewEmoji(), u(U"\U0001F973"));
}

TEST_F(EmojiPageTest, EachToastRemovesOnlyItself)
{
    EmojiStore emoji;
    emoji.setSkinTone(3);
    EmojiPageModel page(&emoji);
    page.appear();
    page.pick(B);
    EXPECT_EQ(clipboardText(), u(U"\U0001F44D\U0001F3FD"));
    EXPECT_EQ(page.toastEmoji(), u(U"\U0001F44D\U0001F3FD"));
    const int first = page.toastId();
    EXPECT_NE(first, 0);
    EXPECT_TRUE(page.justCopied());
    EXPECT_EQ(page.previewBounce(), 1);

    clock.advance(1.0);
    page.pickCell(2);
    const int second = page.toastId();
    EXPECT_NE(second, first);
    EXPECT_EQ(page.selected(), 2);
    clock.advance(0.6);   // the first toast's time is up: the second stays
    EXPECT_EQ(page.toastId(), second);
    page.dismissToast(first);
    EXPECT_EQ(page.toastId(), second);
    clock.advance(0.85);
    EXPECT_EQ(page.toastId(), second);
    clock.advance(0.1);
    EXPECT_EQ(page.toastId(), 0);
    EXPECT_FALSE(page.justCopied());
    EXPECT_EQ(haptics.count(Haptics::Pattern::levelChange), 2);

    // Hovering another emoji while the toast shows: not "just copied".
    page.selectCategory(QStringLiteral("smileys"));   // no selection: the last copy is shown
    page.pick(C);
    page.hover(D, true);
    EXPECT_FALSE(page.justCopied());
    page.hover(D, false);
    EXPECT_TRUE(page.justCopied());

    // The star and the tones.
    page.toggleStar();
    EXPECT_TRUE(emoji.favorites().contains(C));
    EXPECT_EQ(haptics.count(Haptics::Pattern::alignment), 1);
    const int bounce = page.previewBounce();
    page.setSkinTone(3);   // the tone already chosen still bounces
    EXPECT_EQ(page.previewBounce(), bounce + 1);
    EXPECT_EQ(read(keys::emojiSkinTone), 3);
}

TEST(EmojiCodePoints, OneLabelPerScalar)
{
    struct Row {
        const char32_t* text;
        const char* labels;
    };
    const Row rows[] = {
        {U"\u2764\uFE0F", "U+2764 U+FE0F"},
        {U"#\u20E3", "U+0023 U+20E3"},
        {U"\U0001F1FA\U0001F1F8", "U+1F1FA U+1F1F8"},
        {U"\U0001F44D\U0001F3FD", "U+1F44D U+1F3FD"},
        {U"", ""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(EmojiPageModel::codePointLabels(u(row.text)).join(QLatin1Char(' ')), QString::fromLatin1(row.labels));
}

TEST_F(EmojiPageTest, PreviewLeavesOutTheVariationSelector)
{
    EmojiStore emoji;
    EmojiPageModel page(&emoji);
    page.hover(D, true);
    EXPECT_EQ(page.previewCodePoints(), QStringLiteral("U+2764"));
    EXPECT_EQ(page.previewName(), QStringLiteral("Red heart"));
    page.hover(u(U"#\uFE0F\u20E3"), true);
    EXPECT_EQ(page.previewCodePoints(), QStringLiteral("U+0023 U+20E3"));
    page.setSkinTone(3);
    page.hover(B, true);
    EXPECT_EQ(page.previewToned(), u(U"\U0001F44D\U0001F3FD"));
    EXPECT_EQ(page.previewCodePoints(), QStringLiteral("U+1F44D U+1F3FD"));
    EXPECT_EQ(page.previewName(), QStringLiteral("Thumbs up sign"));
    page.hover(u(U"\U0001F9D1\u200D\U0001F4BB"), true);
    EXPECT_EQ(page.previewCodePoints(), QStringLiteral("U+1F9D1 U+200D U+1F4BB"));
    EXPECT_EQ(EmojiPageModel::toneSwatches().size(), 6);
    EXPECT_EQ(EmojiPageModel::toneSwatches().at(3), u(U"\u270B\U0001F3FD"));
}

} // namespace tindral::test

namespace tindral::test {

// The page menu's copy item: "Copy" in the menu's own font and colour, like the items below
// it (it looked disabled, dark grey in another font), the emoji in the colour font, drawn
// without its selector so that it is one glyph there.
TEST_F(EmojiPageTest, TheMenusCopyItemReadsLikeTheOtherItems)
{
    EmojiStore emoji;
    EmojiPageModel page(&emoji);
    page.appear();
    page.hover(u(U"\u2764\uFE0F\u200D\U0001F525"), true);
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport QtQuick.Controls\nimport Tindral.Emoji\n"
                      "EmojiPageMenu { emojiFont: 'Noto Color Emoji' }",
                      QUrl());
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    std::unique_ptr<QObject> menu(component.createWithInitialProperties({{QStringLiteral("model"), QVariant::fromValue(&page)}}));
    ASSERT_TRUE(menu);
    QObject* copy = menu->findChild<QObject*>(QStringLiteral("copyPreviewItem"));
    QObject* other = nullptr;
    for (QObject* o : menu->findChildren<QObject*>())
        if (o->inherits("QQuickMenuItem") && o->property("text").toString() == page.favoriteMenuTitle())
            other = o;
    ASSERT_TRUE(copy && other);
    auto* word = copy->findChild<QObject*>(QStringLiteral("copyWord"));
    auto* glyph = copy->findChild<QObject*>(QStringLiteral("copyEmoji"));
    ASSERT_TRUE(word && glyph);
    EXPECT_EQ(word->property("text").toString(), QStringLiteral("Copy"));
    EXPECT_EQ(word->property("font").value<QFont>().family(), other->property("font").value<QFont>().family());
    EXPECT_EQ(word->property("color").value<QColor>(),
              QQmlProperty::read(other, QStringLiteral("palette.windowText")).value<QColor>());
    EXPECT_EQ(glyph->property("font").value<QFont>().family(), QStringLiteral("Noto Color Emoji"));
    EXPECT_EQ(glyph->property("text").toString(), u(U"\u2764\u200D\U0001F525"));
}

} // namespace tindral::test

namespace tindral::test {

// A grid cell's emoji is a picture the image loader's thread draws, not a text in the colour
// font: measuring and drawing a colour glyph unpacks its compressed bitmap, and a screenful
// of cells doing so on the main thread held the page's frames back as the cells came in.
TEST_F(EmojiPageTest, ACellsEmojiIsAPictureDrawnOffTheMainThread)
{
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Tindral.Emoji\n"
                      "EmojiCell { width: 40; height: 32; index: 0; emoji: '#\uFE0F\u20E3'; launches: 1 }",
                      QUrl());
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    std::unique_ptr<QObject> cell(component.create());
    ASSERT_TRUE(cell);
    QObject* glyph = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        glyph = cell->findChild<QObject*>(QStringLiteral("emojiGlyph"));
        return glyph && glyph->property("status").toInt() == 1;     // Image.Ready
    }, 10000)) << "the cell has no picture of its emoji";
    EXPECT_EQ(glyph->property("source").toUrl(), QUrl(QStringLiteral("image://emoji/38/23-20e3")));
    EXPECT_TRUE(glyph->property("asynchronous").toBool());
    QQmlImageProviderBase* provider = engine.imageProvider(QStringLiteral("emoji"));
    ASSERT_TRUE(provider);
    EXPECT_TRUE(provider->flags() & QQmlImageProviderBase::ForceAsynchronousImageLoading);
    // Neither the cell nor its launch lays out a text in the colour font.
    for (QObject* o : cell->findChildren<QObject*>())
        if (o->inherits("QQuickText"))
            EXPECT_NE(o->property("font").value<QFont>().family(), QStringLiteral("Noto Color Emoji"))
                << o->property("text").toString().toStdString();
}

// On a display of device pixel ratio 2 a cell's emoji stands as large as on one of ratio 1:
// Qt takes a provider's picture as drawn for the window's ratio, so a size read from the
// picture's own would halve there.
TEST_F(EmojiPageTest, ACellsEmojiIsAsLargeAtAnyPixelRatio)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Tindral.Emoji\n"
                      "EmojiCell { width: 40; height: 32; index: 0; emoji: '\U0001F600'; launches: 1 }",
                      QUrl());
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    const auto glyphSizeAt = [&](qreal ratio) {
        QImage target((QSizeF(80, 64) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        target.setDevicePixelRatio(ratio);
        QQuickRenderTarget renderTarget = QQuickRenderTarget::fromPaintDevice(&target);
        renderTarget.setDevicePixelRatio(ratio);
        QQuickWindow window;
        window.setRenderTarget(renderTarget);
        EXPECT_EQ(window.effectiveDevicePixelRatio(), ratio);
        std::unique_ptr<QQuickItem> cell(qobject_cast<QQuickItem*>(component.beginCreate(engine.rootContext())));
        if (!cell)
            return QSizeF();
        cell->setParentItem(window.contentItem());
        component.completeCreate();
        auto* glyph = cell->findChild<QQuickItem*>(QStringLiteral("emojiGlyph"));
        if (!glyph || !QTest::qWaitFor([&] { return glyph->property("status").toInt() == 1; }, 10000))
            return QSizeF();
        return glyph->size();
    };
    const QSizeF atOne = glyphSizeAt(1);
    const QSizeF atTwo = glyphSizeAt(2);
    ASSERT_FALSE(atOne.isEmpty()) << "the cell has no picture of its emoji";
    EXPECT_NEAR(atOne.height(), EmojiGlyphs::lineHeight(19), 0.01);
    EXPECT_GE(atOne.height(), 19);
    EXPECT_EQ(atTwo, atOne);
}

// The picture's address names the code points (selectors left out); addresses it cannot read
// give no picture.
TEST(EmojiGlyphs, AddressesNameTheCodePoints)
{
    EXPECT_EQ(EmojiGlyphs::sourceOf(QString::fromUcs4(U"\u2764\uFE0F\u200D\U0001F525"), 19),
              QStringLiteral("image://emoji/38/2764-200d-1f525"));
    EXPECT_EQ(EmojiGlyphs::sourceOf(QString(), 19), QString());
    for (const char* id : {"", "38", "38/", "x/1f600", "0/1f600", "38/zz", "38/110000", "38/1f600--1f600"})
        EXPECT_TRUE(EmojiGlyphs::render(QString::fromLatin1(id)).isNull()) << id;
}

// A picture is drawn, and kept (by the views and their caches) without the painter's engine.
TEST(EmojiGlyphs, APictureIsKeptWithoutItsPainter)
{
    QImage image = EmojiGlyphs::render(EmojiGlyphs::sourceOf(QString::fromUcs4(U"\U0001F600"), 19).mid(14));
    ASSERT_FALSE(image.isNull());
    int painted = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            painted += qAlpha(image.pixel(x, y)) > 200;
    EXPECT_GT(painted, 100);
    EXPECT_EQ(image.data_ptr()->paintEngine, nullptr);
}

// The thread that draws the pictures keeps the colour font and its glyphs in a font cache of
// its own: once the panels have closed and the heap is trimmed, that thread lets go of them.
TEST(EmojiGlyphs, TheDrawingThreadsFontsGoWhenTheHeapIsTrimmed)
{
    HeapTrimmer trimmer;
    trimmer.setTrim([] {});
    HeapTrimmer::setShared(&trimmer);
    auto unset = qScopeGuard([] { HeapTrimmer::setShared(nullptr); });
    EmojiGlyphProvider provider;
    QThread drawing;
    drawing.start();
    auto* onDrawing = new QObject;
    onDrawing->moveToThread(&drawing);
    auto stop = qScopeGuard([&] {
        QMetaObject::invokeMethod(onDrawing, [onDrawing] { delete onDrawing; }, Qt::BlockingQueuedConnection);
        drawing.quit();
        drawing.wait();
    });
    const auto fonts = [&] {
        qsizetype n = 0;
        QMetaObject::invokeMethod(onDrawing, [&n] { n = QFontCache::instance()->engineCache.size(); },
                                  Qt::BlockingQueuedConnection);
        return n;
    };
    QImage image;
    QMetaObject::invokeMethod(onDrawing, [&] {
        QSize size;
        image = provider.requestImage(EmojiGlyphs::sourceOf(QString::fromUcs4(U"\U0001F600"), 19).mid(14), &size, {});
    }, Qt::BlockingQueuedConnection);
    ASSERT_FALSE(image.isNull());
    ASSERT_GT(fonts(), 0);

    trimmer.trimNow();
    EXPECT_TRUE(waitUntil([&] { return fonts() == 0; }));
}

} // namespace tindral::test
