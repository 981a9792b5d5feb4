// The settings window driven as a user drives it: the X server's own pointer and keys
// (XTest) on every slider, picker and switch of every pane, and each change looked for in
// settings.json.
#include "TestSupport.h"

#include "settings/SettingsViewState.h"
#include "settings/SettingsWindowController.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <iostream>
#include <set>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

using namespace tindral;

namespace {

bool waitFor(const std::function<bool()>& done, int ms = 8000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

enum class Kind { slider, picker, toggle };

const char* kindName(Kind k)
{
    switch (k) {
    case Kind::slider: return "slider";
    case Kind::picker: return "picker";
    case Kind::toggle: return "switch";
    }
    return "";
}

struct Control {
    QPointer<QQuickItem> item;
    Kind kind;
    QString key;   // pane, kind and place among the pane's controls of that kind
    QString label;
};

bool inherits(const QObject* o, const char* cls)
{
    for (const QMetaObject* m = o->metaObject(); m; m = m->superClass())
        if (qstrcmp(m->className(), cls) == 0)
            return true;
    return false;
}

// The label of the row a control sits in (its FormRow's "label"), for the failure messages.
QString rowLabel(QQuickItem* item)
{
    for (QQuickItem* p = item; p; p = p->parentItem()) {
        const QVariant label = p->property("label");
        if (label.isValid() && !label.toString().isEmpty())
            return label.toString();
    }
    return item->objectName();
}

void collect(QQuickItem* in, const QString& pane, QList<Control>& out, QHash<int, int>& counts)
{
    for (QQuickItem* child : in->childItems()) {
        std::optional<Kind> kind;
        if (inherits(child, "QQuickSlider"))
            kind = Kind::slider;
        else if (inherits(child, "QQuickComboBox"))
            kind = Kind::picker;
        else if (inherits(child, "QQuickSwitch"))
            kind = Kind::toggle;
        if (kind) {
            const int n = counts[int(*kind)]++;
            out.append({child, *kind, QStringLiteral("%1/%2/%3").arg(pane, kindName(*kind)).arg(n), rowLabel(child)});
            continue;
        }
        collect(child, pane, out, counts);
    }
}

class X11SettingsControls : public test::ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "runs with the X11 checks";
        x = XOpenDisplay(nullptr);
        if (!x)
            GTEST_SKIP() << "cannot open the X display";
        int ev = 0, err = 0, major = 0, minor = 0;
        if (!XTestQueryExtension(x, &ev, &err, &major, &minor))
            GTEST_SKIP() << "no XTest";
        // The window's settings go to a file, as the application's do.
        path = dir.filePath(QStringLiteral("settings.json"));
        fileStore = std::make_unique<SettingsStore>(path);
        SettingsStore::setShared(fileStore.get());
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        SettingsWindowController::setEngine(&engine);
        SettingsWindowController::resetForTesting();
    }
    void TearDown() override
    {
        if (x) {
            SettingsWindowController::resetForTesting();
            SettingsWindowController::setEngine(nullptr);
            test::waitForBackgroundWork();
            SettingsStore::setShared(store.get());
            XCloseDisplay(x);
        }
        ShellFixture::TearDown();
    }

    QByteArray stored() const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QJsonObject storedValues() const
    {
        return QJsonDocument::fromJson(stored()).object().value(QStringLiteral("values")).toObject();
    }

    QPoint globalPoint(QQuickItem* item, QPointF local) const
    {
        return item->mapToGlobal(local).toPoint();
    }
    void moveTo(QPoint p)
    {
        XTestFakeMotionEvent(x, -1, p.x(), p.y(), 0);
        XSync(x, 0);
        waitFor([&] { return QCursor::pos() == p; }, 2000);
    }
    void button(bool down)
    {
        XTestFakeButtonEvent(x, 1, down, 0);
        XSync(x, 0);
    }
    void click(QPoint p)
    {
        moveTo(p);
        button(true);
        QCoreApplication::processEvents();
        button(false);
    }
    void drag(QPoint from, QPoint to)
    {
        moveTo(from);
        button(true);
        const int steps = 8;
        for (int i = 1; i <= steps; ++i) {
            const QPoint at = from + (to - from) * i / steps;
            XTestFakeMotionEvent(x, -1, at.x(), at.y(), 0);
            XSync(x, 0);
            QCoreApplication::processEvents();
        }
        waitFor([&] { return QCursor::pos() == to; }, 2000);
        button(false);
    }
    void key(KeySym sym)
    {
        XTestFakeKeyEvent(x, XKeysymToKeycode(x, sym), 1, 0);
        XTestFakeKeyEvent(x, XKeysymToKeycode(x, sym), 0, 0);
        XSync(x, 0);
    }

