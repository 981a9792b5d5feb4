// The calendar hub page built in a window as the app registers it, over a fixture folder: the
// navigator (title, year, "Today", week strip, month panel, the month-and-year popover), the
// day's items, the editor in place of the page, read-only subscriptions, the row menu's
// Delete, and the day numbers west and east of UTC. With TINDRAL_RENDER_DIR set it also
// writes what it drew, for a look.
#include "calendar/CalendarFixture.h"
#include "calendar/CalendarManager.h"
#include "calendar/DateTimeField.h"
#include "calendar/EventEditorModel.h"
#include "home/CalendarHub.h"
#include "shell/Fonts.h"
#include "shell/PanelPopups.h"
#include "shell/SymbolImageProvider.h"
#include "shell/VessaViewCoordinator.h"

#include <QElapsedTimer>
#include <QFontInfo>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QTest>
#include "support/QtWaits.h"
#include <QtQml/qqmlextensionplugin.h>
#include <ctime>
#include <functional>
#include <optional>

Q_IMPORT_QML_PLUGIN(Tindral_HomePlugin)
Q_IMPORT_QML_PLUGIN(Tindral_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tindral_MediaPlugin)
Q_IMPORT_QML_PLUGIN(Tindral_ShelfPlugin)
Q_IMPORT_QML_PLUGIN(Tindral_CalendarPlugin)
Q_IMPORT_QML_PLUGIN(Tindral_TasksPlugin)
Q_IMPORT_QML_PLUGIN(Tindral_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Tindral_PlatformPlugin)

