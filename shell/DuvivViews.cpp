/*
 * Holds everything known about each page in one static table and answers all questions about a
 * page from its row. The accessors use the page's integer value as the row index, while
 * fromRawValue searches the rows by name and gives a page back. The selectable and quick-access
 * lists are written out separately, so adding a page means adding a row and deciding on its place
 * in those lists. EnumInfo's cases are built from the same table, which keeps the names used by
 * settings and by QML identical.
 */
#include "DuvivViews.h"

#include <array>

namespace tindral {

namespace {

// One table row. The strings are literals and the lists refer to arrays that live as long as the
// static table; copying a row would not copy the list elements, so rows are passed by reference.
struct PageInfo {
    DuvivViews::Value value;
    // The identifier for lookups, settings and image URLs. The title can be reworded freely, this
    // cannot without losing stored values.
    const char* raw;
    const char* title;
    // A symbol name such as "house.fill", not a file path.
    const char* icon;
    std::initializer_list<const char*> keywords;
    // Desktop entry ids of this desktop's programs that do what the page does, in order of
    // preference: the first installed one lends the page's tile its icon. Empty: none.
    std::initializer_list<const char*> applications;
    // Red, green and blue of the tint, each from 0 to 1.
    double r, g, b;
};

// Row n must hold the page whose value is n, because info() indexes by value; a row out of order
// would give a page another one's title and icon. The array size must follow the number of rows:
// one row too many does not compile, and one too few leaves a last row with null strings.
const std::array<PageInfo, 17>& table()
{
    static const std::array<PageInfo, 17> t{{
        {DuvivViews::home, "home", "Home", "house.fill", {"dashboard", "start"}, {}, 0.35, 0.62, 1.0},
        {DuvivViews::shelf, "shelf", "Shelf", "tray.fill", {"drop", "tray", "airdrop", "share"},
         {"org.kde.kdeconnect.app", "org.gnome.Shell.Extensions.GSConnect", "org.localsend.localsend_app"}, 0.62, 0.55,
         1.0},
        {DuvivViews::revenue, "revenue", "Revenue", "banknote.fill", {"stripe", "sales", "money", "income"},
         {"gnucash", "org.kde.kmymoney"}, 0.25, 0.8, 0.45},
        {DuvivViews::analytics, "analytics", "Analytics", "chart.line.uptrend.xyaxis",
         {"traffic", "visitors", "metrics", "datafast", "google analytics", "ga4", "search console", "seo"},
         {"libreoffice-calc", "org.gnumeric.gnumeric", "gnumeric"}, 0.2, 0.78, 0.85},
        {DuvivViews::calendarHub, "calendarHub", "Calendar", "calendar",
         {"agenda", "events", "meeting", "schedule", "reminders"},
         {"org.gnome.Calendar", "org.kde.korganizer", "org.gnome.Evolution"}, 1.0, 0.36, 0.36},
        {DuvivViews::timers, "timers", "Timers", "timer", {"pomodoro", "countdown", "stopwatch", "hydration", "alarm"},
         {"org.gnome.clocks", "org.kde.kclock"}, 1.0, 0.62, 0.2},
        {DuvivViews::stats, "stats", "Stats", "cpu.fill", {"cpu", "memory", "ram", "system", "activity"},
         {"org.gnome.SystemMonitor", "gnome-system-monitor", "org.kde.plasma-systemmonitor", "xfce4-taskmanager",
          "lxtask"},
         0.4, 0.85, 0.6},
        {DuvivViews::screentime, "screentime", "Screen Time", "hourglass", {"usage", "focus", "apps"},
         {"org.gnome.Usage"}, 0.7, 0.48, 1.0},
        {DuvivViews::weather, "weather", "Weather", "cloud.sun.fill", {"forecast", "temperature", "rain"},
         {"org.gnome.Weather", "org.kde.kweather"}, 0.4, 0.75, 1.0},
        {DuvivViews::clipboard, "clipboard", "Clipboard", "list.clipboard.fill", {"copy", "paste", "history"}, {},
         0.95, 0.75, 0.3},
        {DuvivViews::notes, "notes", "Notes", "note.text", {"memo", "write"},
         {"org.gnome.TextEditor", "org.gnome.gedit", "org.kde.kwrite", "org.xfce.mousepad", "mousepad"}, 1.0, 0.85,
         0.25},
        {DuvivViews::files, "files", "Files", "folder.fill", {"pdf", "documents", "finder", "recent"},
         {"org.gnome.Nautilus", "org.kde.dolphin", "thunar", "nemo", "caja", "pcmanfm"}, 0.3, 0.65, 1.0},
        {DuvivViews::emoji, "emoji", "Emoji", "face.smiling.fill", {"symbols", "emoticon"}, {}, 1.0, 0.78, 0.2},
        {DuvivViews::sounds, "sounds", "Sounds", "speaker.wave.2.fill", {"ambient", "noise", "music"},
         {"org.gnome.Rhythmbox3", "rhythmbox", "org.gnome.Lollypop", "org.kde.elisa", "audacious"}, 1.0, 0.45, 0.65},
        {DuvivViews::message, "message", "Message", "text.bubble.fill", {"banner", "scroll", "text"},
         {"org.kde.kdeconnect.sms", "sm.puri.Chatty"}, 0.3, 0.85, 0.4},
        {DuvivViews::claude, "claude", "Claude", "sparkles", {"ai", "tokens", "code"}, {"claude-desktop"}, 0.85, 0.47,
         0.34},
        {DuvivViews::units, "units", "Units", "arrow.left.arrow.right", {"convert", "currency", "length", "calculator"},
         {"org.gnome.Calculator", "gnome-calculator", "org.kde.kcalc", "galculator", "mate-calc"}, 0.55, 0.7, 0.95},
    }};
    return t;
}

const PageInfo& info(DuvivViews v)
{
    // No search and no range check: the value must be from 0 to 16, which holds for the pages
    // listed in the table.
    return table()[size_t(v.value())];
}

} // namespace

QString DuvivViews::rawValue() const
{
    return QString::fromUtf8(info(*this).raw);
}

QString DuvivViews::title() const
{
    return QString::fromUtf8(info(*this).title);
}

QString DuvivViews::icon() const
{
    return QString::fromUtf8(info(*this).icon);
}

QStringList DuvivViews::searchKeywords() const
{
    QStringList out;
    // Keeps the table's order. The keywords are lower case and do not include the title, so a
    // search has to look at that separately.
    for (const char* k : info(*this).keywords)
        out.append(QString::fromUtf8(k));
    return out;
}

QStringList DuvivViews::applicationIds() const
{
    // Order matters, as DuvivFeatureIcon::appIcon stops at the first id that gives an icon:
    // `timers` tries "org.gnome.clocks" before "org.kde.kclock". Home, clipboard and emoji give an
    // empty list and so have no application icon.
    QStringList out;
    for (const char* id : info(*this).applications)
        out.append(QString::fromUtf8(id));
    return out;
}

QColor DuvivViews::tint() const
{
    const PageInfo& p = info(*this);
    // Always opaque. Home's 0.35, 0.62 and 1.0 come out as about 89, 158 and 255 in 8-bit terms.
    return QColor::fromRgbF(float(p.r), float(p.g), float(p.b), 1.0f);
}

// Compares the raw name exactly, case included: "calendarHub" gives the page, while "Calendar" and
// "calendarhub" give nothing.
std::optional<DuvivViews> DuvivViews::fromRawValue(const QString& raw)
{
    for (const PageInfo& p : table())
        if (raw == QLatin1String(p.raw))
            return DuvivViews(p.value);
    return std::nullopt;
}

// In table order, which is also the order of the integer values.
QList<DuvivViews> DuvivViews::allCases()
{
    QList<DuvivViews> out;
    for (const PageInfo& p : table())
        out.append(DuvivViews(p.value));
    return out;
}

// 15 of the 17 pages: `revenue` and `analytics` are left out. They still have rows, so
// fromRawValue accepts them and allCases lists them.
QList<DuvivViews> DuvivViews::selectableCases()
{
    return {home, shelf, calendarHub, timers, stats, screentime, weather, clipboard,
            notes, files, emoji, sounds, message, claude, units};
}

QList<DuvivViews> DuvivViews::featureCases()
{
    QList<DuvivViews> out = selectableCases();
    // Derived from selectableCases, so a page added there appears here too; without home 14
    // remain.
    out.removeAll(DuvivViews(home));
    return out;
}

QList<DuvivViews> DuvivViews::defaultQuickAccess()
{
    // The order is deliberate data, not the table's: weather comes before clipboard there and last
    // here.
    return {calendarHub, timers, clipboard, weather};
}

const std::vector<std::pair<DuvivViews, QString>>& EnumInfo<DuvivViews>::cases()
{
    // The lambda runs once, on the first call, so the names are converted a single time. Each page
    // is paired with its raw name, not its title.
    static const std::vector<std::pair<DuvivViews, QString>> c = [] {
        std::vector<std::pair<DuvivViews, QString>> out;
        for (const PageInfo& p : table())
            out.emplace_back(DuvivViews(p.value), QString::fromUtf8(p.raw));
        return out;
    }();
    return c;
}

} // namespace tindral
