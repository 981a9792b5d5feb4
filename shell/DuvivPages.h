/*
 * Gives QML a singleton view of the page list, with pages passed as strings because DuvivViews
 * itself does not cross over. The list properties convert DuvivViews' own lists, and the invokable
 * lookups parse the string again on each call.
 */
#pragma once

#include "shell/DuvivViews.h"

#include <QColor>
#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace tindral {

// The pages of the open panel as QML sees them, by raw value:
//   DuvivPages.title("calendarHub") === "Calendar"
// An unknown raw value gives empty results.
class DuvivPages : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QStringList allCases READ allCases CONSTANT)
    Q_PROPERTY(QStringList selectableCases READ selectableCases CONSTANT)
    Q_PROPERTY(QStringList featureCases READ featureCases CONSTANT)
    Q_PROPERTY(QStringList defaultQuickAccess READ defaultQuickAccess CONSTANT)
public:
    explicit DuvivPages(QObject* parent = nullptr) : QObject(parent) {}

    static QStringList rawValues(const QList<DuvivViews>& pages);

    // Each read builds a new list. CONSTANT holds because the pages are fixed at build time, so no
    // change signal is needed.
    QStringList allCases() const { return rawValues(DuvivViews::allCases()); }
    QStringList selectableCases() const { return rawValues(DuvivViews::selectableCases()); }
    QStringList featureCases() const { return rawValues(DuvivViews::featureCases()); }
    QStringList defaultQuickAccess() const { return rawValues(DuvivViews::defaultQuickAccess()); }

    // Tests the raw value, not the title: "calendarHub" is a page, "Calendar" is not.
    Q_INVOKABLE bool isPage(const QString& raw) const { return DuvivViews::fromRawValue(raw).has_value(); }
    Q_INVOKABLE QString title(const QString& raw) const;
    Q_INVOKABLE QString icon(const QString& raw) const;
    Q_INVOKABLE QStringList searchKeywords(const QString& raw) const;
    Q_INVOKABLE QColor tint(const QString& raw) const;
};

} // namespace tindral
