#include "Platform/ImageFileMetadata.h"

#include <QHashFunctions>

namespace Tessary {

namespace {

template<typename T>
size_t hashOptional(const std::optional<T> &value, size_t seed)
{
    return value ? qHashMulti(seed, true, *value) : qHashMulti(seed, false);
}

} // namespace

size_t qHash(const ImageFileMetadata &metadata, size_t seed)
{
    seed = hashOptional(metadata.cameraMake, seed);
    seed = hashOptional(metadata.cameraModel, seed);
    seed = hashOptional(metadata.artist, seed);
    seed = hashOptional(metadata.copyright, seed);
    return hashOptional(metadata.captureDate, seed);
}

} // namespace Tessary
