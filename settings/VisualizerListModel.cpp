/*
 * Keeps a list of visualizers, the chosen one and an add form on top of the settings store. List
 * and choice are read from the store on each call and written back whole, so they have no cached
 * copy here; the highlight and the form's fields live in the object and are lost with it. A store
 * change to either key comes back as rowsChanged, which is how choosing and adding refresh the
 * view. Adding runs the address through parseAddress before anything is written.
 */
#include "VisualizerListModel.h"

#include "platform/SettingsStore.h"
#include "settings/SettingsWindowSettings.h"

#include <QJsonArray>
#include <QUuid>
#include <algorithm>
#include <cmath>
#include <utility>

namespace tindral {

namespace {
const QString kSelectedKey = QStringLiteral("selectedVisualizer");

// Looked up by name at run time, so the result can be null; both callers check it before use.
const KeyInfo* selectedKey()
{
    return KeyRegistry::shared().find(kSelectedKey);
}
} // namespace

VisualizerListModel::VisualizerListModel(QObject* parent) : QObject(parent)
{
    // With `this` as context the connection ends with the model, though the shared store may live
    // on.
    connect(&SettingsStore::shared(), &SettingsStore::valueChanged, this, [this](const QString& key) {
        if (key == QLatin1String("customVisualizers") || key == kSelectedKey)
            emit rowsChanged();
    });
}

QList<CustomVisualizer> VisualizerListModel::entries() const
{
    return read(keys::customVisualizers);
}

std::optional<CustomVisualizer> VisualizerListModel::selectedVisualizer() const
{
    const KeyInfo* info = selectedKey();
    if (!info)
        return std::nullopt;
    const QVariant v = info->readVariant(SettingsStore::shared());
    // No stored choice and one that does not parse both come out as nullopt.
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    return CustomVisualizer::fromJson(QJsonValue::fromVariant(v));
}

void VisualizerListModel::setSelectedVisualizer(const CustomVisualizer& v)
{
    if (const KeyInfo* info = selectedKey())
        info->writeVariant(SettingsStore::shared(), v.toJson().toVariant());
}

void VisualizerListModel::setEntries(const QList<CustomVisualizer>& list)
{
    write(keys::customVisualizers, list);
}

// The choice is read once, before the loop. Rows are matched by equality, so two identical stored
// entries would both be marked, while selectedIndex gives the first.
QVariantList VisualizerListModel::rows() const
{
    const auto selected = selectedVisualizer();
    QVariantList out;
    for (const CustomVisualizer& v : entries())
        out.append(QVariantMap{{QStringLiteral("name"), v.name},
                               {QStringLiteral("url"), v.url},
                               {QStringLiteral("speed"), v.speed},
                               {QStringLiteral("selected"), selected && *selected == v},
                               {QStringLiteral("highlighted"), m_highlighted && *m_highlighted == v}});
    return out;
}

QString VisualizerListModel::countText() const
{
    const int n = count();
    return n == 0 ? QString() : QStringLiteral(" \u2013 %1").arg(n);
}

QStringList VisualizerListModel::names() const
{
    QStringList out;
    for (const CustomVisualizer& v : entries())
        out.append(v.name);
    return out;
}

int VisualizerListModel::selectedIndex() const
{
    const auto selected = selectedVisualizer();
    // A choice that is no longer in the list, or differs from its entry in one field, also gives
    // -1.
    return selected ? int(entries().indexOf(*selected)) : -1;
}

void VisualizerListModel::chooseSelected(int index)
{
    const QList<CustomVisualizer> list = entries();
    if (index >= 0 && index < list.size())
        setSelectedVisualizer(list.at(index));
}

int VisualizerListModel::highlightedIndex() const
{
    return m_highlighted ? int(entries().indexOf(*m_highlighted)) : -1;
}

void VisualizerListModel::toggleHighlight(int row)
{
    const QList<CustomVisualizer> list = entries();
    if (row < 0 || row >= list.size())
        return;
    // The highlight is a copy of the entry, not a row number, so it stays on the right entry when
    // the list is reordered.
    if (m_highlighted && *m_highlighted == list.at(row))
        m_highlighted.reset();
    else
        m_highlighted = list.at(row);
    emit rowsChanged();
}

void VisualizerListModel::removeHighlighted()
{
    if (!m_highlighted)
        return;
    // Cleared before the list is written, so a rowsChanged caused by that write already sees no
    // highlight.
    const CustomVisualizer removed = *std::exchange(m_highlighted, std::nullopt);
    QList<CustomVisualizer> list = entries();
    const qsizetype at = list.indexOf(removed);
    if (at < 0) {
        emit rowsChanged();   // changed elsewhere meanwhile: only the highlight goes
        return;
    }
    list.removeAt(at);
    setEntries(list);
    const auto selected = selectedVisualizer();
    // Taken from the shortened list: with A, B, C and B both chosen and highlighted, A and C
    // remain and A becomes chosen.
    if (selected && *selected == removed && !list.isEmpty())
        setSelectedVisualizer(list.first());
    // The highlight is not in the store, so its change has to be announced here.
    emit rowsChanged();
}

std::optional<QUrl> VisualizerListModel::parseAddress(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t.size() > kMaxAddressLength)
        return std::nullopt;
    // Strict mode rejects malformed text instead of repairing it. The length was measured after
    // trimming, so outer spaces do not count.
    const QUrl url(t, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        if (url.host().isEmpty())
            return std::nullopt;
    } else if (scheme == QLatin1String("file")) {
        // A file address with a host names another machine's file and is refused.
        if (url.toLocalFile().isEmpty() || !url.host().isEmpty())
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    return url;
}

bool VisualizerListModel::add(const QString& name, const QString& address, double speed)
{
    const auto url = parseAddress(address);
    if (!url)
        return false;
    // The finite check comes first because clamp would let NaN through. 1.26 becomes 12.6, then
    // 13, then 1.3; 5 becomes 2.0.
    const double tenths = std::round(std::clamp(std::isfinite(speed) ? speed : 1.0, 0.0, kMaxSpeed) * 10.0) / 10.0;
    QList<CustomVisualizer> list = entries();
    list.append(CustomVisualizer{QUuid::createUuid(), name, *url, tenths});
    setEntries(list);
    return true;
}

void VisualizerListModel::setSheetName(const QString& name)
{
    if (name == m_sheetName)
        return;
    m_sheetName = name;
    emit sheetChanged();
}

void VisualizerListModel::setSheetUrl(const QString& url)
{
    if (url == m_sheetUrl)
        return;
    m_sheetUrl = url;
    emit sheetChanged();
}

void VisualizerListModel::setSheetSpeed(double speed)
{
    const double tenths = std::round(std::clamp(speed, 0.0, kMaxSpeed) * 10.0) / 10.0;
    // Compared after rounding, so a slider move from 1.0 to 1.04 emits nothing.
    if (tenths == m_sheetSpeed)
        return;
    m_sheetSpeed = tenths;
    emit sheetChanged();
}

QString VisualizerListModel::speedText() const
{
    return QString::asprintf("%.1fs", m_sheetSpeed);
}

void VisualizerListModel::openSheet()
{
    // The fields are set directly, not through the setters, so one signal covers the whole reset.
    m_sheetName.clear();
    m_sheetUrl.clear();
    m_sheetSpeed = 1.0;
    m_sheetOpen = true;
    emit sheetChanged();
}

void VisualizerListModel::cancelSheet()
{
    m_sheetOpen = false;
    emit sheetChanged();
}

bool VisualizerListModel::addFromSheet()
{
    // On a bad address the sheet stays open with its text, ready to be corrected.
    if (!add(m_sheetName, m_sheetUrl, m_sheetSpeed))
        return false;
    m_sheetOpen = false;
    emit sheetChanged();
    return true;
}

QJsonValue VisualizerListModel::toJson(const QList<CustomVisualizer>& list)
{
    QJsonArray a;
    for (const CustomVisualizer& v : list)
        a.append(v.toJson());
    return a;
}

QList<CustomVisualizer> VisualizerListModel::fromJson(const QJsonValue& value)
{
    QList<CustomVisualizer> out;
    // A value that is not an array gives an empty list, and an entry that does not parse is
    // skipped without losing the others.
    for (const QJsonValue& v : value.toArray())
        if (auto entry = CustomVisualizer::fromJson(v))
            out.append(*entry);
    return out;
}

} // namespace tindral
