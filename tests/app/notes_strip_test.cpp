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
    QTRY_VERIFY(model.readoutText() == QStringLiteral("739372 words · 14 days"));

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

} // namespace tindral::test
