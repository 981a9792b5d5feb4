// The timers page's composer and card controls drawn in a window over a store of their own:
// a Return in the composer starts a countdown, and a ring at half its time runs clockwise
// from the top centre. With TINDRAL_RENDER_DIR set it also writes what it drew, for a look.
#include "TestSupport.h"

#include "shell/Fonts.h"
#include "shell/SymbolImageProvider.h"
#include "tools/timers/TMComposerModel.h"
#include "tools/timers/TimersStore.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest/QTest>

namespace tindral::test {

namespace {

// Three cards: a countdown at half its time, the same paused, one finished; under them the
// round and pill buttons; the composer on the left.
const char* kScene = R"(
import QtQuick
import Tindral.Ui
import Tindral.Timers
Rectangle {
    id: page
    width: 560; height: 300
    color: PanelPalette.panelBackground
    property var ids: []
    property var accents: []
    signal started(real seconds, string title)
    TMComposer {
        objectName: "composer"
        x: 10; y: 10; width: 206; height: 280
        focus: true
        onStart: (seconds, title) => page.started(seconds, title)
    }
    Column {
        x: 232; y: 10; spacing: 8
        Repeater {
            model: page.ids.length
            Rectangle {
                objectName: "card" + index
                width: 300; height: 56; radius: 14
                color: PanelPalette.faded(PanelPalette.primary, 0.06)
                TMProgressBorder {
                    anchors.fill: parent
                    timerId: page.ids[index]
                    accent: page.accents[index]
                }
                TMRoundButton {
                    anchors.right: parent.right; anchors.rightMargin: 14
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: index === 1 ? "play.fill" : "stop.fill"
                    accent: page.accents[index]
                }
            }
        }
        Row {
            spacing: 8
            TMPillButton { title: "Pause"; tint: page.accents[0] }
            TMPillButton { title: "+1 min"; tint: page.accents[0] }
        }
    }
}
)";

// Items a Repeater made are in the item tree, not among the QObject children.
QQuickItem* itemNamed(QQuickItem* root, const QString& name)
{
    if (root->objectName() == name)
        return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* hit = itemNamed(child, name))
            return hit;
    return nullptr;
}

} // namespace

class TimersControlsViewTest : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        clock.setWallNow(QDateTime(QDate(2026, 3, 7), QTime(10, 0), Qt::UTC));
        timers = std::make_unique<TimersStore>(TimersStore::Announcer{[](const QString&) {}, [](const QString&, const QString&, double) {}});
        TimersStore::setShared(timers.get());
    }
    void TearDown() override
    {
        TimersStore::setShared(nullptr);
        timers.reset();
        ShellFixture::TearDown();
    }

    std::unique_ptr<TimersStore> timers;
};

TEST_F(TimersControlsViewTest, ComposerStartsOnReturnAndRingsRunClockwise)
{
    store->setObject(QStringLiteral("protoDarkMode"), qgetenv("TINDRAL_RENDER_LIGHT").isEmpty());
    timers->add(QStringLiteral("Half"), 100);
    timers->add(QStringLiteral("Paused"), 100);
    timers->add(QStringLiteral("Done"), 10);
    const QList<TimerItem> items = timers->items();
    const QString half = items[3].id, paused = items[4].id, done = items[5].id;
    clock.advance(10);   // "Done" ends
    clock.advance(40);
    timers->pause(paused);

    registerBundledFonts();
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.addImageProvider(QStringLiteral("symbol"), new SymbolImageProvider);
    QQuickWindow window;
    window.resize(560, 300);
    QQmlComponent component(&engine);
    component.setData(kScene, QUrl(QStringLiteral("qrc:/timers-controls-test.qml")));
    std::unique_ptr<QObject> object(component.beginCreate(engine.rootContext()));
    ASSERT_TRUE(object) << component.errorString().toStdString();
    const QVariantList accents = {QColor(0x85, 0x8c, 0xff), QColor(0xff, 0x78, 0xab), QColor(0xff, 0xbd, 0x4d)};
    component.setInitialProperties(object.get(), {{"ids", QStringList{half, paused, done}}, {"accents", accents}});
    component.completeCreate();
    auto* page = qobject_cast<QQuickItem*>(object.get());
    page->setParentItem(window.contentItem());
    window.show();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QTest::qWait(1200);   // the rings glide to their fractions

    const QImage image = window.grabWindow();
    const QByteArray out = qgetenv("TINDRAL_RENDER_DIR");
    if (!out.isEmpty())
        image.save(QString::fromUtf8(out) + QStringLiteral("/timers-controls.png"));

    // The half-way ring: the top edge right of the centre is drawn in full, left of it only the
    // faint track.
    auto* card = itemNamed(page, QStringLiteral("card0"));
    ASSERT_TRUE(card);
    const QPointF topRight = card->mapToScene(QPointF(card->width() * 0.75, 1.25));
    const QPointF topLeft = card->mapToScene(QPointF(card->width() * 0.25, 1.25));
    const QColor accent(0x85, 0x8c, 0xff);
    const auto far = [&](const QColor& c) {
        return std::abs(c.red() - accent.red()) + std::abs(c.green() - accent.green()) + std::abs(c.blue() - accent.blue());
    };
    const QColor right = image.pixelColor(topRight.toPoint());
    const QColor left = image.pixelColor(topLeft.toPoint());
    EXPECT_LT(far(right) + 80, far(left)) << "right " << right.name().toStdString() << " left " << left.name().toStdString();

    // Return in the composer starts a countdown of the wheel's amount, titled by it.
    auto* composer = itemNamed(page, QStringLiteral("composer"));
    ASSERT_TRUE(composer);
    QSignalSpy started(page, SIGNAL(started(double, QString)));
    window.requestActivate();
    composer->forceActiveFocus();
    QTest::keyClick(&window, Qt::Key_Return);
    ASSERT_EQ(started.count(), 1);
    EXPECT_EQ(started[0][0].toDouble(), 1500);
    EXPECT_EQ(started[0][1].toString(), QStringLiteral("25 min timer"));
}

} // namespace tindral::test
