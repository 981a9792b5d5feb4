/*
 * Checks the music source picker at two levels: its logic, with canned answers about what is
 * installed, and its QML view, rendered in a window and clicked. Selecting a card changes only the
 * picker; confirming writes the setting, posts the change and calls onContinue. The slot editor's
 * view is rendered here as well. Pictures go to TINDRAL_SCREENSHOT_DIR or, without it, to the
 * temporary directory.
 */
#include "TestSupport.h"

#include "media/MediaSettings.h"
#include "media/MediaSourcePicker.h"
#include "media/MusicControlSlots.h"
#include "platform/NotificationCenter.h"
#include "shell/OnboardingAppearance.h"
#include "shell/SymbolImageProvider.h"
#include "support/PrivateServices.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlPropertyMap>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace tindral;
using T = MediaControllerType;

class MediaSourcePickerTest : public test::ShellFixture {
protected:
    // Builds a picker whose three questions have fixed answers, captured by value so that they
    // stay valid after this call returns. Only the id "spotify" can count as installed. An empty
    // libraryPlayer stands for a machine without a library player.
    std::unique_ptr<MediaSourcePicker> make(bool deprecated, bool spotifyInstalled,
                                            QString libraryPlayer = QStringLiteral("Rhythmbox"))
    {
        MediaSourcePicker::Options o;
        o.isNowPlayingDeprecated = [deprecated] { return deprecated; };
        o.isInstalled = [spotifyInstalled](const QString& id) { return spotifyInstalled && id == "spotify"; };
        o.libraryPlayerName = [libraryPlayer] { return libraryPlayer; };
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
    // The four combinations of the two flags. The recommended card is also the one selected at
    // first. With the system route deprecated its card is gone and the recommendation passes to
    // Spotify if installed, otherwise to the library player. A recommended card shows
    // "Recommended" even when it is installed too, as the third case has it.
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
        // YouTube Music is the last card in all four cases, so last() finds it whether there are
        // three cards or four.
        const QVariantMap yt = p->cards().last().toMap();
        EXPECT_EQ(yt.value("link").toString(), "Get Pear Desktop");
    }
    auto p = make(false, false);
    // With the system route present, index 1 is the library player's card.
    EXPECT_EQ(p->cards()[1].toMap().value("title").toString(), "Rhythmbox");   // the library player's own name
    EXPECT_EQ(p->cards()[1].toMap().value("description").toString(), "Connects directly to Rhythmbox.");
}

TEST_F(MediaSourcePickerTest, WithoutALibraryPlayerThereIsNoCardForIt)
{
    for (bool deprecated : {false, true}) {
        SCOPED_TRACE(deprecated);
        // The empty name overrides the default of "Rhythmbox" in make.
        auto p = make(deprecated, false, QString());
        QStringList titles;
        for (const QVariant& card : p->cards())
            titles << card.toMap().value("title").toString();
        EXPECT_EQ(titles, deprecated ? QStringList({"Spotify", "YouTube Music"})
                                     : QStringList({"Now Playing", "Spotify", "YouTube Music"}));
        // The deprecated pass matters most here: with neither the system route nor Spotify, the
        // rule tested above would choose the library player, which has no card now. The selection
        // must fall on a card that is shown.
        EXPECT_NE(p->selected(), T::appleMusic);
        EXPECT_TRUE(p->availableControllers().contains(p->selected()));
    }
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
    // Both confirmations count, although the second one leaves the stored value as it was.
    // Listeners therefore cannot take the notification to mean that the source differs.
    EXPECT_EQ(posted, 2);
    EXPECT_EQ(continued, 2);
    // The observer writes to a local variable by reference, so it must be removed from the shared
    // centre before the test returns.
    NotificationCenter::shared().removeObserver(token);
    p->setStandalone(true);
    EXPECT_EQ(p->title(), "Pick a new music source");
    EXPECT_EQ(p->buttonTitle(), "Done");
}

// ---- rendered ------------------------------------------------------------------------------

