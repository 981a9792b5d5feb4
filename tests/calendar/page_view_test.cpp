// The calendar page built in a window over a fixture folder: it shows the day's items and
// marks the week; with TINDRAL_RENDER_DIR set it also writes what it drew, for a look.
#include "CalendarFixture.h"
#include "calendar/CalendarManager.h"
#include "calendar/CalendarPageModel.h"
#include "calendar/DateTimeField.h"
#include "calendar/EventEditorModel.h"
#include "shell/Fonts.h"
#include "shell/PanelPopups.h"
#include "shell/SymbolImageProvider.h"

#include <QFontInfo>
#include <optional>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

// The QML modules are linked in statically. The macro refers to the plugin by name, which keeps
// the linker from dropping it and registers it at startup; without it the engine could not load
// the module's types.
Q_IMPORT_QML_PLUGIN(Tindral_CalendarPlugin)
Q_IMPORT_QML_PLUGIN(Tindral_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Tindral_PlatformPlugin)

namespace tindral::test {
namespace {

// SetUp writes a small set of calendars around today and shares a manager over them. Each call to
// render() builds a fresh engine, window and page and destroys them on return, so what a test
// needs afterwards is copied into lastItems and editorTitle, and work on live items goes into the
// `before` callback. panelScheme is an input: set it before calling render().
class CalendarPageViewTest : public CalendarFixture {
protected:
    void SetUp() override
    {
        CalendarFixture::SetUp();
        makeCalendar(QStringLiteral("work"), QStringLiteral("Work"), QStringLiteral("VEVENT"));
        makeCalendar(QStringLiteral("home"), QStringLiteral("Home"), QStringLiteral("VEVENT"));
        writeFile(root + QStringLiteral("/home/color"), "#30d158");
        makeCalendar(QStringLiteral("tasks"), QStringLiteral("Reminders"), QStringLiteral("VTODO"));
        // Dates are relative to the day of the run, since the page opens on the current day.
        const QString day = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
        const QString tomorrow = QDate::currentDate().addDays(1).toString(QStringLiteral("yyyyMMdd"));
        // The tags in the summary are deliberate: the tests expect the title back with them
        // intact. The weekly rule gives the series an occurrence seven days on, which the delete
        // test looks for.
        writeItem(QStringLiteral("work"), QStringLiteral("a.ics"),
                  {"BEGIN:VEVENT", "UID:a", "SUMMARY:Design review <b>bold?</b>", "LOCATION:Room 4",
                   "DTSTART:" + day + "T100000", "DTEND:" + day + "T110000", "RRULE:FREQ=WEEKLY;COUNT=8", "END:VEVENT"});
        writeItem(QStringLiteral("home"), QStringLiteral("b.ics"),
                  {"BEGIN:VEVENT", "UID:b", "SUMMARY:Dinner with Sam", "DTSTART:" + day + "T190000",
                   "DTEND:" + day + "T210000", "END:VEVENT"});
        // An all-day DTEND is exclusive, so the trip covers the three days from tomorrow, today +
        // 1 to today + 3, and must stay out of today's list.
        writeItem(QStringLiteral("home"), QStringLiteral("c.ics"),
                  {"BEGIN:VEVENT", "UID:c", "SUMMARY:Trip", "DTSTART;VALUE=DATE:" + tomorrow, "DTEND;VALUE=DATE:" +
                   QDate::currentDate().addDays(4).toString(QStringLiteral("yyyyMMdd")), "END:VEVENT"});
        // Due at 15:00, between the events at 10:00 and 19:00, so the reminder sits at index 1 of
        // the day's list.
        writeItem(QStringLiteral("tasks"), QStringLiteral("d.ics"),
                  {"BEGIN:VTODO", "UID:d", "SUMMARY:Send invoice", "DUE:" + day + "T150000", "END:VTODO"});
        open();
        // The runner does the work and then its completion at once on the calling thread, so tests
        // can read results without waiting for a background load.
        manager = std::make_unique<CalendarManager>(
            nullptr, [](std::function<void()> work, std::function<void()> done) { work(); done(); }, false);
        CalendarManager::setShared(manager.get());
        manager->requestCalendarAccess();
        manager->requestReminderAccess();
    }
    void TearDown() override
    {
        // The shared pointer is cleared before the manager it points to is destroyed, so it never
        // dangles.
        CalendarManager::setShared(nullptr);
        manager.reset();
        CalendarFixture::TearDown();
    }

