// The converter page as drawn: what is typed shows in full, the captions and the currency
// names fit, and the page menu's categories carry their symbols.
#include "TestSupport.h"
#include "support/FakeHaptics.h"
#include "support/FakePasteboard.h"

#include "shell/Fonts.h"
#include "shell/SymbolImageProvider.h"
#include "tools/units/UnitsPageModel.h"

#include <QFontMetricsF>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QtQml/qqml.h>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <memory>

using namespace tindral;

namespace {

// Builds the converter page from inline QML for each test and shows it in a window of its own.
// Tests change the page through its input or its model, call settle() so that bindings and layout
// catch up, then read properties of items found by objectName.
class UnitsViewTest : public test::ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        // A new default locale reaches only QLocale objects made after the call, so it is set
        // before the page exists. TearDown puts the system's back for later tests.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        store->setObject(QStringLiteral("unitsRatesHost"), QStringLiteral("http://127.0.0.1:9"));
        registerBundledFonts();
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        // The engine takes ownership of the provider, so nothing here deletes it.
        engine.addImageProvider(QStringLiteral("symbol"), new SymbolImageProvider);
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Tindral.Units\nUnitsView { width: 568; height: 290 }", QUrl());
        ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
        page.reset(qobject_cast<QQuickItem*>(component.create()));
        ASSERT_TRUE(page) << component.errorString().toStdString();
        window.resize(568, 290);
        // This sets the visual parent only; the unique_ptr still owns the page.
        page->setParentItem(window.contentItem());
        window.show();
        model = page->property("model").value<UnitsPageModel*>();
        ASSERT_NE(model, nullptr);
        settle();
    }
    void TearDown() override
    {
        // The page goes first, while the engine, the window and the base fixture are still there.
        // From here on `model`, which came from the page, must not be used.
        page.reset();
        QLocale::setDefault(QLocale::system());
        ShellFixture::TearDown();
    }
    static void settle()
    {
        // Several short passes, because handling one event can post others. A pass returns once
        // nothing is pending, so this does not wait out timers or animations.
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    // Follows the QObject tree only and returns null when the name is missing; everything() also
    // reaches items that hang off the visual tree alone.
    QQuickItem* find(const char* name) const { return page->findChild<QQuickItem*>(QString::fromUtf8(name)); }
    // Every object under the window, by the object tree and by the visual tree (delegates
    // and menu items hang off either).
    QList<QObject*> everything() const
    {
        QList<QObject*> out;
        QSet<QObject*> seen;
        QList<QObject*> todo{window.contentItem()};
        while (!todo.isEmpty()) {
            QObject* o = todo.takeLast();
            // An item is often reachable through both trees; skipping repeats lists it once and
            // lets the walk end.
            if (!o || seen.contains(o))
                continue;
            seen.insert(o);
            out.append(o);
            todo += o->children();
            if (auto* item = qobject_cast<QQuickItem*>(o))
                for (QQuickItem* child : item->childItems())
                    todo.append(child);
        }
        return out;
    }

    // The fakes are declared before the engine and the page, so they are destroyed after them.
    FakePasteboard::Installed pasteboard;
    FakeHaptics::Installed haptics;
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> page;
    UnitsPageModel* model = nullptr;
};

} // namespace

TEST(UnitsInputSize, ShrinksToFitDownToHalfSize)
{
    // This test runs without the fixture, so it registers the fonts itself; otherwise QFont could
    // measure with a substitute family.
    registerBundledFonts();
    QFont bold(QStringLiteral("Geist"));
    bold.setWeight(QFont::Bold);
    const double width = 86;
    for (const char* text : {"100", "100 km to mi", "12*3 kg to lb"}) {
        SCOPED_TRACE(text);
        const double size = UnitsPageModel::inputPixelSize(QString::fromUtf8(text), width);
        EXPECT_GE(size, 11);
        EXPECT_LE(size, 22);
        // The cast rounds down, so a size of 17.6 would be measured at 17 pixels.
        bold.setPixelSize(int(size));
        EXPECT_LE(QFontMetricsF(bold).horizontalAdvance(QString::fromUtf8(text)), width);
    }
    EXPECT_EQ(UnitsPageModel::inputPixelSize(QStringLiteral("100"), width), 22);
    // Too long even at half size: half size, and the field scrolls to the caret.
    EXPECT_EQ(UnitsPageModel::inputPixelSize(QString(60, QLatin1Char('8')), width), 11);
}

TEST_F(UnitsViewTest, TypedTextCaptionsAndCurrencyNamesShowInFull)
{
    QQuickItem* input = find("unitsInput");
    ASSERT_NE(input, nullptr);
    input->forceActiveFocus();
    input->setProperty("text", QStringLiteral("100 km to mi"));
    // Setting `text` from code does not emit the signal for user edits, so the model is told
    // directly.
    QMetaObject::invokeMethod(model, "inputEdited", Q_ARG(QString, QStringLiteral("100 km to mi")));
    settle();
    // The whole of it is in view: from its first character to the caret after the last.
    EXPECT_LE(input->property("contentWidth").toDouble(), input->width());
    // "100 km to mi" has 12 characters, so position 12 is just after the last one.
    EXPECT_EQ(input->property("cursorPosition").toInt(), 12);

    // Captions that were cut: "1 km/h = 0.621371 mph" and the like.
    model->selectCategory(QStringLiteral("speed"));
    model->inputEdited(QStringLiteral("1"));
    settle();
    for (const char* caption : {"inputCaption", "resultCaption"}) {
        SCOPED_TRACE(caption);
        QQuickItem* text = find(caption);
        ASSERT_NE(text, nullptr);
        // An empty caption would pass the truncation check without showing anything.
        EXPECT_FALSE(text->property("text").toString().isEmpty());
        EXPECT_FALSE(text->property("truncated").toBool()) << text->property("text").toString().toStdString();
    }
    model->selectCategory(QStringLiteral("data"));
    model->inputEdited(QStringLiteral("1"));
    settle();
    EXPECT_FALSE(find("resultCaption")->property("truncated").toBool())
        << find("resultCaption")->property("text").toString().toStdString();

    // The currency tiles' names beside their symbols.
    model->selectCategory(QStringLiteral("currency"));
    settle();
    int names = 0;
    for (QObject* tile : everything()) {
        if (!tile->objectName().startsWith(QLatin1String("tile_")) || !tile->property("compact").toBool())
            continue;
        ++names;
        EXPECT_FALSE(tile->property("cut").toBool()) << tile->objectName().toStdString();
    }
    // Keeps the loop from passing because it matched too few tiles: at least seven must have been
    // checked.
    EXPECT_GT(names, 6);
}

TEST_F(UnitsViewTest, TheMenusCategoriesCarryTheirSymbols)
{
    int items = 0;
    // The menu is not opened here; its items are found by walking both trees.
    for (QObject* o : everything()) {
        if (!o->objectName().startsWith(QLatin1String("categoryItem_")))
            continue;
        ++items;
        // `icon.source` is a grouped property, which QObject::property() cannot read by its dotted
        // name; QQmlProperty resolves it.
        const QUrl url = QQmlProperty::read(o, QStringLiteral("icon.source"), qmlContext(o)).toUrl();
        EXPECT_TRUE(url.toString().startsWith(QLatin1String("image://symbol/"))) << o->objectName().toStdString();
    }
    // An exact count, so adding or removing a category means changing it here too.
    EXPECT_EQ(items, 8);
}
