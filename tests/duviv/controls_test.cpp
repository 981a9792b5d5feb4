#include "TestSupport.h"

#include "duviv/DuvivSettings.h"
#include "duviv/AnimationLoader.h"
#include "duviv/AudioSpectrum.h"
#include "duviv/LottieAnimationItem.h"
#include "shell/MarqueeTextState.h"
#include "shell/MeasureSizeModifier.h"
#include "platform/AnimationBeat.h"
#include "duviv/VisualizerAnimationContainer.h"

#include <cmath>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUuid>
#include <memory>

using namespace tindral;

namespace {

// One red bar that grows and shrinks: 100 × 50, 30 frames per second, 60 frames.
const QByteArray kBarsAnimation = R"({
  "v": "5.5.2", "fr": 30, "ip": 0, "op": 60, "w": 100, "h": 50, "nm": "bars", "ddd": 0, "assets": [],
  "layers": [{
    "ddd": 0, "ind": 1, "ty": 4, "nm": "bar", "sr": 1, "ao": 0, "ip": 0, "op": 60, "st": 0, "bm": 0,
    "ks": {
      "o": {"a": 0, "k": 100}, "r": {"a": 0, "k": 0},
      "p": {"a": 0, "k": [50, 25, 0]}, "a": {"a": 0, "k": [0, 0, 0]},
      "s": {"a": 1, "k": [
        {"t": 0, "s": [100, 40, 100], "i": {"x": [1], "y": [1]}, "o": {"x": [0], "y": [0]}},
        {"t": 30, "s": [100, 100, 100], "i": {"x": [1], "y": [1]}, "o": {"x": [0], "y": [0]}},
        {"t": 60, "s": [100, 40, 100]}]}
    },
    "shapes": [{"ty": "gr", "it": [
      {"ty": "rc", "d": 1, "s": {"a": 0, "k": [40, 40]}, "p": {"a": 0, "k": [0, 0]}, "r": {"a": 0, "k": 2}},
      {"ty": "fl", "c": {"a": 0, "k": [1, 0, 0, 1]}, "o": {"a": 0, "k": 100}, "r": 1},
      {"ty": "tr", "p": {"a": 0, "k": [0, 0]}, "a": {"a": 0, "k": [0, 0]}, "s": {"a": 0, "k": [100, 100]},
       "r": {"a": 0, "k": 0}, "o": {"a": 0, "k": 100}}]}]
  }]
})";

// A tiny HTTP server on 127.0.0.1: "/bars.json" serves the animation, "/broken.json"
// serves text that is no animation, anything else is 404. Counts requests per path.
class AnimationServer : public QObject {
public:
    AnimationServer()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                serve(socket);
        });
        m_server.listen(QHostAddress::LocalHost);
    }
    QUrl url(const QString& path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }
    int requests(const QString& path) const { return m_requests.value(path); }

private:
    void serve(QTcpSocket* socket)
    {
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            buffer->append(socket->readAll());
            if (!buffer->contains("\r\n\r\n"))
                return;
            const QString path = QString::fromLatin1(buffer->split(' ').value(1));
            m_requests[path] += 1;
            QByteArray status = "200 OK", body;
            if (path == QLatin1String("/bars.json"))
                body = kBarsAnimation;
            else if (path == QLatin1String("/broken.json"))
                body = "{\"not\": \"an animation\"}";
            else
                status = "404 Not Found", body = "missing";
            socket->write("HTTP/1.1 " + status + "\r\nContent-Type: application/json\r\nContent-Length: " +
                          QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
            socket->disconnectFromHost();
        });
    }

    QTcpServer m_server;
    QHash<QString, int> m_requests;
};

bool settles(const LottieAnimationItem& item)
{
    return QTest::qWaitFor([&] { return item.status() == LottieAnimationItem::Ready ||
                                        item.status() == LottieAnimationItem::Error; }, 5000);
}

} // namespace

