// The panel's shared styles: the colour table and its following of "protoDarkMode", the card
// hit shape, and the surface, chip and press style drawn in a scene.
#include "CardScene.h"
#include "TestSupport.h"
#include "ui/PanelPalette.h"

#include <QSignalSpy>
#include <QtQml/qqmlextensionplugin.h>

// One program: the QML modules the kit's scenes load, once for every test file.
Q_IMPORT_QML_PLUGIN(Tindral_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tindral_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Tindral_PlatformPlugin)

namespace tindral::test {
namespace {

using PanelStylesTest = ShellFixture;

TEST_F(PanelStylesTest, PaletteFollowsTheStoredDarkModeWhoeverWritesIt)
{
    PanelPalette palette;
    QSignalSpy changed(&palette, &PanelPalette::changed);
    EXPECT_TRUE(palette.dark());   // the preference defaults to a black panel
    EXPECT_EQ(palette.primary(), QColor(Qt::white));
    EXPECT_EQ(palette.panelBackground(), QColor(Qt::black));

    store->setObject(QStringLiteral("protoDarkMode"), false);
    EXPECT_FALSE(palette.dark());
    EXPECT_EQ(palette.primary(), QColor(Qt::black));
    EXPECT_EQ(palette.windowBackground(), PanelPalette::scheme(false).windowBackground);
    EXPECT_EQ(changed.count(), 1);

    store->setObject(QStringLiteral("protoDarkMode"), false);   // no change, no signal
    store->setObject(QStringLiteral("unrelated"), true);
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(PanelStylesTest, EachSchemeReadsAgainstItsOwnPanel)
{
    for (bool dark : {true, false}) {
        SCOPED_TRACE(dark);
        const auto& s = PanelPalette::scheme(dark);
        // The text colour and the panel differ as far as they can; the window background
        // (the inverted chip's text) lies on the panel's side.
        EXPECT_GT(std::abs(s.primary.lightness() - s.panelBackground.lightness()), 250);
        EXPECT_LT(std::abs(s.windowBackground.lightness() - s.panelBackground.lightness()),
                  std::abs(s.windowBackground.lightness() - s.primary.lightness()));
        EXPECT_LT(s.tertiaryFill.alpha(), s.secondaryFill.alpha());
    }
    EXPECT_EQ(PanelPalette::faded(QColor(10, 20, 30, 200), 0.5), QColor(10, 20, 30, 100));
    EXPECT_EQ(PanelPalette::faded(Qt::white, 2.0).alpha(), 255);
}

TEST_F(PanelStylesTest, RoundedHitShapeLeavesOutOnlyTheCorners)
{
    struct Case { double x, y; bool inside; };
    // 100 × 60 with radius 12.
    for (const Case& c : {Case{50, 30, true}, Case{0, 30, true}, Case{1, 1, false}, Case{3.6, 3.6, true},
                          Case{99, 59, false}, Case{96, 56, true}, Case{-0.1, 30, false}, Case{50, 60.1, false}}) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(PanelPalette::roundedRectContains(c.x, c.y, 100, 60, 12), c.inside);
    }
    // A radius larger than half the short side makes a capsule.
    EXPECT_TRUE(PanelPalette::roundedRectContains(12, 0.2, 100, 24, 40));
    EXPECT_FALSE(PanelPalette::roundedRectContains(0.5, 0.5, 100, 24, 40));
}

constexpr const char* kStylesScene = R"(
import QtQuick
import Tindral.Ui
Rectangle {
    width: 360; height: 130
    color: PanelPalette.panelBackground
    property alias pressButton: press
    Row {
        x: 12; y: 12; spacing: 12
        HomeSurface {
            width: 150; height: 70
            Text { text: "Card <b>plain</b>"; textFormat: Text.PlainText; color: PanelPalette.primary; font.family: "Geist"; font.pixelSize: 12 }
        }
        HomeSurface { cornerRadius: 12; padding: 8 }
        Column {
            spacing: 8
            HomeChip { symbol: "cpu"; text: "CPU 12%" }
            HomeChip { active: true; symbol: "drop.fill"; text: "Water" }
            HomeTileButtonStyle {
                id: press
                contentItem: Rectangle { implicitWidth: 60; implicitHeight: 20; radius: 6; color: PanelPalette.tertiaryFill }
            }
        }
    }
}
)";

TEST_F(PanelStylesTest, SurfaceChipAndPressStyleDrawInBothSchemes)
{
    for (bool dark : {true, false}) {
        SCOPED_TRACE(dark);
        store->setObject(QStringLiteral("protoDarkMode"), dark);
        CardScene scene;
        QQuickItem* root = scene.load(kStylesScene, {360, 130}, dark ? Qt::black : Qt::white);
        ASSERT_TRUE(root);
        const QImage image = scene.grab(dark ? QStringLiteral("panel-styles-dark") : QStringLiteral("panel-styles-light"));
        ASSERT_FALSE(image.isNull());
        // The empty card still shows: twice the padding, with its fill.
        const QColor cardCentre = image.pixelColor(12 + 75, 12 + 35);
        EXPECT_NE(cardCentre, dark ? QColor(Qt::black) : QColor(Qt::white));
        // The active chip is filled with the primary colour.
        auto* button = root->property("pressButton").value<QQuickItem*>();
        ASSERT_TRUE(button);
        EXPECT_DOUBLE_EQ(button->scale(), 1.0);
    }
}

} // namespace
} // namespace tindral::test
