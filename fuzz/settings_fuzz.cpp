// The settings file after a crash or an edit by hand: the store's load, and each value it
// keeps read back through the typed decoders the settings use.

#include "FuzzSupport.h"
#include "platform/SettingsStore.h"
#include "platform/TypedSettings.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

using namespace tindral;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::startApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 256 * 1024)
        return 0;
    const QByteArray bytes = fuzz::bytes(data, size);
    fuzz::clearScratch();
    const QString path = fuzz::scratchFolder() + QStringLiteral("/settings.json");
    // The store is given only the path, so the input has to be on disk before it is constructed.
    fuzz::writeFile(path, bytes);
    { SettingsStore store(path); }

    // Input that is not JSON, or holds no object under "values", gives an empty object here, and
    // the loop below has nothing to do.
    const QJsonObject values = QJsonDocument::fromJson(bytes).object().value(QStringLiteral("values")).toObject();
    for (auto it = values.begin(); it != values.end(); ++it) {
        int dropped = 0;
        const std::optional<QVariant> v = settingsfile::decode(it.value(), &dropped);
        // A value without a decoded form ends here, as the lines below dereference v.
        if (!v)
            continue;
        // Each codec gets the same value whatever its type, so a string also goes through the
        // number, date and list decoders and a list through the bool one.
        SettingCodec<bool>::decode(*v);
        SettingCodec<qint64>::decode(*v);
        SettingCodec<double>::decode(*v);
        SettingCodec<QString>::decode(*v);
        SettingCodec<QByteArray>::decode(*v);
        SettingCodec<QDateTime>::decode(*v);
        SettingCodec<QStringList>::decode(*v, &dropped);
        SettingCodec<QMap<QString, QString>>::decode(*v, &dropped);
        SettingCodec<QMap<QString, double>>::decode(*v, &dropped);
        SettingCodec<QList<double>>::decode(*v, &dropped);
        settingsfile::encode(*v);
    }
    return 0;
}