// ---- MarqueeText ----

class MarqueeTextTest : public test::ShellFixture {};

TEST_F(MarqueeTextTest, ScrollsOnlyWhenOneTextPlusHalfTheGapIsStrictlyWider)
{
    struct Case {
        double frameWidth;
        double textWidth;
        bool scrolls;
    };
    // The row holds the text twice with a 20-point gap; textSize.width is text + 10.
    const Case cases[] = {
        {100, 40, false},
        {100, 90, false},   // textSize.width == frameWidth: equal does not scroll
        {100, 91, true},
        {100, 300, true},
        {0, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "frame " << c.frameWidth << " text " << c.textWidth);
        MarqueeTextState state;
        state.setText(QStringLiteral("A title"));
        state.setFrameWidth(c.frameWidth);
        state.setMinDuration(0.4);
        state.setTextStyle(QStringLiteral("subheadline"));
        state.measure(2 * c.textWidth + MarqueeTextState::kGap);

        EXPECT_EQ(state.textSize(), QSizeF(c.textWidth + 10, 11));
        EXPECT_DOUBLE_EQ(state.frameHeight(), 11 * 1.3);
        EXPECT_EQ(state.overflows(), c.scrolls);
        EXPECT_FALSE(state.animate());   // the decision comes 0.01 s later
        clock.advance(0.009);
        EXPECT_FALSE(state.animate());
        clock.advance(0.001);
        EXPECT_EQ(state.animate(), c.scrolls);
        if (c.scrolls) {
            // One pass moves by one text width plus the gap, at 30 points per second.
            EXPECT_DOUBLE_EQ(state.offset(), -(c.textWidth + 20));
            EXPECT_DOUBLE_EQ(state.passDuration(), (c.textWidth + 10) / 30);
        } else {
            EXPECT_EQ(state.offset(), 0);
        }
    }
}

TEST_F(MarqueeTextTest, NewTextOrMeasurementRestartsUnscrolledAndDecidesAgain)
{
    MarqueeTextState state;
    QSignalSpy animateChanges(&state, &MarqueeTextState::animateChanged);
    EXPECT_EQ(state.textSize(), QSizeF(0, 0));
    EXPECT_EQ(state.frameHeight(), 0);
    state.setFrameWidth(100);
    state.setText(QStringLiteral("A long title"));
    state.measure(2 * 200 + 20);
    clock.advance(0.01);
    ASSERT_TRUE(state.animate());
    clock.advance(1.0 + 0.5);   // the pause, then half a second of the pass
    ASSERT_LT(state.scrollX(), -10);

    // A new text snaps the row back at once, then scrolls again while still too wide.
    state.setText(QStringLiteral("Another long title"));
    EXPECT_FALSE(state.animate());
    EXPECT_EQ(state.offset(), 0);
    EXPECT_EQ(state.scrollX(), 0);
    clock.advance(0.01);
    EXPECT_TRUE(state.animate());

    // Its measurement says it now fits: it stays still.
    state.setText(QStringLiteral("Short"));
    state.measure(2 * 30 + 20);
    clock.advance(0.05);
    EXPECT_FALSE(state.animate());
    EXPECT_FALSE(state.overflows());

    // A slot narrower than the text makes it scroll; a wide one stops it.
    state.setFrameWidth(20);
    clock.advance(0.01);
    EXPECT_TRUE(state.animate());
    state.setFrameWidth(400);
    EXPECT_FALSE(state.animate());
    clock.advance(0.05);
    EXPECT_FALSE(state.animate());
    EXPECT_EQ(animateChanges.count(), 6);
}

