#pragma once

#include "Models/ExportFormat.h"
#include "Models/PixelSize.h"
#include "Platform/LocalizedError.h"

#include <QCoreApplication>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace Tessary {

// The one error of loading, rendering and writing images. Each kind carries a fixed English
// description and recovery suggestion; the user reads them only through UserFacingError::message.
// Numbers in the texts are plain digits without grouping. An export's encodingFailed and
// outputWriteFailed may also carry the system's reason ("No space left on device") as their
// failure reason, shown between the two, so that a full volume is not taken for a bad photo; it is
// a detail that equality ignores. A plain value: copy freely, compare with ==.
class ImagePipelineError : public LocalizedError
{
    Q_DECLARE_TR_FUNCTIONS(ImagePipelineError)

public:
    enum class Kind {
        unreadableFile,
        fileTooLarge,
        unsupportedType,
        malformedImage,
        unreasonableDimensions,
        decodingFailed,
        renderingFailed,
        invalidRenderRecipe,
        unreasonableOutputDimensions,
        destinationIsSource,
        destinationExists,
        fullResolutionMismatch,
        encodingFailed,
        outputWriteFailed,
    };

    // Raised by the photo loader (unsupportedType also by the batch importer).
    static ImagePipelineError unreadableFile();
    // `bytes`: the file's size.
    static ImagePipelineError fileTooLarge(qint64 bytes);
    // `typeName`: the file type as the system describes it, e.g. "GIF image".
    static ImagePipelineError unsupportedType(const QString &typeName);
    static ImagePipelineError malformedImage();
    // The stored size of the image, in pixels.
    static ImagePipelineError unreasonableDimensions(qint64 width, qint64 height);
    static ImagePipelineError decodingFailed();

    // Raised by the render bounds check and the drawing.
    static ImagePipelineError renderingFailed();
    static ImagePipelineError invalidRenderRecipe();
    // The framed output size at the scale being rendered, in pixels.
    static ImagePipelineError unreasonableOutputDimensions(qint64 width, qint64 height);
    // `expected`: the oriented size recorded at import; `decoded`: what the full-resolution decode gave.
    static ImagePipelineError fullResolutionMismatch(PixelSize expected, PixelSize decoded);

    // Raised by the image exporter. `format`: the format's name, "JPEG", "PNG", "TIFF" or "HEIC";
    // `systemReason`: the system's wording of why the file could not be written, empty when the
    // system gave none (SystemErrorText).
    static ImagePipelineError destinationIsSource();
    static ImagePipelineError destinationExists();
    static ImagePipelineError encodingFailed(const QString &format, const QString &systemReason = QString());
    static ImagePipelineError encodingFailed(ExportFormat format, const QString &systemReason = QString());
    static ImagePipelineError outputWriteFailed(const QString &format, const QString &systemReason = QString());
    static ImagePipelineError outputWriteFailed(ExportFormat format, const QString &systemReason = QString());

    Kind kind() const { return m_kind; }

    // Associated values; each is meaningful only for the kinds named, and zero or empty otherwise.
    qint64 bytes() const { return m_bytes; } // fileTooLarge
    QString typeName() const { return m_text; } // unsupportedType
    QString format() const { return m_text; } // encodingFailed, outputWriteFailed
    qint64 width() const { return m_size.width; } // unreasonableDimensions, unreasonableOutputDimensions
    qint64 height() const { return m_size.height; } // unreasonableDimensions, unreasonableOutputDimensions
    PixelSize expected() const { return m_size; } // fullResolutionMismatch
    PixelSize decoded() const { return m_decoded; } // fullResolutionMismatch
    QString systemReason() const { return m_systemReason; } // encodingFailed, outputWriteFailed

    QString errorDescription() const override;
    // The system's reason, when there is one.
    std::optional<QString> failureReason() const override;
    std::optional<QString> recoverySuggestion() const override;

    // Same kind and equal associated values; the system's reason is not compared.
    friend bool operator==(const ImagePipelineError &a, const ImagePipelineError &b);

private:
    explicit ImagePipelineError(Kind kind)
        : m_kind(kind)
    { }

    Kind m_kind;
    qint64 m_bytes = 0;
    QString m_text;
    PixelSize m_size; // the dimensions, or the expected size
    PixelSize m_decoded;
    QString m_systemReason;
};

} // namespace Tessary
