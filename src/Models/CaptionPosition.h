#pragma once

#include "Models/EnumerationTable.h"

#include <QString>

#include <array>
#include <optional>

// Every enumeration of the system follows one pattern (shown here for CaptionPosition):
//
//   enum class X { ... };                       cases in their listed order
//   inline constexpr auto xTable = enumerationTable<X>({{X::a, u"A"}, ...});
//                                               the cases with their stored strings, in the listed
//                                               order (Models/EnumerationTable.h): the four
//                                               functions below answer from it, inline in the
//                                               header; a source file holds only further members
//   QString storedString(X);                    the fixed stored string: picker label, JSON value,
//                                               identity in lists
//   std::optional<X> xFromStoredString(const QString &);
//                                               exact match, case included; nullopt otherwise
//   constexpr std::array<X, N> allXs();         all cases in their listed order
//   size_t qHash(X, size_t seed = 0);           agrees with ==
//   further members as free functions:         e.g. bool isInBorder(CaptionPosition)
//
// (`x` is the type name in lowerCamelCase: captionPositionFromStoredString, allCaptionPositions.)
// A stored enumeration is written to JSON as QJsonValue(storedString(x)) and read with
// Json::requiredEnum / Json::optionalEnum (Platform/JsonReading.h) and the FromStoredString
// function.

namespace Tessary {

// An anchor position of the caption or the logo: nine over the photo, six in the border bands
// above and below it.
enum class CaptionPosition {
    imageTopLeft,
    imageTopCenter,
    imageTopRight,
    imageCenterLeft,
    imageCenter,
    imageCenterRight,
    imageBottomLeft,
    imageBottomCenter,
    imageBottomRight,
    borderTopLeft,
    borderTopCenter,
    borderTopRight,
    borderBottomLeft,
    borderBottomCenter,
    borderBottomRight,
};

// The cases in their listed order with their stored strings.
inline constexpr auto captionPositionTable = enumerationTable<CaptionPosition>({
    {CaptionPosition::imageTopLeft, u"Image · Top Left"},
    {CaptionPosition::imageTopCenter, u"Image · Top Center"},
    {CaptionPosition::imageTopRight, u"Image · Top Right"},
    {CaptionPosition::imageCenterLeft, u"Image · Center Left"},
    {CaptionPosition::imageCenter, u"Image · Center"},
    {CaptionPosition::imageCenterRight, u"Image · Center Right"},
    {CaptionPosition::imageBottomLeft, u"Image · Bottom Left"},
    {CaptionPosition::imageBottomCenter, u"Image · Bottom Center"},
    {CaptionPosition::imageBottomRight, u"Image · Bottom Right"},
    {CaptionPosition::borderTopLeft, u"Border · Top Left"},
    {CaptionPosition::borderTopCenter, u"Border · Top Center"},
    {CaptionPosition::borderTopRight, u"Border · Top Right"},
    {CaptionPosition::borderBottomLeft, u"Border · Bottom Left"},
    {CaptionPosition::borderBottomCenter, u"Border · Bottom Center"},
    {CaptionPosition::borderBottomRight, u"Border · Bottom Right"},
});

// "Image · Top Left" … "Border · Bottom Right" (the words joined by blank, U+00B7, blank).
inline QString storedString(CaptionPosition position)
{
    return captionPositionTable.storedString(position);
}

inline std::optional<CaptionPosition> captionPositionFromStoredString(const QString &text)
{
    return captionPositionTable.fromStoredString(text);
}

constexpr std::array<CaptionPosition, 15> allCaptionPositions()
{
    return captionPositionTable.values();
}

inline size_t qHash(CaptionPosition position, size_t seed = 0) noexcept
{
    return captionPositionTable.hash(position, seed);
}

// True for the six border positions.
constexpr bool isInBorder(CaptionPosition position)
{
    return position >= CaptionPosition::borderTopLeft;
}

} // namespace Tessary
