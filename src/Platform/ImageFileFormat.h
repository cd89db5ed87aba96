#pragma once

#include <QString>

namespace Tessary {

// The file formats that ImageDestination writes.
enum class ImageFileFormat {
    jpeg,
    png,
    tiff,
    heic,
};

// "JPEG", "PNG", "TIFF", "HEIC": the name the user reads in errors.
QString imageFileFormatName(ImageFileFormat format);

} // namespace Tessary
