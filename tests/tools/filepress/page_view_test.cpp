/*
 * Loads the QML page into a real window and walks one store through its life, checking what the
 * page and its model show at each stage. Files enter through the store, conversions are answered
 * by hand through the pending list, and the model is read from the page's own view item. The
 * stages build on each other, so their order matters.
 */
#include "PressFixture.h"

#include "tools/filepress/FilesPageModel.h"
#include "shell/SymbolImageProvider.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>

namespace tindral::test {

class PressPage : public PressFixture {};

// The page built as the notch builds it, in its states: empty, targeted, converting, done
// with savings and a failed row. With TINDRAL_PAGE_SHOT set to a folder it leaves a picture
// of each state there.
TEST_F(PressPage, BuildsAndFollowsTheStore)
{
    // Qt takes the graphics API only before the first window is created, so this comes ahead of
    // the QQuickWindow below.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    FilesStore& s = makeStore();
    QQmlEngine engine;
    QString error;
    std::unique_ptr<QObject> root(makePage(engine, &error));
    ASSERT_TRUE(root) << error.toStdString();
    QQuickWindow window;
    window.resize(580, 300);
    // This sets only the visual parent; root still owns the item. The window is declared later and
    // is destroyed first, then the page, then the engine.
    static_cast<QQuickItem*>(root.get())->setParentItem(window.contentItem());
    window.show();
    QQuickItem* view = root->findChild<QQuickItem*>(QStringLiteral("view"));
    ASSERT_TRUE(view);
    auto* model = qvariant_cast<FilesPageModel*>(view->property("model"));
    ASSERT_TRUE(model);

    const QByteArray shots = qgetenv("TINDRAL_PAGE_SHOT");
    // The grab runs even when no folder is set, so a state that can't be rendered fails the test
    // either way.
    const auto shoot = [&](const char* name) {
        QTest::qWait(300);
        const QImage image = window.grabWindow();
        EXPECT_FALSE(image.isNull());
        if (!shots.isEmpty())
            image.save(QString::fromLocal8Bit(shots) + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
    };
    auto* empty = root->findChild<QQuickItem*>(QStringLiteral("emptyDropArea"));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->isVisible());
    shoot("empty");
    model->setDropHover(true);
    EXPECT_TRUE(model->targeted());
    shoot("targeted");
    model->setDropHover(false);

    s.addFiles(urls({"holiday.jpeg"}, 2400000));
    s.addFiles(urls({"report.pdf", "scan"}));
    pending.at(0).progress(0.55);
    QTest::qWaitFor([&] { return s.jobs().at(0).progress == 0.55; }, 5000);
    EXPECT_FALSE(empty->isVisible());
    // 0.55 of the first file and nothing yet from the other two gives 0.55 / 3 = 0.183, shown as
    // 18%.
    EXPECT_EQ(model->statusText(), QStringLiteral("Converting 18%"));
    shoot("converting");
    finish(0, 600000);
    finish(1, 0, QStringLiteral("Couldn't read this PDF"));
    finish(2, 2000);
    // The three jobs settled under the earlier format, so choosing another makes them outdated and
    // brings up Apply.
    s.setFormat(PressFormat::png);
    EXPECT_TRUE(model->showsApply());
    shoot("done");
    auto* apply = root->findChild<QQuickItem*>(QStringLiteral("applyButton"));
    EXPECT_TRUE(apply);

    // The actions menu: only what can be done is enabled.
    QObject* menu = root->findChild<QObject*>(QStringLiteral("actionsMenu"));
    ASSERT_TRUE(menu);
    menu->setProperty("x", -120);
    menu->setProperty("y", 22);
    EXPECT_TRUE(QMetaObject::invokeMethod(menu, "open"));
    EXPECT_TRUE(model->canShowResults());
    EXPECT_TRUE(model->canClearFinished());
    shoot("menu");
}

} // namespace tindral::test
