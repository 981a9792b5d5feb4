// The page area's stage: out of the window's scene while a picture stands in for it, yet
// shown to its own items; input meanwhile brings it back first, and the keyboard an item asked
// for while it was out reaches that item.

#include "duviv/PageStage.h"

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <memory>
#include <gtest/gtest.h>

using namespace tindral;

namespace {

class PageStageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Tindral.Duviv\n"
                          "Item {\n"
                          "  width: 300; height: 200\n"
                          "  Item { id: place; objectName: 'place'; width: 300; height: 200 }\n"
                          "  Item { id: aside; objectName: 'aside'; visible: false }\n"
                          "  Item { objectName: 'elsewhere'; focus: true }\n"
                          "  PageStage {\n"
                          "    objectName: 'stage'; place: place; aside: aside; width: 300; height: 200\n"
                          "    Item { objectName: 'card'; width: 10; height: 10 }\n"
                          "    TextInput { objectName: 'field'; y: 20; width: 300; height: 30 }\n"
                          "  }\n"
                          "}",
                          QUrl(QStringLiteral("qrc:/test/Stage.qml")));
        ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
        root.reset(qobject_cast<QQuickItem*>(component.create()));
        ASSERT_TRUE(root);
        window.resize(300, 200);
        root->setParentItem(window.contentItem());
        stage = root->findChild<PageStage*>(QStringLiteral("stage"));
        place = root->findChild<QQuickItem*>(QStringLiteral("place"));
        aside = root->findChild<QQuickItem*>(QStringLiteral("aside"));
        card = root->findChild<QQuickItem*>(QStringLiteral("card"));
        field = root->findChild<QQuickItem*>(QStringLiteral("field"));
        ASSERT_TRUE(stage && place && aside && card && field);
    }
    void TearDown() override
    {
        if (root)
            root->setParentItem(nullptr);
        root.reset();
    }

    // The panel opens: shown, and pictured while it comes in.
    void openPictured()
    {
        stage->setShown(true);
        stage->setPictured(true);
    }

    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> root;
    PageStage* stage = nullptr;
    QQuickItem* place = nullptr;
    QQuickItem* aside = nullptr;
    QQuickItem* card = nullptr;
    QQuickItem* field = nullptr;
};

} // namespace

TEST_F(PageStageTest, OutOfTheSceneWhilePicturedYetShownToItsItems)
{
    EXPECT_EQ(stage->parentItem(), aside);
    EXPECT_FALSE(card->isVisible());

    openPictured();
    EXPECT_TRUE(stage->held());
    EXPECT_EQ(stage->parentItem(), nullptr);
    EXPECT_EQ(card->window(), &window);
    EXPECT_TRUE(card->isVisible());

    // The picture's end: drawn directly where the panel is.
    stage->setPictured(false);
    EXPECT_FALSE(stage->held());
    EXPECT_EQ(stage->parentItem(), place);
    EXPECT_EQ(stage->opacity(), 1);
    EXPECT_TRUE(card->isVisible());

    // Closing: pictured again while it leaves, then waits hidden with the window kept.
    stage->setPictured(true);
    EXPECT_EQ(stage->parentItem(), nullptr);
    stage->setShown(false);
    stage->setPictured(false);
    EXPECT_FALSE(stage->held());
    EXPECT_EQ(stage->parentItem(), aside);
    EXPECT_FALSE(card->isVisible());
    EXPECT_EQ(card->window(), &window);

    // Many comings and goings leave the window held by its parent alone: once the whole
    // scene leaves the window, so does the stage.
    for (int i = 0; i < 3; ++i) {
        openPictured();
        stage->setPictured(false);
        stage->setShown(false);
    }
    root->setParentItem(nullptr);
    EXPECT_EQ(stage->window(), nullptr);
    EXPECT_EQ(card->window(), nullptr);
}

