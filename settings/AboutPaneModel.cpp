#include "AboutPaneModel.h"

#include "BuildInfo.h"

namespace tindral {

namespace {
std::optional<QString> constant(const char* value)
{
    const QString text = QString::fromUtf8(value);
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}
} // namespace

AboutPaneModel::AboutPaneModel(QObject* parent)
    : AboutPaneModel(constant(TINDRAL_SHORT_VERSION), constant(TINDRAL_BUILD_VERSION), parent)
{
}

AboutPaneModel::AboutPaneModel(std::optional<QString> shortVersion, std::optional<QString> buildVersion,
                               QObject* parent)
    : PaneModel({QStringLiteral("releaseName")}, parent), m_short(std::move(shortVersion)),
      m_build(std::move(buildVersion))
{
}

QString AboutPaneModel::versionText(const std::optional<QString>& shortVersion)
{
    return shortVersion ? *shortVersion : QStringLiteral("unkown");
}

QString AboutPaneModel::buildText(const std::optional<QString>& buildVersion)
{
    return QStringLiteral("(") + buildVersion.value_or(QString()) + QStringLiteral(")");
}

void AboutPaneModel::toggleBuildNumber()
{
    m_showBuild = !m_showBuild;
    emit showBuildNumberChanged();
}

QString AboutPaneModel::creditText()
{
    return QStringLiteral("Made with 🫶🏻 by the Tindral team");
}

} // namespace tindral
