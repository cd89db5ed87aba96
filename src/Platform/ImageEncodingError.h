#pragma once

#include "Platform/ImageFileFormat.h"
#include "Platform/LocalizedError.h"

#include <QCoreApplication>
#include <QString>

namespace Tessary {

// Thrown by ImageDestination when a file cannot be created or encoded. The exporter turns it into
// its own error for the user, which shows the system's reason when there is one (systemError);
// `detail` is the codec's or the system's wording, kept for tests and never shown.
class ImageEncodingError : public LocalizedError
{
    Q_DECLARE_TR_FUNCTIONS(ImageEncodingError)

public:
    // `systemError`: the errno value of the system call that failed (ENOSPC, EFBIG, ...), or 0
    // when the codec failed on its own.
    ImageEncodingError(ImageFileFormat format, QString detail, int systemError = 0);

    ImageFileFormat format() const { return m_format; }
    const QString &detail() const { return m_detail; }
    int systemError() const { return m_systemError; }

    // "The JPEG image could not be encoded."
    QString errorDescription() const override;

private:
    ImageFileFormat m_format;
    QString m_detail;
    int m_systemError = 0;
};

} // namespace Tessary