    // Builds the page in a window, lets it settle, and returns its model.
    QImage render(const QString& mode, bool picker, const QString& name, int editor = 0,
                  const std::function<void(QQuickItem*, CalendarPageModel*)>& before = {})
    {
        registerBundledFonts();
        // Locals are destroyed in reverse order: the page goes first, then its component, the
        // window and last the engine. Keep the engine and window declared above the page, which
        // uses both.
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        // The engine takes ownership of the provider.
        engine.addImageProvider(QStringLiteral("symbol"), new SymbolImageProvider);
        QQuickWindow window;
        window.resize(600, 460);
        window.setColor(Qt::black);
        if (panelScheme) {
            applyPanelControlPalette(&window, *panelScheme);
            window.setColor(*panelScheme ? Qt::black : Qt::white);
        }
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Tindral/Calendar/CalendarPrototypeView.qml")));
        // Creation is split in two so that the initial properties and the parent are in place
        // before completeCreate() finishes the bindings and runs the completion handlers. The
        // width of 584 is the window's 600 less a margin of 8 on both sides.
        std::unique_ptr<QObject> object(component.beginCreate(engine.rootContext()));
        EXPECT_TRUE(object) << component.errorString().toStdString();
        if (!object)
            return {};
        component.setInitialProperties(object.get(), {{QStringLiteral("navigatorMode"), mode}, {QStringLiteral("width"), 584}});
        auto* item = qobject_cast<QQuickItem*>(object.get());
        item->setParentItem(window.contentItem());
        item->setPosition({8, 8});
        component.completeCreate();
        window.show();
        auto* model = item->findChild<CalendarPageModel*>();
        EXPECT_TRUE(model);
        if (model && picker)
            model->navigator()->setShowYearPicker(true);
        // `editor` chooses what opens: 0 nothing, 1 a blank new event, 2 the first item of the
        // day.
        if (model && editor == 1)
            model->openNewEditor();
        if (model && editor == 2)
            model->openEditor(0);
        if (model && editor)
            editorTitle = model->editor() ? model->editor()->headerTitle() : QString();
        // Handling one event can queue others, such as layout and drawing, so the loop runs
        // several short passes, each lasting 10 ms at most.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (before && model) {
            // The callback sees a settled page, and whatever it changes gets a second round of
            // events before the grab. A failed ASSERT inside it leaves the callback but not
            // render(), so callers check the values it was meant to fill in.
            before(item, model);
            for (int i = 0; i < 20; ++i)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        lastItems = model ? model->items() : QVariantList();
        QImage image = window.grabWindow();
        const QByteArray dir = qgetenv("TINDRAL_RENDER_DIR");
        if (!dir.isEmpty())
            image.save(QString::fromUtf8(dir) + QLatin1Char('/') + name + QStringLiteral(".png"));
        return image;
    }

    std::unique_ptr<CalendarManager> manager;
    std::optional<bool> panelScheme;   // the panel's control style, dark or light
    QVariantList lastItems;
    QString editorTitle;
};

TEST_F(CalendarPageViewTest, ShowsTheDaysItemsInEveryMode)
{
    // The mode and the picker change the navigator, not the day, so all three rows expect the same
    // titles in order of time: 10:00, 15:00, 19:00.
    for (const auto& [mode, picker, name] : {std::tuple{QStringLiteral("week"), false, QStringLiteral("calendar-week")},
                                            std::tuple{QStringLiteral("month"), false, QStringLiteral("calendar-month")},
                                            std::tuple{QStringLiteral("week"), true, QStringLiteral("calendar-picker")}}) {
        SCOPED_TRACE(name.toStdString());
        const QImage image = render(mode, picker, name);
        EXPECT_FALSE(image.isNull());
        QStringList titles;
        for (const QVariant& v : lastItems)
            titles.append(v.toMap().value(QStringLiteral("title")).toString());
        EXPECT_EQ(titles, (QStringList{QStringLiteral("Design review <b>bold?</b>"), QStringLiteral("Send invoice"),
                                       QStringLiteral("Dinner with Sam")}));
    }
}

namespace {

// Matches by class name through the meta-object, because the C++ classes behind the Qt Quick
// controls are private. Hidden items are skipped; null when nothing matches.
QQuickItem* firstOfType(QQuickItem* root, const char* className)
{
    for (QQuickItem* item : root->findChildren<QQuickItem*>())
        if (item->inherits(className) && item->isVisible())
            return item;
    return nullptr;
}

// Scene coordinates are used directly as pixels of the grabbed image, which holds while the grab
// has one pixel per scene unit. Fractions round outwards, so the whole item is covered.
QRect sceneRect(const QQuickItem* item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).toAlignedRect();
}

// Averages HSL lightness, 0 for black to 1 for white, over the part of the rectangle inside the
// image. With no overlap it returns -1, which no real mean can give.
double meanLightness(const QImage& image, const QRect& rect)
{
    double sum = 0;
    int n = 0;
    const QRect r = rect.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x, ++n)
            sum += QColor(image.pixel(x, y)).lightnessF();
    return n ? sum / n : -1;
}

} // namespace

