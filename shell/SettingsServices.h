#pragma once

#include "shell/DuvivViews.h"
#include "platform/CalendarStore.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>
#include <optional>
#include <functional>

namespace tindral {

// A calendar or reminders list as the settings window shows it.
struct SettingsCalendar {
    QString id;
    QString title;
    QColor color;
    bool operator==(const SettingsCalendar&) const = default;
};

// A share target as the settings window offers it: its name (the stored choice) and its
// picture (encoded image bytes, empty for none).
struct SettingsShareProvider {
    QString id;
    QByteArray imageData;
    bool operator==(const SettingsShareProvider&) const = default;
};

// A GA4 property or Search Console site as the settings window lists it.
struct SettingsAnalyticsSite {
    QString id;
    QString name;
    QString detail;
    bool operator==(const SettingsAnalyticsSite&) const = default;
};

// What the settings window asks of the features it does not build on: the quick access pins
// and the wellness history (home), today's tasks and the coding agents (tasks), the share
// targets (shelf) and the calendars with their selection (calendar). Each feature fills its
// hooks when it registers; until then each answers as if the feature were absent. An
// `observe…` hook connects `changed` to the feature's change notices for as long as
// `receiver` lives and returns the connection. Main thread only.
struct SettingsServices {
    using Then = std::function<void()>;
    using Observe = std::function<QMetaObject::Connection(QObject* receiver, std::function<void()> changed)>;
    static QMetaObject::Connection observeNothing(QObject*, std::function<void()>) { return {}; }

    // Quick access: the pinned pages, oldest first.
    std::function<QList<DuvivViews>()> pinnedPages = [] { return QList<DuvivViews>(); };
    std::function<void(DuvivViews)> togglePin = [](DuvivViews) {};
    // Forgets every pin and every recorded opening.
    std::function<void()> resetQuickAccess = [] {};
    Observe observePins = observeNothing;
    // Forgets the wellness reminders' snoozes, dismissals and completions.
    std::function<void()> resetWellnessHistory = [] {};

    // Today's tasks: the reminders access, the writable lists, a reload (then runs once the
    // lists are published), the access request, and forgetting the resolved list so that the
    // next reload reads the chosen one from the settings.
    std::function<CalendarAccess()> tasksAuthorization = [] { return CalendarAccess::notDetermined; };
    std::function<QList<SettingsCalendar>()> taskLists = [] { return QList<SettingsCalendar>(); };
    std::function<void(Then)> refreshTasks = [](Then then) { if (then) then(); };
    std::function<void(Then)> requestTasksAccess = [](Then then) { if (then) then(); };
    std::function<void()> forgetTasksList = [] {};
    Observe observeTasks = observeNothing;

    // The coding agents: whether the application of an agent (by raw value) is installed, and
    // the web page that stands in for Claude's application.
    std::function<bool(const QString& raw)> agentInstalled = [](const QString&) { return false; };
    std::function<QString()> agentWebHost = [] { return QString(); };

    // The shelf's share targets, in offered order, and asking the desktop again.
    std::function<QList<SettingsShareProvider>()> shareProviders = [] { return QList<SettingsShareProvider>(); };
    std::function<void()> refreshShareProviders = [] {};
    Observe observeShareProviders = observeNothing;

    // The calendars: the lists, the selection, the two access states, the access requests
    // (then runs once the answer is published) and choosing a calendar.
    std::function<QList<SettingsCalendar>()> eventCalendars = [] { return QList<SettingsCalendar>(); };
    std::function<QList<SettingsCalendar>()> reminderLists = [] { return QList<SettingsCalendar>(); };
    std::function<QSet<QString>()> selectedCalendarIDs = [] { return QSet<QString>(); };
    std::function<CalendarAccess()> calendarAccess = [] { return CalendarAccess::notDetermined; };
    std::function<CalendarAccess()> reminderAccess = [] { return CalendarAccess::notDetermined; };
    std::function<QString()> calendarAccessDiagnostic = [] { return QString(); };
    std::function<void(Then)> requestCalendarAccess = [](Then then) { if (then) then(); };
    std::function<void(Then)> requestReminderAccess = [](Then then) { if (then) then(); };
    std::function<void(const QString& id, bool selected)> setCalendarSelected = [](const QString&, bool) {};
    Observe observeCalendars = observeNothing;

    // Web analytics; providers by raw value ("datafast", "ga4", "searchConsole"). The Google
    // sign-in's status: 0 signed out, 1 signing in, 2 signed in.
    std::function<bool()> dataFastConnected = [] { return false; };
    std::function<int()> googleStatus = [] { return 0; };
    std::function<std::optional<QString>()> googleLastError = [] { return std::optional<QString>(); };
    // The OAuth client ID in use (the stored one; none is built in).
    std::function<QString()> googleClientIDInUse = [] { return QString(); };
    // A provider's sites: none when never loaded or the last load failed.
    std::function<std::optional<QList<SettingsAnalyticsSite>>(const QString& provider)> analyticsSites =
        [](const QString&) { return std::optional<QList<SettingsAnalyticsSite>>(); };
    std::function<bool(const QString& provider)> analyticsLoadingSites = [](const QString&) { return false; };
    std::function<std::optional<QString>(const QString& provider)> analyticsError = [](const QString&) {
        return std::optional<QString>();
    };
    // Checks and stores a DataFast key: `done` hears nothing on success, else the text to show.
    std::function<void(const QString& key, std::function<void(std::optional<QString>)> done)> connectDataFast =
        [](const QString&, std::function<void(std::optional<QString>)> done) { done(QStringLiteral("Unavailable")); };
    std::function<void()> disconnectDataFast = [] {};
    std::function<void(const QString& provider)> loadAnalyticsSites = [](const QString&) {};
    std::function<void(const QString& provider, const QString& id, const QString& name)> selectAnalyticsSite =
        [](const QString&, const QString&, const QString&) {};
    // Stores the client ID and secret (an empty ID removes the client and its secret).
    std::function<void(const QString& clientID, const QString& clientSecret)> setGoogleClient =
        [](const QString&, const QString&) {};
    std::function<void()> signInWithGoogle = [] {};
    std::function<void()> cancelGoogleSignIn = [] {};
    std::function<void()> signOutOfGoogle = [] {};
    // The DataFast dashboard's address; invalid when unknown.
    std::function<QUrl()> dataFastDashboard = [] { return QUrl(); };
    // The keyring service under which the analytics secrets are kept.
    std::function<QString()> analyticsSecretService = [] { return QString(); };
    Observe observeAnalytics = observeNothing;

    static SettingsServices& shared();
};

} // namespace tindral
