#pragma once

#include "Models/PhotoMetadata.h"
#include "Models/PixelSize.h"
#include "Models/SupportedImageType.h"
#include "Platform/PixelImage.h"

#include <QString>
#include <QUrl>

namespace Tessary {

// One photo of the session as the loader produced it. Treated as immutable once made (copies are
// cheap and may cross threads); identified by its URL and without an equality of its own.
struct ImportedPhoto
{
    QUrl url; // the file as handed to the loader; the photo's identity everywhere in the system
    SupportedImageType type = SupportedImageType::jpeg; // recognised from the content
    PixelSize pixelSize; // the full size after the orientation is applied
    PhotoMetadata metadata;
    // Upright and downsampled: at most 280 px on the longer side for a photo of the session, at
    // most 1600 for the photo decoded for the preview; never larger than pixelSize.
    PixelImage previewSource;
    QString colorProfileName; // the colour profile of previewSource, for display

    const QUrl &id() const { return url; }

    // The last path component of the URL, extension included.
    QString filename() const { return url.fileName(); }
};

} // namespace Tessary
