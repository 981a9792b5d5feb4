/*
 * Wraps the position source of the extras module as the shared LocationSource. The module reports
 * through three callbacks, which update the stored authorization and last fix and then emit the
 * matching signal. When the module or its source cannot be had, the object still works but answers
 * each request with `failed`.
 */
#include "LocationSource.h"

#include "ExtrasModule.h"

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
        extras::PositionCallbacks callbacks;
        callbacks.updated = [this](double latitude, double longitude, const QDateTime& timestamp) {
            // A delivered fix proves that access was given. Authorization and m_last are set
            // before `updated`, so its listeners read the new state.
            setAuthorization(Authorization::allowed);
            m_last = LocationFix{latitude, longitude, timestamp.isValid() ? timestamp : QDateTime::currentDateTimeUtc()};
            emit updated(*m_last);
        };
        callbacks.invalid = [this] { emit failed(); };
        // Other errors leave the authorization as it was and only report `failed`.
        callbacks.error = [this](bool accessDenied) {
            if (accessDenied)
                setAuthorization(Authorization::denied);
            emit failed();
        };
        m_positioning = extras::functions();
        if (m_positioning)
            m_source = m_positioning->createPositionSource(
                QStringLiteral("geoclue2"), {{QStringLiteral("desktopId"), QStringLiteral("tindral")}}, this, callbacks);
        if (!m_source) {
            qCInfo(lcLocation) << "no location service: the weather follows the IP address";
            // Set directly rather than through setAuthorization(): nothing can be connected to the
            // signal during construction.
            m_authorization = Authorization::denied;
            return;
        }
    }

    Authorization authorization() const override { return m_authorization; }
    std::optional<LocationFix> lastKnown() const override { return m_last; }

    void requestLocation() override
    {
        if (!m_source) {
            // Queued, so the answer comes after requestLocation() has returned, and a caller may
            // connect or set its state after asking.
            QMetaObject::invokeMethod(this, &LocationSource::failed, Qt::QueuedConnection);
            return;
        }
        m_positioning->requestPositionUpdate(m_source);
    }

private:
    void setAuthorization(Authorization a)
    {
        if (a == m_authorization)
            return;
        m_authorization = a;
        emit authorizationChanged();
    }

    const extras::Functions* m_positioning = nullptr;
    QObject* m_source = nullptr;   // the module's position source
    Authorization m_authorization = Authorization::notDetermined;
    std::optional<LocationFix> m_last;
};

} // namespace

LocationSource* LocationSource::createShared()
{
    return new GeoClueLocationSource;
}

} // namespace tindral
