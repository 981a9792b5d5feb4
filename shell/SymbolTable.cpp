/*
 * Maps symbol names to bundled SVG icon files through a constant table. The compiler checks the
 * table's order, because find searches it by halves and would miss names in an unsorted one.
 * filePath builds on find and always returns a path: the matching icon's, or the fallback's after
 * logging an unknown name once. The only state that changes at run time is the set of names
 * already reported, which a mutex guards.
 */
#include "SymbolTable.h"

#include "platform/Diagnostics.h"

#include <QHash>
#include <QMutex>
#include <QSet>
#include <algorithm>
#include <iterator>

namespace tindral::symbols {

namespace {

// One row of the table, made of pointers to string literals so that the whole table is a
// compile-time constant. Several names may share an icon, as "battery.0" and "battery.0percent"
// do, so an icon can't be traced back to one name. A new row goes where byte order puts its name,
// and its icon needs an SVG file in the resources, which nothing here checks.
struct Entry {
    // Matched whole and with case. Names stay plain ASCII: find compares UTF-8 bytes while
    // knownNames decodes Latin-1, and the two agree only there.
    const char* name;
    // The icon can't be worked out from the name: "bolt" has the filled icon "lightning-fill",
    // while "bolt.circle" has "lightning".
    const char* icon;   // file name under resources/symbols, without ".svg"
};

// Keep sorted by name (binary search).
constexpr Entry kTable[] = {
    {"app.dashed", "rectangle-dashed"},
    {"aqi.high", "dots-nine"},
    {"aqi.low", "dots-three"},
    {"aqi.medium", "dots-six"},
    {"arrow.clockwise", "arrow-clockwise"},
    {"arrow.down", "arrow-down"},
    {"arrow.down.right", "arrow-down-right"},
    {"arrow.left", "arrow-left"},
    {"arrow.left.arrow.right", "arrows-left-right"},
    {"arrow.right", "arrow-right"},
    {"arrow.up", "arrow-up"},
    {"arrow.up.and.down", "arrows-vertical"},
    {"arrow.up.arrow.down", "arrows-down-up"},
    {"arrow.up.doc", "file-arrow-up"},
    {"arrow.up.forward.app", "arrow-square-out"},
    {"arrow.up.right", "arrow-up-right"},
    {"arrow.uturn.backward", "arrow-u-up-left"},
    {"arrowtriangle.down.fill", "caret-down-fill"},
    {"arrowtriangle.up.fill", "caret-up-fill"},
    {"backward.fill", "rewind-fill"},
    {"banknote.fill", "money-fill"},
    {"battery.0", "battery-empty"},
    {"battery.0percent", "battery-empty"},
    {"battery.100", "battery-full"},
    {"battery.100.bolt", "battery-charging"},
    {"battery.100percent", "battery-full"},
    {"battery.100percent.bolt", "battery-charging"},
    {"battery.25percent", "battery-low"},
    {"battery.50percent", "battery-medium"},
    {"battery.75percent", "battery-high"},
    {"bell", "bell"},
    {"bell.and.waves.left.and.right.fill", "bell-ringing-fill"},
    {"bell.fill", "bell-fill"},
    {"bolt", "lightning-fill"},
    {"bolt.circle", "lightning"},
    {"bolt.fill", "lightning-fill"},
    {"bolt.horizontal.fill", "lightning-fill"},
    {"book.fill", "book-fill"},
    {"books.vertical", "books"},
    {"brain.head.profile", "brain"},
    {"bubble.left.and.bubble.right.fill", "chats-fill"},
    {"calendar", "calendar-blank"},
    {"calendar.badge.clock", "calendar-dots"},
    {"car", "car"},
    {"cart", "shopping-cart"},
    {"chart.bar.fill", "chart-bar-fill"},
    {"chart.bar.xaxis", "chart-bar"},
    {"chart.line.uptrend.xyaxis", "chart-line-up"},
    {"chart.xyaxis.line", "chart-line"},
    {"checklist", "list-checks"},
    {"checkmark", "check"},
    {"checkmark.circle", "check-circle"},
    {"checkmark.circle.fill", "check-circle-fill"},
    {"checkmark.seal.fill", "seal-check-fill"},
    {"chevron.down", "caret-down"},
    {"chevron.left", "caret-left"},
    {"chevron.right", "caret-right"},
    {"chevron.up.chevron.down", "caret-up-down"},
    {"circle", "circle"},
    {"circle.hexagongrid.fill", "hexagon-fill"},
    {"clock", "clock"},
    {"clock.arrow.circlepath", "clock-counter-clockwise"},
    {"cloud.bolt.rain.fill", "cloud-lightning-fill"},
    {"cloud.drizzle.fill", "cloud-rain-fill"},
    {"cloud.fill", "cloud-fill"},
    {"cloud.fog.fill", "cloud-fog-fill"},
    {"cloud.heavyrain.fill", "cloud-rain-fill"},
    {"cloud.moon.fill", "cloud-moon-fill"},
    {"cloud.rain.fill", "cloud-rain-fill"},
    {"cloud.sleet.fill", "cloud-snow-fill"},
    {"cloud.snow.fill", "cloud-snow-fill"},
    {"cloud.sun.fill", "cloud-sun-fill"},
    {"cloud.sun.rain.fill", "cloud-rain-fill"},
    {"cpu", "cpu"},
    {"cpu.fill", "cpu-fill"},
    {"creditcard", "credit-card"},
    {"cup.and.saucer.fill", "coffee-fill"},
    {"cursorarrow", "cursor"},
    {"cursorarrow.rays", "cursor-click"},
    {"desktopcomputer", "desktop"},
    {"dial.medium.fill", "gauge-fill"},
    {"doc", "file"},
    {"doc.fill", "file-fill"},
    {"doc.on.clipboard", "clipboard-text"},
    {"doc.on.doc", "copy"},
    {"dollarsign.circle", "currency-circle-dollar"},
    {"drop", "drop"},
    {"drop.fill", "drop-fill"},
    {"ellipsis", "dots-three"},
    {"exclamationmark.circle.fill", "warning-circle-fill"},
    {"exclamationmark.triangle.fill", "warning-fill"},
    {"externaldrive", "hard-drive"},
    {"eye", "eye"},
    {"eye.slash", "eye-slash"},
    {"face.smiling", "smiley"},
    {"face.smiling.fill", "smiley-fill"},
    {"fan.desk.fill", "fan-fill"},
    {"figure.cooldown", "person-simple-tai-chi"},
    {"figure.walk", "person-simple-walk"},
    {"flag", "flag"},
    {"flame.fill", "flame-fill"},
    {"folder", "folder"},
    {"folder.badge.plus", "folder-plus"},
    {"folder.fill", "folder-fill"},
    {"fork.knife", "fork-knife"},
    {"forward.fill", "fast-forward-fill"},
    {"g.circle.fill", "google-logo-fill"},
    {"gauge.with.dots.needle.67percent", "gauge"},
    {"gear", "gear"},
    {"gearshape", "gear-six"},
    {"gearshape.2", "gear-fine"},
    {"gearshape.fill", "gear-six-fill"},
    {"gobackward.15", "arrow-counter-clockwise"},
    {"goforward.15", "arrow-clockwise"},
    {"hammer.fill", "hammer-fill"},
    {"hand.wave", "hand-waving"},
    {"hare.fill", "rabbit-fill"},
    {"heart", "heart"},
    {"heart.fill", "heart-fill"},
    {"hourglass", "hourglass"},
    {"house", "house"},
    {"house.fill", "house-fill"},
    {"humidity.fill", "drop-half-fill"},
    {"infinity", "infinity"},
    {"info.circle", "info"},
    {"internaldrive", "hard-drive"},
    {"keyboard", "keyboard"},
    {"leaf", "leaf"},
    {"light.max", "lightbulb-filament"},
    {"light.min", "lightbulb"},
    {"lightbulb", "lightbulb"},
    {"link", "link"},
    {"list.clipboard.fill", "clipboard-text-fill"},
    {"location.fill", "navigation-arrow-fill"},
    {"location.north.fill", "arrow-fat-up-fill"},
    {"location.slash.fill", "gps-slash-fill"},
    {"lock.fill", "lock-fill"},
    {"lock.open", "lock-open"},
    {"lock.open.fill", "lock-open-fill"},
    {"lock.shield.fill", "shield-check-fill"},
    {"magnifyingglass", "magnifying-glass"},
    {"mappin.and.ellipse", "map-pin-area"},
    {"memorychip", "memory"},
    {"mic", "microphone"},
    {"mic.fill", "microphone-fill"},
    {"mic.slash", "microphone-slash"},
    {"mic.slash.fill", "microphone-slash-fill"},
    {"minus", "minus"},
    {"moon.fill", "moon-fill"},
    {"moon.stars.fill", "moon-stars-fill"},
    {"moon.zzz.fill", "moon-fill"},
    {"music.note", "music-note"},
    {"note.text", "note"},
    {"paintpalette", "palette"},
    {"paperplane", "paper-plane-tilt"},
    {"paperplane.fill", "paper-plane-tilt-fill"},
    {"pause.fill", "pause-fill"},
    {"photo", "image"},
    {"pin", "push-pin"},
    {"pin.fill", "push-pin-fill"},
    {"pin.slash.fill", "push-pin-slash-fill"},
    {"play.fill", "play-fill"},
    {"play.laptopcomputer", "laptop"},
    {"play.rectangle.fill", "monitor-play-fill"},
    {"playpause", "play-pause"},
    {"plug", "plug-fill"},
    {"plus", "plus"},
    {"plus.square.on.square", "plus-square"},
    {"powerplug", "plug"},
    {"powerplug.fill", "plug-fill"},
    {"rainbow", "rainbow"},
    {"repeat", "repeat"},
    {"return", "key-return"},
    {"ruler", "ruler"},
    {"safari.fill", "compass-fill"},
    {"scalemass", "scales"},
    {"scope", "target"},
    {"shuffle", "shuffle"},
    {"soccerball", "soccer-ball"},
    {"sparkle", "star-four"},
    {"sparkles", "sparkle-fill"},
    {"speaker", "speaker-none"},
    {"speaker.fill", "speaker-none-fill"},
    {"speaker.slash", "speaker-slash"},
    {"speaker.slash.fill", "speaker-slash-fill"},
    {"speaker.wave.1", "speaker-low"},
    {"speaker.wave.1.fill", "speaker-low-fill"},
    {"speaker.wave.2", "speaker-high"},
    {"speaker.wave.2.fill", "speaker-high-fill"},
    {"speaker.wave.3", "speaker-high"},
    {"speaker.wave.3.fill", "speaker-high-fill"},
    {"square.and.arrow.up", "export"},
    {"square.and.pencil", "note-pencil"},
    {"square.grid.2x2.fill", "squares-four-fill"},
    {"square.stack", "stack"},
    {"square.stack.3d.up.slash", "selection-slash"},
    {"star", "star"},
    {"star.fill", "star-fill"},
    {"stop", "stop"},
    {"stop.fill", "stop-fill"},
    {"stopwatch.fill", "timer-fill"},
    {"sun.max", "sun"},
    {"sun.max.fill", "sun-fill"},
    {"sun.min", "sun-dim"},
    {"sun.min.fill", "sun-dim-fill"},
    {"sunrise.fill", "sun-horizon-fill"},
    {"sunset.fill", "sun-horizon-fill"},
    {"tag.fill", "tag-fill"},
    {"terminal", "terminal-window"},
    {"text.alignleft", "text-align-left"},
    {"text.bubble", "chat-text"},
    {"text.bubble.fill", "chat-text-fill"},
    {"text.justifyleft", "text-align-left"},
    {"thermometer.high", "thermometer-hot"},
    {"thermometer.low", "thermometer-cold"},
    {"thermometer.medium", "thermometer"},
    {"timer", "timer"},
    {"tortoise.fill", "footprints-fill"},
    {"transform.scale.y", "arrows-out-line-vertical"},
    {"trash", "trash"},
    {"trash.fill", "trash-fill"},
    {"tray", "tray"},
    {"tray.and.arrow.down", "tray-arrow-down"},
    {"tray.and.arrow.down.fill", "tray-arrow-down-fill"},
    {"tray.fill", "tray-fill"},
    {"tray.full.fill", "archive-fill"},
    {"water.waves", "waves"},
    {"waveform.path.ecg", "heartbeat"},
    {"web.camera", "webcam"},
    {"wifi.exclamationmark", "wifi-x"},
    {"wind", "wind"},
    {"xmark", "x"},
    {"xmark.circle.fill", "x-circle-fill"},
};

// A strict "comes before" for C strings that can run at compile time, where strcmp can't be relied
// on. It must order names just as the qstrcmp in find does, or the check below would approve an
// order that the search doesn't follow.
constexpr bool nameLess(const char* a, const char* b)
{
    // Testing only a for its end is enough: if b ends first, its zero byte differs from the
    // current byte of a and the loop stops. Neither string is read past its end.
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    // Compared as unsigned bytes, as qstrcmp does, since plain char is signed on some platforms. A
    // prefix sorts first: for "bell" and "bell.fill" the loop stops at the end of "bell", and zero
    // is less than the dot.
    return static_cast<unsigned char>(*a) < static_cast<unsigned char>(*b);
}

// Comparing neighbours is enough, because the order is transitive. Each name must be strictly less
// than the next, so a duplicate fails as well as a misplaced row.
constexpr bool tableIsSorted()
{
    // Starts at 1 because each step looks back one row. Order goes by bytes, not by numeric value:
    // "battery.100percent" stands before "battery.25percent" because '1' is less than '2', and
    // "battery.100.bolt" before "battery.100percent" because the dot is less than 'p'.
    for (std::size_t i = 1; i < std::size(kTable); ++i)
        if (!nameLess(kTable[i - 1].name, kTable[i].name))
            return false;
    return true;
}
// Makes a misplaced row stop the build; at run time it would only show up as a known name drawing
// the fallback icon.
static_assert(tableIsSorted(), "symbol table must stay sorted by name, without duplicates");

// An icon file name, not a symbol name, so it goes straight to resourcePath and needs no row in
// the table.
constexpr const char* kFallbackIcon = "question";

// Turns "gear" into ":/resources/symbols/gear.svg". It only builds the text; a missing file comes
// to light when SymbolImageProvider::render tries to open it.
QString resourcePath(const char* icon)
{
    return QStringLiteral(":/resources/symbols/") + QLatin1String(icon) + QStringLiteral(".svg");
}

// Returns the row for a name, or null when there is none. The pointer leads into the constant
// table, so it stays valid for the whole run and nobody has to free it.
const Entry* find(const QString& name)
{
    // Kept in a local so that the bytes outlive every comparison of the search.
    const QByteArray key = name.toUtf8();
    const auto* end = std::end(kTable);
    // Finds the first row whose name is not less than the key, in about eight comparisons for this
    // table.
    const auto* it = std::lower_bound(std::begin(kTable), end, key,
                                      [](const Entry& e, const QByteArray& k) { return qstrcmp(e.name, k.constData()) < 0; });
    // The row found may be only the key's successor: "gears" lands on "gearshape" and must give
    // null. The end test comes first, because a key beyond the last name, such as "zebra", leaves
    // no row to read.
    return it != end && qstrcmp(it->name, key.constData()) == 0 ? it : nullptr;
}

} // namespace

// Never returns an empty path, so callers can open the result without asking isKnown first. An
// empty name is treated like other unknown names.
QString filePath(const QString& name)
{
    if (const Entry* e = find(name))
        return resourcePath(e->icon);
    // Qt Quick may request images from several threads, so the set of reported names needs a lock.
    // Known names have returned by now and never wait for it.
    static QMutex mutex;
    // Holds each unknown name for the rest of the run, so an icon that is redrawn often logs one
    // warning instead of one per request.
    static QSet<QString> reported;
    bool first = false;
    {
        // Testing and inserting happen under one lock, so of two threads with the same new name
        // only one gets first set to true. The inner block releases the mutex before the warning
        // is logged, so other threads don't wait for the log.
        QMutexLocker lock(&mutex);
        if (!reported.contains(name)) {
            reported.insert(name);
            first = true;
        }
    }
    if (first)
        diag::warning(QStringLiteral("No symbol named \"") + name + QStringLiteral("\"; drawing the fallback icon"));
    return fallbackFilePath();
}

// A plain lookup: unlike filePath it neither logs an unknown name nor marks it as reported, so it
// suits probing.
bool isKnown(const QString& name)
{
    return find(name) != nullptr;
}

QString fallbackFilePath()
{
    return resourcePath(kFallbackIcon);
}

// Builds a new list on each call, in the table's byte order and without duplicates, as the
// static_assert ensures. The fallback icon isn't part of it, since it has no name.
QStringList knownNames()
{
    QStringList names;
    names.reserve(int(std::size(kTable)));
    for (const Entry& e : kTable)
        names.append(QString::fromLatin1(e.name));
    return names;
}

} // namespace tindral::symbols