TEST_F(MarqueeTextTest, PassStepsInWholePointsAtItsFrameRateAndPausesWithoutFrames)
{
    MarqueeTextState state;
    QSignalSpy steps(&state, &MarqueeTextState::scrollXChanged);
    QQuickItem row;   // the label's row, placed by the state at each step
    state.setRow(&row);
    state.setFrameWidth(100);
    state.setMinDuration(1.0);
    state.setText(QStringLiteral("A long title"));
    state.measure(2 * 200 + 20);   // text 200 wide: offset -220, a pass of 7 s
    clock.advance(0.01);
    ASSERT_TRUE(state.animate());
    ASSERT_DOUBLE_EQ(state.passDuration(), 7.0);

    // The pause before the pass: one wake-up at its end, no frames.
    EXPECT_EQ(clock.pendingCount(), 1);
    clock.advance(0.99);
    EXPECT_EQ(state.scrollX(), 0);
    EXPECT_EQ(steps.count(), 0);

    // The pass: one frame every 1/kFrameRate s, each in whole points, steadily left. (The clock
    // is read half a frame after each one.)
    clock.advance(0.01);
    clock.advance(0.5 / MarqueeTextState::kFrameRate);
    double last = 0;
    int frames = 0;
    while (state.scrollX() > -219 && frames < 300) {
        clock.advance(1.0 / MarqueeTextState::kFrameRate);
        ++frames;
        const double x = state.scrollX();
        EXPECT_EQ(row.x(), x);
        EXPECT_EQ(x, std::round(x));
        EXPECT_LE(x, last);
        EXPECT_GE(x, last - 2);
        EXPECT_NEAR(x, -220.0 * frames / MarqueeTextState::kFrameRate / 7.0, 0.5 + 1e-9);
        last = x;
    }
    EXPECT_NEAR(frames, 7 * MarqueeTextState::kFrameRate, 2);
    EXPECT_LE(steps.count(), frames);

    // At the end of the pass the row is back at 0 (the second copy stands where the
    // first began) and the next pause runs without frames.
    int extra = 0;
    while (state.scrollX() != 0 && extra < 3) {
        clock.advance(1.0 / MarqueeTextState::kFrameRate);
        ++extra;
    }
    EXPECT_EQ(state.scrollX(), 0);
    EXPECT_EQ(row.x(), 0);
    EXPECT_LE(extra, 2);
    EXPECT_EQ(clock.pendingCount(), 1);
    const int stepsAtEnd = steps.count();
    clock.advance(1.0);
    EXPECT_EQ(steps.count(), stepsAtEnd);
    clock.advance(1.0 / MarqueeTextState::kFrameRate);
    EXPECT_EQ(state.scrollX(), -1);   // the first frame of the next pass
}

TEST_F(MarqueeTextTest, ScrollingTitleBesideTheMeterDrawsInTheMetersFrames)
{
    // The closed notch playing a long title: the meter moves and the title scrolls. Both
    // change on the same ticks of the beat, at the meter's rate, and never between them.
    AudioSpectrum meter;
    auto draws = std::make_shared<int>(0);   // every move from one end to the other
    meter.setRandomSource([draws] { return (*draws)++ / AudioSpectrum::kBarCount % 2 ? 0.0 : 1.0; });
    meter.setPlaying(true);
    MarqueeTextState title;
    QQuickItem row;
    title.setRow(&row);
    title.setFrameWidth(100);
    title.setMinDuration(1.0);
    title.setText(QStringLiteral("A long title"));
    title.measure(2 * 2000 + 20);   // a pass of over a minute
    clock.advance(1.5);             // the pause is over, and the first move of the meter
    ASSERT_TRUE(title.animate());
    ASSERT_TRUE(meter.isRunning());
    EXPECT_EQ(AnimationBeat::shared().rate(), AudioSpectrum::kFrameRate);

    // Over two seconds: the turns of the loop in which either changed.
    int titleSteps = 0, meterSteps = 0, frames = 0;
    bool changed = false;
    QObject::connect(&title, &MarqueeTextState::scrollXChanged, &title, [&] { ++titleSteps; changed = true; });
    QObject::connect(&meter, &AudioSpectrum::scalesChanged, &meter, [&] { ++meterSteps; changed = true; });
    const double step = 1.0 / 240;
    for (int i = 0; i < 480; ++i) {
        clock.advance(step);
        frames += std::exchange(changed, false) ? 1 : 0;
    }
    EXPECT_NEAR(frames, 2 * AudioSpectrum::kFrameRate, 2);
    EXPECT_NEAR(titleSteps, 2 * AudioSpectrum::kFrameRate, 2);
    EXPECT_NEAR(meterSteps, 2 * AudioSpectrum::kFrameRate, 2);
}

