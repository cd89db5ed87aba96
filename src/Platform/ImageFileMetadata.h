#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace Tessary {

// The little metadata an exported file may carry, each field only when known. Texts are written
// as given (UTF-8); captureDate is an instant, written in the machine's local time zone.
struct ImageFileMetadata
{
    std::optional<QString> cameraMake;
    std::optional<QString> cameraModel;
    std::optional<QString> artist;
    std::optional<QString> copyright;
    std::optional<QDateTime> captureDate;

    friend bool operator==(const ImageFileMetadata &, const ImageFileMetadata &) = default;
};

size_t qHash(const ImageFileMetadata &metadata, size_t seed = 0);

} // namespace Tessary
