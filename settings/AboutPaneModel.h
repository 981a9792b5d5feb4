#pragma once

#include "settings/PaneModel.h"

#include <QtQml/qqmlregistration.h>
#include <optional>

namespace tindral {

// The About pane: the release name (read each time), the version and, after a tap, the
// build number, from the build's constants.
class AboutPaneModel : public PaneModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString releaseName READ releaseName NOTIFY changed)
    Q_PROPERTY(QString versionText READ versionText CONSTANT)
    Q_PROPERTY(QString buildText READ buildText CONSTANT)
    Q_PROPERTY(bool showBuildNumber READ showBuildNumber NOTIFY showBuildNumberChanged)
    Q_PROPERTY(QString creditText READ creditText CONSTANT)
public:
    explicit AboutPaneModel(QObject* parent = nullptr);
    AboutPaneModel(std::optional<QString> shortVersion, std::optional<QString> buildVersion, QObject* parent = nullptr);

    QString releaseName() const { return stringValue(QStringLiteral("releaseName")); }
    QString versionText() const { return versionText(m_short); }
    QString buildText() const { return buildText(m_build); }
    static QString versionText(const std::optional<QString>& shortVersion);
    static QString buildText(const std::optional<QString>& buildVersion);
    bool showBuildNumber() const { return m_showBuild; }
    Q_INVOKABLE void toggleBuildNumber();
    static QString creditText();

signals:
    void showBuildNumberChanged();

private:
    std::optional<QString> m_short;
    std::optional<QString> m_build;
    bool m_showBuild = false;
};

} // namespace tindral
