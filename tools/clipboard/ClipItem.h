#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace tindral {

// What was copied. The names are the raw values ("text", "link", …), in this order.
enum class ClipKind { text, link, color, image, file };

QString clipKindName(ClipKind kind);
std::optional<ClipKind> clipKindFromName(const QString& name);
QList<ClipKind> allClipKinds();

// One entry of the clipboard history. The field names are the keys of its JSON form.
struct ClipItem {
    QString id;                        // upper-case UUID, 36 characters
    ClipKind kind = ClipKind::text;
    std::optional<QString> text;       // text: as copied; link: trimmed; color: trimmed, upper case
    std::optional<QStringList> paths;  // file: the paths; image from one file: that file
    std::optional<QString> imageFile;  // image: "<id>.png" in the Images folder
    std::optional<double> imageWidth;
    std::optional<double> imageHeight;
    std::optional<QString> sourceBundleID;   // desktop-entry id of the application copied from
    std::optional<QString> sourceName;
    QDateTime copiedAt;
    bool pinned = false;
    QString fingerprint;               // 64 lower-case hex digits (SHA-256)

    bool operator==(const ClipItem&) const = default;

    // Text, last path components, source name and kind, joined with spaces, lower case.
    QString searchText() const;

    QJsonObject toJson() const;
    // nullopt when a required key is missing or "kind" is unknown. An "imageFile" that is
    // not "<UUID>.png" is dropped: the name decides which file delete, trim and open touch.
    static std::optional<ClipItem> fromJson(const QJsonValue& value);
};

// A fresh id: an upper-case UUID without braces.
QString newClipID();
// Whether `name` is an image file name the store writes: "<UUID>.png".
bool isStoredImageName(const QString& name);
// The lower-case hexadecimal SHA-256 of `bytes`.
QString sha256Hex(const QByteArray& bytes);

} // namespace tindral