namespace tindral::test {
namespace {

// Every item drawn under `root` (delegates have no object parent), depth first.
void collect(QQuickItem* root, QList<QQuickItem*>& out)
{
    for (QQuickItem* child : root->childItems()) {
        out.append(child);
        collect(child, out);
    }
}

QList<QQuickItem*> named(QQuickItem* root, const QString& name)
{
    QList<QQuickItem*> all, out;
    collect(root, all);
    for (QQuickItem* i : all)
        if (i->objectName() == name)
            out.append(i);
    return out;
}

QQuickItem* visibleNamed(QQuickItem* root, const QString& name)
{
    for (QQuickItem* i : named(root, name))
        if (i->isVisible() && i->opacity() > 0)
            return i;
    return nullptr;
}

QQuickItem* firstOfType(QQuickItem* root, const char* className)
{
    QList<QQuickItem*> all;
    collect(root, all);
    for (QQuickItem* item : all)
        if (item->inherits(className) && item->isVisible())
            return item;
    return nullptr;
}

QRect sceneRect(const QQuickItem* item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).toAlignedRect();
}

QPoint centre(const QQuickItem* item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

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

class CalendarHubViewTest : public CalendarFixture {
protected:
    void SetUp() override
    {
        CalendarFixture::SetUp();
        coordinator = std::make_unique<VessaViewCoordinator>();
        VessaViewCoordinator::setShared(coordinator.get());
        makeCalendar(QStringLiteral("work"), QStringLiteral("Work"), QStringLiteral("VEVENT"));
        makeCalendar(QStringLiteral("home"), QStringLiteral("Home"), QStringLiteral("VEVENT"));
        writeFile(root + QStringLiteral("/home/color"), "#30D158FF");
        makeCalendar(QStringLiteral("tasks"), QStringLiteral("Reminders"), QStringLiteral("VTODO"));
        makeCalendar(QStringLiteral("feed"), QStringLiteral("Holidays"), QStringLiteral("VEVENT"));
        writeFile(root + QStringLiteral("/feed/color"), "#FF8800FF");
        const QString day = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
        const QString tomorrow = QDate::currentDate().addDays(1).toString(QStringLiteral("yyyyMMdd"));
        writeItem(QStringLiteral("work"), QStringLiteral("a.ics"),
                  {"BEGIN:VEVENT", "UID:a", "SUMMARY:Design review <b>bold?</b>", "LOCATION:Room 4",
                   "DTSTART:" + day + "T100000", "DTEND:" + day + "T110000", "RRULE:FREQ=WEEKLY;COUNT=8", "END:VEVENT"});
        writeItem(QStringLiteral("home"), QStringLiteral("b.ics"),
                  {"BEGIN:VEVENT", "UID:b", "SUMMARY:Dinner with Sam", "DTSTART:" + day + "T190000",
                   "DTEND:" + day + "T210000", "END:VEVENT"});
        writeItem(QStringLiteral("home"), QStringLiteral("c.ics"),
                  {"BEGIN:VEVENT", "UID:c", "SUMMARY:Trip", "DTSTART;VALUE=DATE:" + tomorrow, "DTEND;VALUE=DATE:" +
                   QDate::currentDate().addDays(4).toString(QStringLiteral("yyyyMMdd")), "END:VEVENT"});
        writeItem(QStringLiteral("tasks"), QStringLiteral("d.ics"),
                  {"BEGIN:VTODO", "UID:d", "SUMMARY:Send invoice", "DUE:" + day + "T150000", "END:VTODO"});
        writeItem(QStringLiteral("feed"), QStringLiteral("e.ics"),
                  {"BEGIN:VEVENT", "UID:e", "SUMMARY:Public holiday", "DTSTART;VALUE=DATE:" + day,
                   "DTEND;VALUE=DATE:" + tomorrow, "END:VEVENT"});
        // The sync tool fills "feed" from a published calendar: a subscription, read-only.
        const QString config = dir.path() + QStringLiteral("/vdirsyncer-config");
        writeFile(config, QStringLiteral("[pair holidays]\na = \"holidays_web\"\nb = \"holidays_local\"\n"
                                         "collections = null\n"
                                         "[storage holidays_web]\ntype = \"http\"\nurl = \"https://example.org/h.ics\"\n"
                                         "[storage holidays_local]\ntype = \"filesystem\"\npath = \"%1/feed\"\n")
                                  .arg(root)
                                  .toUtf8());
        open();
        vdir->setSyncConfigPath(config);
        manager = std::make_unique<CalendarManager>(
            nullptr, [](std::function<void()> work, std::function<void()> done) { work(); done(); }, false);
        CalendarManager::setShared(manager.get());
        manager->requestCalendarAccess();
        manager->requestReminderAccess();
    }
    void TearDown() override
    {
        destroy();
        CalendarManager::setShared(nullptr);
        manager.reset();
        VessaViewCoordinator::setShared(nullptr);
        coordinator.reset();
        CalendarFixture::TearDown();
    }

    void destroy()
    {
        page.reset();
        window.reset();
        engine.reset();
    }

    // Builds the registered page in a window of the panel's scheme and lets it settle.
    QQuickItem* build(const QString& mode, bool dark = true)
    {
        destroy();
        registerBundledFonts();
        engine = std::make_unique<QQmlEngine>();
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        engine->addImageProvider(QStringLiteral("symbol"), new SymbolImageProvider);
        window = std::make_unique<QQuickWindow>();
        window->resize(600, 460);
        applyPanelControlPalette(window.get(), dark);
        window->setColor(dark ? Qt::black : Qt::white);
        QQmlComponent component(engine.get(), QUrl(QStringLiteral("qrc:/qt/qml/Tindral/Home/CalendarPrototypeView.qml")));
        page.reset(component.beginCreate(engine->rootContext()));
        EXPECT_TRUE(page) << component.errorString().toStdString();
        if (!page)
            return nullptr;
        component.setInitialProperties(page.get(), {{QStringLiteral("navigatorMode"), mode},
                                                    {QStringLiteral("darkMode"), dark},
                                                    {QStringLiteral("width"), 584},
                                                    {QStringLiteral("height"), 444}});
        auto* item = qobject_cast<QQuickItem*>(page.get());
        item->setParentItem(window->contentItem());
        item->setPosition({8, 8});
        component.completeCreate();
        window->show();
        settle();
        return item;
    }
    // Lets the page settle: its transitions (half a second at most) run on real time.
    static void settle(int rounds = 30)
    {
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < rounds || t.elapsed() < 700; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    CalendarHubModel* hub() const { return page ? page->property("hub").value<CalendarHubModel*>() : nullptr; }
    CalendarNavigatorState* nav() const { return hub() ? hub()->navigator() : nullptr; }
    QQuickItem* scene() const { return window->contentItem(); }
    QImage shot(const QString& name) const
    {
        QImage image = window->grabWindow();
        const QByteArray dir = qgetenv("TINDRAL_RENDER_DIR");
        if (!dir.isEmpty())
            image.save(QString::fromUtf8(dir) + QLatin1Char('/') + name + QStringLiteral(".png"));
        return image;
    }
    QStringList titles(const QVariantList& rows) const
    {
        QStringList out;
        for (const QVariant& v : rows)
            out.append(v.toMap().value(QStringLiteral("title")).toString());
        return out;
    }
    void click(QQuickItem* item, Qt::MouseButton button = Qt::LeftButton)
    {
        ASSERT_NE(item, nullptr);
        QTest::mouseClick(window.get(), button, Qt::NoModifier, centre(item));
        settle(10);
    }
    // The day numbers drawn on the pager's current page.
    QStringList dayNumbers(const QString& pager)
    {
        QQuickItem* view = visibleNamed(scene(), pager);
        QStringList out;
        if (!view)
            return out;
        auto* current = view->property("currentItem").value<QQuickItem*>();
        if (!current)
            return out;
        for (QQuickItem* t : named(current, QStringLiteral("dayNumber")))
            out.append(t->property("text").toString());
        return out;
    }

    std::unique_ptr<VessaViewCoordinator> coordinator;
    std::unique_ptr<CalendarManager> manager;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<QObject> page;
};

// Day, week and month, dark and light, the popover, and a subscription's event open: the
// navigator draws its title, year, switch and (in month mode) the weekday header and panel.
TEST_F(CalendarHubViewTest, DrawsTheRegisteredPageInEveryModeAndScheme)
{
    for (const bool dark : {true, false}) {
        for (const QString& mode : {QStringLiteral("week"), QStringLiteral("month")}) {
            const QString name = QStringLiteral("calendar-hub-%1-%2").arg(mode, dark ? QStringLiteral("dark") : QStringLiteral("light"));
            SCOPED_TRACE(name.toStdString());
            ASSERT_TRUE(build(mode, dark));
            ASSERT_TRUE(nav());
            EXPECT_EQ(nav()->modeName(), mode);
            QQuickItem* title = visibleNamed(scene(), QStringLiteral("navigatorTitle"));
            ASSERT_NE(title, nullptr);
            EXPECT_EQ(title->property("text").toString(), QLocale().standaloneMonthName(QDate::currentDate().month()));
            QQuickItem* year = visibleNamed(scene(), QStringLiteral("navigatorYear"));
            ASSERT_NE(year, nullptr);
            EXPECT_EQ(nav()->yearText(), QString::number(QDate::currentDate().year()));
            // Today is selected: no "Today" capsule.
            EXPECT_EQ(visibleNamed(scene(), QStringLiteral("navigatorToday")), nullptr);
            if (mode == QLatin1String("month")) {
                QTRY_VERIFY_WITH_TIMEOUT(visibleNamed(scene(), QStringLiteral("monthPanel")) &&
                                             visibleNamed(scene(), QStringLiteral("monthPanel"))->opacity() == 1.0, 10000);
                QQuickItem* header = visibleNamed(scene(), QStringLiteral("weekdayHeader"));
                ASSERT_NE(header, nullptr);
                EXPECT_GT(header->height(), 0);
            } else {
                EXPECT_EQ(visibleNamed(scene(), QStringLiteral("monthPanel")), nullptr);
            }
            EXPECT_EQ(visibleNamed(scene(), QStringLiteral("weekPager")) != nullptr, mode == QLatin1String("week"));
            EXPECT_EQ(titles(hub()->events()), (QStringList{QStringLiteral("Public holiday"),
                                                            QStringLiteral("Design review <b>bold?</b>"),
                                                            QStringLiteral("Dinner with Sam")}));
            EXPECT_EQ(titles(hub()->reminders()), QStringList{QStringLiteral("Send invoice")});
            EXPECT_FALSE(shot(name).isNull());
        }
        ASSERT_TRUE(build(QStringLiteral("week"), dark));
        nav()->setShowYearPicker(true);
        settle();
        EXPECT_NE(visibleNamed(scene(), QStringLiteral("monthChip1")), nullptr);
        shot(dark ? QStringLiteral("calendar-hub-picker-dark") : QStringLiteral("calendar-hub-picker-light"));
        // The subscription's event, opened: for viewing only.
        hub()->openEditEditor(0);
        settle();
        ASSERT_TRUE(hub()->editor());
        EXPECT_EQ(hub()->editor()->headerTitle(), QStringLiteral("Event"));
        shot(dark ? QStringLiteral("calendar-hub-readonly-dark") : QStringLiteral("calendar-hub-readonly-light"));
    }
}

// Paging with the pointer: a drag on the week strip snaps one week on and selects in it;
// "Today" appears and brings the selection back; the popover picks a month; the month
// switch shows the weekday header, and an arrow pages a month.
TEST_F(CalendarHubViewTest, PagesWithThePointerAndComesBackWithToday)
{
    ASSERT_TRUE(build(QStringLiteral("week")));
    QQuickItem* pager = visibleNamed(scene(), QStringLiteral("weekPager"));
    ASSERT_NE(pager, nullptr);
    ASSERT_EQ(nav()->weekPageValue(), 0);
    const QDate today = QDate::currentDate();

    // A drag from right to left, as a hand pages.
    const QPoint from = centre(pager) + QPoint(int(pager->width() / 3), 0);
    QTest::mousePress(window.get(), Qt::LeftButton, Qt::NoModifier, from);
    for (int i = 1; i <= 20; ++i)
        QTest::mouseMove(window.get(), from - QPoint(int(pager->width() * 0.65 * i / 20), 0), 16);
    QTest::mouseRelease(window.get(), Qt::LeftButton, Qt::NoModifier, from - QPoint(int(pager->width() * 0.65), 0), 16);
    QTRY_VERIFY_WITH_TIMEOUT(!pager->property("moving").toBool() && nav()->weekPageValue() == 1, 10000);
    settle();
    EXPECT_EQ(nav()->selectedDate().date(), today.addDays(7));
    EXPECT_EQ(pager->property("currentIndex").toInt(), 1 - nav()->weekPageMin());
    // The strip shows that week, one page exactly.
    QStringList expected;
    for (const QDate& d : nav()->days(nav()->startOfWeekPage(1), 7))
        expected << QString::number(d.day());
    EXPECT_EQ(dayNumbers(QStringLiteral("weekPager")), expected);

    QQuickItem* todayButton = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((todayButton = visibleNamed(scene(), QStringLiteral("navigatorToday"))) != nullptr, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(todayButton->opacity(), 1.0, 5000);
    shot(QStringLiteral("calendar-hub-paged"));
    click(todayButton);
    EXPECT_TRUE(nav()->selectedIsToday());
    QTRY_COMPARE_WITH_TIMEOUT(pager->property("currentIndex").toInt(), -nav()->weekPageMin(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(visibleNamed(scene(), QStringLiteral("navigatorToday")) == nullptr, 5000);

    // The year button opens the popover; a month chip picks that month and closes it.
    click(visibleNamed(scene(), QStringLiteral("navigatorYear")));
    EXPECT_TRUE(nav()->showYearPicker());
    const int month = today.month() == 3 ? 4 : 3;
    QQuickItem* chip = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((chip = visibleNamed(scene(), QStringLiteral("monthChip%1").arg(month))) != nullptr, 5000);
    // Centred under the year button it would reach past the navigator's left edge, out of
    // the panel: it stays inside.
    QObject* picker = page->findChild<QObject*>(QStringLiteral("navigatorPicker"));
    ASSERT_TRUE(picker);
    auto* pickerBackground = picker->property("background").value<QQuickItem*>();
    ASSERT_NE(pickerBackground, nullptr);
    const QRect navigatorRect = sceneRect(visibleNamed(scene(), QStringLiteral("navigator")));
    QTRY_VERIFY_WITH_TIMEOUT(sceneRect(pickerBackground).left() >= navigatorRect.left() &&
                                 sceneRect(pickerBackground).right() <= navigatorRect.right(), 5000);
    click(chip);
    EXPECT_EQ(nav()->anchorMonth(), month);
    EXPECT_FALSE(nav()->showYearPicker());

    // Month mode: the weekday header, and the next arrow pages a month.
    click(visibleNamed(scene(), QStringLiteral("navigatorMode-month")));
    EXPECT_EQ(nav()->modeName(), QStringLiteral("month"));
    QTRY_VERIFY_WITH_TIMEOUT(visibleNamed(scene(), QStringLiteral("weekdayHeader")) != nullptr, 5000);
    const int before = nav()->monthPageValue();
    click(visibleNamed(scene(), QStringLiteral("navigatorNext")));
    EXPECT_EQ(nav()->monthPageValue(), before + 1);
    QQuickItem* monthPager = visibleNamed(scene(), QStringLiteral("monthPager"));
    ASSERT_NE(monthPager, nullptr);
    QTRY_COMPARE_WITH_TIMEOUT(monthPager->property("currentIndex").toInt(), before + 1 - nav()->monthPageMin(), 5000);
}

// West of UTC a script date made from a day is the evening before; every day number is
// made from the day itself, in New York as in Auckland.
TEST_F(CalendarHubViewTest, DayNumbersAreRightWestAndEastOfUtc)
{
    const QByteArray saved = qgetenv("TZ");
    const bool hadTz = qEnvironmentVariableIsSet("TZ");
    auto restore = qScopeGuard([&] {
        destroy();
        if (hadTz)
            qputenv("TZ", saved);
        else
            qunsetenv("TZ");
        tzset();
    });
    for (const char* zone : {"America/New_York", "Pacific/Auckland"}) {
        SCOPED_TRACE(zone);
        qputenv("TZ", zone);
        tzset();
        const QDate today = QDate::currentDate();
        ASSERT_TRUE(build(QStringLiteral("week")));
        QStringList week;
        for (const QVariant& d : nav()->weekDays(nav()->weekPageValue()))
            week << QString::number(d.toDate().day());
        EXPECT_EQ(dayNumbers(QStringLiteral("weekPager")), week);
        EXPECT_TRUE(week.contains(QString::number(today.day())));
        // Today's cell is the one marked today and selected.
        int marked = 0;
        for (QQuickItem* cell : named(visibleNamed(scene(), QStringLiteral("weekPager")), QStringLiteral("weekCell")))
            if (cell->isVisible() && cell->property("today").toBool()) {
                ++marked;
                EXPECT_TRUE(cell->property("selected").toBool());
                EXPECT_EQ(cell->property("modelData").toMap().value(QStringLiteral("day")).toString(), QString::number(today.day()));
            }
        EXPECT_GE(marked, 1);

        ASSERT_TRUE(build(QStringLiteral("month")));
        QStringList month;
        for (const QVariant& d : nav()->monthGrid(nav()->monthPageValue()))
            month << QString::number(d.toDate().day());
        const QStringList drawn = dayNumbers(QStringLiteral("monthPager"));
        EXPECT_EQ(drawn, month);
        ASSERT_EQ(drawn.size(), 42);
        EXPECT_TRUE(drawn.indexOf(QStringLiteral("1")) < 7);   // the month begins in the first row
        shot(QStringLiteral("calendar-hub-month-%1").arg(QString::fromLatin1(zone).section(QLatin1Char('/'), 1)));
    }
}

// The subscription's event opens for viewing only: no Save, no Delete, no calendar box,
// and it is never offered for a new event; its row menu has no Delete.
TEST_F(CalendarHubViewTest, ASubscriptionOpensForViewingOnly)
{
    ASSERT_TRUE(build(QStringLiteral("week")));
    QStringList writable;
    for (const CalendarModel& c : manager->writableEventCalendars())
        writable << c.id;
    EXPECT_FALSE(writable.contains(QStringLiteral("feed")));
    EXPECT_TRUE(writable.contains(QStringLiteral("work")));
    const QVariantMap feedRow = hub()->events().at(0).toMap();
    ASSERT_EQ(feedRow.value(QStringLiteral("title")).toString(), QStringLiteral("Public holiday"));
    EXPECT_FALSE(feedRow.value(QStringLiteral("writable")).toBool());
    EXPECT_EQ(feedRow.value(QStringLiteral("color")).value<QColor>(), QColor(0xff, 0x88, 0x00));

    hub()->openAddEditor();
    settle();
    ASSERT_TRUE(hub()->editor());
    EXPECT_FALSE(hub()->editor()->calendarIds().contains(QStringLiteral("feed")));
    hub()->closeEditor();
    settle();

    hub()->openEditEditor(0);
    settle();
    EventEditorModel* editor = hub()->editor();
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->isReadOnly());
    QQuickItem* header = visibleNamed(scene(), QStringLiteral("editorHeader"));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->property("text").toString(), QStringLiteral("Event"));
    EXPECT_EQ(visibleNamed(scene(), QStringLiteral("saveButton")), nullptr);   // invisible, keeps its place
    EXPECT_EQ(visibleNamed(scene(), QStringLiteral("deleteButton")), nullptr);
    EXPECT_EQ(visibleNamed(scene(), QStringLiteral("calendarBox")), nullptr);
    QQuickItem* title = visibleNamed(scene(), QStringLiteral("titleField"));
    ASSERT_NE(title, nullptr);
    EXPECT_FALSE(title->isEnabled());
    QQuickItem* bar = visibleNamed(scene(), QStringLiteral("accentBar"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->property("color").value<QColor>(), QColor(0xff, 0x88, 0x00));
    shot(QStringLiteral("calendar-hub-readonly"));
}

// The editor's switch, box and the box's list draw in the panel's scheme.
TEST_F(CalendarHubViewTest, TheEditorsSwitchBoxAndListDrawInThePanelsScheme)
{
    double darkSwitch = -1;
    for (const bool dark : {true, false}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        ASSERT_TRUE(build(QStringLiteral("week"), dark));
        hub()->openAddEditor();
        settle();
        QQuickItem* toggle = firstOfType(scene(), "QQuickSwitch");
        QQuickItem* box = firstOfType(scene(), "QQuickComboBox");
        ASSERT_TRUE(toggle && box);
        EXPECT_EQ(QFontInfo(box->property("font").value<QFont>()).family(), QStringLiteral("Geist"));
        auto* indicator = toggle->property("indicator").value<QQuickItem*>();
        ASSERT_NE(indicator, nullptr);
        const QImage editor = shot(dark ? QStringLiteral("editor-dark") : QStringLiteral("editor-light"));
        const double switchLight = meanLightness(editor, sceneRect(indicator).adjusted(14, 2, -2, -2));
        const double boxLight = meanLightness(editor, sceneRect(box));
        QObject* popup = box->property("popup").value<QObject*>();
        ASSERT_TRUE(popup);
        QMetaObject::invokeMethod(popup, "open");
        settle(40);
        auto* background = popup->property("background").value<QQuickItem*>();
        ASSERT_TRUE(background);
        const QImage open = shot(dark ? QStringLiteral("editor-list-dark") : QStringLiteral("editor-list-light"));
        const double listLight = meanLightness(open, sceneRect(background));
        if (dark) {
            darkSwitch = switchLight;
            EXPECT_LT(switchLight, 0.35);
            EXPECT_LT(boxLight, 0.35);
            EXPECT_LT(listLight, 0.4);
        } else {
            EXPECT_GT(switchLight, darkSwitch + 0.2);
            EXPECT_GT(boxLight, 0.65);
            EXPECT_GT(listLight, 0.65);
        }
    }
}

// A new event's editor: the caret in the title, the bar in the chosen calendar's colour,
// notes over several lines.
TEST_F(CalendarHubViewTest, ANewEventTakesTypingInItsTitleAtOnce)
{
    ASSERT_TRUE(build(QStringLiteral("week")));
    window->requestActivate();
    QTRY_VERIFY_WITH_TIMEOUT(window->isActive() || QGuiApplication::platformName() == QLatin1String("offscreen"), 5000);
    hub()->openAddEditor();
    // No settling, no click: the keys follow at once.
    for (const char c : QByteArrayLiteral("Lunch"))
        QTest::keyClick(window.get(), c);
    settle();
    ASSERT_TRUE(hub()->editor());
    EXPECT_EQ(hub()->editor()->title(), QStringLiteral("Lunch"));
    QQuickItem* notes = visibleNamed(scene(), QStringLiteral("notesField"));
    ASSERT_NE(notes, nullptr);
    EXPECT_TRUE(notes->inherits("QQuickTextEdit"));
    const double oneLine = notes->height();
    hub()->editor()->setNotes(QStringLiteral("one\ntwo\nthree"));
    settle();
    EXPECT_GT(notes->height(), oneLine * 2);
    hub()->editor()->setCalendarID(QStringLiteral("home"));
    settle();
    EXPECT_EQ(visibleNamed(scene(), QStringLiteral("accentBar"))->property("color").value<QColor>(), QColor(0x30, 0xd1, 0x58));
}

// A click on a date part of the editor's start opens the month popover (and logs no error).
TEST_F(CalendarHubViewTest, ADatePartClickOpensThePopover)
{
    ASSERT_TRUE(build(QStringLiteral("week")));
    hub()->openEditEditor(1);
    settle();
    QQuickItem* start = visibleNamed(scene(), QStringLiteral("startField"));
    ASSERT_NE(start, nullptr);
    auto* fieldModel = start->findChild<DateTimeFieldModel*>();
    ASSERT_TRUE(fieldModel);
    EXPECT_EQ(fieldModel->value(), hub()->editor()->start());
    // The first editable part of the date.
    QQuickItem* part = nullptr;
    QList<QQuickItem*> all;
    collect(start, all);
    for (QQuickItem* i : all) {
        const QVariantMap segment = i->property("modelData").toMap();
        if (!part && segment.value(QStringLiteral("editable")).toBool() && i->isVisible())
            part = i;
    }
    ASSERT_NE(part, nullptr);
    QObject* popover = start->findChild<QObject*>(QStringLiteral("dateTimePopover"));
    ASSERT_TRUE(popover);
    EXPECT_FALSE(popover->property("visible").toBool());
    static QStringList errors;
    errors.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
        if (text.contains(QLatin1String("Error")))
            errors << text;
    });
    auto restore = qScopeGuard([previous] { qInstallMessageHandler(previous); });
    click(part);
    QTRY_VERIFY_WITH_TIMEOUT(popover->property("visible").toBool(), 5000);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    // Under the field's left edge it would reach past the page on the right: it stays inside.
    auto* popoverBackground = popover->property("background").value<QQuickItem*>();
    ASSERT_NE(popoverBackground, nullptr);
    const QRect pageRect = sceneRect(qobject_cast<QQuickItem*>(page.get()));
    QTRY_VERIFY_WITH_TIMEOUT(sceneRect(popoverBackground).right() <= pageRect.right() &&
                                 sceneRect(popoverBackground).left() >= pageRect.left(), 5000);
    shot(QStringLiteral("calendar-hub-date-popover"));
}

// Right-click an event's row, then "Delete": the event is gone from its folder.
TEST_F(CalendarHubViewTest, AnEventDeletedFromItsRowMenuIsGoneFromItsFolder)
{
    ASSERT_TRUE(build(QStringLiteral("week")));
    QQuickItem* row = nullptr;
    for (QQuickItem* r : named(scene(), QStringLiteral("eventRow")))
        if (r->property("modelData").toMap().value(QStringLiteral("title")) == QStringLiteral("Dinner with Sam"))
            row = r;
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(QFile::exists(root + QStringLiteral("/home/b.ics")));
    click(row, Qt::RightButton);
    QQuickItem* remove = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT(([&] {
        QList<QQuickItem*> all;
        collect(scene(), all);
        for (QQuickItem* i : all)
            if (i->inherits("QQuickMenuItem") && i->isVisible() && i->property("text") == QStringLiteral("Delete"))
                remove = i;
        return remove != nullptr;
    }()), 5000);
    shot(QStringLiteral("calendar-hub-row-menu"));
    click(remove);
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(root + QStringLiteral("/home/b.ics")), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(!titles(hub()->events()).contains(QStringLiteral("Dinner with Sam")), 5000);
}

// The cells of the navigator's rolling title, each with what it shows and what it showed
// while its roll runs, and the way it rolls.
struct TitleCell {
    QString glyph;
    QString previous;
    int direction = 0;
};
QList<TitleCell> rollingCells(QQuickItem* title)
{
    QList<TitleCell> out;
    QList<QQuickItem*> all;
    collect(title, all);
    for (QQuickItem* i : all)
        if (i->metaObject()->indexOfProperty("serial") >= 0 && i->property("progress").toDouble() < 1)
            out.append({i->property("glyph").toString(), i->property("previous").toString(), i->property("direction").toInt()});
    return out;
}

// Paging with the keys, once a click has given the navigator the keyboard: the page keys
// move a month (with Ctrl a year) and the pager follows; the title and the year roll to the
// new month, downwards when going back; Home comes back to today.
TEST_F(CalendarHubViewTest, PagesWithTheKeysAndTheTitleRolls)
{
    ASSERT_TRUE(build(QStringLiteral("month")));
    window->requestActivate();
    QTRY_VERIFY_WITH_TIMEOUT(window->isActive() || QGuiApplication::platformName() == QLatin1String("offscreen"), 5000);
    const QDate today = QDate::currentDate();
    QQuickItem* navigatorView = visibleNamed(scene(), QStringLiteral("navigator"));
    ASSERT_NE(navigatorView, nullptr);
    QQuickItem* monthPager = visibleNamed(scene(), QStringLiteral("monthPager"));
    ASSERT_NE(monthPager, nullptr);
    // A click on today's cell: nothing changes but who has the keyboard.
    QQuickItem* todayCell = nullptr;
    for (QQuickItem* cell : named(monthPager->property("currentItem").value<QQuickItem*>(), QStringLiteral("monthCell")))
        if (cell->property("today").toBool())
            todayCell = cell;
    ASSERT_NE(todayCell, nullptr);
    click(todayCell);
    EXPECT_TRUE(navigatorView->hasActiveFocus());
    EXPECT_TRUE(nav()->selectedIsToday());
    QQuickItem* title = visibleNamed(scene(), QStringLiteral("navigatorTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(rollingCells(title).isEmpty());

    const QLocale locale;
    const QDate next = today.addMonths(1);
    QTest::keyClick(window.get(), Qt::Key_PageDown);
    EXPECT_EQ(nav()->monthPageValue(), 1);
    EXPECT_EQ(title->property("text").toString(), locale.standaloneMonthName(next.month()));
    // The new name rolls in upwards while the old one leaves.
    QList<TitleCell> cells = rollingCells(title);
    ASSERT_EQ(cells.size(), 1);
    EXPECT_EQ(cells[0].glyph, locale.standaloneMonthName(next.month()));
    EXPECT_EQ(cells[0].previous, locale.standaloneMonthName(today.month()));
    EXPECT_EQ(cells[0].direction, 1);
    QTRY_COMPARE_WITH_TIMEOUT(monthPager->property("currentIndex").toInt(), 1 - nav()->monthPageMin(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(rollingCells(title).isEmpty(), 5000);

    // A year back: the same month, so only the year rolls, downwards.
    QTest::keyClick(window.get(), Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(nav()->monthPageValue(), -11);
    EXPECT_EQ(title->property("text").toString(), locale.standaloneMonthName(next.month()));
    EXPECT_TRUE(rollingCells(title).isEmpty());
    QQuickItem* year = visibleNamed(scene(), QStringLiteral("navigatorYearText"));
    ASSERT_NE(year, nullptr);
    EXPECT_EQ(year->property("text").toString(), QString::number(next.year() - 1));
    const QList<TitleCell> digits = rollingCells(year);
    ASSERT_FALSE(digits.isEmpty());
    for (const TitleCell& d : digits)
        EXPECT_EQ(d.direction, -1);
    // A month back: the name rolls downwards.
    QTest::keyClick(window.get(), Qt::Key_PageUp);
    EXPECT_EQ(nav()->monthPageValue(), -12);
    cells = rollingCells(title);
    ASSERT_EQ(cells.size(), 1);
    EXPECT_EQ(cells[0].glyph, locale.standaloneMonthName(today.month()));
    EXPECT_EQ(cells[0].direction, -1);
    QTRY_COMPARE_WITH_TIMEOUT(monthPager->property("currentIndex").toInt(), -12 - nav()->monthPageMin(), 5000);
    shot(QStringLiteral("calendar-hub-keys"));

    QTest::keyClick(window.get(), Qt::Key_Right);
    EXPECT_EQ(nav()->monthPageValue(), -11);
    QTest::keyClick(window.get(), Qt::Key_Home);
    EXPECT_TRUE(nav()->selectedIsToday());
    EXPECT_EQ(nav()->monthPageValue(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(monthPager->property("currentIndex").toInt(), -nav()->monthPageMin(), 5000);

    // In week mode the arrows page a week.
    click(visibleNamed(scene(), QStringLiteral("navigatorMode-week")));
    EXPECT_EQ(nav()->modeName(), QStringLiteral("week"));
    QTest::keyClick(window.get(), Qt::Key_Right);
    EXPECT_EQ(nav()->selectedDate().date(), today.addDays(7));
    EXPECT_EQ(nav()->weekPageValue(), 1);

    // The popover leaves the keys with the navigator: Escape closes it, and the keys page on.
    click(visibleNamed(scene(), QStringLiteral("navigatorYear")));
    ASSERT_TRUE(nav()->showYearPicker());
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_FALSE(nav()->showYearPicker());
    QTest::keyClick(window.get(), Qt::Key_Left);
    EXPECT_EQ(nav()->weekPageValue(), 0);
}


// A busy day: only the rows in view get their entries made, and the navigator keeps the
// keyboard while the keys move it from day to day and the day's rows are set anew under it
// (a row made current would take the keyboard).
TEST_F(CalendarHubViewTest, ABusyDaysRowsAreMadeAsShownAndTheKeysStayWithTheNavigator)
{
    // The store hears of new files after its burst delay, on the virtual clock.
    const auto waitFor = [this](const std::function<bool()>& done) {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < 10000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            clock.advance(VdirCalendarStore::burstDelay);
        }
        return done();
    };
    const QString day = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    for (int n = 0; n < 60; ++n) {
        const QString at = day + QStringLiteral("T%1%2").arg(8 + n / 6, 2, 10, QLatin1Char('0')).arg(n % 6 * 1000, 4, 10, QLatin1Char('0'));
        writeItem(QStringLiteral("work"), QStringLiteral("busy%1.ics").arg(n),
                  {"BEGIN:VEVENT", "UID:busy" + QString::number(n), "SUMMARY:Busy " + QString::number(n),
                   "DTSTART:" + at, "DTEND:" + at, "END:VEVENT"});
    }
    ASSERT_TRUE(build(QStringLiteral("week")));
    ASSERT_TRUE(waitFor([&] { return hub()->eventCount() >= 60; }));
    settle();
    CalendarDayRows* rows = hub()->rows();
    EXPECT_EQ(rows->count(), hub()->eventCount() + 2);   // and the reminders' title and its one reminder
    EXPECT_GT(rows->madeCount(), 0);
    EXPECT_LT(rows->madeCount(), rows->count() / 2);
    const QList<QQuickItem*> drawn = named(scene(), QStringLiteral("eventRow"));
    ASSERT_FALSE(drawn.isEmpty());
    EXPECT_FALSE(drawn.first()->property("modelData").toMap().value(QStringLiteral("title")).toString().isEmpty());

    window->requestActivate();
    ASSERT_TRUE(waitFor([&] { return window->isActive() || QGuiApplication::platformName() == QLatin1String("offscreen"); }));
    QQuickItem* navigatorView = visibleNamed(scene(), QStringLiteral("navigator"));
    ASSERT_NE(navigatorView, nullptr);
    QQuickItem* todayCell = nullptr;
    for (QQuickItem* cell : named(visibleNamed(scene(), QStringLiteral("weekPager")), QStringLiteral("weekCell")))
        if (cell->property("today").toBool())
            todayCell = cell;
    click(todayCell);
    ASSERT_TRUE(navigatorView->hasActiveFocus());

    // A week on (its day is quiet), back to the busy day, and on again: each time the rows are
    // set anew, and the next key still reaches the navigator.
    const int busy = hub()->eventCount();
    QTest::keyClick(window.get(), Qt::Key_Right);
    ASSERT_TRUE(waitFor([&] { return !hub()->loading() && hub()->eventCount() < busy; }));
    settle(10);
    EXPECT_TRUE(navigatorView->hasActiveFocus());
    QTest::keyClick(window.get(), Qt::Key_Left);
    ASSERT_TRUE(waitFor([&] { return !hub()->loading() && hub()->eventCount() == busy; }));
    settle(10);
    EXPECT_TRUE(navigatorView->hasActiveFocus());
    QTest::keyClick(window.get(), Qt::Key_Right);
    EXPECT_EQ(nav()->selectedDate().date(), QDate::currentDate().addDays(7));
    EXPECT_EQ(nav()->weekPageValue(), 1);
}

} // namespace
} // namespace tindral::test
