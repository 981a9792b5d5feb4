/*
 * Declares the stored names and starting values that the home code reads and writes through typed
 * keys.
 */
#pragma once

// Settings of the home cards, their engines and the home page.

#include "home/ActivityDay.h"
#include "platform/TypedSettings.h"

namespace tindral::keys {

inline const Key<QStringList> quickAccessPinned{"quickAccessPinned", QStringList({})};
inline const Key<QMap<QString, QList<double>>> quickAccessUsage{"quickAccessUsage", QMap<QString, QList<double>>({})};
// While off, `HomeSuggestionEngine::refresh` returns at once and proposes nothing.
inline const Key<bool> homeSmartSuggestions{"homeSmartSuggestions", true};
// While on, the suggestion engine leaves out its own water hint.
inline const Key<bool> wellnessNudges{"wellnessNudges", true};
inline const Key<bool> wellnessPeek{"wellnessPeek", true};
inline const Key<QMap<QString, double>> wellnessSnoozes{"wellnessSnoozes", QMap<QString, double>({})};
inline const Key<QMap<QString, qint64>> wellnessDismissStreak{"wellnessDismissStreak", QMap<QString, qint64>({})};
inline const Key<QMap<QString, qint64>> wellnessDoneCount{"wellnessDoneCount", QMap<QString, qint64>({})};
// Empty until the suggestion engine first shows a water hint; the wait is then measured from the
// launch alone.
inline const Key<std::optional<QDateTime>> lastHydrationNudge{"lastHydrationNudge", std::optional<QDateTime>(std::nullopt)};
inline const Key<ActivityDay> activityToday{"activityToday", ActivityDay{}};
// `HomePageController` compares changed names with this key and the three below to tell its
// bindings.
inline const Key<bool> homeShowStatusChips{"homeShowStatusChips", true};
inline const Key<bool> homeShowCPU{"homeShowCPU", true};
inline const Key<bool> homeShowThought{"homeShowThought", true};
inline const Key<bool> homeShowTasks{"homeShowTasks", true};

} // namespace tindral::keys
