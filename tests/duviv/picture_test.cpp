#include "duviv/DuvivPicture.h"

#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

#include "support/PrivateServices.h"

#include <private/qquickwindow_p.h>
#include <private/qsgsoftwarerenderer_p.h>

using namespace tindral;

namespace {

// A scene of `qml` (an Item using Tindral.Duviv) in a window of `size`, drawn by the software
// renderer that the picture serves (each test runs in a process of its own), and what the
// window shows at a point.
class SoftwareScene {
public:
    SoftwareScene(const QByteArray& qml, QSize size)
        : m_api(drawnBySoftware())
    {
        m_engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&m_engine);
        component.setData("import QtQuick\nimport Tindral.Duviv\n" + qml, QUrl());
        root.reset(component.create());
        error = component.errorString();
        window.setColor(Qt::white);
        window.resize(size);
        if (auto* item = qobject_cast<QQuickItem*>(root.get()))
            item->setParentItem(window.contentItem());
        window.show();
    }
    ~SoftwareScene()
    {
        root.reset();
        QQuickWindow::setGraphicsApi(m_api);
    }
    // Whether the window comes to show `colour` at `at`.
    bool shows(QPoint at, QColor colour)
    {
        return test::waitUntil([&] {
            const QImage shown = window.grabWindow();
            const double dpr = double(shown.width()) / window.width();
            return shown.pixelColor(int(at.x() * dpr), int(at.y() * dpr)) == colour;
        });
    }

private:
    // The renderer is chosen as the first window is made: before the window below.
    static QSGRendererInterface::GraphicsApi drawnBySoftware()
    {
        const QSGRendererInterface::GraphicsApi was = QQuickWindow::graphicsApi();
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        return was;
    }
    QSGRendererInterface::GraphicsApi m_api;
    QQmlEngine m_engine;

public:
    QQuickWindow window;
    std::unique_ptr<QObject> root;
    QString error;
};

// A page 100 × 60, red under a blue band 20 high (`top`), and `taken`, a ShaderEffectSource
// that takes its picture without drawing it (the page itself not drawn either).
const QByteArray takenPage = "  Rectangle { id: page; width: 100; height: 60; color: 'red'\n"
                             "    Rectangle { objectName: 'top'; width: 100; height: 20; color: 'blue' } }\n"
                             "  ShaderEffectSource { id: taken; width: 0; height: 0; sourceItem: page; hideSource: true\n"
                             "    textureMirroring: ShaderEffectSource.NoMirroring }\n";
// That page's picture drawn 120 to the right of it and 30 lower, by `picture`.
const QByteArray takenPagePictured =
    "Item {\n" + takenPage
    + "  DuvivPicture { objectName: 'picture'; x: 120; y: 30; width: 100; height: 60; source: taken }\n}";

} // namespace

// A picture taken by a ShaderEffectSource that does not draw it, drawn elsewhere by a
// DuvivPicture: upright, only there (the source itself hidden), and taken anew when the
// source changes.
TEST(DuvivPicture, DrawsTheTakenPictureUprightAndFollowsItsSource)
{
    SoftwareScene scene(takenPagePictured, QSize(240, 100));
    ASSERT_TRUE(scene.root) << scene.error.toStdString();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&scene.window));
    auto shows = [&](QPoint at, QColor colour) { return scene.shows(at, colour); };
    EXPECT_TRUE(shows(QPoint(170, 40), Qt::blue));    // the source's top band, at the picture's top
    EXPECT_TRUE(shows(QPoint(170, 80), Qt::red));
    EXPECT_TRUE(shows(QPoint(50, 10), Qt::white));    // the source itself is not drawn

    scene.root->findChild<QQuickItem*>(QStringLiteral("top"))->setProperty("color", QColor(Qt::green));
    EXPECT_TRUE(shows(QPoint(170, 40), Qt::green));
    EXPECT_TRUE(shows(QPoint(170, 80), Qt::red));
}

namespace {

// The picture's pixels that may lie under a target pixel's centre, as the renderer draws an
// unsmoothed image scaled: the one under it, or either of two where it falls on their edge.
QList<int> under(double at, double from, double size, int pixels)
{
    const double p = (at - from) * pixels / size;
    if (std::abs(p - std::round(p)) < 1e-6)
        return {std::clamp(int(std::round(p)), 0, pixels - 1), std::clamp(int(std::round(p)) - 1, 0, pixels - 1)};
    return {std::clamp(int(std::floor(p)), 0, pixels - 1)};
}

bool nearest(const QImage& picture, const QRectF& to, int x, int y, QRgb shown)
{
    for (int sx : under(x + 0.5, to.left(), to.width(), picture.width()))
        for (int sy : under(y + 0.5, to.top(), to.height(), picture.height()))
            if ((picture.pixel(sx, sy) | 0xff000000) == (shown | 0xff000000))
                return true;
    return false;
}

QImage patterned(int width, int height, QImage::Format format)
{
    QImage picture(width, height, format);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, qRgb((x * 7) % 256, (y * 5) % 256, (x + y) % 256));
    return picture;
}

} // namespace

