#include "app/ShellStateFixture.h"
#include "shell/VessaViewModel.h"
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>

using namespace tindral;

// The window code binds to these from QML: the singleton must be the shared coordinator.
class ShellStateQmlTest : public test::ShellStateFixture {};

TEST_F(ShellStateQmlTest, QmlSeesTheSharedCoordinatorAndTheViewModel)
{
    QQmlEngine engine;
    VessaViewModel vm(test::uuidOf(test::housingPanel()));
    engine.rootContext()->setContextProperty("vm", &vm);
    QQmlComponent c(&engine);
    c.setData(R"(import QtQuick
import Tindral.Platform
import Tindral.Shell
import Tindral.Duviv
QtObject {
  property string page: VessaViewCoordinator.currentView
  property bool open: vm.isOpen
  property real w: vm.duvivSize.width
  property string title: DuvivPages.title(page)
  property bool spring: vm.animation.isSpring
  property string peekType: VessaViewCoordinator.sneakPeekType
  property var icon: DuvivFeatureIcon { view: "emoji"; size: 40 }
  property string glyph: icon.glyphText
})", QUrl("probe.qml"));
    std::unique_ptr<QObject> o(c.create());
    ASSERT_TRUE(o) << c.errorString().toStdString();
    EXPECT_EQ(o->property("page").toString(), "home");
    EXPECT_EQ(o->property("title").toString(), "Home");
    EXPECT_TRUE(o->property("spring").toBool());
    EXPECT_EQ(o->property("glyph").toString(), QStringLiteral("😀"));
    vm.open();
    EXPECT_TRUE(o->property("open").toBool());
    EXPECT_EQ(o->property("w").toDouble(), 640);
    coordinator->setCurrentView(DuvivViews::timers);
    EXPECT_EQ(o->property("page").toString(), "timers");
    EXPECT_EQ(o->property("title").toString(), "Timers");
    vm.close();
}
