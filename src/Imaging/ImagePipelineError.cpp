/*
 * Builds the errors of loading, rendering and writing images, and words them for the user. Each
 * factory sets the kind and only the associated values that kind uses, leaving the others at their
 * defaults, which equality relies on. Some kinds share a field, so a stored text or size has a
 * meaning only together with the kind. The wording is produced when it is asked for, by switches
 * over the kind, so a new kind needs an entry in both the description and the suggestion.
 */
#include "Imaging/ImagePipelineError.h"

#include "Platform/ByteCountFormat.h"

namespace Tessary {

ImagePipelineError ImagePipelineError::unreadableFile()
{
    return ImagePipelineError(Kind::unreadableFile);
}

// Keeps the plain number; it is formatted only when the description is asked for.
ImagePipelineError ImagePipelineError::fileTooLarge(qint64 bytes)
{
    ImagePipelineError error(Kind::fileTooLarge);
    error.m_bytes = bytes;
    return error;
}

ImagePipelineError ImagePipelineError::unsupportedType(const QString &typeName)
{
    ImagePipelineError error(Kind::unsupportedType);
    // The same field holds the format name for the two writing errors; the kind tells which it is.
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
    // Shares the field with unreasonableDimensions. Two errors with equal numbers still differ,
    // because equality compares the kind first.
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

// Both arguments have the same type, so swapping them would compile and report the sizes the wrong
// way round.
ImagePipelineError ImagePipelineError::fullResolutionMismatch(PixelSize expected, PixelSize decoded)
{
    ImagePipelineError error(Kind::fullResolutionMismatch);
    error.m_size = expected;
    error.m_decoded = decoded;
    return error;
}

ImagePipelineError ImagePipelineError::encodingFailed(const QString &format, const QString &systemReason)
{
    ImagePipelineError error(Kind::encodingFailed);
    error.m_text = format;
    // Kept apart from the format name: it appears in failureReason(), not in the description, and
    // does not take part in equality.
    error.m_systemReason = systemReason;
    return error;
}

// Goes through the string overload, so an error made from the enum equals one made from the same
// name as text.
ImagePipelineError ImagePipelineError::encodingFailed(ExportFormat format, const QString &systemReason)
{
    return encodingFailed(storedString(format), systemReason);
}

ImagePipelineError ImagePipelineError::outputWriteFailed(const QString &format, const QString &systemReason)
{
    ImagePipelineError error(Kind::outputWriteFailed);
    error.m_text = format;
    error.m_systemReason = systemReason;
    return error;
}

ImagePipelineError ImagePipelineError::outputWriteFailed(ExportFormat format, const QString &systemReason)
{
    return outputWriteFailed(storedString(format), systemReason);
}

// Translation happens in this call, so the text follows the translators installed now, not those
// present when the error was thrown.
QString ImagePipelineError::errorDescription() const
{
    switch (m_kind) {
    case Kind::unreadableFile:
        return tr("Kelvra could not read this file.");
    case Kind::fileTooLarge:
        return tr("This file is too large to inspect safely (%1).").arg(formattedByteCount(m_bytes));
    case Kind::unsupportedType:
        return tr("%1 is not supported. Choose a JPEG, PNG, TIFF, or HEIC image.").arg(m_text);
    case Kind::malformedImage:
        return tr("This file is not a valid image or is damaged.");
    case Kind::unreasonableDimensions:
        // The numbers are turned into strings first, which gives plain digits: 60000 × 10, with no
        // group separators. Both placeholders are filled in one pass.
        return tr("The image dimensions (%1 × %2) are too large to process safely.")
            .arg(QString::number(m_size.width), QString::number(m_size.height));
    case Kind::decodingFailed:
        return tr("The image could not be decoded.");
    case Kind::renderingFailed:
        return tr("Kelvra could not render the framed image.");
    case Kind::invalidRenderRecipe:
        return tr("These framing settings contain an invalid numeric value.");
    case Kind::unreasonableOutputDimensions:
        return tr("The framed output dimensions (%1 × %2) are too large to render safely.")
            .arg(QString::number(m_size.width), QString::number(m_size.height));
    case Kind::destinationIsSource:
        return tr("The output cannot replace the source image. Choose a different filename.");
    case Kind::destinationExists:
        return tr("A file already exists at that location. Choose a new filename.");
    // For example, a photo recorded at 4000 × 3000 but decoded at 2000 × 1500 reads "at 2000 ×
    // 1500 instead of its full 4000 × 3000".
    case Kind::fullResolutionMismatch:
        // The decoded size first, then the size recorded at import.
        return tr("Kelvra decoded this image at %1 × %2 instead of its full %3 × %4. No output file was written.")
            .arg(QString::number(m_decoded.width), QString::number(m_decoded.height), QString::number(m_size.width),
                 QString::number(m_size.height));
    case Kind::encodingFailed:
        return tr("The %1 image could not be encoded. No output file was written.").arg(m_text);
    // Differs from encodingFailed in which step went wrong: here the encoded image existed and
    // only storing it failed.
    case Kind::outputWriteFailed:
        return tr("The %1 image was created, but the system could not write it to the selected location. "
                  "No output file was written.")
            .arg(m_text);
    }
    // Reached only if the kind holds a value outside the enum, since each enumerator returns
    // above. Without a default label, compilers that warn about unhandled enumerators can point
    // out a new kind.
    return QString();
}

// Depends on the stored text alone, not on the kind: an empty reason counts as none, so a caller
// never receives an empty string to show.
std::optional<QString> ImagePipelineError::failureReason() const
{
    if (m_systemReason.isEmpty())
        return std::nullopt;
    return m_systemReason;
}

// Kinds that the user can resolve in the same way share one suggestion, so changing a text here
// may affect more than one error.
std::optional<QString> ImagePipelineError::recoverySuggestion() const
{
    switch (m_kind) {
    case Kind::unreadableFile:
        return tr("Confirm the file still exists and that you have permission to read it.");
    // Too many bytes and too many pixels have the same remedy, a smaller copy.
    case Kind::fileTooLarge:
    case Kind::unreasonableDimensions:
        return tr("Use a smaller exported copy of the image. The original file was not changed.");
    case Kind::unsupportedType:
        return tr("Export the source as JPEG, PNG, TIFF, or HEIC, then add that copy.");
    case Kind::malformedImage:
    case Kind::decodingFailed:
        return tr("Try opening the file in an image editor and exporting a fresh copy.");
    case Kind::renderingFailed:
        return tr("Reduce the frame or logo size and try again.");
    case Kind::invalidRenderRecipe:
    // Output dimensions grow with twice the border, so a narrower frame helps here as well as for
    // an invalid number.
    case Kind::unreasonableOutputDimensions:
        return tr("Reduce the frame width or restore a known-good preset.");
    case Kind::destinationIsSource:
        return tr("Choose a different output folder or filename.");
    case Kind::destinationExists:
        return tr("Choose Append a Number, Skip Existing, or explicitly confirm replacement.");
    case Kind::fullResolutionMismatch:
        return tr("Export a fresh copy of the image from an image editor, then add that copy and try again.");
    case Kind::encodingFailed:
    case Kind::outputWriteFailed:
        return tr("Check available disk space and folder permissions, then try again.");
    }
    return std::nullopt;
}

// For example, two encodingFailed errors for "JPEG" are equal even if only one of them carries "No
// space left on device". Code that needs the reason must compare it separately.
bool operator==(const ImagePipelineError &a, const ImagePipelineError &b)
{
    // Associated values a kind does not use stay at their defaults, so comparing all of them compares
    // exactly the kind's own. The system's reason is a detail, not a value of the kind.
    return a.m_kind == b.m_kind && a.m_bytes == b.m_bytes && a.m_text == b.m_text && a.m_size == b.m_size
        && a.m_decoded == b.m_decoded;
}

} // namespace Tessary
