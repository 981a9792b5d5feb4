// Web answers: the weather service's forecast, place search and IP location; the
// exchange-rate service's reply and the lyrics service's synced text; the weather store's
// cached snapshot and place.

#include "FuzzSupport.h"
#include "media/Lyrics.h"
#include "tools/units/UnitsStore.h"
#include "tools/weather/WeatherClient.h"
#include "tools/weather/WeatherModel.h"

using namespace tindral;

TINDRAL_FUZZ_START()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 256 * 1024)
        return 0;
    const QByteArray bytes = fuzz::bytes(data, size);
    const WeatherPlace place{QStringLiteral("Berlin"), std::nullopt, 52.52, 13.41, false};
    weatherapi::forecast(bytes, place, QDateTime(QDate(2026, 3, 9), QTime(15, 30), Qt::UTC));
    weatherapi::searchResults(bytes);
    weatherapi::ipPlace(bytes);
    UnitsStore::decodeRates(bytes);
    lyrics::parseSyncedLyrics(QString::fromUtf8(bytes));
    weatherjson::decodeSnapshot(bytes);
    weatherjson::decodePlace(bytes);
    return 0;
}