    // The pane shown, once built and laid out.
    QQuickItem* showPane(const QString& tag)
    {
        view->setSelectedTab(tag);
        QQuickItem* pane = nullptr;
        waitFor([&] {
            pane = findPane(tag);
            return pane && pane->isVisible() && pane->width() > 0;
        });
        return pane;
    }
    QQuickItem* findPane(const QString& tag) const
    {
        QQuickItem* loader = find(window->contentItem(), QStringLiteral("pane:") + tag);
        return loader ? loader->property("item").value<QQuickItem*>() : nullptr;
    }
    static QQuickItem* find(QQuickItem* in, const QString& name)
    {
        for (QQuickItem* child : in->childItems()) {
            if (child->objectName() == name)
                return child;
            if (QQuickItem* found = find(child, name))
                return found;
        }
        return nullptr;
    }

    // Scrolls the pane's form until the control is inside the window, then waits for the
    // scene to settle there.
    bool bringIntoView(QQuickItem* item)
    {
        QQuickItem* flick = item->parentItem();
        while (flick && !inherits(flick, "QQuickFlickable"))
            flick = flick->parentItem();
        if (flick) {
            const QPointF inFlick = item->mapToItem(flick, QPointF(0, 0));
            const double contentY = flick->property("contentY").toDouble();
            const double top = contentY + inFlick.y();
            const double maxY = std::max(0.0, flick->property("contentHeight").toDouble() - flick->height());
            if (inFlick.y() < 8 || inFlick.y() + item->height() > flick->height() - 8)
                flick->setProperty("contentY", std::clamp(top - flick->height() / 3, 0.0, maxY));
        }
        auto place = [&] { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); };
        const bool inside = waitFor([&] {
            if (!item->isVisible() || item->width() <= 0 || item->height() <= 0)
                return false;
            const QRectF bounds = flick ? flick->mapRectToScene(QRectF(0, 0, flick->width(), flick->height()))
                                        : QRectF(QPointF(0, 0), window->size());
            return bounds.contains(place());
        }, 3000);
        // A row just shown is laid out over the next frames: the pointer goes where it stays.
        for (int i = 0; inside && i < 20; ++i) {
            const QRectF before = place();
            if (!nextFrames(2))
                break;
            if (place() == before)
                return true;
        }
        return inside;
    }
    bool nextFrames(int n)
    {
        int frames = 0;
        const auto c = QObject::connect(window, &QQuickWindow::frameSwapped, [&] { ++frames; });
        const bool drawn = waitFor([&] {
            window->update();
            return frames >= n;
        }, 3000);
        QObject::disconnect(c);
        return drawn;
    }

    // One change by the pointer; true when settings.json changed.
    bool changed(const QByteArray& before) { return waitFor([&] { return stored() != before; }, 4000); }

    QString driveSlider(QQuickItem* s)
    {
        QString failures;
        const double w = s->width(), h = s->height();
        const double lp = s->property("leftPadding").toDouble(), rp = s->property("rightPadding").toDouble();
        auto at = [&](double fraction) {
            return globalPoint(s, QPointF(lp + fraction * (w - lp - rp), h / 2));
        };
        // A click on the track away from the handle.
        const double p = s->property("visualPosition").toDouble();
        const double target = p < 0.5 ? 0.95 : 0.05;
        QByteArray before = stored();
        click(at(target));
        if (!changed(before))
            failures += QStringLiteral(" track click stored nothing (height %1);").arg(h);
        // The handle dragged back across the track.
        const double from = s->property("visualPosition").toDouble();
        before = stored();
        drag(at(from), at(from < 0.5 ? 0.95 : 0.05));
        if (!changed(before))
            failures += QStringLiteral(" drag stored nothing;");
        // An arrow key, the slider focused by the click. The drag's last moves and its release
        // may still be on their way when its first value lands: the key is judged against the
        // file once the handle is let go and what it stored is written.
        waitFor([&] { return !s->property("pressed").toBool(); }, 3000);
        fileStore->flush();
        before = stored();
        key(s->property("visualPosition").toDouble() > 0.5 ? XK_Left : XK_Right);
        if (!changed(before))
            failures += QStringLiteral(" arrow key stored nothing (focus %1);").arg(s->hasActiveFocus());
        return failures;
    }
    QString drivePicker(QQuickItem* c)
    {
        const int count = c->property("count").toInt();
        if (count < 2)
            return {};   // one entry (a single display): nothing to change to
        // The last entry (a custom height shows its slider), or the one above it.
        const int current = c->property("currentIndex").toInt();
        const int target = current == count - 1 ? count - 2 : count - 1;
        // What an earlier change stored is written before the file is read to compare.
        fileStore->flush();
        const QByteArray before = stored();
        click(globalPoint(c, QPointF(c->width() / 2, c->height() / 2)));
        QObject* popup = c->property("popup").value<QObject*>();
        if (!waitFor([&] { return popup && popup->property("opened").toBool(); }))
            return QStringLiteral(" the list did not open;");
        // The list opens under the pointer, and the entry under a pointer that stays there is
        // highlighted as the list moves in, whatever the keys chose: the hand leaves the list
        // before the keys choose.
        moveTo(window->mapToGlobal(QPoint(8, 8)));
        for (int i = current; i < target; ++i)
            key(XK_Down);
        if (target < current)
            key(XK_Up);
        key(XK_Return);
        waitFor([&] { return !popup->property("visible").toBool(); }, 3000);
        nextFrames(2);
        return changed(before) ? QString() : QStringLiteral(" choosing another entry stored nothing;");
    }
    QString driveSwitch(QQuickItem* s)
    {
        const QByteArray before = stored();
        click(globalPoint(s, QPointF(s->width() / 2, s->height() / 2)));
        return changed(before) ? QString() : QStringLiteral(" a click stored nothing;");
    }

    QTemporaryDir dir;
    QString path;
    std::unique_ptr<SettingsStore> fileStore;
    QQmlEngine engine;
    Display* x = nullptr;
    QPointer<QQuickWindow> window;
    QPointer<SettingsViewState> view;
};

} // namespace

