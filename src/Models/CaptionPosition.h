#pragma once

#include "Models/EnumerationTable.h"

#include <QString>

#include <array>
#include <optional>

// Every enumeration of the system follows one pattern (shown here for CaptionPosition):
//
//   enum class X { ... };                       cases in their listed order
//   inline constexpr auto xTable = enumerationTable<X, "X">({{X::a, QT_TRANSLATE_NOOP("X", "A")}, ...});
//                                               the cases with their stored strings, in the listed
//                                               order (Models/EnumerationTable.h): the functions
//                                               below answer from it, inline in the header; a
//                                               source file holds only further members. An
//                                               enumeration no picker shows names no context and
//                                               marks nothing: enumerationTable<X>({{X::a, "A"}, ...})
//   QString storedString(X);                    the fixed stored string: JSON value, identity in
//                                               lists, the text of summaries
//   QString displayName(X);                     a picker's label: the stored string (or the
//                                               entry's own label), translated in the context "X"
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

// The cases in their listed order with their stored strings and the pickers' labels: a picker
// lists the positions by band, each labelled by its place within the band.
inline constexpr auto captionPositionTable = enumerationTable<CaptionPosition, "CaptionPosition">({
    {CaptionPosition::imageTopLeft, "Image · Top Left", QT_TRANSLATE_NOOP("CaptionPosition", "Top Left")},
    {CaptionPosition::imageTopCenter, "Image · Top Center", QT_TRANSLATE_NOOP("CaptionPosition", "Top Center")},
    {CaptionPosition::imageTopRight, "Image · Top Right", QT_TRANSLATE_NOOP("CaptionPosition", "Top Right")},
    {CaptionPosition::imageCenterLeft, "Image · Center Left", QT_TRANSLATE_NOOP("CaptionPosition", "Center Left")},
    {CaptionPosition::imageCenter, "Image · Center", QT_TRANSLATE_NOOP("CaptionPosition", "Center")},
    {CaptionPosition::imageCenterRight, "Image · Center Right", QT_TRANSLATE_NOOP("CaptionPosition", "Center Right")},
    {CaptionPosition::imageBottomLeft, "Image · Bottom Left", QT_TRANSLATE_NOOP("CaptionPosition", "Bottom Left")},
    {CaptionPosition::imageBottomCenter, "Image · Bottom Center",
     QT_TRANSLATE_NOOP("CaptionPosition", "Bottom Center")},
    {CaptionPosition::imageBottomRight, "Image · Bottom Right", QT_TRANSLATE_NOOP("CaptionPosition", "Bottom Right")},
    {CaptionPosition::borderTopLeft, "Border · Top Left", QT_TRANSLATE_NOOP("CaptionPosition", "Top Left")},
    {CaptionPosition::borderTopCenter, "Border · Top Center", QT_TRANSLATE_NOOP("CaptionPosition", "Top Center")},
    {CaptionPosition::borderTopRight, "Border · Top Right", QT_TRANSLATE_NOOP("CaptionPosition", "Top Right")},
    {CaptionPosition::borderBottomLeft, "Border · Bottom Left", QT_TRANSLATE_NOOP("CaptionPosition", "Bottom Left")},
    {CaptionPosition::borderBottomCenter, "Border · Bottom Center",
     QT_TRANSLATE_NOOP("CaptionPosition", "Bottom Center")},
    {CaptionPosition::borderBottomRight, "Border · Bottom Right", QT_TRANSLATE_NOOP("CaptionPosition", "Bottom Right")},
});

// "Image · Top Left" … "Border · Bottom Right" (the words joined by blank, U+00B7, blank).
inline QString storedString(CaptionPosition position)
{
    return captionPositionTable.storedString(position);
}

// The place within its band ("Top Left"), as a picker shows it.
inline QString displayName(CaptionPosition position)
{
    return captionPositionTable.displayName(position);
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
