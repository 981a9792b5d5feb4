// The notes page's writing chart as drawn: its heading and read-out on one line.
#include "tools/notes/NotesFixture.h"

#include "shell/Fonts.h"
#include "shell/SymbolImageProvider.h"
#include "support/QtWaits.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

namespace tindral::test {

class NotesStripTest : public NotesFixture {};

// The writing chart's heading and its read-out share one line: a large count never runs into
// the heading, and what stays of the heading stands left of the read-out.
TEST_F(NotesStripTest, ALargeWordCountNeverOverlapsTheHeading)
{
    makeStore();
    const QString id = addNote(QString());
    notesStore->update(id, QStringLiteral("w ").repeated(739372));
    NotesPageModel& model = makePage();
    // A change this long is counted on the store's counting thread.
    QTRY_VERIFY(model.readoutText() == NotesPageModel::figureText(739372) + QStringLiteral(" words · 14 days"));

    registerBundledFonts();
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.addImageProvider(QStringLiteral("symbol"), new SymbolImageProvider);
    QQuickWindow window;
    for (double width : {520.0, 364.0}) {   // 364: the editor column's width
        SCOPED_TRACE(width);
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Tindral.Notes\nNotesStatsStrip { }", QUrl());
        ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
        std::unique_ptr<QQuickItem> strip(qobject_cast<QQuickItem*>(component.createWithInitialProperties(
            {{QStringLiteral("model"), QVariant::fromValue(&model)}, {QStringLiteral("width"), width}})));
        ASSERT_TRUE(strip) << component.errorString().toStdString();
        strip->setParentItem(window.contentItem());
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        QQuickItem* heading = strip->findChild<QQuickItem*>(QStringLiteral("writingHeading"));
        QQuickItem* readout = strip->findChild<QQuickItem*>(QStringLiteral("readout"));
        ASSERT_TRUE(heading && readout);
        const QRectF readoutBox = readout->mapRectToScene(QRectF(0, 0, readout->width(), readout->height()));
        if (width > 500)
            EXPECT_TRUE(heading->isVisible()) << "room enough for both";
        if (heading->isVisible()) {
            const QRectF headingBox = heading->mapRectToScene(QRectF(0, 0, heading->width(), heading->height()));
            EXPECT_LE(headingBox.right(), readoutBox.left());
        }
        // The read-out stays inside its card.
        const QRectF card = readout->parentItem()->mapRectToScene(
            QRectF(0, 0, readout->parentItem()->width(), readout->parentItem()->height()));
        EXPECT_GE(readoutBox.left(), card.left() - 0.5);
        EXPECT_GT(readout->width(), 0);
    }
}

// The figure tiles with counts of a long note: each figure stays inside its tile, the tiles
// and the chart card stand side by side without meeting, and the strip keeps its width.
TEST_F(NotesStripTest, LargeFiguresStayInsideTheirTiles)
{
    makeStore();
    const QString id = addNote(QStringLiteral("Long\n") + QStringLiteral("a b c d e f g h i j\n").repeated(175972));
    NotesPageModel& model = makePage();
    model.selectNote(id);
    QTRY_VERIFY(model.words() > 1'000'000);

    registerBundledFonts();
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.addImageProvider(QStringLiteral("symbol"), new SymbolImageProvider);
    QQuickWindow window;
    for (double width : {520.0, 364.0}) {
        SCOPED_TRACE(width);
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Tindral.Notes\nNotesStatsStrip { }", QUrl());
        std::unique_ptr<QQuickItem> strip(qobject_cast<QQuickItem*>(component.createWithInitialProperties(
            {{QStringLiteral("model"), QVariant::fromValue(&model)}, {QStringLiteral("width"), width}})));
        ASSERT_TRUE(strip) << component.errorString().toStdString();
        strip->setParentItem(window.contentItem());
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        const auto box = [](QQuickItem* item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); };
        qreal right = box(strip.get()).left();
        for (const char* label : {"Words", "Read", "Streak"}) {
            SCOPED_TRACE(label);
            QQuickItem* row = strip->findChild<QQuickItem*>(QStringLiteral("figureRow_") + QLatin1String(label));
            ASSERT_TRUE(row);
            QQuickItem* tile = row->parentItem()->parentItem();
            const QRectF tileBox = box(tile);
            EXPECT_GE(tileBox.left(), right) << "the tile starts after its neighbour";
            const QRectF figureBox = box(row);
            EXPECT_GE(figureBox.left(), tileBox.left());
            EXPECT_LE(figureBox.right(), tileBox.right() + 0.5) << "the figure stays inside its tile";
            right = tileBox.right();
        }
        QQuickItem* words = strip->findChild<QQuickItem*>(QStringLiteral("figure_Words"));
        ASSERT_TRUE(words);
        EXPECT_EQ(words->property("text").toString(), model.wordsText());
        QQuickItem* card = strip->findChild<QQuickItem*>(QStringLiteral("chartCard"));
        ASSERT_TRUE(card);
        EXPECT_GE(box(card).left(), right);
        EXPECT_LE(box(card).right(), box(strip.get()).left() + width + 0.5);
    }
}

} // namespace tindral::test