// An opaque picture scaled as the panel's page comes in and leaves (0.8 to 1, at fractions of
// a pixel, cut by the part of the window drawn again) gives each pixel whose centre lies in its
// rectangle and in the cut the picture's pixel under that centre, and leaves every other pixel.
TEST(DuvivPicture, AnOpaquePictureIsDrawnScaledPixelForPixelWithinItsCut)
{
    const QImage picture = patterned(64, 40, QImage::Format_ARGB32_Premultiplied);
    struct Case {
        QRectF to;
        QRegion clip;
    };
    const QRegion whole(0, 0, 100, 70);
    const QRegion twoParts = QRegion(0, 0, 100, 20) + QRegion(30, 20, 40, 50);
    const QList<Case> cases = {
        {QRectF(10, 5, 64, 40), whole},                  // upright
        {QRectF(13.2, 7.6, 57.6, 36), whole},            // 0.9, at fractions of a pixel
        {QRectF(16.4, 9.1, 51.2, 32), twoParts},         // 0.8, cut in two
        {QRectF(-20.5, -10.25, 60.8, 38), whole},        // partly outside the target
        {QRectF(60, 40, 64, 40), QRegion(0, 0, 80, 60)}, // cut off at the right and bottom
        {QRectF(5, 5, 128, 80), whole},                  // twice its size (a window at twice)
    };
    for (const QImage::Format format : {QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB32}) {
        for (const Case& c : cases) {
            QImage target(100, 70, format);
            target.fill(QColor(1, 2, 3));
            ASSERT_TRUE(DuvivPicture::drawScaled(target, c.to, picture, c.clip));
            int wrong = 0;
            for (int y = 0; y < target.height(); ++y) {
                for (int x = 0; x < target.width(); ++x) {
                    const bool inside = c.to.contains(QPointF(x + 0.5, y + 0.5)) && c.clip.contains(QPoint(x, y));
                    const QRgb shown = target.pixel(x, y);
                    wrong += (inside ? nearest(picture, c.to, x, y, shown) : (shown | 0xff000000) == qRgb(1, 2, 3)) ? 0 : 1;
                }
            }
            EXPECT_EQ(wrong, 0) << "format " << format << ", to " << c.to.x() << "," << c.to.y() << " "
                                << c.to.width() << "x" << c.to.height();
        }
    }
    // Formats it does not draw are left to the renderer.
    QImage other(100, 70, QImage::Format_RGB16);
    other.fill(Qt::white);
    EXPECT_FALSE(DuvivPicture::drawScaled(other, QRectF(0, 0, 64, 40), picture, whole));
    EXPECT_EQ(other.pixelColor(5, 5), QColor(Qt::white));
}

// Under a cover (the fading page's), each pixel the picture draws is what a fill of the cover's
// colour at its opacity over the copied picture gives, to two steps of a channel (the painter
// rounds the opacity to its own steps); the pixels beside the picture are left.
TEST(DuvivPicture, UnderACoverEachPixelIsThePicturesMixedWithTheCoversColour)
{
    const QImage picture = patterned(64, 40, QImage::Format_ARGB32_Premultiplied);
    const QRegion whole(0, 0, 100, 70);
    for (const QColor cover : {QColor(Qt::black), QColor(30, 200, 90)}) {
        for (const double opacity : {0.0, 0.1, 0.5, 0.93, 1.0}) {
            for (const QRectF to : {QRectF(10, 5, 64, 40), QRectF(13.2, 7.6, 57.6, 36)}) {
                QImage expected(100, 70, QImage::Format_ARGB32_Premultiplied);
                expected.fill(QColor(1, 2, 3));
                QImage shown = expected;
                ASSERT_TRUE(DuvivPicture::drawScaled(expected, to, picture, whole));
                {
                    QPainter painter(&expected);
                    painter.setOpacity(opacity);
                    // The pixels whose centres lie in `to`, as the picture draws them.
                    const auto first = [](double edge) { return int(std::ceil(edge - 0.5)); };
                    painter.fillRect(QRect(QPoint(first(to.left()), first(to.top())),
                                           QPoint(first(to.right()) - 1, first(to.bottom()) - 1)),
                                     cover);
                }
                ASSERT_TRUE(DuvivPicture::drawScaled(shown, to, picture, whole, cover.rgb(), opacity));
                int wrong = 0;
                for (int y = 0; y < shown.height(); ++y) {
                    for (int x = 0; x < shown.width(); ++x) {
                        const QRgb a = shown.pixel(x, y), b = expected.pixel(x, y);
                        const bool near = qAbs(qRed(a) - qRed(b)) <= 2 && qAbs(qGreen(a) - qGreen(b)) <= 2
                                          && qAbs(qBlue(a) - qBlue(b)) <= 2 && qAlpha(a) == 255;
                        wrong += near ? 0 : 1;
                    }
                }
                EXPECT_EQ(wrong, 0) << cover.name().toStdString() << " at " << opacity << ", to " << to.x();
            }
        }
    }
}

