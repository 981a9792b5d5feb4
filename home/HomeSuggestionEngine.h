#pragma once

#include "calendar/CalendarModels.h"
#include "shell/DuvivViews.h"
#include "platform/SharedInstance.h"

#include <QDateTime>
#include <QObject>
#include <QUuid>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class QQmlEngine;
class QJSEngine;

namespace tindral {

// One small hint of the home page, with what its button does.
struct HomeSuggestion {
    enum class Kind { meeting, hydration, shelf, revenue };
    QUuid id;
    Kind kind = Kind::meeting;
    QString icon;
    QString text;
    std::optional<QString> actionTitle;   // none: the chip only offers to close it
    std::optional<DuvivViews> navigate;   // the page the action opens; none: dismiss only

    bool operator==(const HomeSuggestion&) const = default;
};

// A source of revenue hints; nothing installs one yet.
class RevenueSuggestionProvider {
public:
    virtual ~RevenueSuggestionProvider() = default;
    virtual std::optional<HomeSuggestion> revenueSuggestion() = 0;
};

// Proposes at most one hint per run of the application, on the home page's refresh: a
// meeting within ten minutes, water (only while the wellness reminders are off), a shelf
// of three or more items, or a revenue hint. The views clear `current`.
class HomeSuggestionEngine : public QObject, public SharedInstance<HomeSuggestionEngine> {
    Q_OBJECT
    Q_PROPERTY(bool hasCurrent READ hasCurrent NOTIFY currentChanged)
    Q_PROPERTY(QString icon READ currentIcon NOTIFY currentChanged)
    Q_PROPERTY(QString text READ currentText NOTIFY currentChanged)
    Q_PROPERTY(QString actionTitle READ currentActionTitle NOTIFY currentChanged)
    Q_PROPERTY(QString target READ currentTarget NOTIFY currentChanged)
public:
    explicit HomeSuggestionEngine(QObject* parent = nullptr);
    // The application's engine, following the shared shelf's count.
    static HomeSuggestionEngine* createShared();

    // A shelf hint on show follows the shelf: its count is the shelf's, and it goes when the
    // shelf falls below three items (or the shelf is switched off). Other hints stay.
    void followShelfCount(int count);

    void refresh(const QList<EventModel>& events, int shelfCount, const QDateTime& now);

    const std::optional<HomeSuggestion>& current() const { return m_current; }
    void setCurrent(const std::optional<HomeSuggestion>& suggestion);
    Q_INVOKABLE void clear() { setCurrent(std::nullopt); }
    bool hasCurrent() const { return m_current.has_value(); }
    QString currentIcon() const { return m_current ? m_current->icon : QString(); }
    QString currentText() const { return m_current ? m_current->text : QString(); }
    QString currentActionTitle() const { return m_current ? m_current->actionTitle.value_or(QString()) : QString(); }
    QString currentTarget() const { return m_current && m_current->navigate ? m_current->navigate->rawValue() : QString(); }

    std::optional<HomeSuggestion> meetingSuggestion(const QList<EventModel>& events, const QDateTime& now) const;
    std::optional<HomeSuggestion> hydrationSuggestion(const QDateTime& now) const;
    std::optional<HomeSuggestion> shelfSuggestion(int count) const;

    // The instant the application finished launching, recorded once at start-up; the
    // current time when none was recorded.
    static void recordAppLaunch(const QDateTime& when);
    static QDateTime appLaunchDate();

    bool shownThisSession() const { return m_shownThisSession; }
    RevenueSuggestionProvider* revenueProvider = nullptr;
    double hydrationInterval = 5400;

signals:
    void currentChanged();

private:
    std::optional<HomeSuggestion> m_current;
    bool m_shownThisSession = false;
};

// QML's HomeSuggestionEngine: always the shared instance.
struct HomeSuggestionEngineForeign {
    Q_GADGET
    QML_FOREIGN(tindral::HomeSuggestionEngine)
    QML_NAMED_ELEMENT(HomeSuggestionEngine)
    QML_SINGLETON
public:
    static HomeSuggestionEngine* create(QQmlEngine*, QJSEngine*);
};

} // namespace tindral