TEST_F(MarqueeTextTest, HiddenLabelTakesNoFramesAndStartsOverWhenShown)
{
    MarqueeTextState state;
    state.setFrameWidth(100);
    state.setMinDuration(0.4);
    state.setText(QStringLiteral("A long title"));
    state.measure(2 * 200 + 20);
    clock.advance(0.01 + 0.4 + 1.0);
    ASSERT_LT(state.scrollX(), -20);

    QSignalSpy shownChanges(&state, &MarqueeTextState::shownChanged);
    state.setShown(false);
    state.setShown(false);
    EXPECT_EQ(shownChanges.count(), 1);
    EXPECT_FALSE(state.isShown());
    EXPECT_EQ(state.scrollX(), 0);
    EXPECT_TRUE(state.animate());   // still too wide: it scrolls once shown
    EXPECT_EQ(clock.pendingCount(), 0);
    clock.advance(10);
    EXPECT_EQ(state.scrollX(), 0);

    // A new text while hidden is measured and decided, but still takes no frames.
    state.setText(QStringLiteral("Another long title"));
    state.measure(2 * 300 + 20);
    clock.advance(0.01);
    EXPECT_TRUE(state.animate());
    EXPECT_EQ(clock.pendingCount(), 0);

    // Shown again: the pause first, then the pass.
    state.setShown(true);
    EXPECT_EQ(clock.pendingCount(), 1);
    clock.advance(0.4);
    EXPECT_EQ(state.scrollX(), 0);
    clock.advance(1.0);
    EXPECT_LT(state.scrollX(), -20);

    // A text that fits stops it all.
    state.setText(QStringLiteral("Short"));
    state.measure(2 * 30 + 20);
    clock.advance(0.05);
    EXPECT_EQ(state.scrollX(), 0);
    EXPECT_EQ(clock.pendingCount(), 0);
}

TEST(MeasureSizeModifier, ReportsTheNewestSizeOfItsTargetAndZeroWithoutOne)
{
    auto item = std::make_unique<QQuickItem>();
    MeasureSizeModifier modifier;
    QSignalSpy reports(&modifier, &MeasureSizeModifier::sizeChanged);
    EXPECT_EQ(modifier.size(), QSizeF(0, 0));

    item->setSize(QSizeF(30, 10));
    modifier.setTarget(item.get());
    EXPECT_EQ(modifier.size(), QSizeF(30, 10));

    item->setWidth(42);
    item->setHeight(12);
    EXPECT_EQ(modifier.size(), QSizeF(42, 12));
    item->setWidth(42);   // no change, no report
    EXPECT_EQ(reports.count(), 3);
    EXPECT_EQ(reports.last().at(0).toSizeF(), QSizeF(42, 12));

    item.reset();
    EXPECT_EQ(modifier.size(), QSizeF(0, 0));
}

// ---- Visualizer animation ----