TEST(DuvivPicture, APictureIsOpaqueOnlyWhenEveryPixelIs)
{
    QImage picture = patterned(30, 20, QImage::Format_ARGB32_Premultiplied);
    EXPECT_TRUE(DuvivPicture::isOpaque(picture));
    EXPECT_TRUE(DuvivPicture::isOpaque(patterned(30, 20, QImage::Format_RGB32)));
    picture.setPixel(29, 19, qPremultiply(qRgba(200, 10, 10, 254)));
    EXPECT_FALSE(DuvivPicture::isOpaque(picture));
    EXPECT_FALSE(DuvivPicture::isOpaque(QImage()));
}

// The page's picture as the panel scales it while it comes in: an opaque page drawn at 0.8
// about its top centre shows its bands where they fall, and beside and below it what lies
// under it; the same unsmoothed (copied by the picture itself) and smoothed (drawn by the
// renderer's painter).
TEST(DuvivPicture, AScaledPictureShowsThePageWhereItFalls)
{
    SoftwareScene scene("Item {\n" + takenPage +
                        "  Repeater { model: 2\n"
                        "    Item { x: 120 + 120 * index; y: 10\n"
                        "      Rectangle { width: 100; height: 80; color: 'yellow' }\n"
                        "      DuvivPicture { width: 100; height: 60; source: taken; smooth: index === 1\n"
                        "        transformOrigin: Item.Top; scale: 0.8 } } }\n"
                        "}",
                        QSize(360, 100));
    ASSERT_TRUE(scene.root) << scene.error.toStdString();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&scene.window));
    auto shows = [&](QPoint at, QColor colour) { return scene.shows(at, colour); };
    for (int offset : {0, 120}) {
        // About its top centre (170, 10): 80 wide from x 130, 48 high, the blue band 16.
        EXPECT_TRUE(shows(QPoint(170 + offset, 18), Qt::blue)) << offset;
        EXPECT_TRUE(shows(QPoint(132 + offset, 40), Qt::red)) << offset;
        EXPECT_TRUE(shows(QPoint(208 + offset, 55), Qt::red)) << offset;
        EXPECT_TRUE(shows(QPoint(125 + offset, 40), Qt::yellow)) << offset;   // beside it
        EXPECT_TRUE(shows(QPoint(170 + offset, 62), Qt::yellow)) << offset;   // below it
    }
}

// A picture is drawn again only when what it draws changed: asked to update with nothing new
// (as its source's provider asks once a picture is handed over), it costs the next frame
// nothing; moved or resized, it is drawn where it now lies.
TEST(DuvivPicture, AnUpdateThatChangesNothingDrawsNothing)
{
    SoftwareScene scene(takenPagePictured, QSize(240, 100));
    ASSERT_TRUE(scene.root) << scene.error.toStdString();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&scene.window));
    ASSERT_TRUE(scene.shows(QPoint(170, 40), Qt::blue));
    auto* picture = scene.root->findChild<QQuickItem*>(QStringLiteral("picture"));
    ASSERT_TRUE(picture);
    QRegion drawn;
    QObject::connect(&scene.window, &QQuickWindow::frameSwapped, &scene.window, [&] {
        if (auto* r = dynamic_cast<QSGSoftwareRenderer*>(QQuickWindowPrivate::get(&scene.window)->renderer))
            drawn += r->flushRegion();
    }, Qt::DirectConnection);
    QSignalSpy frames(&scene.window, &QQuickWindow::frameSwapped);

    picture->update();
    ASSERT_TRUE(frames.wait(5000));
    EXPECT_TRUE(drawn.isEmpty()) << QDebug::toString(drawn).toStdString();

    picture->setWidth(80);
    EXPECT_TRUE(test::waitUntil([&] { return drawn.contains(QPoint(130, 40)); })) << QDebug::toString(drawn).toStdString();
    EXPECT_TRUE(scene.shows(QPoint(210, 40), Qt::white));
}
