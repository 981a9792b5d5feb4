#include "platform/HeapTrimmer.h"

#include "platform/DateTemplates.h"

#include "support/VirtualScheduler.h"

#include <QImage>
#include <QObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickImageProvider>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace tindral;

TEST(HeapTrimmer, TrimsOnceAllPanelsHaveStayedClosedAWhile)
{
    VirtualScheduler::Installed clock;
    HeapTrimmer trimmer;
    QStringList ran;
    trimmer.setTrim([&] { ran << "trim"; });
    auto engine = std::make_unique<QObject>();
    trimmer.addReleaser(engine.get(), [&] { ran << "collect"; });
    int a = 0, b = 0;

    trimmer.panelClosed(&a);   // never opened: nothing was freed
    clock.advance(60);
    EXPECT_TRUE(ran.isEmpty());

    trimmer.panelOpened(&a);
    trimmer.panelOpened(&b);
    trimmer.panelClosed(&a);
    clock.advance(60);   // another panel is still open
    EXPECT_TRUE(ran.isEmpty());

    trimmer.panelClosed(&b);
    clock.advance(HeapTrimmer::kClosedDelay / 2);
    trimmer.panelOpened(&b);   // opened again before the delay: no trim under the user's hand
    clock.advance(60);
    EXPECT_TRUE(ran.isEmpty());

    trimmer.panelClosed(&b);
    clock.advance(HeapTrimmer::kClosedDelay - 0.1);
    EXPECT_TRUE(ran.isEmpty());
    clock.advance(0.2);
    // The caches' owners first, then the allocator; once per closing.
    EXPECT_EQ(ran, (QStringList{"collect", "trim"}));
    clock.advance(60);
    EXPECT_EQ(trimmer.trims(), 1);

    // A releaser whose owner has gone is not run.
    engine.reset();
    ran.clear();
    trimmer.trimNow();
    EXPECT_EQ(ran, QStringList{"trim"});
}

// The date formatters the pages made go with the trim, and a date written afterwards reads
// the same.
TEST(HeapTrimmer, TheDateFormattersGoAtTheTrim)
{
    HeapTrimmer trimmer;
    trimmer.setTrim([] {});
    const QDateTime when(QDate(2026, 3, 27), QTime(11, 5), QTimeZone("Europe/Berlin"));
    const QLocale locale(QLocale::English, QLocale::UnitedStates);
    const QString before = datetemplates::format(when, QStringLiteral("EEEMMMdjmm"), when.timeZone(), locale);
    datetemplates::format(when, QStringLiteral("jmm"), QTimeZone("UTC"), locale);
    ASSERT_FALSE(before.isEmpty());
    EXPECT_GE(datetemplates::keptFormatters(), 2);
    trimmer.trimNow();
    EXPECT_EQ(datetemplates::keptFormatters(), 0);
    EXPECT_EQ(datetemplates::format(when, QStringLiteral("EEEMMMdjmm"), when.timeZone(), locale), before);
    EXPECT_EQ(datetemplates::keptFormatters(), 1);
}

TEST(HeapTrimmer, APanelThatGoesWhileOpenCountsAsClosed)
{
    VirtualScheduler::Installed clock;
    HeapTrimmer trimmer;
    int trims = 0;
    trimmer.setTrim([&] { ++trims; });
    int panel = 0;
    trimmer.panelOpened(&panel);
    trimmer.panelOpened(&panel);   // told twice, still one panel
    EXPECT_TRUE(trimmer.anyOpen());
    trimmer.panelGone(&panel);
    EXPECT_FALSE(trimmer.anyOpen());
    EXPECT_TRUE(trimmer.pending());
    clock.advance(HeapTrimmer::kClosedDelay + 1);
    EXPECT_EQ(trims, 1);
}

namespace {
// Hands out the test's picture, which is alone (detached) once nothing else holds its pixels.
class OnePicture : public QQuickImageProvider {
public:
    explicit OnePicture(const QImage* picture) : QQuickImageProvider(QQuickImageProvider::Image), m_picture(picture) {}
    QImage requestImage(const QString&, QSize* size, const QSize&) override
    {
        if (size)
            *size = m_picture->size();
        return *m_picture;
    }

private:
    const QImage* m_picture;
};
} // namespace

// A picture that went while the window draws no frame (a closed panel's page destroyed, its
// pictures' cache purged) is held by the window's scene graph until its next frame; the trim
// lets go of it, and the window draws afterwards as before.
TEST(HeapTrimmer, APictureThatWentIsLetGoOfAtTheTrim)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    HeapTrimmer trimmer;
    trimmer.setTrim([] {});
    QImage picture(24, 24, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(200, 40, 10));
    QQmlEngine engine;
    engine.addImageProvider(QStringLiteral("one"), new OnePicture(&picture));
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nItem { width: 60; height: 40\n"
                      "  Image { objectName: 'kept'; source: 'image://one/a'; cache: false }\n"
                      "  Image { objectName: 'gone'; source: 'image://one/b'; cache: false; x: 30 } }",
                      QUrl());
    std::unique_ptr<QObject> root(component.create());
    ASSERT_TRUE(root) << component.errorString().toStdString();
    QQuickWindow window;
    window.resize(60, 40);
    qobject_cast<QQuickItem*>(root.get())->setParentItem(window.contentItem());
    QSignalSpy frames(&window, &QQuickWindow::frameSwapped);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(frames.count() > 0 || frames.wait(5000));
    ASSERT_EQ(window.rendererInterface()->graphicsApi(), QSGRendererInterface::Software);
    EXPECT_FALSE(picture.isDetached());   // drawn: the window's textures hold it

    // Both pictures go, one with its item, while no frame is drawn.
    root->findChild<QObject*>(QStringLiteral("kept"))->setProperty("source", QUrl());
    delete root->findChild<QObject*>(QStringLiteral("gone"));
    EXPECT_FALSE(picture.isDetached());
    trimmer.trimNow();
    EXPECT_TRUE(picture.isDetached());

    // The next frame draws what is left.
    root->findChild<QObject*>(QStringLiteral("kept"))->setProperty("source", QUrl(QStringLiteral("image://one/c")));
    frames.clear();
    ASSERT_TRUE(frames.wait(5000));
    EXPECT_FALSE(picture.isDetached());
    const QImage shown = window.grabWindow();
    EXPECT_EQ(shown.pixelColor(5, 5), QColor(200, 40, 10));
}
