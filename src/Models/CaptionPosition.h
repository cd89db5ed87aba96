#pragma once

#include <QString>

#include <array>
#include <optional>

// Every enumeration of the system follows one pattern (shown here for CaptionPosition):
//
//   enum class X { ... };                       cases in their listed order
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

// "Image · Top Left" … "Border · Bottom Right" (the words joined by blank, U+00B7, blank).
QString storedString(CaptionPosition position);
std::optional<CaptionPosition> captionPositionFromStoredString(const QString &text);

constexpr std::array<CaptionPosition, 15> allCaptionPositions()
{
    return {CaptionPosition::imageTopLeft,     CaptionPosition::imageTopCenter,     CaptionPosition::imageTopRight,
            CaptionPosition::imageCenterLeft,  CaptionPosition::imageCenter,        CaptionPosition::imageCenterRight,
            CaptionPosition::imageBottomLeft,  CaptionPosition::imageBottomCenter,  CaptionPosition::imageBottomRight,
            CaptionPosition::borderTopLeft,    CaptionPosition::borderTopCenter,    CaptionPosition::borderTopRight,
            CaptionPosition::borderBottomLeft, CaptionPosition::borderBottomCenter, CaptionPosition::borderBottomRight};
}

// True for the six border positions.
constexpr bool isInBorder(CaptionPosition position)
{
    return position >= CaptionPosition::borderTopLeft;
}

size_t qHash(CaptionPosition position, size_t seed = 0) noexcept;

} // namespace Tessary
