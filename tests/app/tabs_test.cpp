/*
 * Checks the page table and the icon tile drawn for a page. The first tests pin raw values,
 * descriptions and derived lists, and one covers two small enums. The icon tests then ask
 * DuvivFeatureIcon for pages while a counting AppIconSource answers the lookups; one test uses the
 * desktop's own source over a temporary data folder. The shared source and the icon cache outlive
 * a single test, so both are set on the way in and put back on the way out.
 */
#include "TestSupport.h"

#include "shell/DuvivFeatureIcon.h"
#include "shell/DuvivPages.h"
#include "shell/DuvivStates.h"
#include "shell/DuvivViews.h"

#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QScopeGuard>
#include <QTemporaryDir>

using namespace tindral;

TEST(DuvivViewsTest, RawValuesDecodeExactly)
{
    const QList<DuvivViews> all = DuvivViews::allCases();
    // Two later counts depend on this one: 17 pages less revenue and analytics gives 15
    // selectable, and less home gives 14 features.
    ASSERT_EQ(all.size(), 17);
    // The round trip also proves the raw values distinct: if two pages shared one, decoding could
    // return only one of them and the other would fail here.
    for (DuvivViews v : all)
        EXPECT_EQ(DuvivViews::fromRawValue(v.rawValue()), v) << v.rawValue().toStdString();
    // Decoding is exact, with no trimming or case folding. "calendar" is refused although it is
    // the icon name of the page whose raw value is "calendarHub".
    for (const char* bad : {"Home", "calendar", "", " home", "screenTime"})
        EXPECT_EQ(DuvivViews::fromRawValue(bad), std::nullopt) << bad;
    // Analytics and revenue still decode, though selectableCases() leaves them out.
    EXPECT_EQ(DuvivViews::fromRawValue("analytics"), DuvivViews(DuvivViews::analytics));
    EXPECT_EQ(DuvivViews::fromRawValue("revenue"), DuvivViews(DuvivViews::revenue));
    EXPECT_EQ(DuvivViews::fromRawValue("calendarHub"), DuvivViews(DuvivViews::calendarHub));
}

TEST(DuvivViewsTest, PagesCarryTheirDescriptions)
{
    struct Row {
        DuvivViews view;
        const char* title;
        const char* icon;
        QStringList keywords;
        QStringList apps;
        QColor tint;
    };
    const Row rows[] = {
        {DuvivViews::home, "Home", "house.fill", {"dashboard", "start"}, {},
         QColor::fromRgbF(0.35f, 0.62f, 1.0f)},
        {DuvivViews::calendarHub, "Calendar", "calendar", {"agenda", "events", "meeting", "schedule", "reminders"},
         {"org.gnome.Calendar", "org.kde.korganizer", "org.gnome.Evolution"}, QColor::fromRgbF(1.0f, 0.36f, 0.36f)},
        {DuvivViews::screentime, "Screen Time", "hourglass", {"usage", "focus", "apps"},
         {"org.gnome.Usage"}, QColor::fromRgbF(0.7f, 0.48f, 1.0f)},
        {DuvivViews::clipboard, "Clipboard", "list.clipboard.fill", {"copy", "paste", "history"}, {},
         QColor::fromRgbF(0.95f, 0.75f, 0.3f)},
        {DuvivViews::analytics, "Analytics", "chart.line.uptrend.xyaxis",
         {"traffic", "visitors", "metrics", "datafast", "google analytics", "ga4", "search console", "seo"},
         {"libreoffice-calc", "org.gnumeric.gnumeric", "gnumeric"}, QColor::fromRgbF(0.2f, 0.78f, 0.85f)},
        {DuvivViews::units, "Units", "arrow.left.arrow.right", {"convert", "currency", "length", "calculator"},
         {"org.gnome.Calculator", "gnome-calculator", "org.kde.kcalc", "galculator", "mate-calc"}, QColor::fromRgbF(0.55f, 0.7f, 0.95f)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.title);
        EXPECT_EQ(r.view.title(), r.title);
        EXPECT_EQ(r.view.icon(), r.icon);
        EXPECT_EQ(r.view.searchKeywords(), r.keywords);
        // Order matters here: lists compare position by position, and the icon lookup stops at the
        // first installed id.
        EXPECT_EQ(r.view.applicationIds(), r.apps);
        // QColor compares its stored channels exactly, so the expected tints are built with
        // fromRgbF from fractions, not from 8-bit values that would round differently.
        EXPECT_EQ(r.view.tint(), r.tint);
    }
}

