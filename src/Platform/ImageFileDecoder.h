#pragma once

#include "Platform/PixelImage.h"
#include "Platform/StreamedDecode.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QSize>

#include <optional>

namespace Tessary {

// What the container of a file states about its first image, read without decoding.
struct ImageFileLayout
{
    int imageCount = 0; // images in the file; 0 when its container cannot be read
    std::optional<QSize> size; // the first image as decoded (before an EXIF orientation); may be 0 when malformed
    std::optional<QSize> codedSize; // the size the decoder allocates first, where the container states one (HEIF)
};

// The entry points of one format's decoder, as ImageSource calls them with the whole file's bytes:
// the decoder of a row of the format table (Platform/ImageFileFormat.h). Any thread; failures are
// empty results, memory running out among them.
struct ImageFileDecoder
{
    ImageFileLayout (*inspect)(QByteArrayView bytes) = nullptr;
    // The first image as stored, reduced so that neither side exceeds `maximumDimension` and never
    // enlarged, with the file's colour profile; nullopt when the file does not decode to
    // `expectedSize` (the layout's size) or cannot be decoded.
    std::optional<PixelImage> (*decode)(QByteArrayView bytes, QSize expectedSize, int maximumDimension) = nullptr;
    // The whole first image decoded straight into the caller's rows, for a file upright as stored
    // (nullopt for files it does not serve); nullptr for a format without one.
    std::optional<StreamedDecode> (*streamedDecode)(const QByteArray &bytes, QSize expectedSize) = nullptr;
    // A HEIF container: its own boxes orient the decoded image (an EXIF orientation inside is not
    // applied, so the orientation is 1), its EXIF may sit where only libheif finds it, and its
    // streams may code larger pictures than it declares (HeifCodedSizeCheck).
    bool heifContainer = false;
};

} // namespace Tessary
