// A scrolling title moves a picture drawn once: an unchanged text is never laid out or drawn
// again while it scrolls; a new text is laid out once.
#include "TestSupport.h"

#include "shell/MarqueeTextState.h"
#include "shell/TextPicture.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>

namespace tindral::test {

using MarqueePicture = ShellFixture;

TEST_F(MarqueePicture, AScrollingTitleIsLaidOutAndDrawnOnce)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Tindral.Shell\n"
                      "MarqueeText { frameWidth: 120; font.pixelSize: 12; textStyle: \"subheadline\" }\n",
                      QUrl(QStringLiteral("file:///marquee.qml")));
    std::unique_ptr<QObject> root(component.create());
    ASSERT_TRUE(root) << component.errorString().toStdString();
    auto* label = static_cast<QQuickItem*>(root.get());
    QQuickWindow window;
    window.resize(200, 40);
    label->setParentItem(window.contentItem());
    const QString title = QStringLiteral("A title far too long for its frame, so it scrolls. ").repeated(40);
    label->setProperty("text", title);
    window.show();
    window.grabWindow();
    clock.advance(0.05);
    window.grabWindow();

    const QList<TextPicture*> copies = label->findChildren<TextPicture*>();
    ASSERT_EQ(copies.size(), 2);
    auto* state = label->findChild<MarqueeTextState*>();
    ASSERT_TRUE(state);
    ASSERT_TRUE(state->overflows());
    QList<int> layouts, paints;
    for (TextPicture* c : copies) {
        layouts << c->layoutCount();
        paints << c->paintCount();
        EXPECT_GT(c->paintCount(), 0);
    }

    // Through the pause and well into a pass, a frame drawn at every step.
    int moves = 0;
    double lastX = state->scrollX();
    for (int i = 0; i < 90; ++i) {
        clock.advance(1.0 / MarqueeTextState::kFrameRate);
        window.grabWindow();
        moves += state->scrollX() != lastX;
        lastX = state->scrollX();
    }
    EXPECT_GT(moves, 10) << "the title scrolled";
    // The same text given again changes nothing either.
    label->setProperty("text", QString(title));
    window.grabWindow();
    for (qsizetype i = 0; i < copies.size(); ++i) {
        EXPECT_EQ(copies.at(i)->layoutCount(), layouts.at(i));
        EXPECT_EQ(copies.at(i)->paintCount(), paints.at(i));
    }

    // A new title is laid out once.
    label->setProperty("text", QStringLiteral("Another title"));
    window.grabWindow();
    for (qsizetype i = 0; i < copies.size(); ++i)
        EXPECT_EQ(copies.at(i)->layoutCount(), layouts.at(i) + 1);
}

} // namespace tindral::test
