#pragma once

#include "Platform/ImageFileFormat.h"
#include "Platform/LocalizedError.h"

#include <QCoreApplication>
#include <QString>

namespace Tessary {

// Thrown by ImageDestination when a file cannot be created or encoded. The exporter turns it into
// its own error for the user; `detail` is the codec's or the system's wording, kept for tests and
// never shown.
class ImageEncodingError : public LocalizedError
{
    Q_DECLARE_TR_FUNCTIONS(ImageEncodingError)

public:
    ImageEncodingError(ImageFileFormat format, QString detail);

    ImageFileFormat format() const { return m_format; }
    const QString &detail() const { return m_detail; }

    // "The JPEG image could not be encoded."
    QString errorDescription() const override;

private:
    ImageFileFormat m_format;
    QString m_detail;
};

} // namespace Tessary
