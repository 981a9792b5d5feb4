#include "TestSupport.h"

#include "platform/Pasteboard.h"
#include "tools/emoji/EmojiGlyphs.h"
#include "tools/emoji/EmojiSettings.h"
#include "tools/emoji/EmojiStore.h"

#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <QFontMetricsF>
#include <cmath>
#include <memory>
#include <thread>

namespace tindral::test {

namespace {

bool haveX11()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// xclip reads the clipboard while our loop keeps running (we own the selection and answer).
QByteArray xclipOut()
{
    QProcess p;
    p.start(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")});
    if (!p.waitForStarted(5000))
        return {};
    if (!QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, 10000))
        return {};
    return p.readAllStandardOutput();
}

} // namespace

// The toned emoji reaches another program through the real clipboard; the three keys survive
// a restart (a new settings store over the same file).
TEST(X11Emoji, CopyReachesAnotherProgramAndSurvivesARestart)
{
    if (!haveX11() || QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty())
        GTEST_SKIP() << "needs an X display and xclip";
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("settings.json"));
    const QString thumbs = QString::fromUcs4(U"\U0001F44D");
    QStringList recents;
    {
        SettingsStore settings(file);
        SettingsStore::setShared(&settings);
        EmojiStore emoji;
        emoji.setSkinTone(2);
        EXPECT_EQ(emoji.copy(thumbs), QString::fromUcs4(U"\U0001F44D\U0001F3FC"));
        EXPECT_EQ(QString::fromUtf8(xclipOut()), QString::fromUcs4(U"\U0001F44D\U0001F3FC"));
        EXPECT_EQ(emoji.recents(), QStringList{thumbs});
        const QString party = QString::fromUcs4(U"\U0001F973");
        emoji.copy(party);
        EXPECT_EQ(QString::fromUtf8(xclipOut()), party);
        emoji.toggleFavorite(party);
        recents = emoji.recents();
        SettingsStore::setShared(nullptr);
    }
    SettingsStore settings(file);
    SettingsStore::setShared(&settings);
    EmojiStore again;
    EXPECT_EQ(again.recents(), recents);
    EXPECT_EQ(again.favorites(), QStringList{QString::fromUcs4(U"\U0001F973")});
    EXPECT_EQ(again.skinTone(), 2);
    SettingsStore::setShared(nullptr);
}

// A grid cell draws 😀 in colour: the colour emoji font is the one in use.
TEST(X11EmojiCell, DrawsInColour)
{
    if (!haveX11())
        GTEST_SKIP() << "needs an X display";
    SettingsStore settings;
    SettingsStore::setShared(&settings);
    VirtualScheduler::Installed clock;
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&engine);
    component.setData(R"(
import QtQuick
import Tindral.Emoji
Rectangle {
    width: 64; height: 40; color: "black"
    EmojiCell { width: 40; height: 32; emoji: "😀"; index: 0 }
}
)",
                      QUrl());
    std::unique_ptr<QObject> root(component.create());
    ASSERT_TRUE(root) << component.errorString().toStdString();
    QQuickWindow window;
    window.resize(64, 40);
    qobject_cast<QQuickItem*>(root.get())->setParentItem(window.contentItem());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const auto colourful = [&] {
        const QImage image = window.grabWindow();
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.hsvSaturation() > 120 && c.value() > 120)
                    ++count;
            }
        return count > 40;
    };
    // The cell fades in on its entrance: wait for it.
    EXPECT_TRUE(QTest::qWaitFor(colourful, 10000));
    SettingsStore::setShared(nullptr);
}

} // namespace tindral::test

namespace tindral::test {

namespace {

// The columns holding colour in `image` (saturated, bright pixels), first to last.
std::pair<int, int> colouredColumns(const QImage& image)
{
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y) {
            const QColor c = image.pixelColor(x, y);
            if (c.hsvSaturation() > 120 && c.value() > 120) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
        }
    return {first, last};
}

} // namespace

// A sequence with a presentation selector (❤️‍🔥, ❤️‍🩹) is one glyph of the colour font, as
// wide as any other emoji, and stays inside its cell.
TEST(X11EmojiCell, ASequenceWithASelectorIsOneGlyphInsideItsCell)
{
    if (!haveX11())
        GTEST_SKIP() << "needs an X display";
    SettingsStore settings;
    SettingsStore::setShared(&settings);
    VirtualScheduler::Installed clock;
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    for (const char* emoji : {"\u2764\uFE0F\u200D\U0001F525", "\u2764\uFE0F\u200D\U0001FA79", "\U0001F9D1\u200D\U0001F4BB"}) {
        SCOPED_TRACE(emoji);
        QQmlComponent component(&engine);
        component.setData(QByteArray(R"(
import QtQuick
import Tindral.Emoji
Rectangle {
    width: 160; height: 40; color: "black"
    EmojiCell { x: 60; width: 40; height: 32; index: 0; emoji: ")") + emoji + R"(" }
}
)",
                          QUrl());
        std::unique_ptr<QObject> root(component.create());
        ASSERT_TRUE(root) << component.errorString().toStdString();
        QQuickWindow window;
        window.resize(160, 40);
        qobject_cast<QQuickItem*>(root.get())->setParentItem(window.contentItem());
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        std::pair<int, int> columns{-1, -1};
        // The cell fades in on its entrance: wait for its colour.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            columns = colouredColumns(window.grabWindow());
            return columns.first >= 0;
        }, 10000));
        EXPECT_GE(columns.first, 60) << "drawn left of its cell";
        EXPECT_LT(columns.second, 100) << "drawn past its cell";
        EXPECT_LE(columns.second - columns.first, 26) << "two glyphs side by side";
    }
    SettingsStore::setShared(nullptr);
}

} // namespace tindral::test

namespace tindral::test {

// The cells' pictures are drawn on another thread than the main one: 😀 in colour, twice the
// font's size, as high as the font's line.
TEST(X11EmojiCell, APictureIsDrawnInColourOnAnotherThread)
{
    if (!haveX11())
        GTEST_SKIP() << "needs an X display";
    QImage image;
    std::thread worker([&] { image = EmojiGlyphs::render(EmojiGlyphs::sourceOf(QString::fromUcs4(U"\U0001F600"), 19).mid(14)); });
    worker.join();
    ASSERT_FALSE(image.isNull());
    QFont font(QStringLiteral("Noto Color Emoji"));
    font.setPixelSize(38);
    EXPECT_EQ(image.height(), int(std::ceil(QFontMetricsF(font).height())));
    int colourful = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            colourful += c.alpha() > 200 && c.hsvSaturation() > 120 && c.value() > 120;
        }
    EXPECT_GT(colourful, 200);
}

} // namespace tindral::test
