#pragma once

#include "Platform/PixelImage.h"

#include <QString>

#include <chrono>

namespace Tessary::LogoImageDecoder {

// The kinds of logo file the store accepts, told apart by content, never by name.
enum class LogoFileType { png, tiff, pdf };

// Limits of a logo image: each side 1…maximumSide, at most maximumPixelCount pixels (checked
// before decoding whenever the file states its pixel size), and the largest longer side a decode
// may ask for.
inline constexpr qint64 maximumSide = 20000;
inline constexpr qint64 maximumPixelCount = 100'000'000;

// How long rendering a PDF page may take when its longer side is 2000 pixels (the import's trial
// decode); a larger render may take longer in proportion to its area (4000 pixels: four times as
// long), a smaller one as long. Honest logos render in a small fraction of it even on a busy
// machine; a page that draws past it (form objects drawing one another over and over, say) is
// refused as malformed at import and at every later load.
inline constexpr std::chrono::milliseconds pdfRenderBudget{3000};

// The type of the file at `path` by its first bytes. Throws LogoAssetError: malformed when the
// file cannot be read or holds no image the system knows, unsupportedType for an image of another
// kind (JPEG, GIF, SVG, HEIC, …).
LogoFileType fileType(const QString &path);

// "png", "tiff" or "pdf".
QString filenameExtension(LogoFileType type);

// Decodes the first image (the first page of a PDF) with its orientation applied, its longer side
// at most clamp(maximumDimension, 1, maximumSide) pixels.
//
// Raster files (PNG, TIFF) are decoded as photos are (PngDecoder, TiffDecoder, the orientation
// their metadata records) and never enlarged. A PDF page has no pixel size of its own: it is
// rendered with its longer side at exactly that clamped maximum, on a transparent background,
// and made smaller still if it would exceed maximumPixelCount.
//
// Colour: an RGB or grey ICC profile of the file travels with the image (for a PNG without one,
// the colour space its gAMA/cHRM chunks describe; none for an sRGB chunk). Profiles of other
// models (CMYK) are dropped: the pixels are then read as sRGB. PDF pages are rendered as sRGB.
//
// A PDF page's rendering is timed against `pdfBudget` in place of pdfRenderBudget (0 refuses every
// page). The time is checked between drawing operations and at the end: one operation that takes
// long (a huge embedded image) is not cut short, but its page is refused once it is done.
//
// Throws LogoAssetError: unreasonableDimensions when the stated pixel size breaks the limits,
// malformed when decoding fails or a PDF page's rendering runs past its budget. Thread-safe;
// several decodes may run at once (PDF pages render one at a time, each timed from its own start).
PixelImage decode(const QString &path, LogoFileType type, qint64 maximumDimension,
                  std::chrono::milliseconds pdfBudget = pdfRenderBudget);

} // namespace Tessary::LogoImageDecoder