TEST(DuvivViewsTest, ListsLeaveOutRevenueAndAnalyticsAndAreFresh)
{
    QList<DuvivViews> selectable = DuvivViews::selectableCases();
    EXPECT_EQ(selectable.size(), 15);
    EXPECT_FALSE(selectable.contains(DuvivViews(DuvivViews::revenue)));
    EXPECT_FALSE(selectable.contains(DuvivViews(DuvivViews::analytics)));
    EXPECT_EQ(selectable.first(), DuvivViews::home);

    const QList<DuvivViews> features = DuvivViews::featureCases();
    // The features are the selectable pages without the first one, home, in the same order.
    EXPECT_EQ(features, selectable.mid(1));
    EXPECT_EQ(DuvivViews::defaultQuickAccess(),
              (QList<DuvivViews>{DuvivViews::calendarHub, DuvivViews::timers, DuvivViews::clipboard, DuvivViews::weather}));

    // Emptying the returned list must not reach the next call, which has to give 15 pages again.
    selectable.clear();
    EXPECT_EQ(DuvivViews::selectableCases().size(), 15);

    DuvivPages pages;
    EXPECT_EQ(pages.featureCases().size(), 14);
    EXPECT_EQ(pages.title("calendarHub"), "Calendar");
    // An unknown raw value gives an empty title. QString() equals any empty string, so null and
    // empty both pass.
    EXPECT_EQ(pages.title("nope"), QString());
}

TEST(DuvivStatesTest, SmallEnums)
{
    EXPECT_EQ(contentTypeFromRaw(0), ContentType::normal);
    EXPECT_EQ(contentTypeFromRaw(2), ContentType::settings);
    // 3 and -1 lie just outside the accepted 0 and 2; they must give nullopt, not a cast to an
    // enumerator that does not exist.
    EXPECT_EQ(contentTypeFromRaw(3), std::nullopt);
    EXPECT_EQ(contentTypeFromRaw(-1), std::nullopt);

    using T = SneakContentType;
    for (T t : {T::brightness, T::volume, T::backlight, T::mic})
        EXPECT_TRUE(isLevelKind(t) && !isMutedByFocus(t));
    for (T t : {T::music, T::battery, T::download, T::wellness})
        EXPECT_TRUE(isMutedByFocus(t) && !isLevelKind(t));
    // A task belongs to neither group, so one predicate cannot be written as the negation of the
    // other.
    EXPECT_FALSE(isLevelKind(T::task) || isMutedByFocus(T::task));
    EXPECT_EQ(sneakContentTypeNamed(caseName(T::backlight)), T::backlight);
}

namespace {

// Counts lookups; knows one application, installed at a real path.
class FakeIconSource : public AppIconSource {
public:
    std::optional<QString> applicationPath(const QString& identifier) const override
    {
        // Counted before the comparison, so misses count too; the cache checks rely on that.
        ++appLookups;
        if (identifier == QLatin1String("org.gnome.Calendar"))
            return installed;
        return std::nullopt;
    }
    std::optional<QIcon> iconForFile(const QString& path) const override
    {
        ++fileLookups;
        QPixmap p(8, 8);
        p.fill(Qt::red);
        // An icon comes back only for the exact installed path. The pixmap is filled so that the
        // icon is not null.
        return path == installed ? std::optional<QIcon>(QIcon(p)) : std::nullopt;
    }
    QString installed;
    // The lookups are const in the interface, so the counters must be mutable.
    mutable int appLookups = 0;
    mutable int fileLookups = 0;
};

class FeatureIconTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        source.installed = dir.filePath("calendar.desktop");
        QFile f(source.installed);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        AppIconSource::setShared(&source);
        // Cleared after the source is swapped, so no answer remembered from another source reaches
        // the test.
        DuvivFeatureIcon::resetCacheForTesting();
    }
    void TearDown() override
    {
        // The shared pointer is not owning and `source` dies with the fixture, so it must be
        // withdrawn here.
        AppIconSource::setShared(nullptr);
        DuvivFeatureIcon::resetCacheForTesting();
    }
    QTemporaryDir dir;
    FakeIconSource source;
};

} // namespace

TEST_F(FeatureIconTest, LookupsAreCachedAbsenceIncluded)
{
    // The first installed program of the page's list; every candidate tried where none is.
    EXPECT_TRUE(DuvivFeatureIcon::appIcon(DuvivViews::calendarHub).has_value());
    // The first of the calendar page's three ids is the installed one, so the search ends after
    // one lookup.
    EXPECT_EQ(source.appLookups, 1);
    EXPECT_FALSE(DuvivFeatureIcon::appIcon(DuvivViews::analytics).has_value());
    // All three analytics ids miss: 1 + 3 = 4.
    EXPECT_EQ(source.appLookups, 4);
    // Remembered, also the missing one, even after the application appears.
    source.installed = QString();
    // The source now holds a different path, yet the counts stay at 4 and 1, so both the hit and
    // the miss came from the cache.
    EXPECT_TRUE(DuvivFeatureIcon::appIcon(DuvivViews::calendarHub).has_value());
    EXPECT_FALSE(DuvivFeatureIcon::appIcon(DuvivViews::analytics).has_value());
    EXPECT_EQ(source.appLookups, 4);
    EXPECT_EQ(source.fileLookups, 1);

    // No program for the page: no lookup at all.
    EXPECT_FALSE(DuvivFeatureIcon::appIcon(DuvivViews::clipboard).has_value());
    EXPECT_FALSE(DuvivFeatureIcon::appIcon(DuvivViews::emoji).has_value());
    EXPECT_FALSE(DuvivFeatureIcon::appIcon(DuvivViews::home).has_value());
    EXPECT_EQ(source.appLookups, 4);
}