class VisualizerAnimationTest : public test::ShellFixture {
protected:
    void TearDown() override
    {
        AnimationLoader::shared().clear();
        test::ShellFixture::TearDown();
    }
    QString writeAnimation(const QByteArray& json)
    {
        const QString path = dir.filePath(QStringLiteral("bars.json"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(json);
        return path;
    }
    QTemporaryDir dir;
};

TEST_F(VisualizerAnimationTest, FollowsTheSelectedVisualizerAndFallsBackToTheDefault)
{
    VisualizerAnimationSource source;
    EXPECT_EQ(source.url(), VisualizerAnimationSource::defaultUrl());
    EXPECT_EQ(source.speed(), 1.0);

    const CustomVisualizer chosen{QUuid::createUuid(), QStringLiteral("Bars"),
                                  QUrl(QStringLiteral("https://example.org/bars.json")), 1.5};
    write(keys::selectedVisualizer, std::optional<CustomVisualizer>(chosen));
    EXPECT_EQ(source.url(), chosen.url);
    EXPECT_EQ(source.speed(), 1.5);

    write(keys::selectedVisualizer, std::optional<CustomVisualizer>());
    EXPECT_EQ(source.url(), VisualizerAnimationSource::defaultUrl());
    EXPECT_EQ(source.speed(), 1.0);
}

TEST_F(VisualizerAnimationTest, LocalFileLoadsReportsItsFramesAndSizeAndDraws)
{
    const QUrl url = QUrl::fromLocalFile(writeAnimation(kBarsAnimation));
    LottieAnimationItem item;
    item.setUrl(url);
    ASSERT_TRUE(settles(item));
    ASSERT_EQ(item.status(), LottieAnimationItem::Ready);
    EXPECT_EQ(item.frameCount(), 60);
    EXPECT_EQ(item.frameRate(), 30);
    EXPECT_EQ(item.animationSize(), QSize(100, 50));
    EXPECT_EQ(AnimationLoader::shared().state(url), AnimationLoader::State::loaded);

    // Frame 0 draws the bar, red, in the middle of the item; the corners stay clear.
    item.setSize(QSizeF(100, 50));
    QImage image(100, 50, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    item.paint(&painter);
    painter.end();
    EXPECT_EQ(image.pixelColor(50, 25), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(2, 2).alpha(), 0);

    // Without a window nothing advances.
    EXPECT_FALSE(item.isPlaying());
}

TEST_F(VisualizerAnimationTest, UnreadableOrInvalidLocalAnimationsFail)
{
    LottieAnimationItem missing, broken, otherScheme;
    missing.setUrl(QUrl::fromLocalFile(dir.filePath(QStringLiteral("none.json"))));
    broken.setUrl(QUrl::fromLocalFile(writeAnimation("{\"layers\": 3")));
    otherScheme.setUrl(QUrl(QStringLiteral("ftp://example.org/bars.json")));
    EXPECT_EQ(otherScheme.status(), LottieAnimationItem::Error);
    for (auto* item : {&missing, &broken}) {
        ASSERT_TRUE(settles(*item));
        EXPECT_EQ(item->status(), LottieAnimationItem::Error);
        EXPECT_EQ(item->frameCount(), 0);
    }
}

TEST_F(VisualizerAnimationTest, FetchesEachAddressOnceAndRemembersFailures)
{
    AnimationServer server;
    const QUrl bars = server.url(QStringLiteral("/bars.json"));

    LottieAnimationItem first, second;
    first.setUrl(bars);
    second.setUrl(bars);
    ASSERT_TRUE(settles(first));
    ASSERT_TRUE(settles(second));
    EXPECT_EQ(first.status(), LottieAnimationItem::Ready);
    EXPECT_EQ(second.status(), LottieAnimationItem::Ready);
    EXPECT_EQ(second.frameCount(), 60);
    EXPECT_EQ(server.requests(QStringLiteral("/bars.json")), 1);

    for (const QString& path : {QStringLiteral("/missing.json"), QStringLiteral("/broken.json")}) {
        SCOPED_TRACE(path.toStdString());
        LottieAnimationItem failing, later;
        failing.setUrl(server.url(path));
        ASSERT_TRUE(settles(failing));
        EXPECT_EQ(failing.status(), LottieAnimationItem::Error);
        later.setUrl(server.url(path));
        EXPECT_EQ(later.status(), LottieAnimationItem::Error);   // at once, from memory
        QTest::qWait(50);
        EXPECT_EQ(server.requests(path), 1);
    }
    EXPECT_TRUE(diagnostics.contains(QStringLiteral("status 404")));

    // Switching back to a loaded address reuses it: no new request.
    first.setUrl(server.url(QStringLiteral("/missing.json")));
    first.setUrl(bars);
    EXPECT_EQ(first.status(), LottieAnimationItem::Ready);
    EXPECT_EQ(server.requests(QStringLiteral("/bars.json")), 1);
}

TEST_F(VisualizerAnimationTest, ALateAnswerForAnEarlierAddressIsIgnored)
{
    AnimationServer server;
    const QUrl local = QUrl::fromLocalFile(writeAnimation(kBarsAnimation));
    const QUrl missing = server.url(QStringLiteral("/missing.json"));
    LottieAnimationItem warmUp;
    warmUp.setUrl(local);
    ASSERT_TRUE(settles(warmUp));

    // The local animation is known, so it is shown at once; the failure of the address
    // asked before it arrives later and must not blank it.
    LottieAnimationItem item;
    item.setUrl(missing);
    item.setUrl(local);
    EXPECT_EQ(item.status(), LottieAnimationItem::Ready);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return AnimationLoader::shared().state(missing) == AnimationLoader::State::failed; }, 5000));
    EXPECT_EQ(item.status(), LottieAnimationItem::Ready);
    EXPECT_EQ(item.frameCount(), 60);
}