TEST_F(PageStageTest, TheFocusAskedForWhileOutReachesTheField)
{
    QQuickItem* elsewhere = root->findChild<QQuickItem*>(QStringLiteral("elsewhere"));
    elsewhere->forceActiveFocus();

    // Asked for, then a key typed at once: the stage is back before the key is delivered.
    openPictured();
    field->forceActiveFocus();
    QTest::keyClick(&window, Qt::Key_A);
    EXPECT_FALSE(stage->held());
    EXPECT_EQ(stage->parentItem(), place);
    EXPECT_EQ(stage->opacity(), 0);   // the picture still stands in for it
    EXPECT_TRUE(field->hasActiveFocus());
    EXPECT_EQ(field->property("text").toString(), "a");
    // It stays in place until the picture ends; the next one takes it out again once nothing
    // inside has the focus.
    stage->setPictured(false);
    elsewhere->forceActiveFocus();
    stage->setPictured(true);
    EXPECT_TRUE(stage->held());
    stage->setShown(false);
    stage->setPictured(false);

    // Asked for with nothing typed: the field has it by the window's next frame.
    openPictured();
    field->forceActiveFocus();
    emit window.afterAnimating();
    EXPECT_FALSE(stage->held());
    EXPECT_EQ(stage->parentItem(), place);
    EXPECT_TRUE(field->hasActiveFocus());
    stage->setPictured(false);
    EXPECT_TRUE(field->hasActiveFocus());
    QTest::keyClick(&window, Qt::Key_B);
    EXPECT_EQ(field->property("text").toString(), "ab");
}

TEST_F(PageStageTest, WhileAnItemInsideHasTheFocusTheStageStaysInPlace)
{
    // Closing while the field has the keyboard: in place, where the closing panel takes the
    // field's focus away; the next opening holds the stage out again and gives the field none.
    stage->setShown(true);
    field->forceActiveFocus();
    stage->setPictured(true);
    EXPECT_FALSE(stage->held());
    EXPECT_EQ(stage->parentItem(), place);
    field->setFocus(false);
    stage->setShown(false);
    stage->setPictured(false);
    openPictured();
    EXPECT_TRUE(stage->held());
    stage->setPictured(false);
    EXPECT_FALSE(field->hasFocus());

    // The window lost the keyboard while the field had the focus: the field keeps its focus
    // for the window's return, and the stage stays in place rather than hand it out later.
    field->forceActiveFocus();
    window.contentItem()->setFocus(false);
    ASSERT_FALSE(field->hasActiveFocus());
    ASSERT_TRUE(field->hasFocus());
    stage->setPictured(true);
    EXPECT_FALSE(stage->held());
    emit window.afterAnimating();
    EXPECT_FALSE(field->hasActiveFocus());
}

TEST_F(PageStageTest, AWindowClosedWhileTheStageIsOutTakesItsItemsWithIt)
{
    auto other = std::make_unique<QQuickWindow>();
    root->setParentItem(other->contentItem());
    openPictured();
    ASSERT_TRUE(stage->held());
    ASSERT_EQ(card->window(), other.get());
    other.reset();
    EXPECT_FALSE(stage->held());
    EXPECT_EQ(stage->window(), nullptr);
    EXPECT_EQ(card->window(), nullptr);
    EXPECT_EQ(root->window(), nullptr);
    // The panel settling afterwards finds no window to give it back to.
    stage->setPictured(false);
    EXPECT_EQ(stage->window(), nullptr);
}

TEST_F(PageStageTest, APressWhileOutBringsTheStageBackFirst)
{
    openPictured();
    QTest::mousePress(&window, Qt::LeftButton, {}, QPoint(20, 40));
    EXPECT_FALSE(stage->held());
    EXPECT_EQ(stage->parentItem(), place);
    QTest::mouseRelease(&window, Qt::LeftButton, {}, QPoint(20, 40));
    EXPECT_FALSE(stage->held());
}
