#pragma once

#include <QFlags>
#include <QString>

namespace tindral {

// Sizes of files and volumes as people read them: decimal units (1 KB = 1000 bytes), written
// in the C number format with a point. Bytes and kilobytes are whole numbers, megabytes carry
// one decimal, gigabytes and terabytes two ("512 bytes", "34 KB", "12.3 MB", "245.18 GB").
namespace bytecounttext {

enum class Unit {
    bytes = 0x01,
    kilobytes = 0x02,
    megabytes = 0x04,
    gigabytes = 0x08,
    terabytes = 0x10,
};
Q_DECLARE_FLAGS(Units, Unit)

inline constexpr Units allUnits = Units(0x1f);

// `bytes` in the largest of the `allowed` units that holds at least one whole unit, else in
// the smallest allowed one ("0.42 GB" when only gigabytes and terabytes are allowed). A
// figure that rounds up to 1000 of its unit moves to the next allowed unit ("1.0 MB", not
// "1000 KB"). Negative counts keep their sign. No allowed unit means all of them.
QString fileText(qint64 bytes, Units allowed = allUnits);

} // namespace bytecounttext

} // namespace tindral

Q_DECLARE_OPERATORS_FOR_FLAGS(tindral::bytecounttext::Units)