TEST_F(CalendarPageViewTest, TheEditorsSwitchBoxAndListDrawInThePanelsScheme)
{
    // Dark must run first: the light pass compares its switch with the value kept here.
    double darkSwitch = -1;
    for (const bool dark : {true, false}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        panelScheme = dark;
        QRect switchRect, boxRect, listRect;
        const QImage editor = render(QStringLiteral("week"), false,
                                     dark ? QStringLiteral("editor-dark") : QStringLiteral("editor-light"), 1,
                                     [&](QQuickItem* page, CalendarPageModel*) {
                                         QQuickItem* toggle = firstOfType(page, "QQuickSwitch");
                                         QQuickItem* box = firstOfType(page, "QQuickComboBox");
                                         ASSERT_TRUE(toggle && box);
                                         switchRect = sceneRect(toggle);
                                         boxRect = sceneRect(box);
                                         // QFontInfo reports the font really in use, not the one
                                         // asked for, so this also fails when the bundled family
                                         // didn't load.
                                         EXPECT_EQ(QFontInfo(box->property("font").value<QFont>()).family(),
                                                   QStringLiteral("Geist"));
                                     });
        ASSERT_FALSE(editor.isNull());
        ASSERT_FALSE(switchRect.isEmpty());
        const double switchLight = meanLightness(editor, switchRect);
        const double boxLight = meanLightness(editor, boxRect);

        // The box's list, open.
        const QImage open = render(QStringLiteral("week"), false,
                                   dark ? QStringLiteral("editor-list-dark") : QStringLiteral("editor-list-light"), 1,
                                   [&](QQuickItem* page, CalendarPageModel*) {
                                       QQuickItem* box = firstOfType(page, "QQuickComboBox");
                                       ASSERT_TRUE(box);
                                       QObject* popup = box->property("popup").value<QObject*>();
                                       ASSERT_TRUE(popup);
                                       // Called by name, again because the popup's class is
                                       // private. The events that follow let it finish opening
                                       // before its background is measured.
                                       QMetaObject::invokeMethod(popup, "open");
                                       for (int i = 0; i < 40; ++i)
                                           QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
                                       auto* background = popup->property("background").value<QQuickItem*>();
                                       ASSERT_TRUE(background);
                                       listRect = sceneRect(background);
                                   });
        ASSERT_FALSE(listRect.isEmpty());
        const double listLight = meanLightness(open, listRect);
        // The switch's rectangle also holds the page's card around the small switch.
        if (dark) {
            darkSwitch = switchLight;
            EXPECT_LT(switchLight, 0.35);
            EXPECT_LT(boxLight, 0.35);
            EXPECT_LT(listLight, 0.4);
        } else {
            // Relative, since the card counts in both means: a dark mean of 0.2 asks for more than
            // 0.4 here.
            EXPECT_GT(switchLight, darkSwitch + 0.2);
            EXPECT_GT(boxLight, 0.65);
            EXPECT_GT(listLight, 0.65);
        }
    }
    panelScheme.reset();
}

