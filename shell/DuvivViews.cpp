#include "DuvivViews.h"

#include <array>

namespace tindral {

namespace {

struct PageInfo {
    DuvivViews::Value value;
    const char* raw;
    const char* title;
    const char* icon;
    std::initializer_list<const char*> keywords;
    const char* appIdentifier;   // nullptr: none
    double r, g, b;
};

const std::array<PageInfo, 17>& table()
{
    static const std::array<PageInfo, 17> t{{
        {DuvivViews::home, "home", "Home", "house.fill", {"dashboard", "start"}, "com.apple.Home", 0.35, 0.62, 1.0},
        {DuvivViews::shelf, "shelf", "Shelf", "tray.fill", {"drop", "tray", "airdrop", "share"},
         "/System/Library/CoreServices/Finder.app/Contents/Applications/AirDrop.app", 0.62, 0.55, 1.0},
        {DuvivViews::revenue, "revenue", "Revenue", "banknote.fill", {"stripe", "sales", "money", "income"},
         "com.apple.stocks", 0.25, 0.8, 0.45},
        {DuvivViews::analytics, "analytics", "Analytics", "chart.line.uptrend.xyaxis",
         {"traffic", "visitors", "metrics", "datafast", "google analytics", "ga4", "search console", "seo"},
         "com.apple.iWork.Numbers", 0.2, 0.78, 0.85},
        {DuvivViews::calendarHub, "calendarHub", "Calendar", "calendar",
         {"agenda", "events", "meeting", "schedule", "reminders"}, "com.apple.iCal", 1.0, 0.36, 0.36},
        {DuvivViews::timers, "timers", "Timers", "timer", {"pomodoro", "countdown", "stopwatch", "hydration", "alarm"},
         "com.apple.clock", 1.0, 0.62, 0.2},
        {DuvivViews::stats, "stats", "Stats", "cpu.fill", {"cpu", "memory", "ram", "system", "activity"},
         "com.apple.ActivityMonitor", 0.4, 0.85, 0.6},
        {DuvivViews::screentime, "screentime", "Screen Time", "hourglass", {"usage", "focus", "apps"},
         "/System/Library/ExtensionKit/Extensions/ScreenTimePreferencesExtension.appex", 0.7, 0.48, 1.0},
        {DuvivViews::weather, "weather", "Weather", "cloud.sun.fill", {"forecast", "temperature", "rain"},
         "com.apple.weather", 0.4, 0.75, 1.0},
        {DuvivViews::clipboard, "clipboard", "Clipboard", "list.clipboard.fill", {"copy", "paste", "history"}, nullptr,
         0.95, 0.75, 0.3},
        {DuvivViews::notes, "notes", "Notes", "note.text", {"memo", "write"}, "com.apple.Notes", 1.0, 0.85, 0.25},
        {DuvivViews::files, "files", "Files", "folder.fill", {"pdf", "documents", "finder", "recent"},
         "com.apple.finder", 0.3, 0.65, 1.0},
        {DuvivViews::emoji, "emoji", "Emoji", "face.smiling.fill", {"symbols", "emoticon"}, nullptr, 1.0, 0.78, 0.2},
        {DuvivViews::sounds, "sounds", "Sounds", "speaker.wave.2.fill", {"ambient", "noise", "music"},
         "com.apple.Music", 1.0, 0.45, 0.65},
        {DuvivViews::message, "message", "Message", "text.bubble.fill", {"banner", "scroll", "text"},
         "com.apple.MobileSMS", 0.3, 0.85, 0.4},
        {DuvivViews::claude, "claude", "Claude", "sparkles", {"ai", "tokens", "code"},
         "com.anthropic.claudefordesktop", 0.85, 0.47, 0.34},
        {DuvivViews::units, "units", "Units", "arrow.left.arrow.right", {"convert", "currency", "length", "calculator"},
         "com.apple.calculator", 0.55, 0.7, 0.95},
    }};
    return t;
}

const PageInfo& info(DuvivViews v)
{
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
    for (const char* k : info(*this).keywords)
        out.append(QString::fromUtf8(k));
    return out;
}

std::optional<QString> DuvivViews::appIdentifier() const
{
    const char* id = info(*this).appIdentifier;
    if (!id)
        return std::nullopt;
    return QString::fromUtf8(id);
}

QColor DuvivViews::tint() const
{
    const PageInfo& p = info(*this);
    return QColor::fromRgbF(float(p.r), float(p.g), float(p.b), 1.0f);
}

std::optional<DuvivViews> DuvivViews::fromRawValue(const QString& raw)
{
    for (const PageInfo& p : table())
        if (raw == QLatin1String(p.raw))
            return DuvivViews(p.value);
    return std::nullopt;
}

QList<DuvivViews> DuvivViews::allCases()
{
    QList<DuvivViews> out;
    for (const PageInfo& p : table())
        out.append(DuvivViews(p.value));
    return out;
}

QList<DuvivViews> DuvivViews::selectableCases()
{
    return {home, shelf, calendarHub, timers, stats, screentime, weather, clipboard,
            notes, files, emoji, sounds, message, claude, units};
}

QList<DuvivViews> DuvivViews::featureCases()
{
    QList<DuvivViews> out = selectableCases();
    out.removeAll(DuvivViews(home));
    return out;
}

QList<DuvivViews> DuvivViews::defaultQuickAccess()
{
    return {calendarHub, timers, clipboard, weather};
}

const std::vector<std::pair<DuvivViews, QString>>& EnumInfo<DuvivViews>::cases()
{
    static const std::vector<std::pair<DuvivViews, QString>> c = [] {
        std::vector<std::pair<DuvivViews, QString>> out;
        for (const PageInfo& p : table())
            out.emplace_back(DuvivViews(p.value), QString::fromUtf8(p.raw));
        return out;
    }();
    return c;
}

} // namespace tindral
