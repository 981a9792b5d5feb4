// The banner in a real closed notch window: it appears when a message is sent, runs on the
// dot matrix at its speed, leaves when it is stopped or expires, and steps aside while the
// notch is open. It runs in the X11 CTest entry (under Xvfb) and skips elsewhere.
#include "duviv/ContentViewFixture.h"

#include "shell/AppIcons.h"
#include "shell/SymbolImageProvider.h"
#include "shell/TindralSkyLightWindow.h"
#include "tools/messages/DotMatrixItem.h"

#include <QGuiApplication>
#include <QImage>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <cmath>

using namespace tindral;

namespace {

class X11MessageBanner : public test::ContentViewFixture {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X server";
        ContentViewFixture::SetUp();
        controller.reset();   // the view makes its own
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        engine.addImageProvider(QStringLiteral("symbol"), new SymbolImageProvider);
        engine.addImageProvider(QStringLiteral("appicon"), new AppIconProvider);
        window = std::make_unique<TindralSkyLightWindow>();
        window->setColor(QColor(90, 110, 140));
        auto* context = new QQmlContext(&engine, window.get());
        context->setContextProperty(QStringLiteral("vm"), vm.get());
        context->setContextProperty(QStringLiteral("notchWindow"), window.get());
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Tindral.Platform\nimport Tindral.Shell\nimport Tindral.Duviv\nContentView {}", QUrl());
        ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
        root = qobject_cast<QQuickItem*>(
            component.createWithInitialProperties({{QStringLiteral("vm"), QVariant::fromValue(vm.get())}}, context));
        ASSERT_TRUE(root);
        root->setParentItem(window->contentItem());
        root->setSize(window->size());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), 30000));
    }
    void TearDown() override
    {
        delete root;
        root = nullptr;
        window.reset();
        if (vm)
            ContentViewFixture::TearDown();
    }

    static DotMatrixItem* find(QQuickItem* item)
    {
        if (auto* d = qobject_cast<DotMatrixItem*>(item); d && d->isVisible() && item->objectName() == "messageDotMatrix")
            return d;
        for (QQuickItem* child : item->childItems())
            if (DotMatrixItem* d = find(child))
                return d;
        return nullptr;
    }
    DotMatrixItem* banner() const { return root ? find(root) : nullptr; }
    bool shown() const
    {
        DotMatrixItem* b = banner();
        return b && b->window() && b->mapToScene(QPointF(0, 0)).y() >= 0 && opacityOf(b) > 0.99;
    }
    static double opacityOf(QQuickItem* item)
    {
        double o = 1;
        for (QQuickItem* i = item; i; i = i->parentItem())
            o *= i->opacity();
        return o;
    }

    // Which dot columns of the banner show a bright dot in the grabbed window.
    std::vector<bool> litColumns(DotMatrixItem* b)
    {
        const QImage image = window->grabWindow();
        const DotMatrixLayout l = b->layout();
        const QPointF origin = b->mapToScene(QPointF(0, 0));
        const double dpr = window->effectiveDevicePixelRatio();
        std::vector<bool> lit(std::size_t(l.columns), false);
        // A dot is lit when the brightest pixel of its cell is bright.
        for (int i = 0; i < l.columns; ++i)
            for (int j = 0; j < l.rows && !lit[std::size_t(i)]; ++j) {
                const int x0 = int(std::floor((origin.x() + l.marginX + i * l.pitch) * dpr));
                const int y0 = int(std::floor((origin.y() + l.marginY + j * l.pitch) * dpr));
                const int side = int(std::floor(l.pitch * dpr));
                for (int y = y0; y < y0 + side; ++y)
                    for (int x = x0; x < x0 + side; ++x)
                        if (x >= 0 && y >= 0 && x < image.width() && y < image.height() && qGray(image.pixel(x, y)) > 160)
                            lit[std::size_t(i)] = true;
            }
        return lit;
    }

    QQmlEngine engine;
    std::unique_ptr<TindralSkyLightWindow> window;
    QQuickItem* root = nullptr;
};

} // namespace

TEST_F(X11MessageBanner, ASentBannerRunsAtItsSpeedAndLeavesWhenStoppedOrExpired)
{
    messages.setDraft(QStringLiteral("HELLO THERE"));
    messages.setEffect(MessageEffect::scroll);
    messages.setSpeed(MessageSpeed::normal);
    messages.setDuration(30);
    ASSERT_TRUE(messages.send());
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown(); }, 30000));
    DotMatrixItem* b = banner();
    ASSERT_TRUE(b);
    EXPECT_DOUBLE_EQ(b->pitch(), std::max(2.0, (b->height() - 4) / 13));
    EXPECT_GT(b->width(), vm->closedDuvivSize().width() + 200);

    // What the window shows is read until it settles on the frame of the time set: on a busy
    // machine a grab may still come before the item has drawn that frame.
    const int painted = b->paintCount();
    clock.advance(0.5);
    std::vector<bool> before;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        if (b->paintCount() == painted)
            return false;
        const std::vector<bool> seen = litColumns(b);
        const bool settled = seen == before && std::count(seen.begin(), seen.end(), true) > 5;
        before = seen;
        return settled;
    }, 30000));

    // One virtual second later every lit column stands 18 dots further left.
    clock.advance(1.0);
    // The notch's rounded outline cuts the dots of the outermost columns.
    const std::size_t edge = 8;
    int compared = 0;
    QString mismatches;
    std::vector<bool> after;
    auto compare = [&] {
        after = litColumns(b);
        compared = 0;
        mismatches.clear();
        if (after.size() != before.size())
            return false;
        for (std::size_t i = edge; i + 18 + edge < before.size(); ++i, ++compared)
            if (after[i] != before[i + 18])
                mismatches += QString::number(i) + QLatin1Char(' ');
        return mismatches.isEmpty();
    };
    QTest::qWaitFor(compare, 30000);
    ASSERT_EQ(after.size(), before.size());
    EXPECT_GT(compared, 60);
    EXPECT_TRUE(mismatches.isEmpty()) << "columns " << mismatches.toStdString() << "of " << before.size();
    int unshifted = 0;
    for (std::size_t i = 0; i < before.size(); ++i)
        unshifted += after[i] == before[i];
    EXPECT_LT(unshifted, int(before.size()));

    // Opening the notch hides it; closing shows it again, timed from its start.
    vm->open();
    clock.runPending();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown(); }, 30000));
    clock.advance(3);
    vm->close();
    clock.runPending();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown(); }, 30000));
    EXPECT_NEAR(banner()->elapsed(), 4.5, 0.01);

    // The duration runs out: it leaves.
    clock.advance(26);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !banner(); }, 30000));

    // Until stopped: stop takes it down.
    messages.setDuration(0);
    ASSERT_TRUE(messages.send());
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown(); }, 30000));
    messages.stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !banner(); }, 30000));
}
