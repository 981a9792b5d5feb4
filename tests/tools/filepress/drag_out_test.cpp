// A finished result is dragged out of the press into another application, through the X
// server: xdotool holds the real pointer, and the drop lands in a window of another process
// that takes files, as a folder window would.

#include "PressFixture.h"

#include "tools/filepress/FilesPageModel.h"
#include "shell/SymbolImageProvider.h"
#include "support/QtWaits.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QStandardPaths>
#include <QWidget>

#include <cstdio>

namespace tindral::test {

namespace {

// Takes drops of files and prints what each carried: its formats and its uri-list.
class FileDropTarget : public QWidget {
public:
    FileDropTarget() { setAcceptDrops(true); }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        std::printf("entered\n");
        std::fflush(stdout);
        if (event->mimeData()->hasUrls())
            event->acceptProposedAction();
    }
    void dragMoveEvent(QDragMoveEvent* event) override
    {
        if (event->mimeData()->hasUrls())
            event->acceptProposedAction();
    }
    void dropEvent(QDropEvent* event) override
    {
        const QMimeData* data = event->mimeData();
        std::printf("formats %s\n", qPrintable(data->formats().join(QLatin1Char(' '))));
        std::printf("uri-list %s\n", data->data(QStringLiteral("text/uri-list")).toPercentEncoding("/:").constData());
        std::printf("action %d\n", int(event->proposedAction()));
        std::fflush(stdout);
        event->acceptProposedAction();
    }
};

} // namespace

// The other application: started by X11PressDragOut.
TEST(PressDropTargetChild, TakesFileDrops)
{
    if (qEnvironmentVariableIsEmpty("TINDRAL_DROP_TARGET_CHILD"))
        GTEST_SKIP() << "started by X11PressDragOut";
    FileDropTarget target;
    target.setWindowFlag(Qt::FramelessWindowHint);
    target.setGeometry(900, 100, 400, 300);
    target.show();
    QTRY_VERIFY(target.windowHandle() && target.windowHandle()->isExposed());
    std::printf("shown\n");
    std::fflush(stdout);
    QApplication::exec();
}

class X11PressDragOut : public PressFixture {};

TEST_F(X11PressDragOut, AFinishedResultIsDraggedOutAsAFile)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb") ||
        QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "needs an X server and xdotool";
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    FilesStore& s = makeStore();
    QQmlEngine engine;
    QString error;
    std::unique_ptr<QQuickItem> root(qobject_cast<QQuickItem*>(makePage(engine, &error)));
    ASSERT_TRUE(root) << error.toStdString();
    QQuickWindow window;
    window.setFlag(Qt::FramelessWindowHint);
    window.setGeometry(100, 100, 580, 300);
    root->setParentItem(window.contentItem());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // One photo pressed (its result stays in the press: no folder is chosen).
    s.addFiles(urls({"holiday.jpeg"}, 2400000));
    finish(0, 600000);
    ASSERT_EQ(s.jobs().size(), 1);
    const QString result = s.jobs().at(0).outputs.value(0);
    ASSERT_TRUE(QFileInfo::exists(result));

    // The other application.
    QProcess target;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TINDRAL_DROP_TARGET_CHILD"), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    target.setProcessEnvironment(env);
    target.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=PressDropTargetChild.*")});
    QByteArray said;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        said += target.readAllStandardOutput();
        return said.contains("shown\n") || target.state() == QProcess::NotRunning;
    }, 30000));
    ASSERT_TRUE(said.contains("shown\n")) << said.toStdString();

    // The finished row, through the visual tree (a list's rows are not its QObject children).
    auto* list = root->findChild<QQuickItem*>(QStringLiteral("jobList"));
    ASSERT_TRUE(list);
    QQuickItem* row = nullptr;
    std::function<void(QQuickItem*)> look = [&](QQuickItem* item) {
        if (item->property("jobId").isValid() && item->property("finished").toBool())
            row = item;
        for (QQuickItem* child : item->childItems())
            look(child);
    };
    ASSERT_TRUE(QTest::qWaitFor([&] {
        look(list);
        return row != nullptr;
    }, 5000));
    const QPoint from = row->mapToGlobal(QPointF(row->width() / 2, row->height() / 2)).toPoint();
    const QPoint to(1100, 250);
    const QByteArray expected = QUrl::fromLocalFile(result).toEncoded().toPercentEncoding("/:");

    // Twice: the row drags again after its first drag. The second time the page goes while
    // the drag is over the other window, as when the panel closes behind the pointer.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        said.clear();
        QMetaObject::Connection closing;
        if (round == 1)
            closing = QObject::connect(&target, &QProcess::readyReadStandardOutput, &target, [&] {
                said += target.readAllStandardOutput();
                if (said.contains("entered") && root)
                    root.release()->deleteLater();
            });
        auto n = [](int v) { return QString::number(v); };
        QStringList args{QStringLiteral("mousemove"), n(from.x()), n(from.y()), QStringLiteral("sleep"), QStringLiteral("0.6"),
                         QStringLiteral("mousedown"), QStringLiteral("1")};
        const int steps = 12;
        for (int i = 1; i <= steps; ++i) {
            const QPoint p = from + (to - from) * i / steps;
            args << QStringLiteral("sleep") << QStringLiteral("0.08") << QStringLiteral("mousemove") << n(p.x()) << n(p.y());
        }
        args << QStringLiteral("sleep") << QStringLiteral("0.3") << QStringLiteral("mousemove") << n(to.x() + 1) << n(to.y())
             << QStringLiteral("sleep") << QStringLiteral("0.3") << QStringLiteral("mouseup") << QStringLiteral("1");
        QProcess xdotool;
        xdotool.start(QStringLiteral("xdotool"), args);
        EXPECT_TRUE(QTest::qWaitFor([&] {
            said += target.readAllStandardOutput();
            return said.contains("action");
        }, 30000)) << said.toStdString();
        EXPECT_TRUE(QTest::qWaitFor([&] { return xdotool.state() == QProcess::NotRunning; }, 15000));

        // The other application got the result as a file, copied (the press keeps its own).
        EXPECT_TRUE(said.contains("text/uri-list")) << said.toStdString();
        EXPECT_TRUE(said.contains("uri-list " + expected)) << said.toStdString();
        EXPECT_TRUE(said.contains("action " + QByteArray::number(int(Qt::CopyAction)))) << said.toStdString();
        EXPECT_TRUE(QFileInfo::exists(result));
        QObject::disconnect(closing);
    }
    EXPECT_FALSE(root) << "the page did not go during the drag";
    target.kill();
    target.waitForFinished(3000);
}

} // namespace tindral::test
