#pragma once

// The rules behind the home cards, one small model per card, beside their QML.

#include "platform/Scheduler.h"
#include "shell/DuvivViews.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace tindral {

// What the cards' buttons do, through the shared coordinator and engines. Every bubble and
// chip button first holds the panel open for 2.5 s.
class HomeCardActions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit HomeCardActions(QObject* parent = nullptr) : QObject(parent) {}
    Q_INVOKABLE static void openView(const QString& raw);   // show the page, hold 2.5 s
    Q_INVOKABLE static void holdOpen();
    Q_INVOKABLE static void takeSuggestionAction();          // clear, then open its page
    Q_INVOKABLE static void dismissSuggestion();
    Q_INVOKABLE static void nudgeDone();
    Q_INVOKABLE static void nudgeDismiss();
    Q_INVOKABLE static int cpuPercent(double load);
    static constexpr double holdSeconds = 2.5;
};

// The quick access tiles: one row per slot with its title, pin, live line and tooltip,
// refreshed whenever the store, the shelf, the statistics or the calendar change.
class HomeQuickAccessModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList tiles READ tiles NOTIFY tilesChanged)
public:
    explicit HomeQuickAccessModel(QObject* parent = nullptr);
    QVariantList tiles() const { return m_tiles; }
    // The tools "Replace With" offers: every feature page not among the tiles.
    Q_INVOKABLE QVariantList replaceOptions() const;
    Q_INVOKABLE void refresh();

signals:
    void tilesChanged();

private:
    QVariantList m_tiles;
};

// The home search: matches by title and keyword, the highlighted row, the keys, and the
// focus handshake with the coordinator.
class HomeSearchModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(int highlighted READ highlighted WRITE setHighlighted NOTIFY highlightedChanged)
    Q_PROPERTY(QVariantList matches READ matchRows NOTIFY queryChanged)
    Q_PROPERTY(int matchCount READ matchCount NOTIFY queryChanged)
    Q_PROPERTY(QString shortcutHint READ shortcutHint CONSTANT)
public:
    explicit HomeSearchModel(QObject* parent = nullptr);

    static QList<DuvivViews> matchesFor(const QString& query);

    QString query() const { return m_query; }
    void setQuery(const QString& query);
    int highlighted() const { return m_highlighted; }
    void setHighlighted(int index);
    QList<DuvivViews> matches() const { return matchesFor(m_query); }
    QVariantList matchRows() const;
    int matchCount() const { return int(matches().size()); }
    // The bound combination of "focusDuvivSearch" in Linux key names ("Super+K").
    QString shortcutHint() const;

    // Key handlers: true when handled.
    Q_INVOKABLE bool moveHighlightDown();
    Q_INVOKABLE bool moveHighlightUp();
    Q_INVOKABLE bool submit();            // Return: choose the highlighted match
    Q_INVOKABLE bool choose(int index);   // opens the match, empties the query, drops focus
    Q_INVOKABLE void cancel();            // Escape
    // Takes a pending focus request of the coordinator: true when the field should focus.
    Q_INVOKABLE bool takeFocusRequest();

    // Rows shown without scrolling, and the list's height for `rows` of `rowHeight`.
    Q_INVOKABLE static double listHeight(int matches, double rowHeight = 25, int maxVisibleRows = 4);

signals:
    void queryChanged();
    void highlightedChanged();
    void focusRequested();
    void focusReleased();
    void dismissed();

private:
    QString m_query;
    int m_highlighted = 0;
};

// The thought card: the day's quotation and the reminder under it (a suggestion, else a
// wellness reminder, else the day-part line), redrawn each minute.
class HomeThoughtModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString quote READ quote NOTIFY changed)
    Q_PROPERTY(QString attribution READ attribution NOTIFY changed)
    // "suggestion", "wellness" or "dayPart".
    Q_PROPERTY(QString source READ source NOTIFY changed)
    Q_PROPERTY(QString icon READ icon NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(QString actionTitle READ actionTitle NOTIFY changed)   // empty: no action button
    Q_PROPERTY(bool hasClose READ hasClose NOTIFY changed)
    Q_PROPERTY(bool closeIsDone READ closeIsDone NOTIFY changed)
public:
    explicit HomeThoughtModel(QObject* parent = nullptr);

    QString quote() const { return m_quote; }
    QString attribution() const { return m_attribution; }
    QString source() const { return m_source; }
    QString icon() const { return m_icon; }
    QString text() const { return m_text; }
    QString actionTitle() const { return m_actionTitle; }
    bool hasClose() const { return m_source != QLatin1String("dayPart"); }
    bool closeIsDone() const { return m_closeIsDone; }

    Q_INVOKABLE void action();
    Q_INVOKABLE void close();
    void refresh();

signals:
    void changed();

private:
    ScheduledWork m_tick;
    QString m_quote, m_attribution, m_source, m_icon, m_text, m_actionTitle;
    bool m_closeIsDone = false;
};

} // namespace tindral
