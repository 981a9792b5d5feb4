#pragma once

#include "platform/TypedSettings.h"

namespace tindral {

// Output format of the file press.
enum class PressFormat { jpeg, png, heic, pdf };
template<>
struct EnumInfo<PressFormat> {
    using Raw = QString;
    static constexpr StoredAs stored = StoredAs::JsonRawValue;
    static constexpr const char* name = "PressFormat";
    static const std::vector<std::pair<PressFormat, QString>>& cases()
    {
        static const std::vector<std::pair<PressFormat, QString>> c{
            {PressFormat::jpeg, QStringLiteral("jpeg")},
            {PressFormat::png, QStringLiteral("png")},
            {PressFormat::heic, QStringLiteral("heic")},
            {PressFormat::pdf, QStringLiteral("pdf")},
        };
        return c;
    }
};

// Limit on the longest side of the output, in pixels (0: none).
enum class PressResize { original, large, medium, small };
template<>
struct EnumInfo<PressResize> {
    using Raw = qint64;
    static constexpr StoredAs stored = StoredAs::JsonRawValue;
    static constexpr const char* name = "PressResize";
    static const std::vector<std::pair<PressResize, qint64>>& cases()
    {
        static const std::vector<std::pair<PressResize, qint64>> c{
            {PressResize::original, 0},
            {PressResize::large, 3840},
            {PressResize::medium, 2048},
            {PressResize::small, 1024},
        };
        return c;
    }
};

} // namespace tindral