TEST_F(VisualizerAnimationTest, AdvancesAtItsSpeedOnlyWhileShownAndLoops)
{
    QQuickWindow window;
    window.resize(100, 50);
    auto* item = new LottieAnimationItem(window.contentItem());
    item->setSize(QSizeF(100, 50));
    item->setSpeed(2);
    item->setUrl(QUrl::fromLocalFile(writeAnimation(kBarsAnimation)));
    ASSERT_TRUE(settles(*item));
    EXPECT_FALSE(item->isPlaying());   // window not shown yet

    window.show();
    ASSERT_TRUE(item->isPlaying());
    // Its frames come from the animation beat it shares with the window's other animations.
    EXPECT_EQ(AnimationBeat::shared().memberCount(), 1);
    EXPECT_EQ(AnimationBeat::shared().rate(), 30);
    clock.advance(0.5);   // 0.5 s × 30 fps × 2
    EXPECT_NEAR(item->position(), 30, 0.01);
    clock.advance(0.7);   // 72 frames in all: past the end, round again
    EXPECT_NEAR(item->position(), 12, 0.01);

    item->setVisible(false);
    EXPECT_FALSE(item->isPlaying());
    clock.advance(1);
    EXPECT_NEAR(item->position(), 12, 0.01);
    item->setVisible(true);
    EXPECT_TRUE(item->isPlaying());

    window.hide();
    EXPECT_FALSE(item->isPlaying());
    EXPECT_EQ(clock.pendingCount(), 0);
    EXPECT_EQ(AnimationBeat::shared().memberCount(), 0);
    window.show();

    // Without looping it stops on the last frame.
    item->setLoops(false);
    clock.advance(1);
    EXPECT_NEAR(item->position(), 59, 0.01);
    EXPECT_FALSE(item->isPlaying());
}

TEST_F(VisualizerAnimationTest, TheBundledDefaultAnimationPlaysAndDraws)
{
    LottieAnimationItem item;
    item.setUrl(VisualizerAnimationSource::defaultUrl());
    ASSERT_TRUE(settles(item));
    ASSERT_EQ(item.status(), LottieAnimationItem::Ready);
    EXPECT_EQ(item.frameCount(), 60);
    EXPECT_EQ(item.animationSize(), QSize(64, 64));
    item.setSize(QSizeF(64, 64));
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    item.paint(&painter);
    painter.end();
    int lit = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            lit += image.pixelColor(x, y).alpha() > 128;
    EXPECT_GT(lit, 200);   // the bars are drawn
}