namespace {

// Shows a QML snippet in a window of the given size, saves the picture and returns it. Errors are
// reported with ADD_FAILURE and a null image, because the ASSERT macros need a function that
// returns void. The root item is declared last and so is destroyed first, before the component,
// window and engine it depends on.
QImage render(const QByteArray& qml, const QVariantMap& properties, const QString& name, QSize size)
{
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    // The engine takes ownership of the provider.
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
    // This sets the visual parent only; root still owns the item.
    root->setParentItem(window.contentItem());
    window.show();
    // Ten turns of the loop give queued layout and image work a chance to finish. It is a fixed
    // number, not a wait for a condition.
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
    // A card other than the default is chosen, so the picture shows a selection that was made.
    p->select(T::youtubeMusic);
    const QImage picker = render("MediaSourcePickerView { width: 400; height: 600 }",
                                 {{"picker", QVariant::fromValue(p.get())}}, "source-picker", {400, 600});
    ASSERT_FALSE(picker.isNull());

    MusicControlSlots slots_(*store);
    slots_.addFromPalette(MusicControlButton::shuffle);
    const QImage editor = render("MusicSlotEditorView { width: 620; height: 300; shuffleOn: true }",
                                 {{"slotModel", QVariant::fromValue(&slots_)}}, "slot-editor", {620, 300});
    ASSERT_FALSE(editor.isNull());
    // Something besides the background was drawn in each.
    for (const QImage* image : {&picker, &editor}) {
        // Every fourth pixel in both directions is sampled, 100 by 150 points for the 400 by 600
        // picker. A blank window would give a single colour, so more than ten means that text,
        // icons or controls were drawn.
        QSet<QRgb> colours;
        for (int y = 0; y < image->height(); y += 4)
            for (int x = 0; x < image->width(); x += 4)
                colours.insert(image->pixel(x, y));
        EXPECT_GT(colours.size(), 10);
    }
}

// The picker in the onboarding pages' look, dark and light with the desktop: its backdrop, the
// blue of the chosen row and of the button; a tap on a row selects it, the button stores it.
TEST_F(MediaSourcePickerTest, PickerViewInTheOnboardingLookSelectsAndStores)
{
    // The appearance is shared by the whole process. The destructor clears the forced look even
    // when an ASSERT leaves the test early.
    struct Restore {
        ~Restore() { OnboardingAppearance::shared().setDark(std::nullopt); }
    } restore;
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        OnboardingAppearance::shared().setDark(dark);
        // Each pass starts with its own picker, so the selection made in the light pass does not
        // carry over to the dark one.
        auto p = make(false, true);
        int continued = 0;
        p->onContinue = [&] { ++continued; };

        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        engine.addImageProvider(QStringLiteral("symbol"), new SymbolImageProvider);
        QQuickWindow window;
        window.resize(400, 600);
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Tindral.Media\nMediaSourcePickerView { width: 400; height: 600 }", QUrl());
        std::unique_ptr<QQuickItem> root(
            qobject_cast<QQuickItem*>(component.createWithInitialProperties({{"picker", QVariant::fromValue(p.get())}})));
        ASSERT_TRUE(root) << component.errorString().toStdString();
        root->setParentItem(window.contentItem());
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

        // Repeated rows belong to their column, not to the root object: search the item tree.
        std::function<QQuickItem*(QQuickItem*, const QString&)> find = [&](QQuickItem* in, const QString& name) -> QQuickItem* {
            // Searches depth first and compares the children of the item, not the item itself.
            for (QQuickItem* child : in->childItems()) {
                if (child->objectName() == name)
                    return child;
                if (QQuickItem* found = find(child, name))
                    return found;
            }
            return nullptr;
        };
        // Gives the centre in scene coordinates, which mouseClick can use directly because root
        // sits at the window's origin. The point (-1, -1) means that no item has that name.
        auto centreOf = [&](const char* name) {
            QQuickItem* item = find(root.get(), QString::fromLatin1(name));
            return item ? item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint() : QPoint(-1, -1);
        };
        const QPoint spotify = centreOf("card-Spotify");
        ASSERT_NE(spotify, QPoint(-1, -1));
        // Shown, waiting for the row's fade to settle.
        const QColor blue = OnboardingAppearance::brandBlue(dark);
        // Counts the pixels within 12 steps of the brand blue in each channel, which allows for
        // blending at edges. QRect's bottom() and right() are the last row and column inside the
        // area, hence the <= in both loops.
        auto bluePixels = [&](const QImage& image, const QRect& area) {
            int n = 0;
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    n += std::abs(c.red() - blue.red()) < 12 && std::abs(c.green() - blue.green()) < 12
                         && std::abs(c.blue() - blue.blue()) < 12;
                }
            return n;
        };
        QImage shot = window.grabWindow();
        // The corner pixel lies outside the controls and shows the bare backdrop.
        EXPECT_EQ(shot.pixelColor(2, 2), OnboardingAppearance::shared().background());
        // The header's tile and the footer's button are blue.
        EXPECT_GT(bluePixels(shot, QRect(170, 20, 60, 70)), 200);
        EXPECT_GT(bluePixels(shot, QRect(260, 540, 140, 60)), 200);

