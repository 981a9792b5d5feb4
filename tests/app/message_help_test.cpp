// The banner page's help texts under a hovering pointer: the duration button's, and none
// left over the send button once Stop has taken the banner down.
#include "TestSupport.h"
#include "shell/Fonts.h"
#include "shell/SymbolImageProvider.h"
#include "tools/messages/MessageComposerModel.h"
#include "tools/messages/MessageStore.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <memory>

using namespace tindral;

namespace {

// Shows the real QML page in an exposed window over a fresh message store, so that synthetic
// pointer events raise its help texts. Tests act through the pointer or the page's own model and
// then search the item tree for the text.
class MessageHelpTest : public test::ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        messages = std::make_unique<MessageStore>();
        // The shared store is in place before the QML page is created, so the page never starts
        // without it.
        MessageStore::setShared(messages.get());
        registerBundledFonts();
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        // The engine takes ownership of the provider.
        engine.addImageProvider(QStringLiteral("symbol"), new SymbolImageProvider);
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Tindral.Messages\nMessageView { width: 568; height: 300 }", QUrl());
        ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
        page.reset(qobject_cast<QQuickItem*>(component.create()));
        ASSERT_TRUE(page);
        window.resize(568, 300);
        // Sets only the visual parent; the unique_ptr still owns the page.
        page->setParentItem(window.contentItem());
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        model = page->property("model").value<MessageComposerModel*>();
        ASSERT_NE(model, nullptr);
    }
    void TearDown() override
    {
        // The page goes while its store is still shared, and the shared pointer is cleared before
        // the store is deleted, so neither is left dangling.
        page.reset();
        MessageStore::setShared(nullptr);
        messages.reset();
        ShellFixture::TearDown();
    }
    // A help text shown in the window.
    bool showsHelp(const QString& text) const { return shows(window.contentItem(), text); }
    static bool shows(QQuickItem* item, const QString& text)
    {
        // opacity() is an item's own value, not multiplied by its ancestors', so the check runs at
        // each level: one transparent parent rules out its whole subtree.
        if (!item || !item->isVisible() || item->opacity() <= 0)
            return false;
        if (item->inherits("QQuickText") && item->property("text").toString() == text)
            return true;
        for (QQuickItem* child : item->childItems())
            if (shows(child, text))
                return true;
        return false;
    }
    QPoint centreOf(const char* name) const
    {
        // A missing item fails the test but still returns (0, 0), so the caller goes on with that
        // point.
        auto* item = page->findChild<QQuickItem*>(QString::fromUtf8(name));
        EXPECT_TRUE(item) << name;
        return item ? item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint() : QPoint();
    }
    void settle()
    {
        // Several rounds, because handling one event can post others; waits for a help text use
        // qWaitFor instead.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }

    std::unique_ptr<MessageStore> messages;
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> page;
    MessageComposerModel* model = nullptr;
};

} // namespace

TEST_F(MessageHelpTest, TheDurationButtonHasItsHelpAndStopLeavesNoStaleHelp)
{
    QTest::mouseMove(&window, centreOf("messageDuration"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return showsHelp(QStringLiteral("How long the banner stays up")); }, 5000));
    // Leaves the button for the bottom left corner, so that the next move enters the send button
    // afresh.
    QTest::mouseMove(&window, QPoint(5, 295));

    // Up on the notch: the send button reads Stop, its help says what Stop does.
    model->setDraft(QStringLiteral("Back in five"));
    model->pressSend();
    settle();
    ASSERT_TRUE(model->hasLive());
    clock.advance(1);   // the "Sent" look passes
    settle();
    const QPoint send = centreOf("messageSendButton");
    QTest::mouseMove(&window, send);
    ASSERT_TRUE(QTest::qWaitFor([&] { return showsHelp(QStringLiteral("Take the banner down")); }, 5000));
    // Clicks at the hovered point, so no pointer movement can dismiss the help: it has to go
    // because the banner did.
    QTest::mouseClick(&window, Qt::LeftButton, {}, send);
    settle();
    ASSERT_FALSE(model->hasLive());
    // The pointer stays where it was, over the button that now reads "Show on notch".
    EXPECT_TRUE(QTest::qWaitFor([&] { return !showsHelp(QStringLiteral("Take the banner down")); }, 5000));

    // The same from the status pill's stop button, which goes with the banner.
    QTest::mouseMove(&window, QPoint(5, 295));
    model->pressSend();
    clock.advance(1);
    settle();
    ASSERT_TRUE(model->hasLive());
    // Looked up only now that the second banner is live, since this button exists for the reader
    // only while one is up.
    const QPoint stop = centreOf("messageStopButton");
    QTest::mouseMove(&window, stop);
    ASSERT_TRUE(QTest::qWaitFor([&] { return showsHelp(QStringLiteral("Take the banner down")); }, 5000));
    QTest::mouseClick(&window, Qt::LeftButton, {}, stop);
    settle();
    ASSERT_FALSE(model->hasLive());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !showsHelp(QStringLiteral("Take the banner down")); }, 5000))
        << "the stop button's help stays after Stop";
}
