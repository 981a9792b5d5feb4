#include "TestSupport.h"

#include "media/MediaSettings.h"
#include "media/MediaSourcePicker.h"
#include "media/MusicControlSlots.h"
#include "platform/NotificationCenter.h"
#include "shell/SymbolImageProvider.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

using namespace tindral;
using T = MediaControllerType;

class MediaSourcePickerTest : public test::ShellFixture {
protected:
    std::unique_ptr<MediaSourcePicker> make(bool deprecated, bool spotifyInstalled)
    {
        MediaSourcePicker::Options o;
        o.isNowPlayingDeprecated = [deprecated] { return deprecated; };
        o.isInstalled = [spotifyInstalled](const QString& id) { return spotifyInstalled && id == "spotify"; };
        o.libraryPlayerName = [] { return QStringLiteral("Rhythmbox"); };
        return std::make_unique<MediaSourcePicker>(o);
    }
};

TEST_F(MediaSourcePickerTest, CardsRecommendationAndBadges)
{
    struct Case {
        bool deprecated, spotify;
        QList<T> cards;
        T selected;
        QStringList badges;
    };
    const QList<Case> cases{
        {false, false, {T::nowPlaying, T::appleMusic, T::spotify, T::youtubeMusic}, T::nowPlaying,
         {"Recommended", "", "", ""}},
        {false, true, {T::nowPlaying, T::appleMusic, T::spotify, T::youtubeMusic}, T::nowPlaying,
         {"Recommended", "", "Installed", ""}},
        {true, true, {T::appleMusic, T::spotify, T::youtubeMusic}, T::spotify, {"", "Recommended", ""}},
        {true, false, {T::appleMusic, T::spotify, T::youtubeMusic}, T::appleMusic, {"Recommended", "", ""}},
    };
    for (const auto& c : cases) {
        auto p = make(c.deprecated, c.spotify);
        EXPECT_EQ(p->availableControllers(), c.cards);
        EXPECT_EQ(p->selected(), c.selected);
        QStringList badges;
        for (const QVariant& card : p->cards())
            badges << card.toMap().value("badge").toString();
        EXPECT_EQ(badges, c.badges);
        const QVariantMap yt = p->cards().last().toMap();
        EXPECT_EQ(yt.value("link").toString(), "Get Pear Desktop");
    }
    auto p = make(false, false);
    EXPECT_EQ(p->cards()[1].toMap().value("title").toString(), "Rhythmbox");   // the library player's own name
}

TEST_F(MediaSourcePickerTest, ConfirmStoresAnnouncesAndContinues)
{
    auto p = make(false, false);
    int posted = 0, continued = 0;
    auto token = NotificationCenter::shared().addObserver(kMediaControllerChanged, nullptr, [&](const Notification&) { ++posted; });
    p->onContinue = [&] { ++continued; };
    p->select(QStringLiteral("Spotify"));
    EXPECT_EQ(read(keys::mediaController), T::nowPlaying);   // a tap only moves the selection
    p->confirmSelection();
    EXPECT_EQ(read(keys::mediaController), T::spotify);
    p->confirmSelection();   // the same choice is announced again
    EXPECT_EQ(posted, 2);
    EXPECT_EQ(continued, 2);
    NotificationCenter::shared().removeObserver(token);
    p->setStandalone(true);
    EXPECT_EQ(p->title(), "Pick a new music source");
    EXPECT_EQ(p->buttonTitle(), "Done");
}

// ---- rendered ------------------------------------------------------------------------------

namespace {

QImage render(const QByteArray& qml, const QVariantMap& properties, const QString& name, QSize size)
{
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.addImageProvider(QStringLiteral("symbol"), new SymbolImageProvider);
    QQuickWindow window;
    window.resize(size);
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Tindral.Media\n" + qml, QUrl());
    if (!component.isReady()) {
        ADD_FAILURE() << component.errorString().toStdString();
        return {};
    }
    std::unique_ptr<QQuickItem> root(qobject_cast<QQuickItem*>(component.createWithInitialProperties(properties)));
    if (!root) {
        ADD_FAILURE() << component.errorString().toStdString();
        return {};
    }
    root->setParentItem(window.contentItem());
    window.show();
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    QImage image = window.grabWindow();
    const QByteArray dir = qgetenv("TINDRAL_SCREENSHOT_DIR");
    image.save((dir.isEmpty() ? QDir::tempPath() : QString::fromUtf8(dir)) + "/tindral-" + name + ".png");
    return image;
}

} // namespace

TEST_F(MediaSourcePickerTest, ViewsRender)
{
    auto p = make(false, true);
    p->select(T::youtubeMusic);
    const QImage picker = render("MediaSourcePickerView { width: 520; height: 520 }",
                                 {{"picker", QVariant::fromValue(p.get())}}, "source-picker", {520, 520});
    ASSERT_FALSE(picker.isNull());

    MusicControlSlots slots_(*store);
    slots_.addFromPalette(MusicControlButton::shuffle);
    const QImage editor = render("MusicSlotEditorView { width: 620; height: 300; shuffleOn: true }",
                                 {{"slotModel", QVariant::fromValue(&slots_)}}, "slot-editor", {620, 300});
    ASSERT_FALSE(editor.isNull());
    // Something besides the background was drawn in each.
    for (const QImage* image : {&picker, &editor}) {
        QSet<QRgb> colours;
        for (int y = 0; y < image->height(); y += 4)
            for (int x = 0; x < image->width(); x += 4)
                colours.insert(image->pixel(x, y));
        EXPECT_GT(colours.size(), 10);
    }
}
