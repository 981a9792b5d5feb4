#pragma once

#include <QString>
#include <QtGlobal>

namespace tindral {

// The short text of a count, the same in every locale: 999, 1.2K, 45K, 3.4M, 2.5B.
//
// The quotient (n / 1,000, 1,000,000 or 1,000,000,000) is computed in double precision and
// written with a fixed number of decimals, rounded correctly from its binary value with exact
// ties to the even digit (1,250 gives "1.2K"):
//   1,000,000,000 and more: "B", no decimal from 100 on, else one;
//   1,000,000 and more:     "M", no decimal from 100 on, else one;
//   10,000 and more:        "K", no decimal (999,999 gives "1000K");
//   1,000 and more:         "K", one decimal (9,999 gives "10.0K");
//   below 1,000:            the plain integer.
// A negative count is written as its magnitude after a minus sign.
QString formatCompactCount(qint64 n);

} // namespace tindral
