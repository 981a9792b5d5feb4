#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace tindral {

// How the notch animates opening, closing and resizing. In QML: DuvivStyle.duviv.
namespace DuvivStyle {
Q_NAMESPACE
QML_ELEMENT
enum class Style { duviv, floating };
Q_ENUM_NS(Style)
} // namespace DuvivStyle

using Style = DuvivStyle::Style;

} // namespace tindral