TEST_F(X11SettingsControls, EverySliderPickerAndSwitchOfEveryPaneStoresItsChange)
{
    SettingsWindowController& controller = SettingsWindowController::shared();
    controller.showSettings(SettingsPane::general);
    clock.runPending();
    window = controller.window();
    ASSERT_NE(window, nullptr) << diagnostics.lines.join('\n').toStdString();
    ASSERT_TRUE(waitFor([&] { return window->isExposed(); }));
    // The keyboard goes to the settings window, as the window manager gives it on a click.
    XSetInputFocus(x, Window(window->winId()), RevertToParent, CurrentTime);
    XSync(x, 0);
    ASSERT_TRUE(waitFor([&] { return window->isActive(); }));
    view = window->findChild<SettingsViewState*>();
    ASSERT_NE(view, nullptr);

    // Switches that open something else than a stored value, and where their outcome is.
    const QSet<QString> storedElsewhere = {
        QStringLiteral("launchAtLogin"),   // the autostart entry (autostart_test)
    };

    QStringList failures, drivenList;
    std::set<QString> done;
    int sliders = 0, pickers = 0, switches = 0;
    for (const QString& tag : SettingsViewState::sidebarTabs()) {
        // A change may show more rows (a custom height shows its slider) or build the pane
        // afresh (the accent colour): look again until every control seen has had its change.
        for (int round = 0; round < 40; ++round) {
            QQuickItem* pane = showPane(tag);
            if (!pane) {
                failures << tag + QStringLiteral(": the pane was not built");
                break;
            }
            QList<Control> controls;
            QHash<int, int> counts;
            collect(pane, tag, controls, counts);
            // Sliders first, then pickers (which may show more sliders), then switches from
            // the last up (a switch may hide the rows under it, which then had their turn).
            const Control* next = nullptr;
            for (const Control& c : controls) {
                if (done.count(c.key) || !c.item || !c.item->isVisible() || !c.item->isEnabled())
                    continue;
                if (!next || int(c.kind) < int(next->kind) || (c.kind == Kind::toggle && next->kind == Kind::toggle))
                    next = &c;
            }
            if (!next)
                break;
            const Control c = *next;
            done.insert(c.key);
            if (storedElsewhere.contains(c.item->objectName()))
                continue;
            if (!bringIntoView(c.item)) {
                failures << c.key + QStringLiteral(" “") + c.label + QStringLiteral("”: not reachable in the window");
                continue;
            }
            drivenList << c.key + QStringLiteral(" ") + c.label;
            QString why;
            switch (c.kind) {
            case Kind::slider: why = driveSlider(c.item); ++sliders; break;
            case Kind::picker: why = drivePicker(c.item); ++pickers; break;
            case Kind::toggle: why = driveSwitch(c.item); ++switches; break;
            }
            if (!why.isEmpty())
                failures << c.key + QStringLiteral(" “") + c.label + QStringLiteral("”:") + why;
        }
    }
    EXPECT_TRUE(failures.isEmpty()) << failures.join('\n').toStdString();
    // Every pane's sliders were reached: General's four (the visualizer sheet's speed is a
    // field of the sheet, kept only when the visualizer is added).
    EXPECT_GE(sliders, 4);
    EXPECT_GE(pickers, 10);
    EXPECT_GE(switches, 25);
    std::cout << "driven: " << sliders << " sliders, " << pickers << " pickers, " << switches << " switches\n  "
              << drivenList.join(QStringLiteral("\n  ")).toStdString() << "\n";
}