TEST_F(CalendarPageViewTest, TicksAddsAndDeletesOneOccurrenceWithTwoTaps)
{
    // Drives the model directly on the manager, without a window.
    CalendarPageModel page(manager.get());
    page.appear();
    auto titles = [&page] {
        QStringList out;
        for (const QVariant& v : page.items())
            out.append(v.toMap().value(QStringLiteral("title")).toString());
        return out;
    };
    // The calls below address rows by index, so the list must be complete first.
    ASSERT_EQ(titles().size(), 3);
    page.toggleReminder(1);
    // Either outcome passes: the row stays and is marked completed, or it leaves the list and
    // "Dinner with Sam" moves up to index 1.
    EXPECT_TRUE(page.items().at(1).toMap().value(QStringLiteral("completed")).toBool() ||
                !titles().contains(QStringLiteral("Send invoice")));   // hidden while done ones are hidden
    // The first request only arms the row and the second deletes it. Index 0 still means the
    // design review, because the ticked reminder came after it.
    page.requestDelete(0);
    EXPECT_FALSE(page.armedDelete().isEmpty());
    EXPECT_EQ(titles().first(), QStringLiteral("Design review <b>bold?</b>"));
    page.requestDelete(0);
    EXPECT_FALSE(titles().contains(QStringLiteral("Design review <b>bold?</b>")));
    // The series goes on next week.
    page.navigator()->step(1);
    EXPECT_TRUE(titles().contains(QStringLiteral("Design review <b>bold?</b>")));
    page.navigator()->jumpToToday();
    EXPECT_TRUE(page.canAdd());
    EXPECT_TRUE(page.addEvent(QStringLiteral("Lunch")));
    // Between 23:00 and midnight the new event may be absent from the day shown; at other hours it
    // must be listed.
    EXPECT_TRUE(titles().contains(QStringLiteral("Lunch")) || QTime::currentTime().hour() == 23);
    EXPECT_TRUE(page.errorMessage().isEmpty());
}

TEST_F(CalendarPageViewTest, ShowsTheEditorInPlaceOfThePage)
{
    render(QStringLiteral("week"), false, QStringLiteral("calendar-editor-new"), 1);
    EXPECT_EQ(editorTitle, QStringLiteral("New Event"));
    render(QStringLiteral("week"), false, QStringLiteral("calendar-editor-edit"), 2);
    EXPECT_EQ(editorTitle, QStringLiteral("Edit Event"));
}

// An item by its object name, among the items drawn under `root` (views' delegates have
// no object parent).
QQuickItem* itemNamed(QQuickItem* root, const QString& name)
{
    // Walks the visual tree depth first, testing a child before its descendants. The root itself
    // isn't tested, and null means no item has the name.
    for (QQuickItem* child : root->childItems()) {
        if (child->objectName() == name)
            return child;
        if (QQuickItem* found = itemNamed(child, name))
            return found;
    }
    return nullptr;
}

// The start and end fields show the editor's times, write back what the user picks, keep the
// end from going before the start, and lose their time parts for an all-day event.
TEST_F(CalendarPageViewTest, TheEditorsDateFieldsFollowTheEditor)
{
    render(QStringLiteral("week"), false, QStringLiteral("calendar-editor-date-popover"), 2,
           [](QQuickItem* root, CalendarPageModel* page) {
               // The editor and both field models belong to the live page, so the checks run
               // inside the callback.
               EventEditorModel* editor = page->editor();
               ASSERT_TRUE(editor);
               QQuickItem* start = itemNamed(root, QStringLiteral("startField"));
               QQuickItem* end = itemNamed(root, QStringLiteral("endField"));
               ASSERT_TRUE(start && end);
               auto* startModel = start->findChild<DateTimeFieldModel*>();
               auto* endModel = end->findChild<DateTimeFieldModel*>();
               ASSERT_TRUE(startModel && endModel);
               EXPECT_EQ(startModel->value(), editor->start());
               EXPECT_EQ(endModel->value(), editor->end());
               EXPECT_EQ(endModel->minimum(), editor->start());

               // A day picked in the start's calendar moves the event, end and all.
               const qint64 length = editor->start().secsTo(editor->end());
               // Taken before the move: the 10:00 to 11:00 event gives 3600 seconds, so picking
               // tomorrow must also carry the end to 11:00 tomorrow.
               const QDate next = editor->start().toLocalTime().date().addDays(1);
               startModel->pickDay(next);
               EXPECT_EQ(editor->start().toLocalTime().date(), next);
               EXPECT_EQ(editor->start().secsTo(editor->end()), length);
               EXPECT_EQ(endModel->value(), editor->end());

               // The end stepped back past the start stops at the start.
               endModel->step(3, -2);   // the hour part: before the start
               EXPECT_EQ(editor->end(), editor->start());

               editor->setAllDay(true);
               QCoreApplication::processEvents();
               EXPECT_TRUE(startModel->dateOnly());
               EXPECT_TRUE(startModel->timeSegments().isEmpty());
               editor->setAllDay(false);
               // Opened last, with the time parts back, so that the image render() grabs next
               // shows the popover.
               QMetaObject::invokeMethod(start, "openPopover");
           });
}

} // namespace
} // namespace tindral::test
