#include "tools/agentusage/ClaudePageModel.h"

#include "tools/agentusage/ClaudeFormats.h"

namespace tindral {

ClaudePageModel::ClaudePageModel(QObject* parent) : ClaudePageModel(nullptr, parent) {}

ClaudePageModel::ClaudePageModel(ClaudeStatsStore* store, QObject* parent)
    : QObject(parent), m_store(store ? store : &ClaudeStatsStore::shared())
{
    connect(m_store, &ClaudeStatsStore::snapshotChanged, this, &ClaudePageModel::changed);
    connect(m_store, &ClaudeStatsStore::accessChanged, this, &ClaudePageModel::changed);
    connect(m_store, &ClaudeStatsStore::isScanningChanged, this, &ClaudePageModel::changed);
}

ClaudePageModel::~ClaudePageModel()
{
    disappear();
}

ClaudeStatsStore& ClaudePageModel::store() const
{
    return *m_store;
}

QString ClaudePageModel::accessName() const
{
    switch (store().access()) {
    case ClaudeStatsStore::Access::unknown: return QStringLiteral("unknown");
    case ClaudeStatsStore::Access::granted: return QStringLiteral("granted");
    case ClaudeStatsStore::Access::needsFolder: return QStringLiteral("needsFolder");
    case ClaudeStatsStore::Access::notInstalled: return QStringLiteral("notInstalled");
    }
    return {};
}

QString ClaudePageModel::statusText() const
{
    switch (store().access()) {
    case ClaudeStatsStore::Access::unknown: return QStringLiteral("Reading Claude Code usage…");
    case ClaudeStatsStore::Access::granted:
        return store().snapshot().isEmpty ? QStringLiteral("No sessions yet") : QStringLiteral("Today");
    case ClaudeStatsStore::Access::needsFolder: return QStringLiteral("Choose your .claude folder to see usage");
    case ClaudeStatsStore::Access::notInstalled: return QStringLiteral("Claude Code is not installed");
    }
    return {};
}

QString ClaudePageModel::todayText() const
{
    const ClaudeRangeStats* day = store().snapshot().stats(ClaudeRange::day);
    if (!day)
        return QString();
    const ClaudeTotals& t = day->current;
    return QStringLiteral("%1 tokens · %2 prompts · %3 sessions · %4")
        .arg(formatCompactCount(t.tokens))
        .arg(t.prompts)
        .arg(t.sessions)
        .arg(formatCost(t.cost));
}

bool ClaudePageModel::isScanning() const
{
    return store().isScanning();
}

void ClaudePageModel::appear()
{
    if (m_viewing || !m_store)
        return;
    m_viewing = true;
    m_store->beginViewing();
}

void ClaudePageModel::disappear()
{
    if (!m_viewing || !m_store)
        return;
    m_viewing = false;
    m_store->endViewing();
}

void ClaudePageModel::chooseFolder()
{
    store().chooseFolder();
}

} // namespace tindral
