// A player's MPRIS properties as the bus hands them over: a metadata map of any shape (the
// usual keys with values of any type, nested maps and lists, object paths, variants in
// variants), made plain as the watcher makes it; the track's fields read from it, the
// adapter's line made of it, and that line decoded as the controller decodes it.

#include "FuzzSupport.h"
#include "media/NowPlayingUpdate.h"
#include "media/adapter/NowPlayingAdapter.h"
#include "platform/MprisPlayers.h"

#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QJsonDocument>
#include <fuzzer/FuzzedDataProvider.h>

using namespace tindral;

TINDRAL_FUZZ_START()

namespace {

const char* const kKeys[] = {"mpris:trackid", "mpris:length", "mpris:artUrl", "xesam:title", "xesam:artist",
                             "xesam:album", "xesam:albumArtist", "xesam:url", "xesam:trackNumber", "Metadata",
                             "PlaybackStatus", "Rate", "Volume", "LoopStatus", "Shuffle"};

QString text(FuzzedDataProvider& in)
{
    return QString::fromStdString(in.ConsumeRandomLengthString(64));
}

QVariant value(FuzzedDataProvider& in, int depth)
{
    switch (in.ConsumeIntegralInRange(0, depth > 3 ? 8 : 12)) {
    case 0: return text(in);
    case 1: return QVariant::fromValue(qlonglong(in.ConsumeIntegral<int64_t>()));
    case 2: return in.ConsumeFloatingPoint<double>();
    case 3: return in.ConsumeBool();
    case 4: return QVariant::fromValue(in.ConsumeIntegral<uint64_t>());
    case 5: return QVariant::fromValue(QDBusObjectPath(text(in)));
    case 6: return QByteArray::fromStdString(in.ConsumeRandomLengthString(64));
    case 7: {
        QStringList list;
        for (int n = in.ConsumeIntegralInRange(0, 4); n > 0; --n)
            list << text(in);
        return list;
    }
    case 8: return QVariant::fromValue(int(in.ConsumeIntegral<int32_t>()));
    case 9: return QVariant::fromValue(QDBusVariant(value(in, depth + 1)));
    case 10: {
        QVariantList list;
        for (int n = in.ConsumeIntegralInRange(0, 4); n > 0; --n)
            list << value(in, depth + 1);
        return list;
    }
    default: {
        QVariantMap map;
        for (int n = in.ConsumeIntegralInRange(0, 6); n > 0; --n) {
            const QString key = in.ConsumeBool() ? QString::fromLatin1(in.PickValueInArray(kKeys)) : text(in);
            map.insert(key, value(in, depth + 1));
        }
        return map;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 16384)
        return 0;
    FuzzedDataProvider in(data, size);
    MprisPlayer p;
    p.busName = mpris::servicePrefix + text(in);
    p.desktopEntry = text(in);
    p.identity = text(in);
    QVariantMap metadata;
    for (int n = in.ConsumeIntegralInRange(0, 12); n > 0; --n)
        metadata.insert(QString::fromLatin1(in.PickValueInArray(kKeys)), value(in, 1));
    p.metadata = mpris::plainValue(metadata).toMap();
    p.playbackStatus = mpris::plainValue(value(in, 3)).toString();
    p.loopStatus = mpris::plainValue(value(in, 3)).toString();
    const double rate = mpris::plainValue(value(in, 3)).toDouble();
    p.rate = std::isfinite(rate) ? rate : 1.0;
    mpris::applicationIdFromBusName(p.busName);
    p.applicationId();
    p.trackId();
    p.lengthMicroseconds();
    p.artists();
    p.url();

    std::optional<qint64> position;
    if (in.ConsumeBool())
        position = in.ConsumeIntegral<int64_t>();
    const QByteArray artwork = QByteArray::fromStdString(in.ConsumeRandomLengthString(256));
    const QDateTime now = QDateTime::fromSecsSinceEpoch(in.ConsumeIntegralInRange<qint64>(0, 4102444800), Qt::UTC);
    const QJsonObject payload = NowPlayingStreamer::payloadFor(p, position, artwork, now);
    const QJsonObject line{{QStringLiteral("payload"), payload}, {QStringLiteral("diff"), in.ConsumeBool()}};
    NowPlayingUpdate::decode(QJsonDocument(line).toJson(QJsonDocument::Compact));
    return 0;
}
