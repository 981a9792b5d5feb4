#pragma once

#include "shell/DuvivViews.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <functional>
#include <optional>

namespace tindral {

// One page of the open panel, as its feature registers it.
struct PageRegistration {
    DuvivViews view;
    // The page's QML type and the module it lives in ("Tindral/Timers" for the module
    // `Tindral.Timers`). A page whose file is not there yet is drawn by the placeholder.
    QString module;
    QString component;
    bool scrollable = false;
    // Starting values of the page's own state, made afresh for every build of the page
    // (values that depend on the moment, such as today's date, are taken then).
    std::function<QVariantMap()> properties;

    // "qrc:/qt/qml/<module>/<component>.qml" and ":/qt/qml/<module>/<component>.qml".
    QUrl url() const;
    QString resourcePath() const;
};

// One live activity the closed notch may show, as its feature registers it. The closed
// notch's rules decide which one shows; the feature tells whether it has something live
// and draws it.
struct ClosedActivityRegistration {
    QString name;              // the closed notch's name for the row ("timers" …)
    int order = 0;             // its place among the closed-notch activities (lower first)
    QString module;            // QML module path of its view ("Tindral/Timers")
    QString component;         // QML type of its view (empty: drawn by the notch itself)
    // Whether the feature has something live to show now.
    std::function<bool()> isLive = [] { return false; };
    // Calls `changed` on `receiver` whenever isLive may have changed.
    std::function<QMetaObject::Connection(QObject* receiver, std::function<void()> changed)> observe;

    QUrl url() const;
};

// A view that one feature draws inside another's (the home page's wellness peek in the closed
// notch, the onboarding's face under it): the feature that draws it registers it by name, and
// the one that shows it loads it by that name, so neither builds on the other.
struct ViewRegistration {
    QString name;        // what the showing side asks for ("wellnessPeek" …)
    QString module;      // QML module path of the view ("Tindral/Home")
    QString component;   // its QML type

    QUrl url() const;
};

// Something a feature shows in the open panel changed in a way that changes the panel's
// height (a timer added, the last focus session ended). `observe` calls `changed` only
// for such changes, never for ticks.
struct LayoutTrigger {
    std::optional<DuvivViews> onlyOn;   // refit only while this page shows; none: any page
    std::function<QMetaObject::Connection(QObject* receiver, std::function<void()> changed)> observe;
};

// Every feature's pages and closed-notch activities. Features register at start (the
// generated feature list calls each feature's registration once); the page router, the
// page list and the closed notch read from here, so a new tool touches only its folder.
class FeatureRegistry {
public:
    static FeatureRegistry& shared();

    // A second registration of the same page or activity name replaces the first.
    void addPage(PageRegistration page);
    void addClosedActivity(ClosedActivityRegistration activity);
    void addLayoutTrigger(LayoutTrigger trigger);
    void addView(ViewRegistration view);
    // A page a shortcut opens, whose first frame must come at once: the page host compiles
    // it and builds one copy off screen in idle time after start, and keeps its compiled
    // view, so opening it waits for no loading and runs no first-time work.
    void prepareAhead(DuvivViews view, bool prepare = true);
    // A QML type the panel shows at its openings (a page, or what a page loads by itself, such
    // as its cards): the page host has the engine's loader thread load it soon after start and
    // keeps it loaded, so the first build that uses it waits for no loading. Nothing is built.
    void loadAhead(const QString& module, const QString& component, bool load = true);
    // The same for a registered page's own type (added after the page; nothing for a page
    // not registered).
    void loadAhead(DuvivViews view, bool load = true);

    std::optional<PageRegistration> page(DuvivViews view) const;
    const QList<PageRegistration>& pages() const { return m_pages; }
    // In their order.
    const QList<ClosedActivityRegistration>& closedActivities() const { return m_activities; }
    const QList<LayoutTrigger>& layoutTriggers() const { return m_layoutTriggers; }
    const QList<DuvivViews>& pagesToPrepare() const { return m_pagesToPrepare; }
    // Each as (module, component), in their order.
    const QList<QPair<QString, QString>>& typesToLoad() const { return m_typesToLoad; }
    const ClosedActivityRegistration* closedActivity(const QString& name) const;
    // The address of the view registered by that name; empty when nobody registered it.
    QUrl viewUrl(const QString& name) const;
    // False for a name nobody registered.
    bool isLive(const QString& name) const;
    // Connects `changed` to every activity's changes.
    QList<QMetaObject::Connection> observeActivities(QObject* receiver, const std::function<void()>& changed) const;

    void clear();   // for tests

private:
    QList<PageRegistration> m_pages;
    QList<ClosedActivityRegistration> m_activities;
    QList<LayoutTrigger> m_layoutTriggers;
    QList<ViewRegistration> m_views;
    QList<DuvivViews> m_pagesToPrepare;
    QList<QPair<QString, QString>> m_typesToLoad;
};

// Registers every feature once (the list is generated by the build from the feature
// folders). Safe to call again.
void registerFeatures();

} // namespace tindral
