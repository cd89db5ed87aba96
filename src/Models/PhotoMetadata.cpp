/*
 * Derives the camera and year texts from the stored metadata and hashes a whole PhotoMetadata.
 * Both texts are computed on each call, so they follow any change to the fields.
 */
#include "Models/PhotoMetadata.h"

#include "Platform/ValueHashing.h"

#include <QStringList>

namespace Tessary {

std::optional<QString> PhotoMetadata::camera() const
{
    QStringList parts;
    for (const std::optional<QString> &part : {cameraMake, cameraModel}) {
        if (!part)
            continue;
        const QString trimmed = part->trimmed();
        // The repeat check is exact and case-sensitive: "Canon" and "canon" would both stay.
        if (!trimmed.isEmpty() && !parts.contains(trimmed))
            parts.append(trimmed);
    }
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(u' ');
}

std::optional<QString> PhotoMetadata::captureYear() const
{
    // A date that is present but invalid counts as absent, so no year is made from it.
    if (!captureDate || !captureDate->isValid())
        return std::nullopt;
    // QDate counts in the proleptic Gregorian calendar.
    return QString::number(captureDate->toLocalTime().date().year());
}

size_t qHash(const PhotoMetadata &metadata, size_t seed)
{
    // Each result seeds the next step, which chains all the fields equality compares into one
    // hash.
    size_t hash = qHash(metadata.filename, seed);
    // QDateTime hashes its instant, as its equality compares instants.
    hash = hashOptional(metadata.captureDate, hash);
    for (const std::optional<QString> *field :
         {&metadata.cameraMake, &metadata.cameraModel, &metadata.lens, &metadata.focalLength, &metadata.aperture,
          &metadata.shutterSpeed, &metadata.iso, &metadata.exposureCompensation, &metadata.artist, &metadata.copyright,
          &metadata.title, &metadata.caption})
        hash = hashOptional(*field, hash);
    return hash;
}

} // namespace Tessary