TEST_F(X11SettingsControls, TheSlidersStoreWhatTheyShow)
{
    SettingsWindowController& controller = SettingsWindowController::shared();
    controller.showSettings(SettingsPane::general);
    clock.runPending();
    window = controller.window();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(waitFor([&] { return window->isExposed(); }));
    XSetInputFocus(x, Window(window->winId()), RevertToParent, CurrentTime);
    XSync(x, 0);
    ASSERT_TRUE(waitFor([&] { return window->isActive(); }));
    view = window->findChild<SettingsViewState*>();
    ASSERT_NE(view, nullptr);
    QQuickItem* pane = showPane(QStringLiteral("General"));
    ASSERT_NE(pane, nullptr);

    // "Hover delay": 0 to 1 s in tenths; the end of the track is 1 s, each Left a tenth less.
    QList<Control> controls;
    QHash<int, int> counts;
    collect(pane, QStringLiteral("General"), controls, counts);
    auto hover = std::find_if(controls.begin(), controls.end(),
                              [](const Control& c) { return c.kind == Kind::slider && c.label == "Hover delay"; });
    ASSERT_NE(hover, controls.end());
    QQuickItem* s = hover->item;
    ASSERT_TRUE(bringIntoView(s));
    EXPECT_GE(s->height(), 16) << "the slider is as high as its handle";
    const double rp = s->property("rightPadding").toDouble();
    click(globalPoint(s, QPointF(s->width() - rp - 1, s->height() / 2)));
    ASSERT_TRUE(waitFor([&] { return storedValues().contains("minimumHoverDuration"); }));
    const auto value = [&] {
        return storedValues().value("minimumHoverDuration").toObject().begin()->toDouble();
    };
    EXPECT_TRUE(waitFor([&] { return qFuzzyCompare(value(), 1.0); })) << value();
    key(XK_Left);
    key(XK_Left);
    EXPECT_TRUE(waitFor([&] { return qFuzzyCompare(value(), 0.8); })) << value();
}
