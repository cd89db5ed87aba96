/*
 * Hashes metadata by letting each field's hash seed the next.
 */
#include "Platform/ImageFileMetadata.h"

#include "Platform/ValueHashing.h"

#include <QHashFunctions>

namespace Tessary {

size_t qHash(const ImageFileMetadata &metadata, size_t seed)
{
    // These are the fields operator== compares, so equal metadata hash alike.
    seed = hashOptional(metadata.cameraMake, seed);
    seed = hashOptional(metadata.cameraModel, seed);
    seed = hashOptional(metadata.artist, seed);
    seed = hashOptional(metadata.copyright, seed);
    return hashOptional(metadata.captureDate, seed);
}

} // namespace Tessary
