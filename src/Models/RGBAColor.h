#pragma once

#include <QColor>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace Tessary {

// A colour as four sRGB components, nominally 0…1. Nothing enforces the range: values read from
// a preset are kept as stored (1.5, negative, even NaN), and the functions below clamp where a
// colour is used. Equality compares the components numerically (0 equals −0, NaN equals nothing).
struct RGBAColor
{
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    static constexpr RGBAColor white() { return {1, 1, 1, 1}; }
    static constexpr RGBAColor black() { return {0, 0, 0, 1}; }

    // The colour for drawing and for the UI, in sRGB; each component clamped to 0…1 (NaN → 0).
    QColor toQColor() const;

    // "red 128, green 64, blue 255": each component clamped to 0…1 (NaN → 0), times 255, rounded
    // half away from zero. Alpha is not mentioned.
    QString accessibilityDescription() const;

    // {"red", "green", "blue", "alpha"}, all four numbers required on reading, taken as they stand.
    // Throws JsonDecodingError. toJson writes what it holds (see Platform/JsonReading.h on
    // non-finite numbers).
    static RGBAColor fromJson(const QJsonValue &value);
    QJsonObject toJson() const;

    friend bool operator==(const RGBAColor &, const RGBAColor &) = default;
};

size_t qHash(const RGBAColor &color, size_t seed = 0) noexcept;

} // namespace Tessary
