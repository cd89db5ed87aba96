#pragma once

// Header-only: the photo types live in the product's libraries, which the shared support library
// does not link.

#include "Models/ImportedPhoto.h"
#include "Support/TestSupport.h"

#include <QColor>
#include <QString>

#include <algorithm>

namespace Tessary::Test {

namespace ImportedPhotoFixturesDetail {

inline QSize previewSize(qint64 width, qint64 height)
{
    const double longer = double(std::max<qint64>(1, std::max(width, height)));
    const double scale = std::min(1.0, 120.0 / longer);
    return QSize(std::max(1, int(double(width) * scale)), std::max(1, int(double(height) * scale)));
}

inline ImportedPhoto photoWith(const QString &fileName, qint64 width, qint64 height, SupportedImageType type,
                               QImage preview)
{
    ImportedPhoto photo;
    photo.url = QUrl::fromLocalFile(QStringLiteral("/photos/") + fileName);
    photo.type = type;
    photo.pixelSize = PixelSize{width, height};
    photo.metadata.filename = fileName;
    photo.previewSource = PixelImage(std::move(preview));
    photo.colorProfileName = QStringLiteral("sRGB IEC61966-2.1");
    return photo;
}

} // namespace ImportedPhotoFixturesDetail

// A photo of the session as the loader would hand it over, without any file behind it: the URL is
// /photos/<fileName>, the preview image a small photographic picture of the photo's proportions
// (at most 120 px on the longer side), the profile name "sRGB IEC61966-2.1", no camera data.
inline ImportedPhoto makeImportedPhoto(const QString &fileName, qint64 width = 6000, qint64 height = 4000,
                                       SupportedImageType type = SupportedImageType::jpeg)
{
    const QSize size = ImportedPhotoFixturesDetail::previewSize(width, height);
    return ImportedPhotoFixturesDetail::photoWith(
        fileName, width, height, type, makePhotographicImage(size.width(), size.height(), quint32(qHash(fileName))));
}

// The same with a preview image of one flat colour (for checks of drawn pixels).
inline ImportedPhoto makeFlatImportedPhoto(const QString &fileName, const QColor &color, qint64 width = 6000,
                                           qint64 height = 4000)
{
    QImage image(ImportedPhotoFixturesDetail::previewSize(width, height), QImage::Format_RGBA8888_Premultiplied);
    image.fill(color);
    return ImportedPhotoFixturesDetail::photoWith(fileName, width, height, SupportedImageType::jpeg, std::move(image));
}

} // namespace Tessary::Test
