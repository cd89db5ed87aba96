/*
 * Converts a colour between its stored components, JSON, QColor and spoken text. Drawing and
 * speech pass through clampedUnit, while JSON reading and writing keep out-of-range components
 * untouched.
 */
#include "Models/RGBAColor.h"

#include "Platform/JsonReading.h"
#include "Platform/ValueHashing.h"

#include <QCoreApplication>
#include <QHashFunctions>

#include <cmath>

using namespace Qt::StringLiterals;

namespace Tessary {

namespace {

// NaN fails both comparisons and so becomes 0.
double clampedUnit(double component)
{
    if (component > 1.0)
        return 1.0;
    if (component > 0.0)
        return component;
    return 0.0;
}

// Clamping first keeps the cast to int defined even for NaN or huge values; 0.5 gives 127.5 and so
// "128".
QString byteText(double component)
{
    return QString::number(static_cast<int>(std::round(clampedUnit(component) * 255.0)));
}

} // namespace

QColor RGBAColor::toQColor() const
{
    // Unclamped components could make fromRgbF return an extended-RGB or invalid colour.
    return QColor::fromRgbF(float(clampedUnit(red)), float(clampedUnit(green)), float(clampedUnit(blue)),
                            float(clampedUnit(alpha)));
}

QString RGBAColor::accessibilityDescription() const
{
    return QCoreApplication::translate("RGBAColor", "red %1, green %2, blue %3")
        .arg(byteText(red), byteText(green), byteText(blue));
}

RGBAColor RGBAColor::fromJson(const QJsonValue &value)
{
    const QJsonObject object = Json::requireObject(value, "colour"_L1);
    // Braced initialisers run left to right, so when several components are missing, red is
    // checked first.
    return {Json::requiredDouble(object, "red"_L1), Json::requiredDouble(object, "green"_L1),
            Json::requiredDouble(object, "blue"_L1), Json::requiredDouble(object, "alpha"_L1)};
}

QJsonObject RGBAColor::toJson() const
{
    return {{u"red"_s, red}, {u"green"_s, green}, {u"blue"_s, blue}, {u"alpha"_s, alpha}};
}

size_t qHash(const RGBAColor &color, size_t seed) noexcept
{
    // Equality takes 0 and −0 as the same, so both must hash alike.
    return qHashMulti(seed, hashableDouble(color.red), hashableDouble(color.green), hashableDouble(color.blue),
                      hashableDouble(color.alpha));
}

} // namespace Tessary