// Every page names this desktop's programs by their desktop entry ids, and an installed one's
// icon (from its entry, as the desktop's application folders hold it) stands on the tile.
TEST(FeatureIconDesktop, PagesNameDesktopEntriesAndAnInstalledOnesIconShows)
{
    for (DuvivViews v : DuvivViews::allCases()) {
        for (const QString& id : v.applicationIds()) {
            SCOPED_TRACE(id.toStdString());
            EXPECT_FALSE(id.startsWith(QLatin1String("com.apple")));
            EXPECT_FALSE(id.contains(QLatin1Char('/')) || id.endsWith(QLatin1String(".appex")));
        }
    }
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    QDir(data.path()).mkpath(QStringLiteral("applications"));
    QPixmap picture(16, 16);
    picture.fill(Qt::blue);
    const QString iconPath = data.filePath(QStringLiteral("calc.png"));
    ASSERT_TRUE(picture.save(iconPath));
    QFile entry(data.filePath(QStringLiteral("applications/org.gnome.Calculator.desktop")));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    // Icon is an absolute path, so the picture loads without any icon theme being installed.
    entry.write("[Desktop Entry]\nType=Application\nName=Calculator\nExec=gnome-calculator\nIcon=" + iconPath.toUtf8() +
                "\n");
    entry.close();
    // qgetenv gives an empty array for an unset variable as well as an empty one; the guard below
    // restores both as unset.
    const QByteArray before = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    // A guard, because a failing ASSERT returns early. It is declared after `data`, so it runs
    // before the folder is deleted, and it drops the icon cached from there.
    auto restore = qScopeGuard([&] {
        if (before.isEmpty())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", before);
        DuvivFeatureIcon::resetCacheForTesting();
    });
    AppIconSource::setShared(nullptr);   // the desktop's
    DuvivFeatureIcon::resetCacheForTesting();
    DuvivFeatureIcon units(DuvivViews::units, 50);
    EXPECT_TRUE(units.hasAppIcon());
    FeatureIconImageProvider provider;
    QSize size;
    // The provider is called directly, with the page's raw value as id. The requested size equals
    // the picture's 16 by 16.
    const QImage shown = provider.requestPixmap(QStringLiteral("units"), &size, QSize(16, 16)).toImage();
    ASSERT_FALSE(shown.isNull());
    // The blue centre shows that the icon came from this entry and not from a calculator installed
    // on the machine.
    EXPECT_EQ(shown.pixelColor(8, 8), QColor(Qt::blue));
}

TEST_F(FeatureIconTest, TileGeometryAndColours)
{
    DuvivFeatureIcon emoji(DuvivViews::emoji, 50);
    EXPECT_FALSE(emoji.hasAppIcon());
    EXPECT_EQ(emoji.appIconSource(), QString());
    EXPECT_DOUBLE_EQ(emoji.tileSide(), 40);
    EXPECT_DOUBLE_EQ(emoji.cornerRadius(), 9);
    EXPECT_EQ(emoji.glyphText(), QStringLiteral("😀"));
    // A text glyph takes 0.62 of the tile side, 24.8 here; the symbol of the timers tile below
    // takes half, 20.
    EXPECT_DOUBLE_EQ(emoji.glyphPointSize(), 0.62 * 40);
    // The emoji tile runs from white to light grey, while the timers tile ends in its page's tint.
    EXPECT_EQ(emoji.gradientTop(), QColor::fromRgbF(1, 1, 1));
    EXPECT_EQ(emoji.gradientBottom(), QColor::fromRgbF(0.86f, 0.86f, 0.86f));
    EXPECT_DOUBLE_EQ(emoji.shadowRadius(), 1.5);
    EXPECT_DOUBLE_EQ(emoji.shadowOffsetY(), 1.0);

    DuvivFeatureIcon timers(DuvivViews::timers, 50);
    EXPECT_EQ(timers.glyphText(), QString());
    EXPECT_EQ(timers.symbol(), QStringLiteral("timer"));
    EXPECT_DOUBLE_EQ(timers.glyphPointSize(), 20);
    EXPECT_EQ(timers.gradientBottom(), DuvivViews(DuvivViews::timers).tint());
    // The tolerance absorbs the rounding of QColor's integer alpha channel.
    EXPECT_NEAR(timers.gradientTop().alphaF(), 0.85, 0.01);

    DuvivFeatureIcon calendar(DuvivViews::calendarHub, 50);
    EXPECT_TRUE(calendar.hasAppIcon());
    // The part after the provider's name is the raw value, the same id that requestPixmap()
    // receives below.
    EXPECT_EQ(calendar.appIconSource(), QStringLiteral("image://featureicon/calendarHub"));
    FeatureIconImageProvider provider;
    QSize size;
    EXPECT_FALSE(provider.requestPixmap("calendarHub", &size, QSize(32, 32)).isNull());
    // A page without a program gives a null pixmap, matching the empty appIconSource() of such a
    // tile.
    EXPECT_TRUE(provider.requestPixmap("clipboard", &size, QSize(32, 32)).isNull());
}
