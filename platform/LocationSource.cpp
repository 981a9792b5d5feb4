#include "LocationSource.h"

#include <QGeoPositionInfoSource>
#include <QLoggingCategory>

namespace tindral {

namespace {

Q_LOGGING_CATEGORY(lcLocation, "tindral.location")

// GeoClue 2 through Qt Positioning. Without the service (or without the plugin) it reports
// `denied`, so callers fall back to what they do when the user refused.
class GeoClueLocationSource : public LocationSource {
public:
    GeoClueLocationSource()
    {
        m_source = QGeoPositionInfoSource::createSource(
            QStringLiteral("geoclue2"), {{QStringLiteral("desktopId"), QStringLiteral("tindral")}}, this);
        if (!m_source) {
            qCInfo(lcLocation) << "no location service: the weather follows the IP address";
            m_authorization = Authorization::denied;
            return;
        }
        m_source->setPreferredPositioningMethods(QGeoPositionInfoSource::AllPositioningMethods);
        connect(m_source, &QGeoPositionInfoSource::positionUpdated, this, [this](const QGeoPositionInfo& info) {
            if (!info.isValid()) {
                emit failed();
                return;
            }
            setAuthorization(Authorization::allowed);
            m_last = LocationFix{info.coordinate().latitude(), info.coordinate().longitude(),
                                 info.timestamp().isValid() ? info.timestamp() : QDateTime::currentDateTimeUtc()};
            emit updated(*m_last);
        });
        connect(m_source, &QGeoPositionInfoSource::errorOccurred, this, [this](QGeoPositionInfoSource::Error error) {
            if (error == QGeoPositionInfoSource::AccessError)
                setAuthorization(Authorization::denied);
            emit failed();
        });
    }

    Authorization authorization() const override { return m_authorization; }
    std::optional<LocationFix> lastKnown() const override { return m_last; }

    void requestLocation() override
    {
        if (!m_source) {
            QMetaObject::invokeMethod(this, &LocationSource::failed, Qt::QueuedConnection);
            return;
        }
        m_source->requestUpdate(0);
    }

private:
    void setAuthorization(Authorization a)
    {
        if (a == m_authorization)
            return;
        m_authorization = a;
        emit authorizationChanged();
    }

    QGeoPositionInfoSource* m_source = nullptr;
    Authorization m_authorization = Authorization::notDetermined;
    std::optional<LocationFix> m_last;
};

} // namespace

LocationSource* LocationSource::createShared()
{
    return new GeoClueLocationSource;
}

} // namespace tindral
