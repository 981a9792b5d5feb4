#include "ServiceAddress.h"

#include <QHostAddress>

namespace tindral {

bool isSafeServiceBase(const QString& baseUrl)
{
    const QUrl url(baseUrl, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    if (url.scheme() != QLatin1String("http"))
        return false;
    if (url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(url.host());
    return !address.isNull() && address.isLoopback();
}

QUrl serviceBaseUrl(const QString& hostPreference)
{
    QString base = hostPreference.trimmed();
    if (base.isEmpty())
        return {};
    if (!base.contains(QLatin1String("://")))
        base = QStringLiteral("https://") + base;
    if (!isSafeServiceBase(base))
        return {};
    QUrl url(base, QUrl::StrictMode);
    url.setPath({});
    url.setQuery(QString());
    url.setFragment({});
    return url;
}

} // namespace tindral
