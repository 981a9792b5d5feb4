/*
 * Counts each haptic pattern asked for in a slot indexed by its enum value, then announces it by
 * signal.
 */
#include "Haptics.h"

namespace tindral {

void Haptics::perform(Pattern pattern)
{
    // Nothing to play on this desktop: counted, nothing felt.
    ++m_counts[std::size_t(pattern)];
    // Emitted after counting, so a directly connected slot reading count() sees this one included.
    emit performed(pattern);
}

int Haptics::totalCount() const
{
    int total = 0;
    for (int c : m_counts)
        total += c;
    return total;
}

QString Haptics::patternName(Pattern pattern)
{
    switch (pattern) {
    case Pattern::generic:
        return QStringLiteral("generic");
    case Pattern::levelChange:
        return QStringLiteral("levelChange");
    case Pattern::alignment:
        return QStringLiteral("alignment");
    }
    return {};
}

} // namespace tindral