        QTest::mouseClick(&window, Qt::LeftButton, {}, spotify);
        EXPECT_EQ(p->selected(), T::spotify);
        // The chosen row's outline moves to the Spotify row.
        const QRect spotifyRow(24, spotify.y() - 20, 352, 40);
        // The outline may still be fading in after the click, so each try grabs a new frame.
        EXPECT_TRUE(test::waitUntil([&] { return bluePixels(window.grabWindow(), spotifyRow) > 300; }, 20));

        QTest::mouseClick(&window, Qt::LeftButton, {}, centreOf("primaryButton"));
        EXPECT_EQ(read(keys::mediaController), T::spotify);
        EXPECT_EQ(continued, 1);
        shot = window.grabWindow();
        const QByteArray dir = qgetenv("TINDRAL_SCREENSHOT_DIR");
        shot.save((dir.isEmpty() ? QDir::tempPath() : QString::fromUtf8(dir)) + "/tindral-source-picker-"
                  + (dark ? "dark" : "light") + ".png");
    }
}

// On its own (the music-only run) the picker has no place in a flow: no Back and no step dots,
// its own title and "Done"; inside the flow its footer shows the page's place.
TEST_F(MediaSourcePickerTest, StandaloneFooterHasNoBackNorDots)
{
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.addImageProvider(QStringLiteral("symbol"), new SymbolImageProvider);
    // The system route is deprecated here, but the footer checks do not depend on which cards are
    // shown.
    auto p = make(true, false);
    p->setStandalone(true);
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Tindral.Media\nMediaSourcePickerView { width: 400; height: 600 }", QUrl());
    std::unique_ptr<QQuickItem> root(
        qobject_cast<QQuickItem*>(component.createWithInitialProperties({{"picker", QVariant::fromValue(p.get())}})));
    ASSERT_TRUE(root) << component.errorString().toStdString();
    auto* footer = qvariant_cast<QQuickItem*>(root->property("footer"));
    ASSERT_TRUE(footer);
    // The footer's parts are found as QObject children, so the search through the item tree used
    // for repeated rows is not needed.
    auto child = [&](const char* name) { return footer->findChild<QQuickItem*>(QString::fromLatin1(name)); };
    // All three must exist before visibility is checked, otherwise the calls below would go
    // through a null pointer.
    ASSERT_TRUE(child("backButton") && child("stepDots") && child("primaryButton"));
    EXPECT_FALSE(child("backButton")->isVisible());
    EXPECT_FALSE(child("stepDots")->isVisible());
    EXPECT_EQ(child("primaryButton")->property("title").toString(), "Done");

    // The flow's place, as the onboarding's music page hands it over.
    QQmlPropertyMap place;
    // The map stands in for the page's object: the footer can read these keys as properties by
    // name. The index counts from zero, so 2 of 5 is the third step, in line with the label.
    place.insert("hasProgress", true);
    place.insert("progressIndex", 2);
    place.insert("progressCount", 5);
    place.insert("canGoBack", true);
    place.insert("progressLabel", QStringLiteral("Step 3 of 5"));
    // QML functions take their arguments as QVariant. The map is cast to QObject* first so that
    // the variant holds a plain object pointer.
    QMetaObject::invokeMethod(footer, "takeProgress", Q_ARG(QVariant, QVariant::fromValue(static_cast<QObject*>(&place))));
    EXPECT_TRUE(child("backButton")->isVisible());
    EXPECT_TRUE(child("stepDots")->isVisible());
    EXPECT_EQ(child("stepDots")->property("label").toString(), "Step 3 of 5");
}
