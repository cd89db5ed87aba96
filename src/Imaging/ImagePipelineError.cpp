#include "Imaging/ImagePipelineError.h"

#include "Platform/ByteCountFormat.h"

namespace Tessary {

using namespace Qt::StringLiterals;

namespace {

QString dimensions(qint64 width, qint64 height)
{
    return QString::number(width) + u" × "_s + QString::number(height);
}

} // namespace

ImagePipelineError ImagePipelineError::unreadableFile()
{
    return ImagePipelineError(Kind::unreadableFile);
}

ImagePipelineError ImagePipelineError::fileTooLarge(qint64 bytes)
{
    ImagePipelineError error(Kind::fileTooLarge);
    error.m_bytes = bytes;
    return error;
}

ImagePipelineError ImagePipelineError::unsupportedType(const QString &typeName)
{
    ImagePipelineError error(Kind::unsupportedType);
    error.m_text = typeName;
    return error;
}

ImagePipelineError ImagePipelineError::malformedImage()
{
    return ImagePipelineError(Kind::malformedImage);
}

ImagePipelineError ImagePipelineError::unreasonableDimensions(qint64 width, qint64 height)
{
    ImagePipelineError error(Kind::unreasonableDimensions);
    error.m_size = PixelSize{width, height};
    return error;
}

ImagePipelineError ImagePipelineError::decodingFailed()
{
    return ImagePipelineError(Kind::decodingFailed);
}

ImagePipelineError ImagePipelineError::renderingFailed()
{
    return ImagePipelineError(Kind::renderingFailed);
}

ImagePipelineError ImagePipelineError::invalidRenderRecipe()
{
    return ImagePipelineError(Kind::invalidRenderRecipe);
}

ImagePipelineError ImagePipelineError::unreasonableOutputDimensions(qint64 width, qint64 height)
{
    ImagePipelineError error(Kind::unreasonableOutputDimensions);
    error.m_size = PixelSize{width, height};
    return error;
}

ImagePipelineError ImagePipelineError::destinationIsSource()
{
    return ImagePipelineError(Kind::destinationIsSource);
}

ImagePipelineError ImagePipelineError::destinationExists()
{
    return ImagePipelineError(Kind::destinationExists);
}

ImagePipelineError ImagePipelineError::fullResolutionMismatch(PixelSize expected, PixelSize decoded)
{
    ImagePipelineError error(Kind::fullResolutionMismatch);
    error.m_size = expected;
    error.m_decoded = decoded;
    return error;
}

ImagePipelineError ImagePipelineError::encodingFailed(const QString &format)
{
    ImagePipelineError error(Kind::encodingFailed);
    error.m_text = format;
    return error;
}

ImagePipelineError ImagePipelineError::encodingFailed(ExportFormat format)
{
    return encodingFailed(storedString(format));
}

ImagePipelineError ImagePipelineError::outputWriteFailed(const QString &format)
{
    ImagePipelineError error(Kind::outputWriteFailed);
    error.m_text = format;
    return error;
}

ImagePipelineError ImagePipelineError::outputWriteFailed(ExportFormat format)
{
    return outputWriteFailed(storedString(format));
}

QString ImagePipelineError::errorDescription() const
{
    switch (m_kind) {
    case Kind::unreadableFile:
        return u"Kelvra could not read this file."_s;
    case Kind::fileTooLarge:
        return u"This file is too large to inspect safely ("_s + formattedByteCount(m_bytes) + u")."_s;
    case Kind::unsupportedType:
        return m_text + u" is not supported. Choose a JPEG, PNG, TIFF, or HEIC image."_s;
    case Kind::malformedImage:
        return u"This file is not a valid image or is damaged."_s;
    case Kind::unreasonableDimensions:
        return u"The image dimensions ("_s + dimensions(m_size.width, m_size.height)
            + u") are too large to process safely."_s;
    case Kind::decodingFailed:
        return u"The image could not be decoded."_s;
    case Kind::renderingFailed:
        return u"Kelvra could not render the framed image."_s;
    case Kind::invalidRenderRecipe:
        return u"These framing settings contain an invalid numeric value."_s;
    case Kind::unreasonableOutputDimensions:
        return u"The framed output dimensions ("_s + dimensions(m_size.width, m_size.height)
            + u") are too large to render safely."_s;
    case Kind::destinationIsSource:
        return u"The output cannot replace the source image. Choose a different filename."_s;
    case Kind::destinationExists:
        return u"A file already exists at that location. Choose a new filename."_s;
    case Kind::fullResolutionMismatch:
        // The decoded size first, then the size recorded at import.
        return u"Kelvra decoded this image at "_s + dimensions(m_decoded.width, m_decoded.height)
            + u" instead of its full "_s + dimensions(m_size.width, m_size.height) + u". No output file was written."_s;
    case Kind::encodingFailed:
        return u"The "_s + m_text + u" image could not be encoded. No output file was written."_s;
    case Kind::outputWriteFailed:
        return u"The "_s + m_text
            + u" image was created, but the system could not write it to the selected location. "
              u"No output file was written."_s;
    }
    return QString();
}

std::optional<QString> ImagePipelineError::recoverySuggestion() const
{
    switch (m_kind) {
    case Kind::unreadableFile:
        return u"Confirm the file still exists and that you have permission to read it."_s;
    case Kind::fileTooLarge:
    case Kind::unreasonableDimensions:
        return u"Use a smaller exported copy of the image. The original file was not changed."_s;
    case Kind::unsupportedType:
        return u"Export the source as JPEG, PNG, TIFF, or HEIC, then add that copy."_s;
    case Kind::malformedImage:
    case Kind::decodingFailed:
        return u"Try opening the file in an image editor and exporting a fresh copy."_s;
    case Kind::renderingFailed:
        return u"Reduce the frame or logo size and try again."_s;
    case Kind::invalidRenderRecipe:
    case Kind::unreasonableOutputDimensions:
        return u"Reduce the frame width or restore a known-good preset."_s;
    case Kind::destinationIsSource:
        return u"Choose a different output folder or filename."_s;
    case Kind::destinationExists:
        return u"Choose Append a Number, Skip Existing, or explicitly confirm replacement."_s;
    case Kind::fullResolutionMismatch:
        return u"Export a fresh copy of the image from an image editor, then add that copy and try again."_s;
    case Kind::encodingFailed:
    case Kind::outputWriteFailed:
        return u"Check available disk space and folder permissions, then try again."_s;
    }
    return std::nullopt;
}

bool operator==(const ImagePipelineError &a, const ImagePipelineError &b)
{
    // Associated values a kind does not use stay at their defaults, so comparing all of them compares
    // exactly the kind's own.
    return a.m_kind == b.m_kind && a.m_bytes == b.m_bytes && a.m_text == b.m_text && a.m_size == b.m_size
        && a.m_decoded == b.m_decoded;
}

} // namespace Tessary
