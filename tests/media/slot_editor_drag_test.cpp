// The slot editor's drags, through the X server: xdotool holds the real pointer, so the
// drags are the platform's own (their payload plain text any application could take).

#include "TestSupport.h"

#include "media/MusicControlSlots.h"
#include "shell/SymbolImageProvider.h"

#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

using namespace tindral;

namespace {

class X11SlotEditorDrag : public test::ShellFixture {
protected:
    void SetUp() override
    {
        test::ShellFixture::SetUp();
        if (QGuiApplication::platformName() != QLatin1String("xcb") ||
            QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            GTEST_SKIP() << "needs an X server and xdotool";
        slots_ = std::make_unique<MusicControlSlots>(*store);
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        engine.addImageProvider(QStringLiteral("symbol"), new SymbolImageProvider);
        window.setFlag(Qt::FramelessWindowHint);
        window.setGeometry(0, 0, 620, 300);
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Tindral.Media\nMusicSlotEditorView { width: 620; height: 300 }",
                          QUrl());
        ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
        root.reset(qobject_cast<QQuickItem*>(
            component.createWithInitialProperties({{"slotModel", QVariant::fromValue(slots_.get())}})));
        ASSERT_TRUE(root);
        root->setParentItem(window.contentItem());
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QTest::qWait(200);
    }

    // By object name, through the visual tree (repeated cells are not QObject children).
    static QQuickItem* find(QQuickItem* item, const QString& name)
    {
        if (item->objectName() == name)
            return item;
        for (QQuickItem* child : item->childItems())
            if (QQuickItem* found = find(child, name))
                return found;
        return nullptr;
    }
    QPoint centreOf(const QString& name)
    {
        QQuickItem* item = find(root.get(), name);
        EXPECT_TRUE(item) << name.toStdString();
        if (!item)
            return {};
        return item->mapToGlobal(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    }

    // Presses at `from`, moves in steps to `to` and lets go there. While the drag runs the
    // window is drawn once (kept with TINDRAL_SCREENSHOT_DIR).
    void drag(QPoint from, QPoint to, const QString& picture)
    {
        auto n = [](int v) { return QString::number(v); };
        // (A pause first, so that the press is not taken for the second click of a double click.)
        QStringList args{QStringLiteral("mousemove"), n(from.x()), n(from.y()), QStringLiteral("sleep"),
                         QStringLiteral("0.6"), QStringLiteral("mousedown"), QStringLiteral("1")};
        const int steps = 8;
        for (int i = 1; i <= steps; ++i) {
            const QPoint p = from + (to - from) * i / steps;
            args << QStringLiteral("sleep") << QStringLiteral("0.08") << QStringLiteral("mousemove") << n(p.x())
                 << n(p.y());
        }
        args << QStringLiteral("sleep") << QStringLiteral("0.3") << QStringLiteral("mousemove") << n(to.x() + 1)
             << n(to.y()) << QStringLiteral("sleep") << QStringLiteral("0.3") << QStringLiteral("mouseup")
             << QStringLiteral("1");
        QProcess xdotool;
        xdotool.start(QStringLiteral("xdotool"), args);
        QImage during;
        QTimer::singleShot(1250, &window, [&] { during = window.grabWindow(); });
        ASSERT_TRUE(QTest::qWaitFor([&] { return xdotool.state() == QProcess::NotRunning; }, 15000));
        QTest::qWait(200);
        clock.runPending();   // the drop is applied on the next turn of the loop
        if (const QByteArray dir = qgetenv("TINDRAL_SCREENSHOT_DIR"); !dir.isEmpty() && !during.isNull())
            during.save(QString::fromUtf8(dir) + QStringLiteral("/tindral-") + picture + QStringLiteral(".png"));
    }

    std::unique_ptr<MusicControlSlots> slots_;
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> root;
};

} // namespace

TEST_F(X11SlotEditorDrag, PaletteControlsAndSlotsAreDragged)
{
    using B = MusicControlButton;
    const QList<B> defaults = slots_->current();
    ASSERT_EQ(defaults.mid(0, 5), QList<B>({B::none, B::previous, B::playPause, B::next, B::none}));

    // An empty slot offers no drag, also when the pointer moves on over filled slots.
    const QList<B> before = slots_->current();
    drag(centreOf(QStringLiteral("slot-0")), centreOf(QStringLiteral("slot-2")), "slot-editor-drag-empty");
    EXPECT_EQ(slots_->current(), before);

    // A palette control onto the last slot.
    drag(centreOf(QStringLiteral("palette-volume")), centreOf(QStringLiteral("slot-4")), "slot-editor-drag-palette");
    EXPECT_EQ(slots_->slotButton(4), B::volume);

    // A slot onto another: the two swap.
    drag(centreOf(QStringLiteral("slot-1")), centreOf(QStringLiteral("slot-3")), "slot-editor-drag-slot");
    EXPECT_EQ(slots_->current().mid(0, 5), QList<B>({B::none, B::next, B::playPause, B::previous, B::volume}));

    // The play/pause slot onto the clear target.
    drag(centreOf(QStringLiteral("slot-2")), centreOf(QStringLiteral("clearTarget")), "slot-editor-drag-clear");
    EXPECT_EQ(slots_->slotButton(2), B::none);

    // Pressing an empty slot and moving over filled ones drags none of them.
    const QList<B> after = slots_->current();
    drag(centreOf(QStringLiteral("slot-2")), centreOf(QStringLiteral("slot-0")), "slot-editor-drag-empty-2");
    EXPECT_EQ(slots_->current(), after);
}
