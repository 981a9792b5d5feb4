#pragma once

#include "SharedInstance.h"

#include <QObject>
#include <QString>
#include <array>

namespace tindral {

// Haptic feedback of the trackpad: a short pattern played at once when a control does
// something the hand should feel (a note started, a copy made, a value snapping to a mark).
//
// Linux has no haptic trackpad service, so the application's instance feels nothing: it
// only counts the patterns asked for (the counts are what tests read). A back end for a
// device that can play them would override perform().
class Haptics : public QObject, public SharedInstance<Haptics> {
    Q_OBJECT
public:
    enum class Pattern { generic, levelChange, alignment };
    static constexpr int patternCount = 3;

    using QObject::QObject;
    ~Haptics() override = default;

    // Plays `pattern` now. The base counts it and does nothing else.
    virtual void perform(Pattern pattern);

    // How many times `pattern` was asked for since the instance was made.
    int count(Pattern pattern) const { return m_counts[std::size_t(pattern)]; }
    int totalCount() const;

    // "generic", "levelChange", "alignment".
    static QString patternName(Pattern pattern);

signals:
    void performed(tindral::Haptics::Pattern pattern);

private:
    std::array<int, patternCount> m_counts{};
};

} // namespace tindral
